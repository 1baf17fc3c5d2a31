// The software renderer: its set-up, render target and the drawing routines.
#pragma once

// Among the engine module initialisers; 0.
int qRndrInit();
// In the engine shutdown; 0.
int qRndrShutdown();

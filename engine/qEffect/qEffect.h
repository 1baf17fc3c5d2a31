// Effects and animation: effect instances, compiled animations and their
// runner, triggers and saved activations.
#pragma once

// Among the engine module initialisers: clears the effect and animation
// state; 0.
int qEffInit();
// In the engine shutdown; 0.
int qEffShutdown();

// The index of the first loaded effect of exactly that name, or -1.
int qEffFindEffect(const char* name);
// Script "AnimSetDebugFrame": marks the next frame for the animation
// runner's debugging.
void qEffAnimSetDebugFrame();

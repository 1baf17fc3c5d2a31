// Internal to platform/: the SDL objects behind the main window, for the other
// platform pieces (presenting, input, sound). Never included outside platform/.
#pragma once
#include <SDL.h>

// The SDL window of the main window; null when headless or before creation.
SDL_Window* platSdlWindow();

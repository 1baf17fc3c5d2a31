// Internal to platform/: the SDL objects behind the main window, for the other
// platform pieces (presenting, input, sound). Never included outside platform/.
#pragma once
#include <SDL.h>

// The SDL window of the main window; null when headless or before creation.
SDL_Window* platSdlWindow();
// The main window's renderer, made on first use; null when headless. It and
// the texture below go with the window.
SDL_Renderer* platSdlRenderer();
// The main window's one texture for showing pixels, made again when the
// format or size changes; null when headless or when SDL cannot make it.
SDL_Texture* platSdlTexture(Uint32 format, int width, int height);

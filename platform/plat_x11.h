// What the X window system itself says of the main window's screen.
#pragma once

struct SDL_Window;

// Whether a window manager runs on the window's X screen: only one can give
// the window the whole screen; without one a full-screen request leaves the
// window as it is while SDL takes it for the screen's size. True when the
// window is not on X.
bool platX11WindowManaged(SDL_Window* window);

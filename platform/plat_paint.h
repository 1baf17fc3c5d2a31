// Showing 16-bit pixels in the main window: the splash before the video layer
// owns the window. Later presenters draw over the same window.
#pragma once
#include <cstdint>

struct PlatWindow;

// Copies a w x h block of RGB565 pixels (rows pitch_bytes apart) to the
// window's top-left corner and shows it; the rest of the window is black.
// Headless: nothing is shown, the call is only counted.
void platWindowPaint(PlatWindow* window, const uint16_t* rgb565, int w, int h, int pitch_bytes);
// The screen's pixels in either 16-bit format (false 5-6-5, true 5-5-5),
// scaled by the renderer to fit the window whole: the video layer presents
// through it, so there is one way to put pixels on the screen; it gives the
// window a renderer that lasts.
void platWindowPaintPixels(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555);

// Where a w x h picture goes in a window of out_w x out_h pixels: the
// largest size of the picture's shape that fits, centred (bars on two sides).
struct PlatPaintRect {
  int x, y, w, h;
};
PlatPaintRect platPaintFit(int w, int h, int out_w, int out_h);
// Paints that reached the main window since the layer started (tests).
unsigned platWindowPaintCount();

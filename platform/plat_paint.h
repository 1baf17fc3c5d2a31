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
// window a renderer that lasts. True when the window then shows them.
bool platWindowPaintPixels(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555);

// Where a w x h picture goes in a window of out_w x out_h pixels: the
// largest size of the picture's shape that fits, centred (bars on two sides).
struct PlatPaintRect {
  int x, y, w, h;
};
PlatPaintRect platPaintFit(int w, int h, int out_w, int out_h);
// Paints that reached the main window since the layer started (tests).
unsigned platWindowPaintCount();
// Of those, the ones shown: a frame the same as the one the window shows is
// not uploaded and presented again (tests).
unsigned platWindowShownCount();
// Changes whenever the window may show something else: a picture shown
// (uploaded), or the window's contents lost. The same value as after a paint
// that showed some pixels means the window shows them still.
unsigned platWindowShownGeneration();
// The window may have lost or reshaped what it shows (exposed, resized,
// restored): the next paint is shown whatever it holds. Called by the
// window's event translation.
void platWindowPaintLost();
// A position in a window of window_w x window_h points, whose renderer has
// out_w x out_h pixels and showed a picture_w x picture_h picture at `where`,
// into the picture's pixels, clamped to it; unchanged when any size is 0.
void platPaintToPicture(const PlatPaintRect& where, int picture_w, int picture_h, int out_w, int out_h,
                        int window_w, int window_h, int* x, int* y);
// The same for the picture the last paint showed (the full-screen scaling
// undone); unchanged before the first paint.
void platPaintWindowToPicture(int window_w, int window_h, int* x, int* y);
// The other way: a pixel of the picture into a window point that
// platPaintToPicture takes back to it; unchanged when any size is 0.
void platPaintFromPicture(const PlatPaintRect& where, int picture_w, int picture_h, int out_w, int out_h,
                          int window_w, int window_h, int* x, int* y);
// The same for the picture the last paint showed; unchanged before the first paint.
void platPaintPictureToWindow(int window_w, int window_h, int* x, int* y);

// The window paint over the main window's renderer and texture, which the
// window owns and frees with itself.
#include "platform/plat_paint.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/plat_sdl.h"
#include "platform/plat_window.h"

namespace {
std::atomic<unsigned> g_paints{0};

// Where the last paint put its picture, for the pointer's window
// positions; the briefing's thread paints too.
struct LastPaint {
  int picture_w = 0, picture_h = 0;
  PlatPaintRect where{0, 0, 0, 0};
  int out_w = 0, out_h = 0;
};
std::mutex g_last_lock;
LastPaint g_last;

// The pixels the window shows, so that a frame the same as the last one is
// not uploaded and presented again: an idle page would otherwise keep the
// renderer busy at the display's rate. Any window event that may lose or
// reshape what is shown asks for the next frame in full.
struct Shown {
  std::vector<uint16_t> pixels;  // rows packed
  int w = 0, h = 0, out_w = 0, out_h = 0;
  bool rgb555 = false, fit = false;
  bool valid = false;
};
std::mutex g_shown_lock;
Shown g_shown;
std::atomic<unsigned> g_shown_paints{0};
// Moves whenever what the window shows may have changed: an upload, or a
// loss of the window's contents.
std::atomic<unsigned> g_shown_generation{0};

// True when the frame is the one the window shows; else it becomes it.
bool alreadyShown(const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555, bool fit, int out_w,
                  int out_h) {
  std::lock_guard<std::mutex> hold(g_shown_lock);
  Shown& s = g_shown;
  const size_t row = static_cast<size_t>(w);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  bool same = s.valid && s.w == w && s.h == h && s.out_w == out_w && s.out_h == out_h && s.rgb555 == rgb555 &&
              s.fit == fit;
  for (int y = 0; same && y < h; ++y)
    same = std::memcmp(s.pixels.data() + y * row, bytes + static_cast<size_t>(y) * pitch_bytes, row * 2) == 0;
  if (same) return true;
  s.pixels.resize(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(s.pixels.data() + y * row, bytes + static_cast<size_t>(y) * pitch_bytes, row * 2);
  s.w = w, s.h = h, s.out_w = out_w, s.out_h = out_h;
  s.rgb555 = rgb555, s.fit = fit, s.valid = true;
  return false;
}
}

namespace {

// One paint: the pixels go to the window's streaming texture once and the
// renderer scales them into `where` of its output.
bool paint(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555, bool fit) {
  if (!window || window != platMainWindow() || !pixels || w <= 0 || h <= 0 || pitch_bytes < w * 2) return false;
  g_paints.fetch_add(1, std::memory_order_relaxed);
  SDL_Renderer* renderer = platSdlRenderer();
  SDL_Texture* texture =
      renderer ? platSdlTexture(rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, w, h) : nullptr;
  if (!texture) return false;
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
  if (alreadyShown(pixels, w, h, pitch_bytes, rgb555, fit, out_w, out_h)) return true;
  g_shown_paints.fetch_add(1, std::memory_order_relaxed);
  g_shown_generation.fetch_add(1, std::memory_order_relaxed);
  SDL_UpdateTexture(texture, nullptr, pixels, pitch_bytes);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_Rect dst{0, 0, w, h};
  if (fit) {
    // The output's size is asked for every frame: without a window manager
    // the window keeps its size whatever full screen asked for.
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) == 0 && ow > 0 && oh > 0) {
      PlatPaintRect r = platPaintFit(w, h, ow, oh);
      dst = SDL_Rect{r.x, r.y, r.w, r.h};
    }
  }
  SDL_RenderCopy(renderer, texture, nullptr, &dst);
  SDL_RenderPresent(renderer);
  int ow = w, oh = h;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  std::lock_guard<std::mutex> hold(g_last_lock);
  g_last = LastPaint{w, h, PlatPaintRect{dst.x, dst.y, dst.w, dst.h}, ow, oh};
  return true;
}

}  // namespace

PlatPaintRect platPaintFit(int w, int h, int out_w, int out_h) {
  if (w <= 0 || h <= 0 || out_w <= 0 || out_h <= 0) return PlatPaintRect{0, 0, 0, 0};
  // The narrower ratio decides; 64-bit products keep large windows exact.
  int64_t fw = out_w, fh = out_h;
  if (static_cast<int64_t>(out_w) * h > static_cast<int64_t>(out_h) * w)
    fw = static_cast<int64_t>(out_h) * w / h;
  else
    fh = static_cast<int64_t>(out_w) * h / w;
  return PlatPaintRect{static_cast<int>((out_w - fw) / 2), static_cast<int>((out_h - fh) / 2), static_cast<int>(fw),
                       static_cast<int>(fh)};
}

void platWindowPaint(PlatWindow* window, const uint16_t* rgb565, int w, int h, int pitch_bytes) {
  paint(window, rgb565, w, h, pitch_bytes, false, false);
}

bool platWindowPaintPixels(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555) {
  return paint(window, pixels, w, h, pitch_bytes, rgb555, true);
}

unsigned platWindowPaintCount() { return g_paints.load(std::memory_order_relaxed); }
unsigned platWindowShownCount() { return g_shown_paints.load(std::memory_order_relaxed); }
unsigned platWindowShownGeneration() {
  // An output that changed size without an event (no window manager) no
  // longer shows the picture as it was fitted.
  if (SDL_Renderer* renderer = platSdlRenderer()) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    std::lock_guard<std::mutex> hold(g_shown_lock);
    if (g_shown.valid && (out_w != g_shown.out_w || out_h != g_shown.out_h)) {
      g_shown.valid = false;
      g_shown_generation.fetch_add(1, std::memory_order_relaxed);
    }
  }
  return g_shown_generation.load(std::memory_order_relaxed);
}

void platWindowPaintLost() {
  std::lock_guard<std::mutex> hold(g_shown_lock);
  g_shown.valid = false;
  g_shown_generation.fetch_add(1, std::memory_order_relaxed);
}

void platPaintToPicture(const PlatPaintRect& where, int picture_w, int picture_h, int out_w, int out_h,
                        int window_w, int window_h, int* x, int* y) {
  if (where.w <= 0 || where.h <= 0 || picture_w <= 0 || picture_h <= 0 || window_w <= 0 || window_h <= 0) return;
  // Window points to output pixels (they differ on a high-density screen),
  // then into the picture's own pixels.
  const int64_t ox = static_cast<int64_t>(*x) * out_w / window_w - where.x;
  const int64_t oy = static_cast<int64_t>(*y) * out_h / window_h - where.y;
  *x = static_cast<int>(std::clamp<int64_t>(ox * picture_w / where.w, 0, picture_w - 1));
  *y = static_cast<int>(std::clamp<int64_t>(oy * picture_h / where.h, 0, picture_h - 1));
}

namespace {
LastPaint lastPaint() {
  std::lock_guard<std::mutex> hold(g_last_lock);
  return g_last;
}
}  // namespace

void platPaintWindowToPicture(int window_w, int window_h, int* x, int* y) {
  const LastPaint p = lastPaint();
  platPaintToPicture(p.where, p.picture_w, p.picture_h, p.out_w, p.out_h, window_w, window_h, x, y);
}

void platPaintFromPicture(const PlatPaintRect& where, int picture_w, int picture_h, int out_w, int out_h,
                          int window_w, int window_h, int* x, int* y) {
  if (where.w <= 0 || where.h <= 0 || picture_w <= 0 || picture_h <= 0 || out_w <= 0 || out_h <= 0 ||
      window_w <= 0 || window_h <= 0)
    return;
  // The first output pixel of the picture's pixel, then the first window
  // point from it: the way back (which takes a point's first pixel) lands
  // in the same picture pixel.
  auto up = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
  const int64_t ox = where.x + up(static_cast<int64_t>(std::clamp(*x, 0, picture_w - 1)) * where.w, picture_w);
  const int64_t oy = where.y + up(static_cast<int64_t>(std::clamp(*y, 0, picture_h - 1)) * where.h, picture_h);
  *x = static_cast<int>(std::clamp<int64_t>(up(std::max<int64_t>(ox, 0) * window_w, out_w), 0, window_w - 1));
  *y = static_cast<int>(std::clamp<int64_t>(up(std::max<int64_t>(oy, 0) * window_h, out_h), 0, window_h - 1));
}

void platPaintPictureToWindow(int window_w, int window_h, int* x, int* y) {
  const LastPaint p = lastPaint();
  platPaintFromPicture(p.where, p.picture_w, p.picture_h, p.out_w, p.out_h, window_w, window_h, x, y);
}

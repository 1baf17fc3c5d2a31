// The window paint over the main window's renderer and texture, which the
// window owns and frees with itself.
#include "platform/plat_paint.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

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
}

namespace {

// One paint: the pixels go to the window's streaming texture once and the
// renderer scales them into `where` of its output.
void paint(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555, bool fit) {
  if (!window || window != platMainWindow() || !pixels || w <= 0 || h <= 0 || pitch_bytes < w * 2) return;
  g_paints.fetch_add(1, std::memory_order_relaxed);
  SDL_Renderer* renderer = platSdlRenderer();
  SDL_Texture* texture =
      renderer ? platSdlTexture(rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, w, h) : nullptr;
  if (!texture) return;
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

void platWindowPaintPixels(PlatWindow* window, const uint16_t* pixels, int w, int h, int pitch_bytes, bool rgb555) {
  paint(window, pixels, w, h, pitch_bytes, rgb555, true);
}

unsigned platWindowPaintCount() { return g_paints.load(std::memory_order_relaxed); }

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

void platPaintWindowToPicture(int window_w, int window_h, int* x, int* y) {
  LastPaint p;
  {
    std::lock_guard<std::mutex> hold(g_last_lock);
    p = g_last;
  }
  platPaintToPicture(p.where, p.picture_w, p.picture_h, p.out_w, p.out_h, window_w, window_h, x, y);
}

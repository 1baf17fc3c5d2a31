// The window paint over the main window's renderer and texture, which the
// window owns and frees with itself.
#include "platform/plat_paint.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/plat_sdl.h"
#include "platform/plat_window.h"

namespace {
std::atomic<unsigned> g_paints{0};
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

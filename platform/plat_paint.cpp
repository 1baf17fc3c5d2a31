// The window paint over the main window's renderer and texture, which the
// window owns and frees with itself.
#include "platform/plat_paint.h"

#include <SDL.h>

#include <atomic>

#include "platform/plat_sdl.h"
#include "platform/plat_window.h"

namespace {
std::atomic<unsigned> g_paints{0};
}

void platWindowPaint(PlatWindow* window, const uint16_t* rgb565, int w, int h, int pitch_bytes) {
  platWindowPaintPixels(window, rgb565, w, h, pitch_bytes, false);
}

void platWindowPaintPixels(PlatWindow* window, const uint16_t* rgb565, int w, int h, int pitch_bytes, bool rgb555) {
  if (!window || window != platMainWindow() || !rgb565 || w <= 0 || h <= 0 || pitch_bytes < w * 2) return;
  g_paints.fetch_add(1, std::memory_order_relaxed);
  SDL_Renderer* renderer = platSdlRenderer();
  SDL_Texture* texture =
      renderer ? platSdlTexture(rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, w, h) : nullptr;
  if (!texture) return;
  SDL_UpdateTexture(texture, nullptr, rgb565, pitch_bytes);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_Rect dst{0, 0, w, h};
  SDL_RenderCopy(renderer, texture, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

unsigned platWindowPaintCount() { return g_paints.load(std::memory_order_relaxed); }

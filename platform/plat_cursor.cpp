// The pointer's display count over SDL's show and hide.
#include "platform/plat_cursor.h"

#include <SDL.h>

#include <atomic>

#include "platform/plat_dinput.h"
#include "platform/plat_window.h"

namespace {

// -1 hidden, as the game keeps it while it runs full screen; a real window
// answers for itself.
std::atomic<int> g_count{-1};

}  // namespace

int platCursorShow(bool show) {
  const bool sdl = platBackend() == PlatBackend::Sdl;
  // Someone else (the video layer) may have shown or hidden it meanwhile:
  // the count starts again from what the window shows.
  if (sdl && (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) != (g_count >= 0)) g_count = g_count >= 0 ? -1 : 0;
  const int count = g_count += show ? 1 : -1;
  if (sdl) {
    platDISetPointerFree(count >= 0);
    SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return count;
}

bool platCursorShown() {
  if (platBackend() == PlatBackend::Sdl) return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  return g_count >= 0;
}

/*
 * Moves the pointer to a pixel of the main window's picture through a second X connection, opened
 * for the one call and closed again.
 */
#include "platform/testing/plat_x11_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/plat_sdl.h"
#include "platform/plat_window.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(KELVO_NO_X11)
#include <X11/Xlib.h>
#endif

bool platTestingPutSystemPointer(int x, int y) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(KELVO_NO_X11)
  SDL_Window* window = platSdlWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // A connection of its own: the program's never asked for the move.
  Display* other = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!other) return false;
  platWindowPictureToPoint(&x, &y);
  XWarpPointer(other, None, info.info.x11.window, 0, 0, 0, 0, x, y);
  // The warp is only buffered until now; the sync has the server carry it out before the function
  // returns true.
  XSync(other, False);
  XCloseDisplay(other);
  return true;
#else
  (void)x;
  (void)y;
  return false;
#endif
}

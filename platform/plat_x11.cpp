// The main window's X screen.
#include "platform/plat_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(KELVO_NO_X11)
#include <X11/Xlib.h>

namespace {
bool g_redirect_refused = false;
int noteRefusal(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_redirect_refused = true;
  return 0;
}
}  // namespace
#endif

bool platX11WindowManaged(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(KELVO_NO_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a)) return true;
  // Only one client may redirect the root's children: the window manager.
  // Asking for it is refused while one runs; granted, it is given back.
  XSync(d, False);
  g_redirect_refused = false;
  XErrorHandler before = XSetErrorHandler(noteRefusal);
  XSelectInput(d, root, a.your_event_mask | SubstructureRedirectMask);
  XSync(d, False);
  if (!g_redirect_refused) XSelectInput(d, root, a.your_event_mask);
  XSync(d, False);
  XSetErrorHandler(before);
  return g_redirect_refused;
#else
  (void)window;
  return true;
#endif
}

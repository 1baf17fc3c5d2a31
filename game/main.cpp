// Program entry: the application starts, runs its loop and ends with its
// exit code.
#include <cstdio>

#include "game/Vantir2App.h"
#include "platform/plat_window.h"

int main() {
  int code;
  {
    Vantir2App app;
    if (app.InitInstance()) {
      code = app.Run();
    } else {
      code = app.ExitInstance();
      if (!app.GetFrame() || !app.GetFrame()->GetSafeHwnd()) {
        std::fprintf(stderr, "kelvo: cannot open the main window\n");
        code = 1;
      }
    }
  }
  platShutdown();
  return code;
}

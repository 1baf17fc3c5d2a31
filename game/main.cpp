// Program entry: the application starts, runs its loop and ends with its
// exit code.
#include "game/Vantir2App.h"
#include "platform/plat_window.h"

int main() {
  int code;
  {
    Vantir2App app;
    code = app.InitInstance() ? app.Run() : app.ExitInstance();
  }
  platShutdown();
  return code;
}

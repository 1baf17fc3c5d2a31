// Program entry: the application starts, runs its loop and ends with its
// exit code.
#include "game/Vantir2App.h"
#include "platform/plat_window.h"

int main() {
  int code;
  {
    Vantir2App app;
    if (app.InitInstance()) {
      code = app.Run();
    } else {
      app.ExitInstance();
      code = 1;  // a start that failed, whatever the quit code reads
    }
  }
  platShutdown();
  return code;
}

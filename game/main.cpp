// Program entry: opens the main window and runs until it is closed.
#include <cstdio>

#include "platform/plat_window.h"

namespace {

int64_t frameProc(PlatWindow* window, uint32_t message, int64_t wparam, int64_t lparam) {
  return platDefWindowProc(window, message, wparam, lparam);
}

}  // namespace

int main() {
  PlatWindow* window = platWindowCreate("Kelvo", 640, 480, frameProc, nullptr);
  if (!window) {
    std::fprintf(stderr, "kelvo: cannot open the main window\n");
    return 1;
  }
  PlatMessage message;
  int code = 0;
  while (platGetMessage(&message)) platDispatchMessage(&message);
  code = static_cast<int>(message.wparam);
  platShutdown();
  return code;
}

// The screen palette reader on arbitrary files, with the screen open so that
// a palette read is applied: a file of 768 bytes or more loads, a shorter one
// is refused with the palette error, and the name kept from the last call is
// read again when none is given.
#include <cstdint>

#include "fuzz_files.h"
#include "platform/plat_window.h"
#include "qVideo/qVideo.h"

namespace {

bool openScreen() {
  PlatWindow* window = platWindowCreate("palette", 640, 480, platDefWindowProc, nullptr);
  fuzzCheck(window != nullptr);
  qVidInitState();
  fuzzCheck(qVidOpen(window, 0, 1, QVID_640x480x16) == 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool open = openScreen();
  (void)open;
  static FuzzFile input("screen.pal");
  input.Write(data, size);
  const int expected = size >= 768 ? 0 : QVID_ERR_PALETTE;
  fuzzCheck(qVidLoadPalette(input.path()) == expected);
  fuzzCheck(qVidLoadPalette(nullptr) == expected);
  return 0;
}

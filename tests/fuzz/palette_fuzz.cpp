// The screen palette reader on arbitrary files: a file of 768 bytes or more
// loads, a shorter one is refused with the palette error, and the name kept
// from the last call is read again when none is given.
#include <cstdint>

#include "fuzz_files.h"
#include "qVideo/qVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("screen.pal");
  input.Write(data, size);
  const int expected = size >= 768 ? 0 : QVID_ERR_PALETTE;
  fuzzCheck(qVidLoadPalette(input.path()) == expected);
  fuzzCheck(qVidLoadPalette(nullptr) == expected);
  return 0;
}

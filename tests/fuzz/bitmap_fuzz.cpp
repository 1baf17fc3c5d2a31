// The splash bitmap reader on arbitrary bytes: it gives an empty bitmap or
// one of the size its header states, each pixel the RGB565 form of the
// header's rows, whichever way up they are stored.
#include <cstdint>

#include "app/shell/CQGameFrame.h"
#include "fuzz_files.h"
#include "qUtil/qUtlBytes.h"

namespace {

const auto check = fuzzCheck;

uint16_t expected(const uint8_t* bgr) {
  return static_cast<uint16_t>(((bgr[2] >> 3) << 11) | ((bgr[1] >> 2) << 5) | (bgr[0] >> 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input("GAMEBMP.bmp");
  input.Write(data, size);
  QAppBitmap bmp = qAppLoadBitmap(input.path());
  if (bmp.empty()) {
    check(bmp.width == 0 && bmp.height == 0);
    return 0;
  }
  QUtlByteReader r(data, size);
  r.skip(10);
  uint32_t offset = r.get_u32();
  r.skip(4);
  int32_t width = r.get_i32(), height = r.get_i32();
  check(r.ok() && width == bmp.width && (height == bmp.height || -static_cast<int64_t>(height) == bmp.height));
  check(bmp.pixels.size() == static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height));
  // The four corners, each from its own row of the file.
  size_t row_bytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  check(offset + row_bytes * static_cast<size_t>(bmp.height) <= size);
  for (int y : {0, bmp.height - 1}) {
    size_t stored = height < 0 ? static_cast<size_t>(y) : static_cast<size_t>(bmp.height - 1 - y);
    const uint8_t* row = data + offset + row_bytes * stored;
    for (int x : {0, bmp.width - 1})
      check(bmp.pixels[static_cast<size_t>(y) * static_cast<size_t>(bmp.width) + static_cast<size_t>(x)] ==
            expected(row + 3 * x));
  }
  return 0;
}

// The image tool's PNG reader on arbitrary bytes: a PNG it takes has the
// pixels its sides promise and encodes to a block the engine reads back at
// the same size; one it refuses says why.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_image.h"
#include "qImage/qImage.h"
#include "qVideo/qVideo.h"
#include "qimg_block.h"
#include "qimg_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool format = [] {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    return true;
  }();
  (void)format;
  const std::vector<uint8_t> bytes(data, data + size);
  QimgRgba image;
  std::string error;
  if (!qimgReadPng(bytes, image, error)) {
    fuzzCheck(!error.empty());
    return 0;
  }
  fuzzCheck(image.width > 0 && image.height > 0 &&
            image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4);
  QimgBlock block;
  QimgOptions options;
  fuzzCheck(qimgEncode(image, options, block, error));
  std::vector<uint8_t> written = qimgBlockBytes(block);
  FILE* file = fmemopen(written.data(), written.size(), "rb");
  fuzzCheck(file != nullptr);
  QImgImage* read = qImgRead(file);
  std::fclose(file);
  fuzzCheck(read != nullptr && read->width == image.width && read->height == image.height);
  fuzzTouchImage(read, 0);
  QimgRgba back;
  fuzzCheck(qimgDecodeImage(read, QimgFormat::k565, back, error));
  fuzzCheck(back.rgba.size() == image.rgba.size());
  qImgRelease(read);
  return 0;
}

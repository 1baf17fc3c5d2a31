// The image-block reader on arbitrary bytes, on both screen formats and with
// shade sets in place: an image it returns is whole (every buffer its flags
// and sizes promise is there, every shade level of its palette readable),
// and a set added afterwards still reaches its palette.
#include <cstdint>
#include <cstdio>

#include "fuzz_image.h"
#include "qImage/qImage.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

const QImgShadeSet kSets[] = {
    {0, 0, 0, 1, 1, 1, 0, 1},           // toward white
    {0, 0, 0, 0, 0, 1, 0, 1},           // toward blue
    {1, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f},  // two colours
};

void readOnce(FILE* file, bool on555, int sets) {
  on555 ? qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F) : qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  std::rewind(file);
  for (int s = 0; s < sets; ++s) qImgAddShadeSet(&kSets[s]);
  QImgImage* image = qImgRead(file);
  if (!image) {
    qImgFreePalettes();
    return;
  }
  fuzzTouchImage(image, sets);
  if (image->flags & QIMG_FLAG_SHARED_PALETTE && image->palette_size != 0) {
    // As a library lookup does: the image takes a palette of the table.
    auto* colours = static_cast<uint16_t*>(qUtlCalloc(QIMG_PALETTE_BASE, 2));
    image->palette = qImgGetLibraryPalette(qImgAddLibraryPalette(colours));
  }
  if (sets < 3) {
    qImgAddShadeSet(&kSets[sets]);
    fuzzTouchImage(image, sets + 1);
  }
  qImgClearMaskedPixels(image);
  if (image->pixel_count <= 4096) qImgResample(image, 8);
  qImgRelease(image);
  qImgFreePalettes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  readOnce(file, false, 0);
  readOnce(file, true, 2);
  std::fclose(file);
  return 0;
}

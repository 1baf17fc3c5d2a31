// The image-block reader on arbitrary bytes, on both screen formats and with
// shade sets in place: an image it returns is whole (every buffer its flags
// and sizes promise is there, every shade level of its palette readable),
// a set added afterwards still reaches its palette, and the software blit
// draws it at the target's corners and beyond them into a small target.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "fuzz_image.h"
#include "qImage/qImage.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

const QImgShadeSet kSets[] = {
    {0, 0, 0, 1, 1, 1, 0, 1},           // toward white
    {0, 0, 0, 0, 0, 1, 0, 1},           // toward blue
    {1, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f},  // two colours
};

// Blits the image into a 40 x 30 target, whole and clipped on every side.
void draw(QImgImage* image) {
  static uint16_t pixels[30][40];
  const QVidRect rect{0, 0, 40, 30};
  qRndrSetTarget(&pixels[0][0], &rect, 16, 80);
  qRndrPrepareTexture(image);
  for (int x : {-image->width / 2, 0, 39})
    for (int y : {-image->height / 2, 0, 29}) qRndrBlitSoftware(image, x, y, 0, nullptr);
  const QVidRect part{1, 1, image->width - 1, image->height};
  qRndrBlitSoftware(image, 3, -2, 0, &part);
}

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
  draw(image);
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

// The texture library reader on arbitrary files: the directory and palettes
// are read against the file, every image a lookup returns is whole (its
// palette, shared or its own, holds every shade level), loading the table
// gives every registered name an image and finite animation chains, and
// releasing everything leaves no palette behind. Runs on both screen
// formats, the second time with shade sets in place before and after.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_image.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qVideo/qVideo.h"

namespace {

const auto check = fuzzCheck;

const QImgShadeSet kSets[] = {
    {0, 0, 0, 1, 1, 1, 0, 1},  // toward white
    {0, 0, 0, 0, 0, 1, 0, 1},  // toward blue
};

// The names the directory claims to hold, as far as the bytes go.
std::vector<std::string> directoryNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  for (size_t at = QIMG_LIBRARY_HEADER_SIZE; at + QIMG_LIBRARY_ENTRY_SIZE <= size && names.size() < 32;
       at += QIMG_LIBRARY_ENTRY_SIZE)
    names.emplace_back(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), 31));
  return names;
}

void runOnce(const std::vector<std::string>& names, bool on555, int sets) {
  on555 ? qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F) : qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  for (int s = 0; s < sets; ++s) qImgAddShadeSet(&kSets[s]);
  qImgAddTextureLibrary("texture", 0, 0);

  for (const std::string& name : names) {
    QImgImage* image = qImgFind(name.c_str());
    if (!image) continue;
    fuzzTouchImage(image, sets);
    check(image->palette_size == 0 || image->palette);
    qImgRelease(image);
  }

  for (const std::string& name : names) qImgAddTexture(name.c_str());
  check(qImgLoadTextures() == 0);
  for (int i = 0; i < qImgTextureCount; ++i) {
    QImgTextureEntry* e = &qImgTextureTable[i];
    if (e->state == QIMG_TEX_EMPTY) continue;
    check(e->state == QIMG_TEX_LOADED && e->image);
    int frames = 0;
    for (QImgTextureEntry* f = e; f; f = f->next) check(++frames <= qImgTextureCount && f->image);
    if (e->image != qImgGetDefaultImage()) fuzzTouchImage(e->image, sets);
  }
  // A set added now reaches every palette the table's images use.
  if (sets < 2) {
    qImgAddShadeSet(&kSets[sets]);
    for (int i = 0; i < qImgTextureCount; ++i)
      if (QImgImage* image = qImgTextureTable[i].image; image && image != qImgGetDefaultImage())
        fuzzTouchImage(image, sets + 1);
  }
  qImgFreeAll();
  check(qImgGetLibraryPaletteCount() == 0 && qImgTextureCount == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDir dir("texlib");
  static bool path_added = false;
  if (!path_added) {
    qImgAddPath(dir.path().c_str());
    path_added = true;
  }
  dir.Write("texture.qbd", data, size);
  std::vector<std::string> names = directoryNames(data, size);
  names.push_back("smoke_1");
  runOnce(names, false, 0);
  runOnce(names, true, 1);
  return 0;
}

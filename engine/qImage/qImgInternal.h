// The image module's state in one place: the shade sets, the palette table
// and every image record alive, so that a new shade set reaches each user of
// a palette it grows.
#pragma once
#include <mutex>
#include <unordered_set>
#include <vector>

#include "qImage/qImage.h"
#include "qImage/qImgFont.h"

// The fonts of the last load: their records in one block, in the order of
// the fonts file, and the slots that point into it.
struct QImgFontTable {
  std::vector<QImgFont> records;
  QImgFont* slots[QIMG_FONT_SLOTS] = {};
  uint32_t key = 0;  // the colour of gap columns
};

struct QImgState {
  std::vector<QImgShadeSet> sets;
  // Library palettes: 256 colours, then the levels of every set.
  std::vector<uint16_t*> palettes;
  // Every record from qImgNew not yet freed by qImgFree. Fonts and 2D art
  // point at library palettes from outside the texture table, and a grown
  // palette must reach them too.
  std::unordered_set<QImgImage*> images;
  // The loading screen's thread makes and frees images while the main
  // thread loads.
  std::mutex images_lock;

  QImgFontTable fonts;
};

extern QImgState qImgState;

// Entries of a palette buffer with every shade set's levels.
int qImgPaletteEntries();

// By qImgInit: no fonts, the key colour 0, then the fonts of the file when
// one is given.
void qImgInitFonts(const char* fonts_file);

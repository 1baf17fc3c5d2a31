// The image module's state in one place: the shade sets, the palette table,
// every image record alive (so that a new shade set reaches each user of a
// palette it grows), the libraries and their search path, and what the
// modules above installed.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "qImage/qImage.h"
#include "qImage/qImgFont.h"
#include "qImage/qImgTexture.h"

struct QList;

// One directory entry of a library file, checked against the file when it
// was read: an entry whose block or palette the file cannot hold is never
// matched.
struct QImgLibraryEntry {
  char name[QIMG_LIBRARY_NAME_SIZE];
  uint32_t offset;
  int32_t palette;  // within the file, -1 for none
  bool valid;
};

struct QImgLibrary {
  std::string name;  // the base name, then the file found
  FILE* file = nullptr;
  uint8_t header[QIMG_LIBRARY_HEADER_SIZE] = {};
  std::vector<QImgLibraryEntry> directory;
  bool has_directory = false;
  // Index in the palette table of the file's first palette; -1 while its
  // palettes are not in the table (the table is emptied by qImgFreeAll,
  // which image libraries outlive).
  int32_t palette_base = -1;
  int32_t palette_count = 0;
  int32_t number = 0;  // the highest number tried in the file name
  bool name_pending = true;
  bool r_prefix = false;
  bool not_found = false;
  // Its header, directory or palettes did not read: not tried again at every
  // look-up, only once the libraries are released.
  bool unreadable = false;
};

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

  std::vector<std::unique_ptr<QImgLibrary>> texture_libraries;
  std::vector<std::unique_ptr<QImgLibrary>> image_libraries;
  QList* search_path = nullptr;  // where library files are looked for first
  bool libraries_enabled = true;
  // "TextureMemory_HW" or "TextureMemory_SW", chosen by qImgInit's mode.
  const char* texture_memory_setting = "TextureMemory_SW";
  QImgRenderOps render_ops = {};
  QImgModelOps model_ops = {};

  QImgFontTable fonts;
};

extern QImgState qImgState;

// Entries of a palette buffer with every shade set's levels.
int qImgPaletteEntries();

// Libraries (qImgLibrary.cpp).
bool qImgOpenLibrary(QImgLibrary* library);
void qImgCloseLibrary(QImgLibrary* library);
// Closes and forgets every texture library; closes the image libraries,
// whose palettes must be read again (the palette table is being emptied).
void qImgReleaseLibraries();
void qImgFreeSearchPath();
// The default entry's hardware texture (qImgTexture.cpp), at shutdown.
void qImgFreeDefaultTexture();

// By qImgInit: no fonts, the key colour 0, then the fonts of the file when
// one is given.
void qImgInitFonts(const char* fonts_file);

// Images, library palettes and shade sets: creation, reading from image data
// blocks, release, mask clearing, resampling, and the 32-level colour blends
// appended to every palette so the software renderer can darken, fog or tint
// palette textures by indexing further into the palette.
#pragma once
#include <cstdint>
#include <cstdio>

#include "qVideo/qVidImage.h"

// ---- Sizes ----
enum : int32_t {
  QIMG_PALETTE_BASE = 256,     // base colour entries of every palette buffer
  QIMG_SHADE_LEVELS = 32,      // levels per shade set
  QIMG_SHADE_SET_SIZE = 8192,  // entries per shade set: 32 levels of 256 colours
  QIMG_HEADER_SIZE = 16,       // bytes of an image data block's header
};

// A blend toward up to two colours (channels 0..1). Two sets are the same
// only when all eight floats are exactly equal.
struct QImgShadeSet {
  float first_r, first_g, first_b;
  float second_r, second_g, second_b;
  float first_weight;
  float second_weight;
};

// ---- Module ----
// Among the engine module initialisers (no fonts file, image libraries
// opened), and again once the video mode is open: finds the texture memory
// setting, installs the resample of square-only devices and, with the flag,
// adds one more image library; 0.
int qImgInit(const char* fonts_file, int open_image_libraries);
// In the engine shutdown: every texture, palette and library; 0.
int qImgShutdown();

// What the texture table needs of the renderer above: installed (copied) by
// the renderer's start-up; null, or an entry left null, leaves loaded images
// unprepared.
struct QImgRenderOps {
  void (*prepare_texture)(QImgImage* image);  // qRndrPrepareTexture
};
void qImgSetRenderOps(const QImgRenderOps* ops);
// What the texture loader asks of the model library above; installed by it.
// Null: no entry is a write texture.
struct QImgModelOps {
  int (*is_write_texture)(const struct QImgTextureEntry* entry);  // kModIsWriteTexture
};
void qImgSetModelOps(const QImgModelOps* ops);

// ---- Finding images by name ----
// A new image read from the first texture library, then image library,
// whose directory holds the name (any letter case); null when none does.
// Masked pixels of a transparent image are cleared. The caller owns the
// image (qImgRelease).
QImgImage* qImgFind(const char* name);

// ---- Records ----
// A zeroed record. Free it with qImgFree (or qImgRelease) only: the module
// keeps every live record so that palettes it grows reach their users.
QImgImage* qImgNew();
int qImgFree(QImgImage* image);         // 0; null is ignored
QImgImage* qImgRelease(QImgImage* image);  // null; the default image is kept
void qImgFreeBuffers(QImgImage* image);    // frees what the flags say it owns
// The 8 x 8 red and green checkerboard that stands in for missing textures.
QImgImage* qImgGetDefaultImage();

int qImgBytesPerPixel(const QImgImage* image);  // 1 or 2
int qImgByteSize(const QImgImage* image);       // bytes of pixel data
void qImgSetSize(QImgImage* image, int width, int height);
void qImgSetFlags(QImgImage* image, int flags);
void qImgSetTag(QImgImage* image, int tag);
// Stores both pointers; a mask also makes the image transparent. Ownership
// flags are the caller's to set.
void qImgSetPixels(QImgImage* image, void* pixels, uint8_t* mask);

// ---- Image data blocks ----
int qImgReadHeader(FILE* file, QImgImage* image);  // 0, -1
// Pixels, mask and palette into the image's pixel buffer and new buffers;
// bytes_per_pixel 0 means the image's own. 0, or -1 on a short read.
int qImgReadData(FILE* file, QImgImage* image, int bytes_per_pixel);
// A whole block at the file's position into a new record. Null for no file,
// a bad header or a block cut short anywhere: the caller takes the default
// image.
QImgImage* qImgRead(FILE* file);

// ---- Conversions ----
void qImgClearMaskedPixels(QImgImage* image);  // images without a palette
void qImgResample(QImgImage* image, int n);    // nearest neighbour to n x n
// 5-6-5 to 5-5-5, for screens whose green channel has 5 bits.
uint16_t qImgConvert565To555(uint16_t v);

// ---- Shade sets and palettes ----
// One shade level (0..31) of count colours into out.
void qImgShadePalette(const QImgShadeSet* set, const uint16_t* colours, int count, int level, uint16_t* out);
int qImgFindShadeSetExact(const QImgShadeSet* set);  // index or -1
// Appends a new set (or finds an equal one) and grows every library palette
// and every palette an image owns by its levels, each once in place; every
// image that pointed at a palette that moved points at its new place. The
// set's index.
int qImgAddShadeSet(const QImgShadeSet* set);
// Grows an owned palette buffer to hold every shade set's levels, computed
// from its first count colours; the (moved) buffer.
uint16_t* qImgExtendPalette(uint16_t* palette, int count);
int qImgFindShadeSet(const float* rgb);  // the set blending toward rgb, or -1
int qImgGetShadeSetCount();
const QImgShadeSet* qImgGetShadeSet(int index);  // null out of range

// ---- The palette table (library palettes, 256 colours each) ----
// Takes a buffer of 256 colours, extends it with every shade set's levels
// (it may move: fetch it back with qImgGetLibraryPalette) and appends it.
// Its index, or -1 for null.
int qImgAddLibraryPalette(uint16_t* palette);
uint16_t* qImgGetLibraryPalette(int index);    // null out of range
int qImgGetLibraryPaletteCount();
// Frees every library palette, the table and the shade sets (module
// free-all). Images still pointing at a library palette get a copy of their
// own; libraries read theirs again on their next open.
void qImgFreePalettes();

// The texture table: every texture name a world registers, with its loaded
// image and hardware texture. Indices into the table are how files name
// textures (-1 for none).
#pragma once
#include <cstdint>

#include "qVideo/qVidImage.h"

struct QVidTexture;

enum : int32_t {
  QIMG_MAX_TEXTURES = 4096,
  QIMG_TEXTURE_NAME_SIZE = 20,
};

// Entry states.
enum : int32_t { QIMG_TEX_EMPTY = 0, QIMG_TEX_LOADED = 1, QIMG_TEX_REGISTERED = 2, QIMG_TEX_UNLOADED = 3 };

struct QImgTextureEntry {
  QImgImage* image;
  QVidTexture* texture;
  char name[QIMG_TEXTURE_NAME_SIZE];
  int32_t state;
  QImgTextureEntry* next;  // the next animation frame
};

extern QImgTextureEntry qImgTextureTable[QIMG_MAX_TEXTURES];
extern int32_t qImgTextureCount;  // entries in use, filled from the front

// Adds ";"-separated directories to the image search path.
int qImgAddPath(const char* directories);

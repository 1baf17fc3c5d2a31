// What the model harnesses and their seed writer share: the texture table
// the sections' texture indices refer to.
#pragma once

#include "qImage/qImgTexture.h"

inline const char* const kFuzzTextures[] = {"deck", "sea_1", "sea_2", "sea_3", "hazard"};

// Registers the fuzz textures, once, in table order.
inline void fuzzRegisterTextures() {
  if (qImgTextureCount == 0)
    for (const char* name : kFuzzTextures) qImgAddTexture(name);
}

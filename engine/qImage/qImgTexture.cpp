// The texture table's storage.
#include "qImage/qImgTexture.h"

QImgTextureEntry qImgTextureTable[QIMG_MAX_TEXTURES];
int32_t qImgTextureCount = 0;

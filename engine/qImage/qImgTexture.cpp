// The texture table's storage, and the module's free-all.
#include "qImage/qImgTexture.h"

#include "qImage/qImage.h"
#include "qVideo/qVideo.h"

QImgTextureEntry qImgTextureTable[QIMG_MAX_TEXTURES];
int32_t qImgTextureCount = 0;

// The texture and image libraries are not in this build yet: there are none
// to close.
int qImgFreeAll() {
  for (int i = 0; i < qImgTextureCount && i < QIMG_MAX_TEXTURES; ++i) {
    QImgTextureEntry& e = qImgTextureTable[i];
    if (e.state == QIMG_TEX_LOADED) {
      qImgRelease(e.image);
      if (e.texture && QVidDriverTable.texture_free) QVidDriverTable.texture_free(e.texture);
      e = QImgTextureEntry{};
    } else if (e.state == QIMG_TEX_REGISTERED) {
      e = QImgTextureEntry{};
    }
  }
  qImgTextureCount = 0;
  qImgFreePalettes();
  return 0;
}

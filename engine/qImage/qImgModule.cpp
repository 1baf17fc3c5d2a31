// The image module's start-up and shutdown, and the tables the modules above
// install.
#include "qImage/qImgInternal.h"
#include "qVideo/qVideo.h"

namespace {
QImgState& S = qImgState;
}  // namespace

int qImgInit(const char* fonts_file, int open_image_libraries) {
  S.texture_memory_setting = qVidHardwareMode ? "TextureMemory_HW" : "TextureMemory_SW";
  qVidSetImageResample(qImgResample);
  qImgOpenImageLibraries(open_image_libraries);
  // The fonts are found in the libraries, the image library just added too.
  qImgInitFonts(fonts_file);
  return 0;
}

int qImgShutdown() {
  qImgFreeTextures();
  qImgFreeFonts();
  qImgFreeDefaultTexture();
  qVidSetImageResample(nullptr);
  return 0;
}

void qImgSetRenderOps(const QImgRenderOps* ops) { S.render_ops = ops ? *ops : QImgRenderOps{}; }

void qImgSetModelOps(const QImgModelOps* ops) { S.model_ops = ops ? *ops : QImgModelOps{}; }

// Textures: adding them, where they are found, lens flares and the texture
// sets written to decals.
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qModel/kModDecal.h"
#include "qRender/qRender.h"

// Passes keyword arguments to the image code; for flares and the decal texture map, what
// qImgAddTexture returns goes on to the renderer or the decal module.
void qInterpKwAddEnhancerImage(CQInterp& in, const char*) {
  qImgAddTexture(in.NextArg());
}

void qInterpKwLensFlareTexture(CQInterp& in, const char*) {
  // Read in its own statement because C++ leaves the evaluation order of call arguments open, and
  // the index precedes the name.
  int index = in.NextArgInt(0);
  qRndrSetFlareTexture(index, qImgAddTexture(in.NextArg()));
}

void qInterpKwSetTextureDirectory(CQInterp& in, const char*) {
  qImgAddPath(in.NextArg());
}

void qInterpKwTextureAdd(CQInterp& in, const char*) {
  qImgAddTexture(in.NextArg());
}

void qInterpKwWriteTextureSetType(CQInterp& in, const char*) {
  kModSetWriteTextureType(in.NextArgInt(0));
}

void qInterpKwWriteTextureSetMap(CQInterp& in, const char*) {
  kModSetWriteTextureMap(qImgAddTexture(in.NextArg()));
}

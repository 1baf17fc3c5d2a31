// Video switches: dither, wire frame, clearing and the palette.
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qVideo/qVideo.h"

// Hands the argument of each keyword straight to the video module: a boolean for clearing, dither
// and wire frame, a text for the palette.
void qInterpKwClearScreenBuffer(CQInterp& in, const char*) {
  qVidSetClearEnable(in.NextArgBool(0));
}

void qInterpKwSetPaletteName(CQInterp& in, const char*) {
  qVidLoadPalette(in.NextArg());
}

void qInterpKwVideoSetDither(CQInterp& in, const char*) {
  qVidSetDither(in.NextArgBool(0));
}

void qInterpKwVideoSetWireFrame(CQInterp& in, const char*) {
  qVidSetWireFrame(in.NextArgBool(0));
}

// Renderer and model-library settings: tolerances, shading and perspective
// correction.
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qRender/qRender.h"

// Prints the tolerance with seven decimals, so that small values stay visible: 0.00005 shows as
// 0.0000500. The value comes from the model library, where SetBFETolerance stores it.
void qInterpKwGetBFETolerance(CQInterp& in, const char*) {
  in.Printf("BFE Tolerance: %.7f\n", static_cast<double>(kModGetBFETolerance()));
}

// Records the switch in the shared keyword state and makes no renderer call, unlike the other
// perspective settings here.
void qInterpKwPerspectiveTexture(CQInterp& in, const char*) {
  qInterpKeywordState.perspective_texture = in.NextArgBool(0);
}

void qInterpKwSetBFETolerance(CQInterp& in, const char*) {
  // CheckArgs stands before the read, so a rejected line leaves the tolerance as it was.
  if (in.CheckArgs(1, 0, in.current_node)) kModSetBFETolerance(in.NextArgFloat(0));
}

void qInterpKwSetCoplanarTolerance(CQInterp& in, const char*) {
  kModSetCoplanarTolerance(in.NextArgFloat(0));
}

void qInterpKwSetColinearTolerance(CQInterp& in, const char*) {
  kModSetColinearTolerance(in.NextArgFloat(0));
}

void qInterpKwSetPaletteShading(CQInterp& in, const char*) {
  kModSetPaletteShading(in.NextArgBool(0));
}

void qInterpKwSetPerspectiveAdaptiveCorrection(CQInterp& in, const char*) {
  // Locals keep the script order of spans and threshold, which call arguments alone would not
  // guarantee.
  int short_span = in.NextArgInt(0);
  int long_span = in.NextArgInt(0);
  float threshold = in.NextArgFloat(0);
  qRndrSetAdaptiveCorrection(short_span, long_span, threshold);
}

void qInterpKwSetPerspectiveTextureDeltaX(CQInterp& in, const char*) {
  qRndrSetPerspectiveDeltaX(in.NextArgInt(0));
}

// Sets the model library's tolerance; the similarly named perspective keyword sets the renderer's,
// and neither handler touches the other value.
void qInterpKwSetInverseZTolerance(CQInterp& in, const char*) {
  kModSetInverseZTolerance(in.NextArgFloat(0));
}

void qInterpKwSetPerspectiveInverseZTolerance(CQInterp& in, const char*) {
  qRndrSetInverseZTolerance(in.NextArgFloat(0));
}

void qInterpKwSetPerspectiveTextureFarZ(CQInterp& in, const char*) {
  qRndrSetPerspectiveFarZ(in.NextArgFloat(0));
}

void qInterpKwSetSmallPolygonRejectArea(CQInterp& in, const char*) {
  kModSetSmallPolygonReject(in.NextArgFloat(0));
}

void qInterpKwSetVertexShading(CQInterp& in, const char*) {
  kModSetVertexShading(in.NextArgBool(0));
}

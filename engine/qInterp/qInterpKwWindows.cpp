// Displays and windows: their place, size, buffer and clear polygons.
#include "qClass/kwWindow.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

namespace {

using WindowPairFn = int (*)(Node*, int, int);
// Shared by origin and resolution, which differ only in the setter called; F is fixed at compile
// time and must have exactly the WindowPairFn signature.
template <WindowPairFn F>
void windowPair(CQInterp& in, const char*) {
  // The first argument must land in a, so the reads are kept out of the call, where their order
  // would be unspecified.
  int a = in.NextArgInt(0);
  int b = in.NextArgInt(0);
  F(in.current_node, a, b);
}

}  // namespace

void qInterpKwDisplayOrigin(CQInterp& in, const char*) {
  // Locals again keep x ahead of y, whatever order the compiler evaluates call arguments in.
  int x = in.NextArgInt(0);
  int y = in.NextArgInt(0);
  kwDisplaySetOrigin(in.current_node, x, y);
}

void qInterpKwDisplayResolution(CQInterp& in, const char*) {
  int w = in.NextArgInt(0);
  int h = in.NextArgInt(0);
  kwDisplaySetResolution(in.current_node, w, h);
}

void qInterpKwDisplaySetClearColor(CQInterp& in, const char*) {
  Vec3 c = qInterpArgVec3(in);
  kwDisplaySetClearColor(in.current_node, c.x, c.y, c.z);
}

void qInterpKwNewDisplay(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwDisplayNew());
}

void qInterpKwNewWindow(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwWindowNew());
}

void qInterpKwWindowAddClearPolygonVertex(CQInterp& in, const char*) {
  // Nothing is read and no vertex is added unless the check for three arguments and a window node
  // passes.
  if (!in.CheckArgs(3, KW_CLASS_WINDOW, in.current_node)) return;
  Vec3 p = qInterpArgVec3(in);
  kwWindowAddClearPolygonVertex(in.current_node, &p);
}

void qInterpKwWindowBuffer(CQInterp& in, const char*) {
  if (in.CheckArgs(1, KW_CLASS_WINDOW, in.current_node)) kwWindowSetBuffer(in.current_node, in.NextArgInt(0));
}

void qInterpKwWindowCloseClearPolygon(CQInterp& in, const char*) {
  kwWindowCloseClearPolygon(in.current_node);
}

// The keyword is forwarded only because the template shares the handler signature; windowPair
// ignores it.
void qInterpKwWindowOrigin(CQInterp& in, const char* keyword) { windowPair<kwWindowSetOrigin>(in, keyword); }

void qInterpKwWindowResolution(CQInterp& in, const char* keyword) { windowPair<kwWindowSetResolution>(in, keyword); }

void qInterpKwWindowSetClearPolygon(CQInterp& in, const char*) {
  kwWindowSetClearPolygon(in.current_node, in.NextArgBool(0));
}

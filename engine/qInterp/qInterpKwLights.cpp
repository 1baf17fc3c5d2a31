// Lights: their kind, colour, ranges and place.
#include "qClass/kwLight.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

// Creates lights and sets their properties. qInterpKwLightNew gives its node to
// qInterpAdoptNewNode, and the setters work on in.current_node, so a script makes or selects a
// light before setting it up. Arguments are read in script order and passed on to the kwLight and
// kwNode calls.
void qInterpKwLightNew(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwLightNew());
}

void qInterpKwLightSetActive(CQInterp& in, const char*) {
  kwNodeSetActive(in.current_node, in.NextArgBool(0));
}

void qInterpKwLightSetAmbient(CQInterp& in, const char*) {
  kwLightSetAmbient(in.current_node, in.NextArgFloat(0));
}

void qInterpKwLightSetColor(CQInterp& in, const char*) {
  Vec3 c = qInterpArgVec3(in);
  kwLightSetColor(in.current_node, c.x, c.y, c.z);
}

void qInterpKwLightSetDiffuse(CQInterp& in, const char*) {
  kwLightSetDiffuse(in.current_node, in.NextArgFloat(0));
}

void qInterpKwLightSetDirectedSource(CQInterp& in, const char*) {
  kwLightSetDirectedSource(in.current_node);
}

void qInterpKwLightSetDirectional(CQInterp& in, const char*) {
  kwLightSetDirectional(in.current_node, in.NextArgBool(0));
}

void qInterpKwLightSetOrientation(CQInterp& in, const char*) {
  Vec3 a = qInterpArgVec3(in);
  // Each axis is multiplied by QINTERP_DEGREES here, so kwLightSetOrientation receives scaled
  // angles and not the script's numbers.
  kwLightSetOrientation(in.current_node, a.x * QINTERP_DEGREES, a.y * QINTERP_DEGREES, a.z * QINTERP_DEGREES);
}

void qInterpKwLightSetPointSource(CQInterp& in, const char*) {
  kwLightSetPointSource(in.current_node);
}

void qInterpKwLightSetRanges(CQInterp& in, const char*) {
  // Read in separate statements because C++ does not fix the order in which call arguments are
  // evaluated; inside the call the two could swap.
  float a = in.NextArgFloat(0);
  float b = in.NextArgFloat(0);
  kwLightSetRanges(in.current_node, a, b);
}

void qInterpKwLightSetSaturated(CQInterp& in, const char* keyword) {
  // Read before the node test, so the argument is consumed even when the keyword fails.
  int on = in.NextArgBool(0);
  if (!in.current_node)
    in.ReportError("%s Failed: no current node\n", keyword);
  else
    kwLightSetSaturated(in.current_node, on);
}

void qInterpKwLightSetTranslate(CQInterp& in, const char*) {
  Vec3 t = qInterpArgVec3(in);
  kwLightSetTranslate(in.current_node, t.x, t.y, t.z);
}

// Object3d nodes and the models they carry: place, look, scrolling and
// morphing.
#include <cstdint>

#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qInterp/qInterpScroll.h"

namespace {

// The current node's model, which the keyword also makes the cycle model.
Model3D* adoptCycleModel(CQInterp& in, const char* keyword) {
  // Both shared fields are written in one go and only on success, so a node without a model does
  // not disturb the cycle model chosen earlier. Callers treat null as nothing to do.
  Model3D* model = qInterpNodeModel(in, keyword);
  if (model) {
    qInterpKeywordState.cycle_model = model;
    qInterpKeywordState.cycle_node = in.current_node;
  }
  return model;
}

// The cast goes through uintptr_t because a pointer can't be cast directly to a narrower integer;
// the upper bits are then dropped to suit %08x.
unsigned low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// Reads no argument: the new node goes directly to qInterpAdoptNewNode, the step shared with the
// other keywords that make nodes.
void qInterpKwNewObject3D(CQInterp& in, const char*) {
  qInterpAdoptNewNode(in, kwObject3DNew());
}

// The child may be any node that qInterpFindNode returns; its class is not tested here. With no
// current node or no child nothing is linked, and the report names both.
void qInterpKwObject3DAddChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* child = qInterpFindNode(name);
  if (!in.current_node || !child) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: Object3DAddChild (%s, %s) --> NULL NODE",
               in.current_node ? in.current_node->desc : "NULL", name ? name : "");
    return;
  }
  kwObject3DAddChild(in.current_node, child);
}

void qInterpKwObject3DGetTranslate(CQInterp& in, const char*) {
  float x = 0, y = 0, z = 0;
  // Leaving on any result but KW_OK keeps the zeroed coordinates from being printed as if they
  // were a position, and keeps desc from being read after a failed call.
  if (kwObject3DGetTranslate(in.current_node, &x, &y, &z) != KW_OK) return;
  in.Printf("%s --> ( %.2f %.2f %.2f )\n", in.current_node->desc, static_cast<double>(x), static_cast<double>(y),
            static_cast<double>(z));
}

// Sets or clears one bit, KMOD_ANIMATED, in the model's flags. The switch is read before the model
// is looked up, so it is consumed even when there is no model.
void qInterpKwObject3DRegisterTexturesToWorld(CQInterp& in, const char* keyword) {
  int on = in.NextArgBool(0);
  if (Model3D* model = adoptCycleModel(in, keyword)) {
    if (on)
      model->flags |= KMOD_ANIMATED;
    else
      model->flags &= ~KMOD_ANIMATED;
  }
}

// Angles are scaled by QINTERP_DEGREES before the call, so a caller that bypasses this handler
// must do the same conversion.
void qInterpKwObject3DRotate(CQInterp& in, const char*) {
  Vec3 a = qInterpArgVec3(in);
  kwObject3DRotate(in.current_node, a.x * QINTERP_DEGREES, a.y * QINTERP_DEGREES, a.z * QINTERP_DEGREES);
}

void qInterpKwObject3DScale(CQInterp& in, const char*) {
  Vec3 s = qInterpArgVec3(in);
  kwObject3DScale(in.current_node, s.x, s.y, s.z);
}

void qInterpKwObject3DSetActionPriority(CQInterp& in, const char*) {
  kwNodeSetActionPriority(in.current_node, in.NextArgInt(0));
}

void qInterpKwObject3DSetActive(CQInterp& in, const char*) {
  kwNodeSetActive(in.current_node, in.NextArgBool(0));
}

// Uses the plain model lookup, so colouring a node does not make its model the cycle model.
// Priority, back face and morph work the same way.
void qInterpKwObject3DSetColor(CQInterp& in, const char* keyword) {
  int colour = in.NextArgInt(0);
  if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetColor(m, colour);
}

// Goes through adoptCycleModel, so besides changing the kind it makes this model the one in the
// shared cycle state.
void qInterpKwObject3DSetFacade(CQInterp& in, const char* keyword) {
  if (Model3D* m = adoptCycleModel(in, keyword)) kModModel3DSetKind(m, KMOD_KIND_FACADE);
}

void qInterpKwObject3DSetOpacityIsSet(CQInterp& in, const char*) {
  kwObject3DSetOpacityIsSet(in.current_node, in.NextArgInt(0));
}

void qInterpKwObject3DSetOpacity(CQInterp& in, const char*) {
  kwObject3DSetOpacity(in.current_node, in.NextArgFloat(0));
}

// Sets the same model property as the facade keyword, so the later of the two decides the kind.
void qInterpKwObject3DSetPoints(CQInterp& in, const char* keyword) {
  if (Model3D* m = adoptCycleModel(in, keyword)) kModModel3DSetKind(m, KMOD_KIND_POINTS);
}

void qInterpKwObject3DSetPriority(CQInterp& in, const char* keyword) {
  int priority = in.NextArgInt(0);
  if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetPriority(m, priority);
}

// The three values are read in script order, switch first, even when the switch is off and the
// rates go unused. The final 1 sets this apart from Object3DSetScroll, and a refused start is
// reported.
void qInterpKwObject3DSetScrollAlways(CQInterp& in, const char*) {
  int on = in.NextArgBool(0);
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  if (!on) {
    qInterpStopScroll(in.current_node);
  } else if (!qInterpSetScroll(in.current_node, u, v, 1)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Object3DSetScrollAlways on: FAILED  (node=0x%08x) (gfx=0x%08x)",
               low32(in.current_node), low32(qInterpKeywordState.cycle_model));
  }
}

// A null current node is caught here for both on and off, so neither helper is called with one.
// The message echoes the numbers to one decimal place.
void qInterpKwObject3DSetScroll(CQInterp& in, const char* keyword) {
  int on = in.NextArgBool(0);
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  if (!in.current_node) {
    in.ReportError("%s %s %.1f %.1f Failed: current_node is NULL\n", keyword, on ? "ON" : "OFF",
                   static_cast<double>(u), static_cast<double>(v));
  } else if (on) {
    qInterpSetScroll(in.current_node, u, v, 0);
  } else {
    qInterpStopScroll(in.current_node);
  }
}

void qInterpKwObject3DSetShowBackFace(CQInterp& in, const char* keyword) {
  int flag = in.NextArgBool(0);
  if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetShowBackFace(m, flag);
}

void qInterpKwObject3DSetTextureWorldBaseCoordinates(CQInterp& in, const char*) {
  // Separate locals fix the reading order; two reads inside one call could be evaluated in either
  // order.
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  kModSetTextureWorldBase(u, v);
}

void qInterpKwObject3DSetTextureWorldTexturesPerMeter(CQInterp& in, const char*) {
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  kModSetTextureWorldScale(u, v);
}

// A null pointer and two zeros fill the morph arguments that the script can't set; the amount is
// passed on with no range test here.
void qInterpKwObject3DSetMorphVertex(CQInterp& in, const char* keyword) {
  float amount = in.NextArgFloat(0);
  if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetMorph(m, nullptr, amount, 0, 0);
}

void qInterpKwObject3DTranslate(CQInterp& in, const char*) {
  Vec3 t = qInterpArgVec3(in);
  kwObject3DTranslate(in.current_node, t.x, t.y, t.z);
}

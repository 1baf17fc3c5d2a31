// Keywords of the group O: object3d nodes, and the models they carry.
#include <cstdint>
#include <iterator>

#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpScroll.h"

namespace {

// The current node's model, which the keyword also makes the cycle model.
Model3D* adoptCycleModel(CQInterp& in, const char* keyword) {
  // A failed lookup returns null and leaves the earlier cycle model and node in place. Model and
  // node are set together, so the pair in the shared state describes one and the same lookup.
  Model3D* model = qInterpNodeModel(in, keyword);
  if (model) {
    qInterpKeywordState.cycle_model = model;
    qInterpKeywordState.cycle_node = in.current_node;
  }
  return model;
}

// Cuts a pointer down to an unsigned so that it fits the %08x fields of the error message. With a
// 32-bit unsigned, 0x00007f1234567890 prints as 34567890, so on 64-bit builds the printed value is
// part of the address.
unsigned low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Needs both a current node and a child found by name. Either one missing leads to the same
// report, where NULL in the first place means that no node was current.
void addChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* child = qInterpFindNode(name);
  if (!in.current_node || !child) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "interp: Object3DAddChild (%s, %s) --> NULL NODE",
               in.current_node ? in.current_node->desc : "NULL", name ? name : "");
    return;
  }
  kwObject3DAddChild(in.current_node, child);
}

void getTranslate(CQInterp& in, const char*) {
  float x = 0, y = 0, z = 0;
  // The result code is the one guard before desc is read from the current node, so this return
  // must stay ahead of the print. Nothing is printed on failure.
  if (kwObject3DGetTranslate(in.current_node, &x, &y, &z) != KW_OK) return;
  in.Printf("%s --> ( %.2f %.2f %.2f )\n", in.current_node->desc, static_cast<double>(x), static_cast<double>(y),
            static_cast<double>(z));
}

// What changes is the KMOD_ANIMATED bit of the model, set or cleared while its other flag bits are
// kept. The model also becomes the cycle model, whether the switch is on or off.
void registerTextures(CQInterp& in, const char* keyword) {
  int on = in.NextArgBool(0);
  if (Model3D* model = adoptCycleModel(in, keyword)) {
    if (on)
      model->flags |= KMOD_ANIMATED;
    else
      model->flags &= ~KMOD_ANIMATED;
  }
}

// Off stops the scrolling and ignores the two rates, though they have been read. On passes 1 as
// the last argument of qInterpSetScroll, where setScroll passes 0; that is the difference between
// the two keywords when they switch on.
void setScrollAlways(CQInterp& in, const char*) {
  int on = in.NextArgBool(0);
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  if (!on) {
    qInterpStopScroll(in.current_node);
  } else if (!qInterpSetScroll(in.current_node, u, v, 1)) {
    // The gfx value is taken from the shared cycle model, not from a lookup in this function.
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Object3DSetScrollAlways on: FAILED  (node=0x%08x) (gfx=0x%08x)",
               low32(in.current_node), low32(qInterpKeywordState.cycle_model));
  }
}

// Tests for a null current node itself and repeats the parsed values in the message, for example
// "ON 0.5 1.0". The result of qInterpSetScroll is not looked at, unlike in setScrollAlways.
void setScroll(CQInterp& in, const char* keyword) {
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

// Row order matters where one keyword begins another: Object3DSetOpacityIsSet stands before
// Object3DSetOpacity, and Object3DSetScrollAlways before Object3DSetScroll. Handlers are named
// functions or lambdas without captures, the latter used where the body is short.
const QInterpKeyword kO[] = {
    {"Object3DAddChild", QINTERP_MATCH_PREFIX, addChild},
    {"Object3DGetTranslate", QINTERP_MATCH_EXACT, getTranslate},
    {"Object3DRegisterTexturesToWorld", QINTERP_MATCH_PREFIX, registerTextures},
    {"Object3DRotate", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // The three angles are multiplied by QINTERP_DEGREES on the way in, while the scale and
       // translate rows pass their numbers unchanged.
       Vec3 a = qInterpArgVec3(in);
       kwObject3DRotate(in.current_node, a.x * QINTERP_DEGREES, a.y * QINTERP_DEGREES, a.z * QINTERP_DEGREES);
     }},
    {"Object3DScale", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 s = qInterpArgVec3(in);
       kwObject3DScale(in.current_node, s.x, s.y, s.z);
     }},
    {"Object3DSetActionPriority", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetActionPriority(in.current_node, in.NextArgInt(0)); }},
    {"Object3DSetActive", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetActive(in.current_node, in.NextArgBool(0)); }},
    {"Object3DSetColor", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       // The colour is consumed even if the node has no model. The lookup is the plain one, so
       // this row does not itself touch the cycle model, unlike the facade and points rows.
       int colour = in.NextArgInt(0);
       if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetColor(m, colour);
     }},
    {"Object3DSetFacade", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       if (Model3D* m = adoptCycleModel(in, keyword)) kModModel3DSetKind(m, KMOD_KIND_FACADE);
     }},
    {"Object3DSetOpacityIsSet", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwObject3DSetOpacityIsSet(in.current_node, in.NextArgInt(0)); }},
    {"Object3DSetOpacity", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwObject3DSetOpacity(in.current_node, in.NextArgFloat(0)); }},
    {"Object3DSetPoints", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       if (Model3D* m = adoptCycleModel(in, keyword)) kModModel3DSetKind(m, KMOD_KIND_POINTS);
     }},
    {"Object3DSetPriority", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       int priority = in.NextArgInt(0);
       if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetPriority(m, priority);
     }},
    {"Object3DSetScrollAlways", QINTERP_MATCH_PREFIX, setScrollAlways},
    {"Object3DSetScroll", QINTERP_MATCH_PREFIX, setScroll},
    {"Object3DSetShowBackFace", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       int flag = in.NextArgBool(0);
       if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetShowBackFace(m, flag);
     }},
    {"Object3DSetTextureWorldBaseCoordinates", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // No node or model is passed on, so this setting and the textures-per-meter one below do
       // not belong to the current node.
       float u = in.NextArgFloat(0);
       float v = in.NextArgFloat(0);
       kModSetTextureWorldBase(u, v);
     }},
    {"Object3DSetTextureWorldTexturesPerMeter", 37,
     [](CQInterp& in, const char*) {
       float u = in.NextArgFloat(0);
       float v = in.NextArgFloat(0);
       kModSetTextureWorldScale(u, v);
     }},
    {"Object3DSetMorphVertex", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       // The amount is the one value a script controls; the remaining morph arguments are fixed at
       // null and zero.
       float amount = in.NextArgFloat(0);
       if (Model3D* m = qInterpNodeModel(in, keyword)) kModModel3DSetMorph(m, nullptr, amount, 0, 0);
     }},
    {"Object3DTranslate", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       Vec3 t = qInterpArgVec3(in);
       kwObject3DTranslate(in.current_node, t.x, t.y, t.z);
     }},
};

}  // namespace

// A const object at namespace scope is private to its file unless it was declared extern
// beforehand, so users elsewhere depend on such a declaration in a header.
const QInterpKeywordGroup qInterpKeywordsO = {kO, static_cast<int>(std::size(kO))};

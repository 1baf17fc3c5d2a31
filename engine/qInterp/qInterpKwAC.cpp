// Keywords of the groups A and C: linking, textures, animation files,
// cameras, node counts and cycle textures.
#include <iterator>
#include <string>

#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwRender.h"
#include "qEffect/qEffAnim.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qVideo/qVideo.h"

namespace {

// Holds the handlers for tokens that start with A or C, and the two tables through which the
// matcher finds them. A handler takes its arguments from the interpreter in the order they were
// typed and passes them to the engine, mostly together with the current node, which an earlier
// line must have set. The cycle texture keywords depend on order: CycleTextureSetOn picks the
// model, and the map, speed and looping keywords then work on it until another is picked or its
// node goes.
void addChild(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  Node* child = qInterpFindNode(name);
  // The current node is tested first, so when both nodes are missing the report names the current
  // one.
  if (!in.current_node) {
    std::string line = qInterpLineText(in);
    in.ReportError("%s %s FAILED because current node is NULL\n", line.c_str(), name ? name : "");
  } else if (!child) {
    std::string line = qInterpLineText(in);
    in.ReportError("%s %s FAILED because node [%s] wasn't found\n", line.c_str(), name ? name : "",
                   name ? name : "");
  } else {
    kwNodeAddChild(in.current_node, child);
  }
}

void cameraGetTranslate(CQInterp& in, const char*) {
  // Without a current node, or with one the engine refuses, nothing is printed and no error is
  // reported.
  if (!in.current_node) return;
  float x = 0, y = 0, z = 0;
  if (kwCameraGetTranslate(in.current_node, &x, &y, &z) != KW_OK) return;
  in.Printf("%s --> ( %.2f %.2f %.2f )\n", in.current_node->desc, static_cast<double>(x), static_cast<double>(y),
            static_cast<double>(z));
}

// One clip distance changed, the other kept.
void cameraSetClip(CQInterp& in, bool near_side) {
  // The engine sets both distances in one call, so the present pair is fetched and one half
  // replaced. With clipping at 1 and 500, "CameraSetNearClip 5" sets 5 and 500. If the fetch
  // fails, the camera is left alone.
  float value = in.NextArgFloat(0);
  float near_clip = 0, far_clip = 0;
  if (kwCameraGetNearFarClip(in.current_node, &near_clip, &far_clip) != KW_OK) return;
  if (near_side)
    kwCameraSetNearFarClip(in.current_node, value, far_clip);
  else
    kwCameraSetNearFarClip(in.current_node, near_clip, value);
}

void cycleTextureSetOn(CQInterp& in, const char*) {
  int count = in.NextArgInt(0);
  Node* node = in.current_node;
  // Leaving here keeps the cycle model of an earlier line, so later cycle keywords would still
  // work on that one.
  if (!node) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "No current node to enable cycle textures.  Take note of preceding \"FindNode\" Error");
    return;
  }
  QInterpKeywordState& s = qInterpKeywordState;
  // The node is stored with the model so that forgetNode can drop both when the node is released.
  // If the model turns out not to be live, only the model is cleared again, and the keywords that
  // need it report that.
  s.cycle_model = node->graphics_data;
  s.cycle_node = node;
  if (!qInterpModelLive(s.cycle_model)) {
    s.cycle_model = nullptr;
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR no GFX data for cycled texture (%s)", node->desc);
    return;
  }
  // 0 is also a kept cycle record; only a model without a material fails.
  if (kModModel3DSetCycle(s.cycle_model, count) < 0 || s.cycle_model->polygons.empty())
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Node (%s) has no graphics data for cycled texture\n", node->desc);
}

// No name here is the start of another, so the order of these entries does not matter.
const QInterpKeyword kA[] = {
    {"AddChild", QINTERP_MATCH_PREFIX, addChild},
    {"AddEnhancerImage", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qImgAddTexture(in.NextArg()); }},
    {"AnimSetQBDFile", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qEffAnimSetFile(in.NextArg()); }},
    {"AnimSetDebugFrame", QINTERP_MATCH_PREFIX, [](CQInterp&, const char*) { qEffAnimSetDebugFrame(); }},
};

// Order matters here: CameraSetHorizonXZ has to stand before CameraSetHorizon, whose prefix match
// would otherwise take its tokens. The numbers shorten the compared part: CountCameraNodes matches
// on "CountCameraNod" and CameraSetTranslate on "CameraSetTransl".
const QInterpKeyword kC[] = {
    {"CameraSetRotate", 12,
     [](CQInterp& in, const char*) {
       Vec3 r = qInterpArgVec3(in);
       kwCameraSetRotate(in.current_node, r.x, r.y, r.z);
     }},
    {"CameraGetTranslate", QINTERP_MATCH_EXACT, cameraGetTranslate},
    {"CameraSetActive", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetActive(in.current_node, in.NextArgBool(0)); }},
    {"CameraSetDynamicLOD", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetDynamicLOD(1, in.NextArgFloat(0)); }},
    {"CameraSetFOV", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // Typed in degrees, horizontal first: 60 becomes about 1.047 radians. Each argument is read
       // in a statement of its own, because two reads inside one call could run in either order.
       float h = in.NextArgFloat(0) * QINTERP_DEGREES;
       float v = in.NextArgFloat(0) * QINTERP_DEGREES;
       kwCameraSetFOV(in.current_node, h, v);
     }},
    {"CameraSetHorizonXZ", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetHorizonXZ(in.current_node, qInterpArgNode(in)); }},
    {"CameraSetHorizon", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetHorizon(in.current_node, qInterpArgNode(in)); }},
    {"CameraSetLODMultiplier", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetLODMultiplier(in.current_node, in.NextArgFloat(0)); }},
    {"CameraSetNearFarClip", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) {
       // Near comes first on the line; the locals keep that order.
       float near_clip = in.NextArgFloat(0);
       float far_clip = in.NextArgFloat(0);
       kwCameraSetNearFarClip(in.current_node, near_clip, far_clip);
     }},
    {"CameraSetNearClip", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { cameraSetClip(in, true); }},
    {"CameraSetFarClip", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { cameraSetClip(in, false); }},
    {"CameraSetObjectHSETest", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetObjectHSETest(in.NextArgBool(0)); }},
    {"CameraSetWindow", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetWindow(in.current_node, qInterpArgNode(in)); }},
    {"CameraSetWorld", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwCameraSetWorld(in.current_node, qInterpArgNode(in)); }},
    {"CameraSetTranslate", 15,
     [](CQInterp& in, const char*) {
       Vec3 t = qInterpArgVec3(in);
       kwCameraSetTranslate(in.current_node, t.x, t.y, t.z);
     }},
    {"CountCameraNodes", 14,
     [](CQInterp& in, const char*) {
       // Counts the whole camera list, whatever the current node is.
       in.Printf("# of nodes in camera list = %d\n", kwListCount(KW_LIST_CAMERAS));
     }},
    {"CountUsedNodes", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { in.Printf("# of nodes in used list = %d\n", kwListCount(KW_LIST_ALL)); }},
    {"CycleTextureSetLooping", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       // The argument is taken before the model is looked for, so it is consumed even when there
       // is no cycle model and the line only reports.
       int flag = in.NextArgBool(0);
       if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DSetCycleLoop(m, flag);
     }},
    {"CycleTextureSetMap", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       const char* name = in.NextArg();
       // The texture is added only once a cycle model is found; without one the name is read and
       // then dropped.
       if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DAddCycleFrame(m, qImgAddTexture(name));
     }},
    {"CycleTextureSetOn", QINTERP_MATCH_PREFIX, cycleTextureSetOn},
    {"CycleTextureSetSpeed", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char* keyword) {
       float speed = in.NextArgFloat(0);
       if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DSetCycleSpeed(m, speed);
     }},
    {"ClearScreenBuffer", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qVidSetClearEnable(in.NextArgBool(0)); }},
};

}  // namespace

// The header's extern declaration gives these constants external linkage; without it, const would
// keep them private to this file and the matcher could not link to them. The counts follow the
// arrays, so a new entry needs no other change.
const QInterpKeywordGroup qInterpKeywordsA = {kA, static_cast<int>(std::size(kA))};
const QInterpKeywordGroup qInterpKeywordsC = {kC, static_cast<int>(std::size(kC))};

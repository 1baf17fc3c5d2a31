// Models: materials and models built polygon by polygon, cycle textures, soils
// and the pool sizes.
#include <cstring>

#include "qClass/kwHierarchy.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"
#include "qVideo/qVideo.h"

// Runs the keywords that build materials, models and cycle textures. The material and polygon
// handlers work on in.build_state: material settings stay there for the polygons that follow,
// points and texture pairs collect in its buffers, and qInterpKwModelPolygonEnd adds them to the
// model. qInterpKwCycleTextureSetOn records the current node and its model in qInterpKeywordState;
// the other cycle handlers ask qInterpCycleModel for their model and do nothing more when it
// returns null.
void qInterpKwCycleTextureSetLooping(CQInterp& in, const char* keyword) {
  int flag = in.NextArgBool(0);
  if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DSetCycleLoop(m, flag);
}

void qInterpKwCycleTextureSetMap(CQInterp& in, const char* keyword) {
  const char* name = in.NextArg();
  // qImgAddTexture is called only once a model is found, so a failed lookup does not add a texture
  // that no frame uses.
  if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DAddCycleFrame(m, qImgAddTexture(name));
}

void qInterpKwCycleTextureSetOn(CQInterp& in, const char*) {
  int count = in.NextArgInt(0);
  Node* node = in.current_node;
  if (!node) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "No current node to enable cycle textures.  Take note of preceding \"FindNode\" Error");
    return;
  }
  QInterpKeywordState& s = qInterpKeywordState;
  s.cycle_model = node->graphics_data;
  s.cycle_node = node;
  // A node without a live model must not stay recorded as the cycle model, so the pointer is
  // cleared before the error is reported.
  if (!qInterpModelLive(s.cycle_model)) {
    s.cycle_model = nullptr;
    qErrReport(QERR_DATA, __FILE__, __LINE__, "ERROR no GFX data for cycled texture (%s)", node->desc);
    return;
  }
  // 0 is also a kept cycle record; only a model without a material fails.
  if (kModModel3DSetCycle(s.cycle_model, count) < 0 || s.cycle_model->polygons.empty())
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Node (%s) has no graphics data for cycled texture\n", node->desc);
}

void qInterpKwCycleTextureSetSpeed(CQInterp& in, const char* keyword) {
  float speed = in.NextArgFloat(0);
  if (Model3D* m = qInterpCycleModel(in, keyword)) kModModel3DSetCycleSpeed(m, speed);
}

void qInterpKwLoadSoils(CQInterp& in, const char*) {
  kModLoadSoils(in.NextArg());
}

void qInterpKwMatlFaceColor(CQInterp& in, const char*) {
  Vec3 c = qInterpArgVec3(in);
  Material& m = in.build_state->material;
  m.r = c.x;
  m.g = c.y;
  m.b = c.z;
  // The packed colour is made from the same three components, so it has to be redone whenever r, g
  // and b change.
  m.color16 = static_cast<uint16_t>(qVidPackColorFloat(&c));
}

void qInterpKwMatlNew(CQInterp& in, const char*) {
  kModMatlReset(&in.build_state->material);
}

// The ground kind of the surfaces that follow, by a name of the soil table:
// the world file keeps its index, so the soils are loaded first.
void qInterpKwMatlSoil(CQInterp& in, const char* keyword) {
  const char* name = in.NextArg();
  const int soil = kModFindSoil(name);
  // A negative index means the name was not found. Index 0 is a valid soil, so the test is for
  // less than zero.
  if (soil < 0) {
    in.ReportError("%s %s: no soil of that name is loaded\n", keyword, name ? name : "");
    return;
  }
  in.build_state->material.soil = soil;
}

void qInterpKwMatlTexture(CQInterp& in, const char*) {
  Material& m = in.build_state->material;
  m.texture = qImgFindTexture(in.NextArg());
  if (m.texture)
    m.flags |= KMOD_MATL_TEXTURED;
  else
    m.flags &= static_cast<uint16_t>(~KMOD_MATL_TEXTURED);
}

void qInterpKwModelNew(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  const char* word = in.NextArg();
  QInterpBuildState& b = *in.build_state;
  b.model = nullptr;
  b.model_node = nullptr;
  Node* node = kwObject3DNew();
  // Set even when kwObject3DNew returns null, so that later node keywords do not go on changing
  // the node that was current before.
  in.current_node = node;
  kwNodeSetDescription(node, name);
  if (!node) return;
  Model3D* model = kModModel3DNew();
  if (!model) return;
  b.model = model;
  b.model_node = node;
  kwNodeSetGraphics(node, model);
  kModModel3DSetKind(model, word && std::strncmp(word, "Facade", 6) == 0 ? KMOD_KIND_FACADE : KMOD_KIND_POLYGONS);
}

void qInterpKwModelPolygonBegin(CQInterp& in, const char*) {
  QInterpBuildState& b = *in.build_state;
  b.vertex_count = 0;
  b.uv_count = 0;
  b.third_count = 0;
  std::memset(b.vertices, 0, sizeof b.vertices);
  std::memset(b.uvs, 0, sizeof b.uvs);
  std::memset(b.third, 0, sizeof b.third);
}

void qInterpKwModelPolygonEnd(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  Model3D* model = qInterpBuildModel(in, keyword);
  // Without a model the handler stops before the material is resolved, and the collected polygon
  // stays in the buffers until the next Begin.
  if (!model) return;
  b.resolved = kModMatlFind(&b.material);
  // The region buffer is passed to the call below, so it is zeroed first to keep values from an
  // earlier polygon out of this one.
  std::memset(b.region, 0, sizeof b.region);
  kModAddPolygonNoNormals(model, b.vertex_count, b.vertices, b.uvs, b.third_count, b.third, nullptr, b.resolved,
                          b.reserved[0], b.reserved[1], b.region);
  // The node's box was taken when the model was attached, before this
  // polygon: it is taken again, as attaching the finished model would.
  if (b.model_node && b.model_node->graphics_data == model) {
    kwNodeUpdateGraphicsBBox(b.model_node);
    kwNodeQueueUpdate(b.model_node, KW_UPDATE_GRAPHICS_BBOX);
  }
}

void qInterpKwModelPolygonUV(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  // Both numbers are read before the limit test so that the error can quote the pair that was
  // refused.
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  if (b.uv_count >= QINTERP_POLY_MAX) {
    in.ReportError("%s %.3f %.3f: a polygon holds at most %d texture coordinate pairs\n", keyword,
                   static_cast<double>(u), static_cast<double>(v), static_cast<int>(QINTERP_POLY_MAX));
    return;
  }
  // The pair goes into the slot at the old count, then the count moves on: the first pair lands in
  // slot 0 and leaves a count of 1. The test above keeps the last slot at QINTERP_POLY_MAX - 1.
  b.uvs[b.uv_count++] = QVidUV{u, v};
}

void qInterpKwModelPolygonVertex(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  Vec3 p = qInterpArgVec3(in);
  if (b.vertex_count >= QINTERP_POLY_MAX) {
    in.ReportError("%s %.3f %.3f %.3f: a polygon holds at most %d vertices\n", keyword, static_cast<double>(p.x),
                   static_cast<double>(p.y), static_cast<double>(p.z), static_cast<int>(QINTERP_POLY_MAX));
    return;
  }
  // Points are kept in the order the script gives them, and that is the order in which
  // ModelPolygonEnd passes them on.
  b.vertices[b.vertex_count++] = p;
}

void qInterpKwSetMaterialArraySize(CQInterp& in, const char*) {
  kModSetMaterialArraySize(in.NextArgInt(0));
}

void qInterpKwSetModel3DArraySize(CQInterp& in, const char*) {
  kModSetModel3DArraySize(in.NextArgInt(0));
}

// Keywords of the groups M and N: materials and models built polygon by
// polygon, the node-creating keywords and the plain node setters.
#include <cstring>
#include <iterator>

#include "qClass/kwCamera.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSequence.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qImage/qImgTexture.h"
#include "qInterp/qInterpKeywords.h"
#include "qVideo/qVideo.h"

namespace {

// Builds materials and models from script keywords, and creates or sets scene nodes. The build
// keywords share in.build_state: the Matl keywords prepare a material, ModelNew makes the target
// model and its node, ModelPolygonBegin clears the polygon buffers, the Vertex and UV keywords
// fill them, and ModelPolygonEnd adds the result to the model. The interpreter's keyword groups at
// the end point to the tables that tie names to handlers.
void matlFaceColor(CQInterp& in, const char*) {
  Vec3 c = qInterpArgVec3(in);
  Material& m = in.build_state->material;
  m.r = c.x;
  m.g = c.y;
  m.b = c.z;
  m.color16 = static_cast<uint16_t>(qVidPackColorFloat(&c));
}

void matlTexture(CQInterp& in, const char*) {
  Material& m = in.build_state->material;
  // A null result is stored too, and the flag follows it, so the pointer and KMOD_MATL_TEXTURED
  // stay in step.
  m.texture = qImgFindTexture(in.NextArg());
  if (m.texture)
    m.flags |= KMOD_MATL_TEXTURED;
  else
    m.flags &= static_cast<uint16_t>(~KMOD_MATL_TEXTURED);
}

void modelNew(CQInterp& in, const char*) {
  const char* name = in.NextArg();
  const char* word = in.NextArg();
  QInterpBuildState& b = *in.build_state;
  // Cleared before anything can fail, so an early return does not leave the previous model and
  // node recorded as the build target.
  b.model = nullptr;
  b.model_node = nullptr;
  Node* node = kwObject3DNew();
  in.current_node = node;
  kwNodeSetDescription(node, name);
  if (!node) return;
  Model3D* model = kModModel3DNew();
  if (!model) return;
  b.model = model;
  b.model_node = node;
  kwNodeSetGraphics(node, model);
  // Only the first six letters count, and case matters: "Facade" and "FacadeTree" give the facade
  // kind, while "facade" or no word gives polygons.
  kModModel3DSetKind(model, word && std::strncmp(word, "Facade", 6) == 0 ? KMOD_KIND_FACADE : KMOD_KIND_POLYGONS);
}

void modelPolygonBegin(CQInterp& in, const char*) {
  QInterpBuildState& b = *in.build_state;
  // The counts must go back to zero here. Without that, a second triangle would be stored after
  // the first, and ModelPolygonEnd would pass on six vertices instead of three.
  b.vertex_count = 0;
  b.uv_count = 0;
  b.third_count = 0;
  std::memset(b.vertices, 0, sizeof b.vertices);
  std::memset(b.uvs, 0, sizeof b.uvs);
  std::memset(b.third, 0, sizeof b.third);
}

void modelPolygonEnd(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  Model3D* model = qInterpBuildModel(in, keyword);
  if (!model) return;
  // The material is resolved at the end of the polygon, so a MatlFaceColor given between Begin and
  // End still applies to it.
  b.resolved = kModMatlFind(&b.material);
  std::memset(b.region, 0, sizeof b.region);
  kModAddPolygonNoNormals(model, b.vertex_count, b.vertices, b.uvs, b.third_count, b.third, nullptr, b.resolved,
                          b.reserved[0], b.reserved[1], b.region);
  // The node's box was taken when the model was attached, before this
  // polygon: it is taken again, as attaching the finished model would.
  if (b.model_node && b.model_node->graphics_data == model) {
    // Reached only while the node still holds this model. If it has since been given other
    // graphics, the new polygon has no bearing on its box.
    kwNodeUpdateGraphicsBBox(b.model_node);
    kwNodeQueueUpdate(b.model_node, KW_UPDATE_GRAPHICS_BBOX);
  }
}

void modelPolygonUV(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  float u = in.NextArgFloat(0);
  float v = in.NextArgFloat(0);
  if (b.uv_count >= QINTERP_POLY_MAX) {
    in.ReportError("%s %.3f %.3f: a polygon holds at most %d texture coordinate pairs\n", keyword,
                   static_cast<double>(u), static_cast<double>(v), static_cast<int>(QINTERP_POLY_MAX));
    return;
  }
  b.uvs[b.uv_count++] = QVidUV{u, v};
}

void modelPolygonVertex(CQInterp& in, const char* keyword) {
  QInterpBuildState& b = *in.build_state;
  Vec3 p = qInterpArgVec3(in);
  // A count equal to QINTERP_POLY_MAX means the buffer is full. The extra vertex is reported and
  // dropped, while those already stored stay and can still be ended as a polygon.
  if (b.vertex_count >= QINTERP_POLY_MAX) {
    in.ReportError("%s %.3f %.3f %.3f: a polygon holds at most %d vertices\n", keyword, static_cast<double>(p.x),
                   static_cast<double>(p.y), static_cast<double>(p.z), static_cast<int>(QINTERP_POLY_MAX));
    return;
  }
  b.vertices[b.vertex_count++] = p;
}

const QInterpKeyword kM[] = {
    {"MatlFaceColor", QINTERP_MATCH_PREFIX, matlFaceColor},
    {"MatlNew", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { kModMatlReset(&in.build_state->material); }},
    {"MatlTexture", QINTERP_MATCH_PREFIX, matlTexture},
    {"ModelNew", QINTERP_MATCH_PREFIX, modelNew},
    {"ModelPolygonBegin", QINTERP_MATCH_PREFIX, modelPolygonBegin},
    {"ModelPolygonEnd", QINTERP_MATCH_PREFIX, modelPolygonEnd},
    {"ModelPolygonUV", QINTERP_MATCH_PREFIX, modelPolygonUV},
    {"ModelPolygonVertex", QINTERP_MATCH_PREFIX, modelPolygonVertex},
};

// The New keywords all pass their node to qInterpAdoptNewNode, and the NodeSet keywords act on
// in.current_node. NodeDump alone is matched exactly; the other rows use the prefix match.
const QInterpKeyword kN[] = {
    {"NewCamera", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwCameraNew()); }},
    {"NewDisplay", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwDisplayNew()); }},
    {"NewLOD", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwLODNew()); }},
    {"NewNode", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwNodeNew()); }},
    {"NewObject3D", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwObject3DNew()); }},
    {"NewSEQ", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwSequenceNew()); }},
    {"NewWindow", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwWindowNew()); }},
    {"NewWorld", QINTERP_MATCH_PREFIX, [](CQInterp& in, const char*) { qInterpAdoptNewNode(in, kwWorldNew()); }},
    {"NodeDump", QINTERP_MATCH_EXACT, [](CQInterp& in, const char*) { in.DumpNode(in.current_node); }},
    {"NodeSetActive", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetActive(in.current_node, in.NextArgBool(0)); }},
    {"NodeSetDescription", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetDescription(in.current_node, in.NextArg()); }},
    {"NodeSetCanModify", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetCanModify(in.current_node, in.NextArgBool(0)); }},
    {"NodeSetLighting", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetLighting(in.current_node, in.NextArgBool(0)); }},
    {"NodeSetOverwrite", QINTERP_MATCH_PREFIX,
     [](CQInterp& in, const char*) { kwNodeSetOverwrite(in.current_node, in.NextArgBool(0)); }},
};

}  // namespace

// std::size takes the count from the array, so a row added to a table is included with no number
// to update.
const QInterpKeywordGroup qInterpKeywordsM = {kM, static_cast<int>(std::size(kM))};
const QInterpKeywordGroup qInterpKeywordsN = {kN, static_cast<int>(std::size(kN))};

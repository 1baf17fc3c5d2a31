// The engine keyword table: the keywords by first letter in their fixed
// order, the matcher that picks one for a token, and what the handlers of
// the table share (the model under construction, the cycle model, argument
// helpers).
#pragma once
#include <cstdint>
#include <string>

#include "qInterp/CQInterp.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"

// Angles that keywords take in degrees are turned into radians by this.
inline constexpr float QINTERP_DEGREES = kQMthDegree;

// The polygon under construction holds this many vertices and texture
// coordinate pairs; one more is refused.
enum : int { QINTERP_POLY_MAX = 10 };

struct QInterpBuildState {
  Material material;  // MatlNew, MatlFaceColor, MatlTexture
  Vec3 vertices[QINTERP_POLY_MAX];
  int32_t vertex_count;
  QVidUV uvs[QINTERP_POLY_MAX];
  int32_t uv_count;
  Vec3 third[QINTERP_POLY_MAX];  // no keyword fills it
  int32_t third_count;
  Material* resolved;  // the pool material of the last ModelPolygonEnd
  int32_t reserved[2];
  uint8_t region[4];
  Model3D* model;    // the current model, of the last ModelNew
  Node* model_node;  // the node it was attached to: the model is forgotten with it
};

// The keywords' globals.
struct QInterpKeywordState {
  // The model the last CycleTextureSetOn, Object3DRegisterTexturesToWorld,
  // Object3DSetFacade or Object3DSetPoints looked up, and the node it was
  // found on: it is forgotten when that node goes.
  Model3D* cycle_model;
  Node* cycle_node;
  int32_t verbose;              // "Verbose"; read by nothing
  int32_t perspective_texture;  // "PerspectiveTexture"; read by nothing
};
extern QInterpKeywordState qInterpKeywordState;

// How a token must match a keyword: over the keyword's own length (a prefix
// match), exactly, or over its first n characters (n > 0).
enum : int { QINTERP_MATCH_PREFIX = 0, QINTERP_MATCH_EXACT = -1 };

using QInterpKeywordFn = void (*)(CQInterp& in, const char* keyword);

struct QInterpKeyword {
  const char* name;
  int match;
  QInterpKeywordFn run;
};

struct QInterpKeywordGroup {
  const QInterpKeyword* entries;
  int count;
};

// The groups in test order, all in qInterpKwTable.cpp; the handlers are in
// files by subject (qInterpKwHandlers.h).
extern const QInterpKeywordGroup qInterpKeywordsA, qInterpKeywordsC, qInterpKeywordsD, qInterpKeywordsE,
    qInterpKeywordsLowerE, qInterpKeywordsF, qInterpKeywordsG, qInterpKeywordsK, qInterpKeywordsL,
    qInterpKeywordsM, qInterpKeywordsN, qInterpKeywordsO, qInterpKeywordsP, qInterpKeywordsR, qInterpKeywordsS,
    qInterpKeywordsT, qInterpKeywordsV, qInterpKeywordsW;

enum class QInterpMatch { Keyword, Silent, Miss };
// What a token runs: a keyword (*out), nothing silently (a first letter "I",
// an unknown "SEQ" word), or nothing with a miss.
QInterpMatch qInterpMatchKeyword(const char* token, const QInterpKeyword** out);

// ---- Shared by the handlers ----

// The first node of the list of all nodes with exactly that name; null for
// none or a null name.
Node* qInterpFindNode(const char* name);
// The next argument as a node name, looked up.
Node* qInterpArgNode(CQInterp& in);
// Three float arguments in order (the readers must not run in an
// unspecified order of call arguments).
Vec3 qInterpArgVec3(CQInterp& in);
// A model still in use in the pool.
bool qInterpModelLive(const Model3D* model);
// The models keywords work on; each reports through ReportError (keyword
// first) and gives null when there is none.
Model3D* qInterpNodeModel(CQInterp& in, const char* keyword);
Model3D* qInterpCycleModel(CQInterp& in, const char* keyword);
Model3D* qInterpBuildModel(CQInterp& in, const char* keyword);
// The shared tail of the node-creating keywords: current node, named by the
// next argument.
void qInterpAdoptNewNode(CQInterp& in, Node* node);
// Forgets every node and model the keywords hold (after a world file read).
void qInterpForgetScene(CQInterp& in);
// The line's tokens joined by blanks, for messages that quote the line.
std::string qInterpLineText(const CQInterp& in);
// 1 when the line has at least n arguments after the keyword.
inline bool qInterpHasArgs(const CQInterp& in, int n) { return in.token_count >= static_cast<uint32_t>(n) + 1; }
// Constructors and destructors keep the list of live interpreters, whose
// current node and models are forgotten as the nodes holding them go.
void qInterpTrack(CQInterp* in, bool live);

// The engine keyword handler: the group by first letter, the first keyword
// of the group the token matches, the keyword checks, the node dumps, and
// forgetting nodes and models as they go.
#include "qInterp/qInterpKeywords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qClass/kwCamera.h"
#include "qClass/kwClass.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"

// Turns a token into a handler call: the first character picks a group, the first entry of the
// group that matches wins, and its function runs on the interpreter. Handlers work on the
// interpreter's current node, on the model in its build state, or on the cycle model kept in this
// global, which all interpreters share. Those are bare pointers, so every live interpreter is
// listed by qInterpTrack and forgetNode clears whatever refers to a node being released. The model
// getters test the pointer again at each use and report when there is nothing to work on.
QInterpKeywordState qInterpKeywordState = {};

namespace {

// Never destroyed: a static interpreter of the host may outlive any other
// static of this file at exit.
std::vector<CQInterp*>& interps() {
  static auto* list = new std::vector<CQInterp*>;
  return *list;
}

// Runs as the release watcher. A model is dropped together with the node it was found on, as
// nothing else here tells when it goes. Each listed interpreter must have a build state, since it
// is read without a test.
void forgetNode(Node* node) {
  for (CQInterp* in : interps()) {
    if (in->current_node == node) in->current_node = nullptr;
    if (in->build_state->model_node == node) {
      in->build_state->model = nullptr;
      in->build_state->model_node = nullptr;
    }
  }
  QInterpKeywordState& s = qInterpKeywordState;
  if (s.cycle_node == node) {
    s.cycle_model = nullptr;
    s.cycle_node = nullptr;
  }
}

// Case counts: 'E' and 'e' have tables of their own, while 'M' and 'm' share one. 'I' is missing
// because the matcher answers it before asking here. An empty token falls to the default and so
// never reaches the entries.
const QInterpKeywordGroup* groupFor(char c) {
  switch (c) {
    case 'A': return &qInterpKeywordsA;
    case 'C': return &qInterpKeywordsC;
    case 'D': return &qInterpKeywordsD;
    case 'E': return &qInterpKeywordsE;
    case 'e': return &qInterpKeywordsLowerE;
    case 'F': return &qInterpKeywordsF;
    case 'G': return &qInterpKeywordsG;
    case 'K': return &qInterpKeywordsK;
    case 'L': return &qInterpKeywordsL;
    case 'M':
    case 'm': return &qInterpKeywordsM;
    case 'N': return &qInterpKeywordsN;
    case 'O': return &qInterpKeywordsO;
    case 'P': return &qInterpKeywordsP;
    case 'R': return &qInterpKeywordsR;
    case 'S': return &qInterpKeywordsS;
    case 'T': return &qInterpKeywordsT;
    case 'V': return &qInterpKeywordsV;
    case 'W': return &qInterpKeywordsW;
    default: return nullptr;
  }
}

bool isSeq(const char* text) { return std::strncmp(text, "SEQ", 3) == 0; }
// The same of a table's name, asked of every entry a lookup passes: by its
// letters, as a library call each took a large share of a lookup.
bool nameIsSeq(const char* name) { return name[0] == 'S' && name[1] == 'E' && name[2] == 'Q'; }

bool matches(const char* token, const QInterpKeyword& k) {
  // Most entries a lookup passes differ in the second letter: refused on
  // it, where the match reaches it, without the far costlier library call.
  if (k.name[1] != '\0' && k.match != 1 && token[1] != k.name[1]) return false;
  if (k.match == QINTERP_MATCH_EXACT) return std::strcmp(token, k.name) == 0;
  // With match 12, "CameraSetRotate" is compared over "CameraSetRot" only, so "CameraSetRotation"
  // runs it too. A token shorter than n fails, because its terminator differs from the keyword's
  // letter.
  size_t n = k.match > 0 ? static_cast<size_t>(k.match) : std::strlen(k.name);
  return std::strncmp(token, k.name, n) == 0;
}

const char* nameOrNone(const Node* node) { return node ? node->desc : "none"; }

}  // namespace

// An interpreter must be taken off the list before its memory goes, or the next node release would
// write through a dangling pointer. The watcher itself stays registered and then simply finds
// fewer interpreters.
void qInterpTrack(CQInterp* in, bool live) {
  if (live) {
    kwAddReleaseWatcher(forgetNode);
    interps().push_back(in);
  } else {
    std::vector<CQInterp*>& list = interps();
    list.erase(std::remove(list.begin(), list.end(), in), list.end());
  }
}

QInterpMatch qInterpMatchKeyword(const char* token, const QInterpKeyword** out) {
  *out = nullptr;
  if (!token) return QInterpMatch::Miss;
  if (token[0] == 'I') return QInterpMatch::Silent;
  const QInterpKeywordGroup* group = groupFor(token[0]);
  if (!group) return QInterpMatch::Miss;
  // Entries and tokens that begin with "SEQ" meet only each other, so a short prefix entry under S
  // cannot catch a sequence word.
  const bool seq = isSeq(token);
  // Table order decides between overlapping names: a prefix entry placed before a longer name that
  // starts with it would take the longer name's tokens.
  for (int i = 0; i < group->count; ++i) {
    const QInterpKeyword& k = group->entries[i];
    if (seq != nameIsSeq(k.name) || !matches(token, k)) continue;
    *out = &k;
    return QInterpMatch::Keyword;
  }
  // An unknown "SEQFoo" is passed over in silence, while an unknown "SetFoo" counts as a miss.
  return seq ? QInterpMatch::Silent : QInterpMatch::Miss;
}

// The result is 1 even for a miss; the miss shows only in the count.
int CQInterp::RunEngineKeyword(const char* keyword) {
  const QInterpKeyword* k = nullptr;
  switch (qInterpMatchKeyword(keyword, &k)) {
    case QInterpMatch::Keyword: k->run(*this, keyword); break;
    case QInterpMatch::Silent: break;
    case QInterpMatch::Miss: CountMiss(); break;
  }
  return 1;
}

// An expected class of 0 skips both node tests, so node may then be null. The node is tested
// before the arguments, and only the first failure is reported.
bool CQInterp::CheckArgs(int required, int expected_class, Node* node) {
  const char* keyword = token_count ? tokens[0] : "";
  if (expected_class) {
    if (!node) {
      ReportError("Interp: keyword [%s] has NULL node to work with\n", keyword);
      return false;
    }
    if (node->class_type != expected_class) {
      ReportError("Interp: keyword [%s] has node [%s] of class=%d, expected=%d\n", keyword, node->desc,
                  static_cast<int>(node->class_type), expected_class);
      return false;
    }
  }
  // The keyword is a token too: "CameraSetFOV 60 45" has three tokens and two arguments. The test
  // for zero keeps an empty line from giving -1.
  int found = token_count ? static_cast<int>(token_count) - 1 : 0;
  if (found < required) {
    ReportError("Interp: keyword [%s] requires (%d) args, found (%d) args\n", keyword, required, found);
    return false;
  }
  return true;
}

void CQInterp::DumpNode(Node* node) {
  if (!node) {
    Printf("no node to dump\n");
    return;
  }
  Printf("node %s\n", node->desc);
  // Only a camera that has its class data is dumped; every other node gets its name and the "not
  // dumpable" line.
  auto* c = node->class_type == KW_CLASS_CAMERA ? static_cast<Camera*>(node->class_data) : nullptr;
  if (!c) {
    Printf("node not currently dumpable\n");
    return;
  }
  auto vec = [&](const char* name, const Vec3& v) {
    Printf("%s = %.1f %.1f %.1f\n", name, static_cast<double>(v.x), static_cast<double>(v.y),
           static_cast<double>(v.z));
  };
  // Prints the three rows of r and then the translation as a fourth bracket.
  auto mat = [&](const char* name, const Matrix34& m) {
    Printf("%s = [ %.1f %.1f %.1f ][ %.1f %.1f %.1f ][ %.1f %.1f %.1f ][ %.1f %.1f %.1f ]\n", name,
           static_cast<double>(m.r[0][0]), static_cast<double>(m.r[0][1]), static_cast<double>(m.r[0][2]),
           static_cast<double>(m.r[1][0]), static_cast<double>(m.r[1][1]), static_cast<double>(m.r[1][2]),
           static_cast<double>(m.r[2][0]), static_cast<double>(m.r[2][1]), static_cast<double>(m.r[2][2]),
           static_cast<double>(m.t.x), static_cast<double>(m.t.y), static_cast<double>(m.t.z));
  };
  // The format comes from the caller and must hold exactly two floating-point conversions.
  auto pair = [&](const char* format, const float v[2]) {
    Printf(format, static_cast<double>(v[0]), static_cast<double>(v[1]));
  };
  Printf("world = %s\n", nameOrNone(c->world));
  Printf("window = %s\n", nameOrNone(c->window));
  Printf("horizon = %s\n", nameOrNone(c->horizon));
  Printf("horizonXZ = %s\n", nameOrNone(c->horizon_xz));
  vec("translate", c->translate);
  vec("rotate", c->rotate);
  vec("world_translate", c->world_translate);
  vec("world_rotate", c->world_rotate);
  mat("mtw_matrix", c->mtw_matrix);
  mat("matrix", c->matrix);
  vec("view_vector", c->view_vector);
  Printf("near_far = %.1f %.1f\n", static_cast<double>(c->near_clip), static_cast<double>(c->far_clip));
  vec("near_clip_view_vector", c->near_point);
  vec("far_clip_view_vector", c->far_point);
  Printf("lod_multiplier = %.2f\n", static_cast<double>(c->lod_multiplier));
  Printf("inverse_lod_multiplier_squared = %.2f\n", static_cast<double>(c->lod_factor));
  pair("zoom_factor: h=%.2f, v=%.2f\n", c->zoom_factor);
  pair("base_fov: h=%.2f, v=%.2f\n", c->base_fov);
  pair("h_fov: h=%.2f, v=%.2f\n", c->fov);
  pair("half_fov: h=%.2f v=%.2f\n", c->half_fov);
  Printf("stride = %d\n", static_cast<int>(c->reserved));  // the camera has no stride: its reserved word
  Printf("%s = %s\n", "zone_set", c->zone_set_active ? "true" : "false");
}

// Rebuilt from the split tokens, so the spacing of the typed line is not kept. A line without
// tokens gives an empty string.
std::string qInterpLineText(const CQInterp& in) {
  std::string line;
  for (uint32_t i = 0; i < in.token_count; ++i) {
    if (i) line += ' ';
    line += in.tokens[i];
  }
  return line;
}

Node* qInterpFindNode(const char* name) { return name ? kwListFindNode(KW_LIST_ALL, name) : nullptr; }

Node* qInterpArgNode(CQInterp& in) { return qInterpFindNode(in.NextArg()); }

Vec3 qInterpArgVec3(CQInterp& in) {
  Vec3 v;
  v.x = in.NextArgFloat(0);
  v.y = in.NextArgFloat(0);
  v.z = in.NextArgFloat(0);
  return v;
}

// The pool index is tested first, so in_use is read only through a pointer that really lies in the
// pool.
bool qInterpModelLive(const Model3D* model) { return kModModel3DIndex(model) >= 0 && model->in_use; }

Model3D* qInterpNodeModel(CQInterp& in, const char* keyword) {
  Node* node = in.current_node;
  if (!node) {
    in.ReportError("%s: no current node\n", keyword);
    return nullptr;
  }
  if (!qInterpModelLive(node->graphics_data)) {
    in.ReportError("%s: node [%s] has no model\n", keyword, node->desc);
    return nullptr;
  }
  return node->graphics_data;
}

// The cycle model is global: a line run by one interpreter can work on the model that another one
// chose.
Model3D* qInterpCycleModel(CQInterp& in, const char* keyword) {
  Model3D* model = qInterpKeywordState.cycle_model;
  if (!qInterpModelLive(model)) {
    in.ReportError("%s: no model to work on (CycleTextureSetOn first)\n", keyword);
    return nullptr;
  }
  return model;
}

Model3D* qInterpBuildModel(CQInterp& in, const char* keyword) {
  Model3D* model = in.build_state->model;
  if (!qInterpModelLive(model)) {
    in.ReportError("%s: no current model (ModelNew first)\n", keyword);
    return nullptr;
  }
  return model;
}

// The new node replaces the current one, so the keywords on the following lines act on it.
void qInterpAdoptNewNode(CQInterp& in, Node* node) {
  in.current_node = node;
  kwNodeSetDescription(node, in.NextArg());
}

// Each model is cleared along with its node; a model left without one would no longer be caught by
// forgetNode.
void qInterpForgetScene(CQInterp& in) {
  in.current_node = nullptr;
  in.build_state->model = nullptr;
  in.build_state->model_node = nullptr;
  qInterpKeywordState.cycle_model = nullptr;
  qInterpKeywordState.cycle_node = nullptr;
}

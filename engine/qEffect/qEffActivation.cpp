// The activation table: the recording and reporting rules, the table that
// grows by doubling, the host's callback, and the replay of a record.
#include "qEffect/qEffActivation.h"

#include <bit>
#include <cstring>
#include <vector>

#include "qClass/kwNode.h"
#include "qEffect/qEffActivationInternal.h"
#include "qError/qError.h"
#include "qUtil/qUtlString.h"

namespace {

// Turns animation starts and stops into records, which are kept in a growing table, handed to the
// host's callback, or both, and issues such records again later. The recording calls pack their
// arguments into nine integers and pass them to make, which applies one rule twice, once for
// keeping and once for reporting. On replay a record's name and node indices are resolved and
// checked before its kind selects the call to issue. All of it shares g_act; while its replaying
// flag is set, make returns null, so replayed starts leave no second record.
struct QEffActivationState {
  std::vector<ActivationRecord> table;
  ActivationRecord reported{};  // a record that is only reported lives here
  int save_enabled = 1;
  int record = 1;
  int report = 1;
  QEffActivationCallback callback = nullptr;
  int replaying = 0;
};
QEffActivationState g_act;

// The bits are kept, not the number converted: 1.0f is stored as 1065353216 and comes back
// exactly, so node indices and floats can share one int32_t array.
int32_t bits(float v) { return std::bit_cast<int32_t>(v); }
float value(int32_t v) { return std::bit_cast<float>(v); }
Vec3 vecAt(const int32_t* p) { return {value(p[0]), value(p[1]), value(p[2])}; }
void putVec(int32_t* p, const Vec3& v) {
  p[0] = bits(v.x);
  p[1] = bits(v.y);
  p[2] = bits(v.z);
}

// The rule both switches share: an override flag hands the decision to the
// animation's own bit; otherwise the switch decides, for named animations
// whose root is not a tree added to the world, at nodes the world file knows.
bool decide(const Animation* a, const Node* node, uint32_t override_bit, uint32_t value_bit, int on) {
  if (!a) return false;
  // With the override set nothing else is consulted: for recording, flags 0x1000 alone refuse even
  // with the switch on, and 0x3000 accept even with it off.
  if (a->flags & override_bit) return (a->flags & value_bit) != 0;
  if (!on || (a->flags & QEFF_ANIM_ROOT_ADDED) || !a->name[0]) return false;
  // A node with index 0 or below would replay as no node at all, so a start there is left out; a
  // null node passes.
  return !node || kwNodeToIndex(node) > 0;
}

ActivationRecord* make(int32_t kind, const Animation* a, const Node* node, const int32_t (&params)[9]) {
  if (g_act.replaying || !a) return nullptr;
  const bool keep = decide(a, node, QEFF_ANIM_RECORD_OVERRIDE, QEFF_ANIM_RECORD, g_act.record);
  const bool tell = decide(a, node, QEFF_ANIM_REPORT_OVERRIDE, QEFF_ANIM_REPORT, g_act.report);
  if (!keep && !tell) return nullptr;
  ActivationRecord r{};
  r.kind = kind;
  qUtlStringCopy(r.animation, a->name, sizeof r.animation);
  r.node_index = node ? kwNodeToIndex(node) : -1;
  std::memcpy(r.params, params, sizeof r.params);
  if (!keep) {
    g_act.reported = r;
    if (tell && g_act.callback) g_act.callback(&g_act.reported);
    return &g_act.reported;
  }
  qEffActivationKeep(r);
  const int index = qEffActivationCount() - 1;
  // A callback that starts another animation may grow the table under it:
  // the record is found again by its place afterwards.
  if (tell && g_act.callback) g_act.callback(qEffActivationAt(index));
  // Null if the callback emptied the table.
  return qEffActivationAt(index);
}

}  // namespace

int qEffSetSaveEnabled(int on) {
  int was = g_act.save_enabled;
  g_act.save_enabled = on;
  return was;
}
int qEffSetRecordActivations(int on) {
  int was = g_act.record;
  g_act.record = on;
  return was;
}
int qEffSetReportActivations(int on) {
  int was = g_act.report;
  g_act.report = on;
  return was;
}
int qEffGetSaveEnabled() { return g_act.save_enabled; }

QEffActivationCallback qEffSetActivationCallback(QEffActivationCallback callback) {
  QEffActivationCallback was = g_act.callback;
  g_act.callback = callback;
  return was;
}

ActivationRecord* qEffRecordActivateAt(Animation* a, Node* node, const Vec3& position, const Vec3& rotation,
                                       const Vec3& velocity) {
  int32_t p[9] = {};
  putVec(p, position);
  putVec(p + 3, rotation);
  putVec(p + 6, velocity);
  return make(QEFF_ACTIVATE_AT, a, node, p);
}

ActivationRecord* qEffRecordActivate(Animation* a, Node* node, const Vec3& velocity) {
  int32_t p[9] = {};
  putVec(p, velocity);
  return make(QEFF_ACTIVATE_NODE, a, node, p);
}

ActivationRecord* qEffRecordActivateRelative(Animation* a, Node* node, Node* reference, const Vec3& offset,
                                             const Vec3& velocity) {
  int32_t p[9] = {};
  // The index takes slot 0 and moves the vectors up by one: offset in 1 to 3, velocity in 4 to 6.
  // The replay reads the same slots, so both sides must change together.
  p[0] = reference ? kwNodeToIndex(reference) : -1;
  putVec(p + 1, offset);
  putVec(p + 4, velocity);
  return make(QEFF_ACTIVATE_RELATIVE, a, node, p);
}

ActivationRecord* qEffRecordActivateTargeted(Animation* a, Node* node, Node* reference, const Vec3& position,
                                             Node* target, const Vec3& vector) {
  int32_t p[9] = {};
  p[0] = reference ? kwNodeToIndex(reference) : -1;
  putVec(p + 1, position);
  // Slot 4 is a node index here but the velocity's x in a relative record, so it can be read only
  // by kind.
  p[4] = target ? kwNodeToIndex(target) : -1;
  putVec(p + 5, vector);
  return make(QEFF_ACTIVATE_TARGETED, a, node, p);
}

ActivationRecord* qEffRecordReset(Animation* a, Node* node) {
  const int32_t p[9] = {};
  return make(QEFF_ACTIVATE_RESET, a, node, p);
}

// Looser than decide: the root flag, the name and the node are not tested, so true here does not
// promise that a given start is recorded.
bool qEffAnimIsRecordable(const Animation* a) {
  if (!a) return false;
  if (a->flags & QEFF_ANIM_RECORD_OVERRIDE) return (a->flags & QEFF_ANIM_RECORD) != 0;
  return g_act.record != 0;
}

// The same rule as make applies for keeping, but without the replaying flag, so it still answers
// during a replay.
bool qEffActivationRecords(const Animation* a, const Node* node) {
  return decide(a, node, QEFF_ANIM_RECORD_OVERRIDE, QEFF_ANIM_RECORD, g_act.record);
}

int qEffActivationCount() { return static_cast<int>(g_act.table.size()); }

ActivationRecord* qEffActivationAt(int index) {
  return index >= 0 && index < qEffActivationCount() ? &g_act.table[static_cast<size_t>(index)] : nullptr;
}

void qEffClearActivations() {
  g_act.table.clear();
  g_act.table.shrink_to_fit();
}

void qEffActivationSetReplaying(int on) { g_act.replaying = on; }

ActivationRecord* qEffActivationKeep(const ActivationRecord& record) {
  std::vector<ActivationRecord>& t = g_act.table;
  // Room grows from 1000 to 2000 to 4000. Growing moves the records, so older pointers into the
  // table go stale, and the argument must not itself be an entry of the table.
  if (t.size() == t.capacity()) t.reserve(t.empty() ? static_cast<size_t>(QEFF_ACTIVATION_TABLE_SIZE) : t.capacity() * 2);
  t.push_back(record);
  ActivationRecord& r = t.back();
  // Replaces whatever number the record came with; index 16777216 wraps to 0.
  r.number = static_cast<int32_t>((t.size() - 1) & QEFF_ACTIVATION_NUMBER_MASK);
  r.animation[sizeof r.animation - 1] = '\0';
  return &r;
}

bool qEffActivationNode(int32_t index, Node** out) {
  *out = nullptr;
  if (index <= 0) return true;
  Node* n = kwNodeFromIndex(index);
  if (!n || !kwNodeInUse(n)) return false;
  *out = n;
  return true;
}

bool qEffCheckActivationRecord(const ActivationRecord& r, ActivationTarget* out, const char** why) {
  *out = ActivationTarget{};
  if (r.kind < QEFF_ACTIVATE_AT || r.kind > QEFF_ACTIVATE_RESET) {
    *why = "an unknown kind";
    return false;
  }
  // Has to come before the lookup by name: without a zero in its 32 bytes, a string read would run
  // on into node_index.
  if (!std::memchr(r.animation, 0, sizeof r.animation)) {
    *why = "an unterminated animation name";
    return false;
  }
  out->animation = qEffAnimFind(r.animation);
  if (!out->animation || out->animation->state == QEFF_ANIM_INVALID) {
    *why = "no such animation";
    return false;
  }
  bool nodes = qEffActivationNode(r.node_index, &out->node);
  // Only these kinds hold an index in params[0]. In kinds 1 and 2 it is float bits, and a 1.0f
  // there would be tested as node 1065353216.
  if (r.kind == QEFF_ACTIVATE_RELATIVE || r.kind == QEFF_ACTIVATE_TARGETED)
    nodes = nodes && qEffActivationNode(r.params[0], &out->reference);
  if (r.kind == QEFF_ACTIVATE_TARGETED) nodes = nodes && qEffActivationNode(r.params[4], &out->target);
  if (!nodes) {
    *why = "a node index that names no node";
    return false;
  }
  return true;
}

namespace {
bool checked(const ActivationRecord* record, ActivationTarget* t) {
  const char* why = "no record";
  if (record && qEffCheckActivationRecord(*record, t, &why)) return true;
  // The print stops at 31 characters because the name may be the unterminated one just refused.
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Activation record refused: %s\n  Animation: %.31s\n", why,
             record ? record->animation : "");
  return false;
}
}  // namespace

int qEffProcessActivationRecord(const ActivationRecord* record) {
  ActivationTarget t;
  if (!checked(record, &t)) return -1;
  const int32_t* p = record->params;
  Animation* run = nullptr;
  switch (record->kind) {
    case QEFF_ACTIVATE_AT: {
      // The vectors are copied out before the call: a start that is recorded can grow the table
      // and move the record p points into.
      Vec3 pos = vecAt(p), rot = vecAt(p + 3), vel = vecAt(p + 6);
      run = qEffAnimActivateAt(t.animation, t.node, pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, vel.x, vel.y, vel.z);
      break;
    }
    case QEFF_ACTIVATE_NODE: {
      Vec3 vel = vecAt(p);
      run = qEffAnimActivate(t.animation, t.node, vel.x, vel.y, vel.z);
      break;
    }
    case QEFF_ACTIVATE_RELATIVE: {
      Vec3 offset = vecAt(p + 1), vel = vecAt(p + 4);
      run = qEffAnimActivateRelative(t.animation, t.node, t.reference, &offset, &vel);
      break;
    }
    case QEFF_ACTIVATE_TARGETED: {
      Vec3 pos = vecAt(p + 1), vec = vecAt(p + 5);
      run = qEffAnimActivateTargeted(t.animation, t.node, t.reference, &pos, t.target, &vec);
      break;
    }
    default:
      // Only a reset gets here, since the check admits kinds 1 to 5 and the other four have cases.
      // qEffAnimStop returns nothing, so 0 means it was issued.
      qEffAnimStop(t.animation, t.node);
      return 0;
  }
  return run ? 0 : -1;
}

int qEffResetActivationRecord(const ActivationRecord* record) {
  ActivationTarget t;
  if (!checked(record, &t)) return -1;
  // The kind selects nothing here: a start record is undone the same way as a reset record, at its
  // own node.
  return _qEffAnimReset(t.animation, t.node, 1);
}

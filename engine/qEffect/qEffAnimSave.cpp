// The animations' save chunks: "AnimActivation" (the activation records with
// their animation's state and node states), "RunningAnim" (every running
// animation and instance with its sequences, lights and sound nodes) and
// "Anim" (every animation's state and node states), and their loads, which
// trust nothing a save holds.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CQSaveRegistry.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffActivationInternal.h"
#include "qEffect/qEffAnimFormat.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"

namespace {

// Byte sizes of the chunks' parts; the writers assert each one.
constexpr int kRecordBytes = 80;
// The 80-byte record, 4 zero bytes, the state byte, the node state count byte and 2 zero bytes: 80
// + 4 + 1 + 1 + 2 = 88. The loader skips the same gaps, so a change here needs both sides changed.
constexpr int kActivationHeaderBytes = 88;
constexpr int kAnimHeaderBytes = 88;
// Three integers, twelve floats, the opacity flags and the opacity: 12 + 48 + 4 + 4 = 68.
constexpr int kNodeStateBytes = 68;
constexpr int kRunningHeaderBytes = 104;
constexpr int kSequenceBytes = QEFF_ANIM_SEQUENCE_BYTES;
constexpr int kLightBytes = 56;
constexpr int kSoundBytes = 60;
// Stands in the name field of an "Anim" chunk whose animation has no node states; the loader
// compares against the same text.
constexpr const char* kNoNodeStates = "None";

struct LoadState {
  int serial = -1;  // the registry load whose chunks are being read
  // Instances that "RunningAnim" brought back in this load: "Anim" leaves them running.
  std::vector<Animation*> resumed;
};
// Shared by the three load handlers. The serial stays between loads, so the first handler call of
// the next load can tell that a new one has begun.
LoadState g_load;

// Reports why a chunk is left out. The load handlers still return 0 afterwards, so a rejected
// chunk is not handed back to the registry as a failure.
void skipped(const char* chunk, const char* key, const char* why) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Save chunk %s/%s skipped: %s\n", chunk, key ? key : "", why);
}

// Null for a null node, one no longer in use or one of another class, so callers can pass the
// result of an index lookup unchecked.
Object3D* objectOf(Node* n) {
  return n && kwNodeInUse(n) && n->class_type == KW_CLASS_OBJECT3D ? static_cast<Object3D*>(n->class_data) : nullptr;
}

bool finite(float v) { return std::isfinite(v); }

// The writing side of nodeOrNone: null becomes -1, which reads back as "no node" rather than as an
// error.
int indexOf(const Node* n) { return n ? kwNodeToIndex(n) : -1; }

// A live node for a saved index; -1 is none. False for anything else that
// names no node in use.
bool nodeOrNone(int32_t index, Node** out) {
  *out = nullptr;
  // A saved "none" is valid and leaves the output null, so a caller that needs a node must test
  // the pointer as well as the result.
  if (index == -1) return true;
  Node* n = kwNodeFromIndex(index);
  if (!n || !kwNodeInUse(n)) return false;
  *out = n;
  return true;
}

// The animation's entries of the node-state list (its placeholder left out).
int nodeStateEntries(const Animation* a) { return a->node_state_count > 1 && a->node_states ? a->node_state_count - 1 : 0; }

// The form of a node state between file and node. The pointer is not a saved field: readNodeStates
// sets it only after the entry has passed its checks.
struct SavedNodeState {
  Node* node = nullptr;  // null: an entry that is not restored
  int32_t index = -1;
  int32_t active = 0;
  int32_t matrix_mode = 0;
  float values[12] = {};
  int32_t opacity_flags = 0;
  float opacity = 1;
};

// The values are the matrix's rows and translation in matrix mode, else
// translation, rotation and scale and three unused floats.
constexpr void nodeStateFields(auto& io, auto& s) {
  // The one description of the layout: the size check, the writer and the reader all pass through
  // it. Reordering fields keeps the size, so the assertion below would not notice, but existing
  // saves would read wrongly.
  io.i32(s.index, "index");
  io.i32(s.active, "active");
  io.i32(s.matrix_mode, "matrix_mode");
  qUtlFieldFloats(io, s.values, 12, "values");
  io.i32(s.opacity_flags, "opacity_flags");
  io.f32(s.opacity, "opacity");
}
static_assert(qUtlFieldSize<SavedNodeState>([](auto& io, auto& r) { nodeStateFields(io, r); }) == kNodeStateBytes);

// One node state as the node stands now; an entry whose node is no object3d
// is written with index -1 and zeros.
void writeNodeState(QUtlByteWriter& out, const AnimNodeState& s) {
  SavedNodeState saved{};
  // The struct's default opacity is 1; an entry without an object3d has to go out as zeros, so it
  // is cleared first.
  saved.opacity = 0;
  if (const Object3D* o = objectOf(s.node)) {
    const bool matrix = (o->object_flags & KW_OBJ_MATRIX_GIVEN) != 0;
    saved.index = kwNodeToIndex(s.node);
    saved.active = (s.node->flags & KW_ACTIVE) ? 1 : 0;
    saved.matrix_mode = matrix ? 1 : 0;
    float* v = saved.values;
    // Captures the write position by reference, so successive calls fill successive triples.
    // Matrix mode writes 9 + 3 = 12 floats; the other mode writes 3 + 3 + 3 = 9 and leaves the
    // last three at zero.
    auto put = [&v](const Vec3& x) {
      *v++ = x.x;
      *v++ = x.y;
      *v++ = x.z;
    };
    if (matrix) {
      for (const auto& row : o->matrix.r)
        for (float f : row) *v++ = f;
      put(o->matrix.t);
    } else {
      // The translation comes from the matrix in this mode too; only rotation and scale have
      // fields of their own.
      put(o->matrix.t);
      put(o->rotate);
      put(o->scale);
    }
    saved.opacity_flags = (o->object_flags & KW_OBJ_OPACITY_ON) ? 1 : 0;
    saved.opacity = o->opacity;
  }
  qUtlPutFields(out, saved, [](auto& io, auto& r) { nodeStateFields(io, r); });
}

// Entry 0 is the placeholder, so the loop runs from 1 up to and including the entry count: a
// node_state_count of 4 gives 3 entries, at indices 1, 2 and 3.
void writeNodeStates(QUtlByteWriter& out, const Animation* a) {
  for (int i = 1; i <= nodeStateEntries(a); ++i) writeNodeState(out, a->node_states[i]);
}

// The node states of the animation's list, in its order; each names the
// object3d node in use that the list holds at its place, or is -1.
bool readNodeStates(QUtlByteReader& in, const Animation* a, std::vector<SavedNodeState>* out, const char** why) {
  // Sized from the animation's own list, not from the chunk. Both callers have already compared
  // the chunk's count with this number, so the reader and the list stay in step.
  out->assign(static_cast<size_t>(nodeStateEntries(a)), SavedNodeState{});
  for (size_t k = 0; k < out->size(); ++k) {
    SavedNodeState& s = (*out)[k];
    qUtlGetFields(in, s, [](auto& io, auto& r) { nodeStateFields(io, r); });
    if (!in.ok()) {
      *why = "a node state is cut short";
      return false;
    }
    // The slot held no object3d when saved. Its node pointer stays null, and applyNodeStates
    // passes over it.
    if (s.index == -1) continue;
    Node* n = kwNodeFromIndex(s.index);
    // The index must lead to the very node the list holds at this place; k + 1 steps over the
    // placeholder. A pool index that now belongs to some other node is refused instead of moving
    // that node.
    if (!objectOf(n) || n != a->node_states[k + 1].node) {
      *why = "a node state names another node than the animation's";
      return false;
    }
    // All twelve floats are tested, including the three that the translation, rotation and scale
    // form does not use.
    for (float v : s.values)
      if (!finite(v)) {
        *why = "a node state holds a value that is not a number";
        return false;
      }
    if (!finite(s.opacity)) {
      *why = "a node state holds an opacity that is not a number";
      return false;
    }
    // Set last, after the checks on this entry. When a later entry fails, the callers drop the
    // whole list, so no node is changed from a partly valid chunk.
    s.node = n;
  }
  return true;
}

// Writes checked states to the nodes. It runs after animations have been reset or restarted, so
// the saved placement has the last word over whatever those calls did to the nodes.
void applyNodeStates(const std::vector<SavedNodeState>& states) {
  for (const SavedNodeState& s : states) {
    if (!s.node) continue;
    Node* n = s.node;
    kwNodeSetActive(n, s.active ? 1 : 0);
    // A node saved inactive gets no transform back: it keeps the placement it has at this point.
    if (s.active) {
      if (s.matrix_mode) {
        Matrix34 m;
        // The rows lie one after another, so row 1, column 2 comes from values[5]; the translation
        // follows the nine matrix floats at 9 to 11.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) m.r[r][c] = s.values[r * 3 + c];
        m.t = {s.values[9], s.values[10], s.values[11]};
        kwObject3DSetMatrix(n, &m);
      } else {
        kwObject3DTranslate(n, s.values[0], s.values[1], s.values[2]);
        kwObject3DRotate(n, s.values[3], s.values[4], s.values[5]);
        kwObject3DScale(n, s.values[6], s.values[7], s.values[8]);
      }
    }
    // The switch is put back either way: a node saved opaque must not keep
    // the opacity it was given after the save.
    kwObject3DSetOpacityIsSet(n, s.opacity_flags & 1);
    if (s.opacity_flags & 1) kwObject3DSetOpacity(n, s.opacity);
    std::printf("Restore node: %s %d\n", n->desc, s.index);
  }
}

// The record or instance of the chain bound at the node (its root the node
// or the node's top ancestor), else the table entry itself.
Animation* instanceAt(Animation* a, Node* node) {
  // The search starts at the table entry itself and takes the first match along the chain. With no
  // node, or no match, the table entry stands in, so the result is null only if the given
  // animation is.
  if (!node) return a;
  Node* top = kwNodeGetRoot(node);
  for (Animation* i = a; i; i = i->next_instance)
    if (i->root == node || i->root == top) return i;
  return a;
}

// A chunk of a header and `count` node states must be exactly that long.
bool fitsLayout(const QUtlByteReader& in, int size, size_t header, uint8_t count) {
  // Relies on the header having been read already: a short chunk has failed the reader by now.
  // With 2 node states, an 88-byte header needs exactly 88 + 2 * 68 = 224 bytes.
  return in.ok() && static_cast<size_t>(size) == header + static_cast<size_t>(count) * kNodeStateBytes;
}

// Both running states count, marked or not; saving and loading use this one test to decide what
// goes on.
bool running(const Animation* a) { return a->state == QEFF_ANIM_RUNNING || a->state == QEFF_ANIM_RUNNING_MARKED; }

// The load handlers call this before anything else, even before they look at the size. So the
// first call of a load clears the old activations also when the save holds none of these chunks;
// later calls with the same serial do nothing.
void beginIfNew(QSaveContext* context) {
  if (!context || !context->registry) return;
  if (context->registry->load_serial == g_load.serial) return;
  // The serial is stored before the reset, so the remaining chunks of this load do not clear what
  // the earlier ones restored.
  g_load.serial = context->registry->load_serial;
  qEffBeginAnimLoad();
}

// ---- AnimActivation

constexpr void recordFields(auto& io, auto& r) {
  io.i32(r.kind, "kind");
  io.i32(r.number, "number");
  io.text(r.animation, QEFF_ANIM_NAME_SIZE, "animation");
  io.i32(r.node_index, "node_index");
  io.open("params");
  for (auto& p : r.params) io.i32(p, nullptr);
  io.close();
}
static_assert(qUtlFieldSize<ActivationRecord>([](auto& io, auto& r) { recordFields(io, r); }) == kRecordBytes);

void writeRecord(QUtlByteWriter& out, const ActivationRecord& r) {
  qUtlPutFields(out, r, [](auto& io, auto& x) { recordFields(io, x); });
}

void readRecord(QUtlByteReader& in, ActivationRecord* r) {
  qUtlGetFields(in, *r, [](auto& io, auto& x) { recordFields(io, x); });
}

// Brings the instance that the replay started to the state it was saved in.
void setSavedState(Animation* inst, const ActivationRecord& r, int state) {
  // Only the text printed at the end; the unknown case replaces it and leaves the instance as the
  // replay left it.
  const char* result = "ANIM_STATE_EXECUTED";
  switch (state) {
    case QEFF_ANIM_RUNNING:
      // The replay normally has it running already; the record is processed once more only when it
      // is not.
      if (!running(inst)) qEffProcessActivationRecord(&r);
      break;
    case QEFF_ANIM_ENDED:
    case QEFF_ANIM_ENDED_MARKED:
      qEffAnimEnd(inst);
      // Written after the end call, so the saved one of the two ended states stands, with or
      // without its mark.
      inst->state = static_cast<uint8_t>(state);
      break;
    case QEFF_ANIM_IDLE:
      qEffResetActivationRecord(&r);
      break;
    case QEFF_ANIM_RUNNING_MARKED:
      // Marked while running; one that no longer runs keeps only the mark.
      inst->state = running(inst) ? QEFF_ANIM_RUNNING_MARKED : QEFF_ANIM_ENDED_MARKED;
      break;
    default:
      result = "ANIM_STATE_INVALID";
      break;
  }
  std::printf("Set anim_state = %s\n", result);
}

// ---- RunningAnim

struct SavedSequence {
  // The sequence header as read. Its events and current pointers are not used: the bytes are kept
  // in the vector below and the place in them as an offset, until resume copies both into the
  // instance.
  AnimSequence fields{};
  uint32_t offset = 0;
  std::vector<uint8_t> events;
};
struct SavedCreated {
  int32_t in_world = 0;
  int32_t position_set = 1;
  Vec3 position{};
  Node* parent = nullptr;
};
// One whole "RunningAnim" chunk in memory. readRunning fills and checks it completely before
// resume sees it, so a chunk that fails halfway starts nothing.
struct SavedRunning {
  Animation* table_entry = nullptr;
  bool first = true;  // the table entry's own record, not an instance
  Node* root = nullptr;
  Node* activation_node = nullptr;
  Vec3 activation_position{};
  Node* activation_target = nullptr;
  Vec3 activation_vector{};
  uint8_t state = 0;
  float clock = 0, damage = 0;
  Vec3 velocity{};
  std::vector<SavedSequence> sequences;
  std::vector<SavedCreated> lights, sounds;
};

// The stored count includes the placeholder at index 0, so counts of 0 and 1 both mean no entries
// and 3 means two.
int createdEntries(uint8_t count) { return count > 1 ? count - 1 : 0; }

// The current event must start a record of the data, or be its end.
bool onEventBoundary(const std::vector<uint8_t>& data, uint32_t offset) {
  // Walks from record to record by their size fields. With records of 24 and 32 bytes the offsets
  // 0, 24 and 56 pass; for 30 the walk goes from 24 to 56, oversteps it and fails.
  uint32_t at = 0;
  while (at < offset) {
    if (data.size() - at < QEFF_ANIM_EVENT_HEADER_BYTES) return false;
    uint32_t size = static_cast<uint32_t>(qEffAnimI32(data.data() + at, 4));
    // The lower bound makes each pass advance, where a size of 0 would loop forever. The upper
    // bound keeps the position within the data, so the subtraction above cannot wrap.
    if (size < QEFF_ANIM_EVENT_HEADER_BYTES || size > data.size() - at) return false;
    at += size;
  }
  return at == offset;
}

// A light's or sound node's record; only a sound's says whether its position is set.
struct CreatedRecord {
  char name[QEFF_ANIM_NAME_SIZE] = {};
  int32_t in_world = 0;
  int32_t position_set = 1;
  Vec3 position{};
  int32_t parent = -1;
};

// Lights and sounds share the layout but for one integer: the sound's extra field makes 60 bytes
// out of 56. Writer and reader must therefore be told the same kind.
constexpr void createdFields(auto& io, auto& c, bool sound) {
  io.text(c.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(4);
  io.i32(c.in_world, "in_world");
  if (sound) io.i32(c.position_set, "position_set");
  qUtlFieldVec3(io, c.position, "position");
  io.i32(c.parent, "parent");
}
static_assert(qUtlFieldSize<CreatedRecord>([](auto& io, auto& c) { createdFields(io, c, false); }) == kLightBytes);
static_assert(qUtlFieldSize<CreatedRecord>([](auto& io, auto& c) { createdFields(io, c, true); }) == kSoundBytes);

void writeCreated(QUtlByteWriter& out, const AnimCreatedNode& c, bool sound) {
  CreatedRecord r;
  std::memcpy(r.name, c.name, sizeof r.name);
  r.in_world = c.in_world;
  // Without a live node the record still goes out, with a zero position and parent -1, because the
  // reader expects one record for each entry past the placeholder.
  Node* parent = nullptr;
  if (c.node && kwNodeInUse(c.node)) {
    if (sound && c.node->class_type == KW_CLASS_SOUND)
      kwSoundGetTranslate(c.node, &r.position.x, &r.position.y, &r.position.z);
    if (!sound && c.node->class_type == KW_CLASS_LIGHT && c.node->class_data)
      r.position = static_cast<const Light*>(c.node->class_data)->translate;
    // Only the first parent is kept; a node with several comes back below that one.
    if (c.node->parent_count > 0) parent = c.node->parents[0];
  }
  r.parent = indexOf(parent);
  QUtlFieldWriter io(out);
  createdFields(io, r, sound);
}

// The expected entry is the table animation's at the same place. The output is filled before the
// checks, so it means something only when the result is true.
bool readCreated(QUtlByteReader& in, const AnimCreatedNode& expected, bool sound, SavedCreated* out,
                 const char** why) {
  CreatedRecord r;
  QUtlFieldReader io(in);
  createdFields(io, r, sound);
  out->in_world = r.in_world;
  if (sound) out->position_set = r.position_set;
  out->position = r.position;
  if (!in.ok()) {
    *why = "a light or sound node is cut short";
    return false;
  }
  // Ties the record to its slot by name: equal counts alone would not notice lights or sounds that
  // have changed order.
  if (std::strcmp(r.name, expected.name) != 0) {
    *why = "a light or sound node of another name";
    return false;
  }
  if (!qMthVecFinite(out->position) || !nodeOrNone(r.parent, &out->parent)) {
    *why = "a light or sound node with a bad position or parent";
    return false;
  }
  return true;
}

// The header of a running animation or instance; the node pointers are pool indices.
struct RunningHeader {
  int32_t index = 0;
  int32_t first = 0;  // the table's record (1) or an instance; the root says which
  char name[QEFF_ANIM_NAME_SIZE] = {};
  int32_t root = -1, activation = -1;
  Vec3 activation_position{};
  int32_t target = -1;
  Vec3 activation_vector{};
  uint8_t state = 0;
  float clock = 0, damage = 0;
  Vec3 velocity{};
  uint8_t sequences = 0, lights = 0, sounds = 0;
};

// The zero bytes keep the layout aligned: the state is at offset 76, three zeros follow and the
// clock starts at 80. The last zero after the three count bytes brings the header to 104.
constexpr void runningFields(auto& io, auto& h) {
  io.i32(h.index, "index");
  io.i32(h.first, "first");
  io.text(h.name, QEFF_ANIM_NAME_SIZE, "name");
  io.i32(h.root, "root");
  io.i32(h.activation, "activation");
  qUtlFieldVec3(io, h.activation_position, "activation_position");
  io.i32(h.target, "target");
  qUtlFieldVec3(io, h.activation_vector, "activation_vector");
  io.u8(h.state, "state");
  io.zeros(3);
  io.f32(h.clock, "clock");
  io.f32(h.damage, "damage");
  qUtlFieldVec3(io, h.velocity, "velocity");
  io.u8(h.sequences, "sequences");
  io.u8(h.lights, "lights");
  io.u8(h.sounds, "sounds");
  io.zeros(1);
}
static_assert(qUtlFieldSize<RunningHeader>([](auto& io, auto& h) { runningFields(io, h); }) == kRunningHeaderBytes);

bool readRunning(QUtlByteReader& in, SavedRunning* out, const char** why) {
  RunningHeader h;
  qUtlGetFields(in, h, [](auto& io, auto& r) { runningFields(io, r); });
  const int32_t index = h.index, root = h.root, activation = h.activation, target = h.target;
  const uint8_t sequences = h.sequences, lights = h.lights, sounds = h.sounds;
  out->first = h.first != 0;
  out->activation_position = h.activation_position;
  out->activation_vector = h.activation_vector;
  out->state = h.state;
  out->clock = h.clock;
  out->damage = h.damage;
  out->velocity = h.velocity;
  if (!in.ok()) {
    *why = "the header is cut short";
    return false;
  }
  // Valid indices run from 1 to count - 1. Entry 0 is refused here, as the save loops also leave
  // it out.
  if (index < 1 || index >= qEffAnim.count || !qEffAnim.table) {
    *why = "no animation of that table index";
    return false;
  }
  Animation* a = &qEffAnim.table[index];
  if (std::strcmp(h.name, a->name) != 0 || a->state == QEFF_ANIM_INVALID) {
    *why = "the animation of that index has another name or is invalid";
    return false;
  }
  // The saved counts drive the loops below, which index the loaded animation's arrays, so they
  // must agree before any of those arrays is touched.
  if (sequences != a->sequence_count || lights != a->light_count || sounds != a->sound_node_count) {
    *why = "the counts differ from the loaded animation";
    return false;
  }
  // The writer stores running animations only, so another state means a damaged chunk. This also
  // lets resume copy the state without a further check.
  if (out->state != QEFF_ANIM_RUNNING && out->state != QEFF_ANIM_RUNNING_MARKED) {
    *why = "the animation was not running";
    return false;
  }
  if (!finite(out->clock) || !finite(out->damage) || !qMthVecFinite(out->velocity) ||
      !qMthVecFinite(out->activation_position) || !qMthVecFinite(out->activation_vector)) {
    *why = "a clock or vector that is not a number";
    return false;
  }
  // An instance's copied tree is made again by the load: its root may be gone.
  if (!out->first && !nodeOrNone(root, &out->root)) out->root = nullptr;
  else if (!nodeOrNone(root, &out->root) || !out->root) {
    *why = "a node index that names no node";
    return false;
  }
  if (!nodeOrNone(activation, &out->activation_node) ||
      !nodeOrNone(target, &out->activation_target)) {
    *why = "a node index that names no node";
    return false;
  }
  out->table_entry = a;

  out->sequences.resize(sequences);
  for (int k = 0; k < sequences; ++k) {
    SavedSequence& s = out->sequences[static_cast<size_t>(k)];
    const AnimSequence& loaded = a->sequences[k];
    qEffAnimReadSequence(in, &s.fields, &s.offset);
    const uint32_t size = s.fields.event_size;
    if (!in.ok()) {
      *why = "a sequence is cut short";
      return false;
    }
    // The size must equal the loaded sequence's because resume copies the events back into that
    // existing buffer. Comparing it with the remaining bytes comes before the vector is sized and
    // filled.
    if (std::strcmp(s.fields.name, loaded.name) != 0 || size != loaded.event_size || size > in.remaining()) {
      *why = "a sequence differs from the loaded animation's";
      return false;
    }
    s.events.resize(size);
    if (size) in.get_bytes(s.events.data(), size);
    // The offset is compared with the size before the boundary walk, so the walk only gets offsets
    // within the data. An offset equal to the size is accepted if the records end exactly there.
    if (s.fields.run_state > QEFF_SEQ_WAITING || !finite(s.fields.seq_clock) || !finite(s.fields.event_clock) ||
        !finite(s.fields.loop_time) || s.offset > size || !onEventBoundary(s.events, s.offset)) {
      *why = "a sequence's state or current event is out of its data";
      return false;
    }
  }
  // The saved events must pass the same check as the animation file's.
  std::vector<AnimSequence> probe_sequences(sequences);
  for (int k = 0; k < sequences; ++k) {
    AnimSequence& p = probe_sequences[static_cast<size_t>(k)];
    // Copies the loaded sequence and points it at the saved bytes, so the check reads the save's
    // events without replacing those of the loaded animation.
    p = a->sequences[k];
    p.events = out->sequences[static_cast<size_t>(k)].events.data();
    p.current = p.events;
  }
  // A shallow copy: only its sequences pointer is changed, to the probe list. The other pointers
  // are still those of the table entry, and both temporaries must live until the check returns.
  Animation probe = *a;
  probe.sequences = probe_sequences.data();
  std::string error;
  if (qEffAnimCheckEvents(&probe, qEffAnim.count, qEffAnim.message_count, &error) != 0) {
    *why = "a sequence's events fail the event check";
    return false;
  }

  out->lights.resize(static_cast<size_t>(createdEntries(lights)));
  for (size_t k = 0; k < out->lights.size(); ++k)
    if (!readCreated(in, a->lights[k + 1], false, &out->lights[k], why)) return false;
  out->sounds.resize(static_cast<size_t>(createdEntries(sounds)));
  for (size_t k = 0; k < out->sounds.size(); ++k)
    if (!readCreated(in, a->sound_nodes[k + 1], true, &out->sounds[k], why)) return false;
  // The chunk must be used up exactly; leftover bytes mean that its parts were not what the counts
  // said.
  if (in.remaining() != 0) {
    *why = "bytes past the last sound node";
    return false;
  }
  return true;
}

// Puts a light or sound node back: active, below its parent, placed, in the world.
void restoreCreated(AnimCreatedNode& c, const SavedCreated& s, bool sound) {
  // The node may have gone since the save. A new one takes the slot's name; if none can be made,
  // the slot is left without a node.
  if (!c.node || !kwNodeInUse(c.node)) {
    c.node = sound ? kwSoundNew() : kwLightNew();
    if (!c.node) return;
    kwNodeSetDescription(c.node, c.name);
    if (sound) kwSoundSetName(c.node, c.name);
  }
  Node* n = c.node;
  // Taken out of the world and from its parent before anything is put back, so a node that is
  // still placed from before the load is not added a second time. The flag is cleared to match.
  kwWorldReleaseMember(n);
  kwNodeDetach(n);
  c.in_world = 0;
  // Saved outside the world: it stays detached and inactive, and its saved position and parent are
  // not used.
  if (!s.in_world) {
    kwNodeSetActive(n, 0);
    return;
  }
  // A saved parent index may name the node itself, for example when a new node took that pool
  // place; it must not become its own child.
  if (s.parent && s.parent != n) kwNodeAddChild(s.parent, n);
  if (sound) {
    if (s.position_set) kwSoundSetTranslate(n, s.position.x, s.position.y, s.position.z);
    kwSoundSetActive(n, 1);
  } else {
    kwLightSetTranslate(n, s.position.x, s.position.y, s.position.z);
    kwNodeSetActive(n, 1);
  }
  if (Node* world = qEffGetWorld()) {
    // The flag follows the result of the add: with no world, or when the world refuses the node,
    // it stays 0 although the node is active.
    if ((sound ? kwWorldAddSound(world, n) : kwWorldAddLight(world, n)) == 0) c.in_world = 1;
  }
}

void resume(const SavedRunning& s) {
  Animation* a = s.table_entry;
  // Looks first for an instance already running at the saved root, so that one already started is
  // taken over instead of started twice. The loop does not stop at a match, so the last one in the
  // chain is used.
  Animation* inst = nullptr;
  for (Animation* i = a; s.root && i; i = i->next_instance)
    if (i->root == s.root && running(i)) inst = i;
  // An animation whose root is a tree of its own runs each further instance
  // on a copy of that tree: the start without a node makes one again.
  const bool own_tree = a->root && a->root->class_type != KW_CLASS_WORLD && a->root->class_type != KW_CLASS_CAMERA;
  // The table entry's own record starts at its saved root, which readRunning requires. A further
  // instance of an animation with its own tree passes null instead.
  Node* node = !s.first && own_tree ? nullptr : s.root;
  if (!inst && (node || !s.first)) {
    qEffActivationSetReplaying(1);
    inst = _qEffAnimActivate(a, node, s.velocity.x, s.velocity.y, s.velocity.z);
    qEffActivationSetReplaying(0);
  }
  if (!inst) {
    skipped("RunningAnim", a->name, "the animation does not start again at its root");
    return;
  }
  // The start has set up an activation of its own; from here on the saved values replace it, so
  // these lines have to come after the activation.
  inst->activation_node = s.activation_node;
  inst->activation_position = s.activation_position;
  inst->activation_target = s.activation_target;
  inst->activation_vector = s.activation_vector;
  inst->state = s.state;
  inst->clock = s.clock;
  inst->damage_left = s.damage;
  inst->velocity = s.velocity;
  for (int k = 0; k < inst->sequence_count; ++k) {
    AnimSequence& q = inst->sequences[k];
    const SavedSequence& saved = s.sequences[static_cast<size_t>(k)];
    q.run_state = saved.fields.run_state;
    q.mode = saved.fields.mode;
    q.seq_clock = saved.fields.seq_clock;
    q.event_clock = saved.fields.event_clock;
    q.loop_time = saved.fields.loop_time;
    q.loop_count = saved.fields.loop_count;
    q.frozen_set = 0;  // not saved: a frozen aim point is taken again
    // The event bytes are restored as well as the clocks, because a record can be changed while it
    // runs. The current pointer is then rebuilt from its offset, as a saved address would mean
    // nothing in this run.
    if (q.event_size) std::memcpy(q.events, saved.events.data(), q.event_size);
    q.current = q.events ? q.events + saved.offset : nullptr;
  }
  // Saved entries count from 0 and the instance's from 1, past the placeholder: saved light 0 goes
  // to lights[1].
  for (size_t k = 0; k < s.lights.size(); ++k) restoreCreated(inst->lights[k + 1], s.lights[k], false);
  for (size_t k = 0; k < s.sounds.size(); ++k) restoreCreated(inst->sound_nodes[k + 1], s.sounds[k], true);
  // The tick hangs on the action node, so without one the instance would never advance.
  if (!inst->action_node && !qEffAnimCreateActionNode(inst)) {
    skipped("RunningAnim", a->name, "no action node can be made");
    return;
  }
  // qEffAnimTick finds its animation through this pointer and returns at once when it is null; it
  // is set before the callback that depends on it.
  inst->action_node->environment_data = inst;
  kwNodeSetActionCallback(inst->action_node, qEffAnimTick);
  // Only an instance that came back completely is listed. Without the entry, an "Anim" chunk saved
  // as idle would reset it again.
  g_load.resumed.push_back(inst);
}

}  // namespace

// Prepares for a new load: resets what the current activation records started, empties their list
// and forgets the marks of the load before. It has to run before the first chunk is applied, which
// beginIfNew sees to.
void qEffBeginAnimLoad() {
  // Copied first: a stop may reach the table through the host.
  std::vector<ActivationRecord> records;
  for (int i = 0; i < qEffActivationCount(); ++i) records.push_back(*qEffActivationAt(i));
  qEffActivationSetReplaying(1);
  for (const ActivationRecord& r : records) {
    ActivationTarget t;
    const char* why = nullptr;
    // Records of another mission's animations name nothing here.
    if (qEffCheckActivationRecord(r, &t, &why)) qEffResetActivationRecord(&r);
  }
  qEffActivationSetReplaying(0);
  qEffClearActivations();
  // The flag means "brought back by an activation record of this load"; left over from an earlier
  // load, it would make qEffLoadAnimState pass over the animation.
  for (int i = 1; qEffAnim.table && i < qEffAnim.count; ++i) qEffAnim.table[i].flags &= ~QEFF_ANIM_RESTORED;
  g_load.resumed.clear();
}

// Writes one chunk per activation record: the record, then the state and node states of the
// instance it belongs to. If the animation is not found, the record goes out with state 0 and no
// node states.
int qEffSaveActivations(QSaveContext* context, void*) {
  for (int i = 0; i < qEffActivationCount(); ++i) {
    const ActivationRecord& r = *qEffActivationAt(i);
    Animation* a = qEffAnimFind(r.animation);
    Node* node = nullptr;
    qEffActivationNode(r.node_index, &node);
    Animation* inst = a ? instanceAt(a, node) : nullptr;
    const int n = inst ? nodeStateEntries(inst) : 0;
    QUtlByteWriter out;
    writeRecord(out, r);
    out.put_zeros(4);
    out.put_u8(inst ? inst->state : 0);
    out.put_u8(static_cast<uint8_t>(n));
    out.put_zeros(2);
    if (out.size() != kActivationHeaderBytes) qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Activation layout");
    if (inst) writeNodeStates(out, inst);
    char key[24];
    // The record's number makes the key: number 7 becomes "Activation0007".
    std::snprintf(key, sizeof key, "Activation%04d", r.number);
    qAppWriteSaveChunk(context, key, out.bytes().data(), static_cast<int>(out.size()));
  }
  return 0;
}

// Checks the whole chunk first and changes animations and nodes only afterwards. The order then
// matters: mark the animation, replay the record, set the saved state, and put the nodes back
// last.
int qEffLoadActivation(QSaveContext* context, const char* key, const void* data, int size, void*) {
  beginIfNew(context);
  if (size <= 0 || !data) return 0;  // the handler's call for a save without its chunks
  QUtlByteReader in(data, static_cast<size_t>(size));
  ActivationRecord r{};
  readRecord(in, &r);
  in.skip(4);
  uint8_t state = in.get_u8();
  uint8_t count = in.get_u8();
  in.skip(2);
  // One test covers all the reads above; the state and count mean nothing before it has passed.
  if (!fitsLayout(in, size, kActivationHeaderBytes, count)) {
    skipped("AnimActivation", key, "its size does not match its layout");
    return 0;
  }
  ActivationTarget t;
  const char* why = nullptr;
  if (!qEffCheckActivationRecord(r, &t, &why)) {
    skipped("AnimActivation", key, why);
    return 0;
  }
  Animation* inst = instanceAt(t.animation, t.node);
  if (count != nodeStateEntries(inst)) {
    skipped("AnimActivation", key, "its node states do not match the animation's");
    return 0;
  }
  std::vector<SavedNodeState> states;
  if (!readNodeStates(in, inst, &states, &why)) {
    skipped("AnimActivation", key, why);
    return 0;
  }
  // Set only once the chunk is accepted, so after a rejected one the animation's "Anim" chunk can
  // still restore it.
  t.animation->flags |= QEFF_ANIM_RESTORED;

  qEffActivationSetReplaying(1);
  // A reset record is simply carried out. Any other is first reset and then processed, so the
  // replay begins from the reset state and not from whatever ran before the load.
  if (r.kind == QEFF_ACTIVATE_RESET) {
    qEffProcessActivationRecord(&r);
  } else {
    qEffResetActivationRecord(&r);
    qEffProcessActivationRecord(&r);
    // Looked up again instead of reusing inst: the replay may have started another instance at the
    // node.
    setSavedState(instanceAt(t.animation, t.node), r, state);
  }
  qEffActivationSetReplaying(0);
  applyNodeStates(states);
  if (qEffActivationRecords(t.animation, t.node)) qEffActivationKeep(r);
  return 0;
}

int qEffSaveRunningAnims(QSaveContext* context, void*) {
  // Instances share their table index: each takes a number past the table's
  // so that no entry overwrites another.
  int next_instance_key = qEffAnim.count;
  for (int i = 1; qEffAnim.table && i < qEffAnim.count; ++i) {
    for (Animation* inst = &qEffAnim.table[i]; inst; inst = inst->next_instance) {
      if (!running(inst) || !qEffAnimIsRecordable(inst)) continue;
      RunningHeader h;
      h.index = i;
      h.first = inst == &qEffAnim.table[i] ? 1 : 0;
      std::memcpy(h.name, inst->name, sizeof h.name);
      h.root = indexOf(inst->root);
      h.activation = indexOf(inst->activation_node);
      h.activation_position = inst->activation_position;
      h.target = indexOf(inst->activation_target);
      h.activation_vector = inst->activation_vector;
      h.state = inst->state;
      h.clock = inst->clock;
      h.damage = inst->damage_left;
      h.velocity = inst->velocity;
      // The counts go out as stored, placeholder included; the reader takes one off for lights and
      // sounds.
      h.sequences = inst->sequence_count;
      h.lights = inst->light_count;
      h.sounds = inst->sound_node_count;
      QUtlByteWriter out;
      qUtlPutFields(out, h, [](auto& io, auto& r) { runningFields(io, r); });
      if (out.size() != kRunningHeaderBytes) qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Running layout");
      for (int k = 0; k < inst->sequence_count; ++k) {
        const AnimSequence& s = inst->sequences[k];
        const size_t start = out.size();
        // A copy, so that the size can be written as 0 for a sequence without events while the
        // live one keeps its value. The reader takes as many event bytes as this size says.
        AnimSequence copy = s;
        if (!s.events) copy.event_size = 0;
        // The current event is stored as its byte distance from the start of the events, 0 when
        // there is none.
        qEffAnimWriteSequence(out, copy, s.current && s.events ? static_cast<uint32_t>(s.current - s.events) : 0);
        if (out.size() - start != kSequenceBytes) qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Sequence layout");
        if (s.events) out.put_bytes(s.events, s.event_size);
      }
      for (int k = 1; k < inst->light_count; ++k) writeCreated(out, inst->lights[k], false);
      for (int k = 1; k < inst->sound_node_count; ++k) writeCreated(out, inst->sound_nodes[k], true);
      static_assert(kLightBytes == 32 + 4 + 4 + 12 + 4 && kSoundBytes == kLightBytes + 4);
      char key[24];
      std::snprintf(key, sizeof key, "Running%03d", inst == &qEffAnim.table[i] ? i : next_instance_key++);
      FILE* f = qAppOpenSaveTempFile();
      if (!f || std::fwrite(out.bytes().data(), 1, out.size(), f) != out.size()) {
        qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Running animation %s cannot be saved\n", inst->name);
        qAppRemoveTempFiles(f);
        // A failed write costs only this instance; the loop goes on with the next one.
        continue;
      }
      qAppWriteSaveTempFile(f, context, key);
    }
  }
  return 0;
}

int qEffLoadRunningAnim(QSaveContext* context, const char* key, const void* data, int size, void*) {
  beginIfNew(context);
  if (size <= 0 || !data) return 0;
  QUtlByteReader in(data, static_cast<size_t>(size));
  SavedRunning s;
  const char* why = nullptr;
  if (!readRunning(in, &s, &why)) {
    skipped("RunningAnim", key, why);
    return 0;
  }
  // Reached only when the whole chunk has been read and checked; resume is the first step that
  // changes the running game.
  resume(s);
  return 0;
}

int qEffSaveAnimStates(QSaveContext* context, void*) {
  for (int i = 1; qEffAnim.table && i < qEffAnim.count; ++i) {
    const Animation* a = &qEffAnim.table[i];
    // Only table entries are written here; their further instances have state in "RunningAnim"
    // chunks alone.
    if (a->state == QEFF_ANIM_INVALID || !qEffAnimIsRecordable(a)) continue;
    const int n = nodeStateEntries(a);
    QUtlByteWriter out;
    out.put_fixed_string(n ? a->name : kNoNodeStates, QEFF_ANIM_NAME_SIZE);
    // Filler between name and index, skipped again by the loader: a 32-byte name, 48 zeros, the
    // index and four single bytes make 88.
    out.put_zeros(48);
    out.put_i32(i);
    out.put_u8(a->state);
    out.put_u8(static_cast<uint8_t>(n));
    out.put_zeros(2);
    if (out.size() != kAnimHeaderBytes) qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Anim layout");
    writeNodeStates(out, a);
    char key[24];
    std::snprintf(key, sizeof key, "Anim%04d", i);
    qAppWriteSaveChunk(context, key, out.bytes().data(), static_cast<int>(out.size()));
  }
  return 0;
}

int qEffLoadAnimState(QSaveContext* context, const char* key, const void* data, int size, void*) {
  beginIfNew(context);
  if (size <= 0 || !data) return 0;
  QUtlByteReader in(data, static_cast<size_t>(size));
  std::string name = in.get_fixed_string(QEFF_ANIM_NAME_SIZE);
  in.skip(48);
  int32_t index = in.get_i32();
  uint8_t state = in.get_u8();
  uint8_t count = in.get_u8();
  in.skip(2);
  if (!fitsLayout(in, size, kAnimHeaderBytes, count)) {
    skipped("Anim", key, "its size does not match its layout");
    return 0;
  }
  if (index < 1 || index >= qEffAnim.count || !qEffAnim.table) {
    skipped("Anim", key, "no animation of that table index");
    return 0;
  }
  Animation* a = &qEffAnim.table[index];
  const int n = nodeStateEntries(a);
  // The placeholder name is accepted only if the loaded animation has no node states either, so
  // for such animations the index is all that identifies them.
  if (a->state == QEFF_ANIM_INVALID || name != (n ? a->name : kNoNodeStates) || count != n) {
    skipped("Anim", key, "the animation of that index is another one");
    return 0;
  }
  std::vector<SavedNodeState> states;
  const char* why = nullptr;
  if (!readNodeStates(in, a, &states, &why)) {
    skipped("Anim", key, why);
    return 0;
  }
  // Comes after the checks but before any change: neither the state nor the nodes set by the
  // activation chunk are touched again.
  if (a->flags & QEFF_ANIM_RESTORED) return 0;  // its activation records brought it back
  auto resumed = [](const Animation* i) {
    for (const Animation* r : g_load.resumed)
      if (r == i) return true;
    return false;
  };
  if (state == QEFF_ANIM_IDLE) {
    // Saved idle but no longer idle: it was started after the save, so it is reset, unless this
    // load itself resumed it.
    if (a->state != QEFF_ANIM_IDLE && !resumed(a)) {
      // The saved idle state had no mark, so the mark is taken off before the reset.
      if (a->state == QEFF_ANIM_ENDED_MARKED) a->state = QEFF_ANIM_ENDED;
      _qEffAnimReset(a, nullptr, 1);
    }
    // This chunk describes the table entry only. Instances still running that this load did not
    // resume do not belong to the saved state and are reset one by one.
    for (Animation* i = a->next_instance; i; i = i->next_instance)
      if (running(i) && !resumed(i)) _qEffAnimReset(i, nullptr, 1);
  } else if ((state == QEFF_ANIM_ENDED || state == QEFF_ANIM_ENDED_MARKED) && a->state == QEFF_ANIM_IDLE) {
    // Ended since its start: it keeps that state (a marked one never starts again).
    a->state = state;
  }
  // Applied whichever branch was taken, also when the saved state was a running one and nothing
  // above changed.
  applyNodeStates(states);
  return 0;
}

// Returns -1 without a registry or when a handler cannot be registered. It goes on after a
// failure, so the other chunks still get their handlers.
int qEffRegisterSaveChunks() {
  CQSaveRegistry* reg = qAppGetSaveRegistry();
  if (!reg) return -1;
  const struct {
    const char* name;
    QSaveFunc save;
    QLoadFunc load;
    int order;
  } chunks[] = {{"AnimActivation", qEffSaveActivations, qEffLoadActivation, QEFF_SAVE_ACTIVATION_ORDER},
                {"RunningAnim", qEffSaveRunningAnims, qEffLoadRunningAnim, QEFF_SAVE_RUNNING_ORDER},
                {"Anim", qEffSaveAnimStates, qEffLoadAnimState, QEFF_SAVE_ANIM_ORDER}};
  int failed = 0;
  for (const auto& c : chunks) {
    // A second start of the module finds its handlers still registered.
    bool known = false;
    // Handlers are recognised by chunk name alone; one already present is left as it is and does
    // not count as a failure.
    for (const QSaveHandler* h : reg->handlers) known = known || std::strcmp(h->name, c.name) == 0;
    if (!known && !qAppRegisterSaveHandler(c.name, c.save, c.load, c.order, nullptr)) failed = 1;
  }
  return failed ? -1 : 0;
}

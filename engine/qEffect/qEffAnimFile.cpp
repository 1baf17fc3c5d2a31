// The animation file's decoder and encoder, field by field, and the check
// of every event record against the layout table.
#include <cstring>

#include "qEffect/qEffAnimFormat.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

// The 64-byte sequence record; the event data follows it in the file. The
// current-event word is the save's offset into the events (0 in the file).
constexpr void sequenceFields(auto& io, auto& s, auto& current) {
  // The calls here are the layout itself: the reader, the writer and the compile-time size check
  // all run this one list, so moving or adding a call changes the file format in both directions
  // at once.
  io.text(s.name, QEFF_ANIM_NAME_SIZE, "name");
  io.u8(s.run_state, "run_state");
  io.u8(s.mode, "mode");
  // Two bytes of filler put seq_clock at offset 36: 32 for the name, 2 for the state and mode, 2
  // here. The filler after loop_count does the same for the current-event word, which lands at 52.
  io.zeros(2);
  io.f32(s.seq_clock, "seq_clock");
  io.f32(s.event_clock, "event_clock");
  io.f32(s.loop_time, "loop_time");
  io.i16(s.loop_count, "loop_count");
  io.zeros(2);
  io.u32(current, "current");
  io.zeros(4);  // the event data's pointer
  io.u32(s.event_size, "event_size");
}

// Loads the fixed record only. The current-event word is read and dropped, start_state is not in
// the file and is taken from run_state, and both event pointers stay null until readEvents fills
// them.
void readSequence(QUtlByteReader& in, AnimSequence* s) {
  uint32_t current = 0;
  qEffAnimReadSequence(in, s, &current);
  s->start_state = s->run_state;
  s->events = nullptr;
  s->current = nullptr;
}

void writeSequence(QUtlByteWriter& out, const AnimSequence& s) { qEffAnimWriteSequence(out, s, 0); }

// The event data after a sequence record: at most what is left of the file.
bool readEvents(QUtlByteReader& in, AnimSequence* s) {
  // This bound comes before the allocation, so a damaged event_size cannot ask for more memory
  // than the file has bytes left.
  if (s->event_size > in.remaining()) return false;
  // A sequence without events is valid and keeps null pointers; later code has to go by event_size
  // and not by the pointer.
  if (s->event_size == 0) return true;
  s->events = static_cast<uint8_t*>(qUtlMalloc(static_cast<int>(s->event_size)));
  in.get_bytes(s->events, s->event_size);
  // Playback position starts at the first event. It points into the buffer that the animation now
  // owns, so it must be dropped whenever events is freed.
  s->current = s->events;
  return true;
}

// Gives null for an empty list and zeroed entries otherwise. The zeroing matters when decoding
// stops halfway: pointers that were never filled in are null, so the clean-up can walk a partly
// read animation.
template <typename T>
T* allocList(int count) {
  return count ? static_cast<T*>(qUtlCalloc(count, static_cast<int>(sizeof(T)))) : nullptr;
}

// Record fields up to the counts; the lists follow it. The pointers are
// words of 0.
constexpr void recordFields(auto& io, auto& a) {
  io.text(a.name, QEFF_ANIM_NAME_SIZE, "name");
  io.text(a.root_name, QEFF_ANIM_NAME_SIZE, "root_name");
  io.zeros(4);
  io.text(a.trigger_name, QEFF_ANIM_NAME_SIZE, "trigger_name");
  io.zeros(4 * 5);  // trigger, action node, callback, user data, activation node
  qUtlFieldVec3(io, a.activation_position, "activation_position");
  io.zeros(4);
  qUtlFieldVec3(io, a.activation_vector, "activation_vector");
  io.u32(a.flags, "flags");
  io.u8(a.state, "state");
  io.u8(a.trigger_kind, "trigger_kind");
  io.u8(a.action_priority, "action_priority");
  io.u8(a.trigger_countdown, "trigger_countdown");
  io.f32(a.range_min_sq, "range_min_sq");
  io.f32(a.range_max_sq, "range_max_sq");
  io.f32(a.end_delay, "end_delay");
  io.f32(a.clock, "clock");
  io.f32(a.damage_start, "damage_start");
  io.f32(a.damage_left, "damage_left");
  qUtlFieldVec3(io, a.velocity, "velocity");
  io.zeros(4);
  // The word is needed only to complete the sequence layout. On reading its value is dropped, and
  // on writing it goes out as 0.
  uint32_t current = 0;
  io.open("reset");  // the copy in the record; the one after the lists is the one read
  sequenceFields(io, a.reset, current);
  io.close();
  // These one-byte counts drive everything that follows the record: readLists and writeLists take
  // their lengths from them, and readAnimation takes the number of sequences from the first.
  io.u8(a.sequence_count, "sequence_count");
  io.u8(a.node_state_count, "node_state_count");
  io.u8(a.node_ref_count, "node_ref_count");
  io.u8(a.light_count, "light_count");
  io.u8(a.sound_node_count, "sound_node_count");
  io.u8(a.sound_ref_count, "sound_ref_count");
  io.u8(a.effect_ref_count, "effect_ref_count");
  io.u8(a.prereq_count, "prereq_count");
  io.u8(a.prereq_minimum, "prereq_minimum");
  io.u8(a.child_count, "child_count");
  io.zeros(2);
  io.zeros(4 * 8 + 4);  // list pointers, next instance
}

// The list entries; each is padded to its size in the file.
constexpr void nodeStateFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(8);
  io.i32(e.active, "active");
  io.i32(e.matrix_mode, "matrix_mode");
  qUtlFieldFloats(io, e.values, 12, "values");
}
constexpr void nodeRefFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(8);
}
constexpr void createdFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(8);
  io.i32(e.in_world, "in_world");
}
constexpr void soundRefFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(4);
}
constexpr void effectRefFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.i32(e.index, "index");
}
// A node's name sits after the active value it expects, so it is shorter.
constexpr void prereqFields(auto& io, auto& e) {
  io.i32(e.optional, "optional");
  // The kind has to be read before the branch below, because it decides how the rest of the entry
  // is laid out. A writer takes the same branch from the kind already in the entry.
  io.u8(e.kind, "kind");
  io.zeros(3);
  if (e.kind == QEFF_PREREQ_NODE) {
    io.i32(e.active, "active");
    io.text(e.name, QEFF_PREREQ_NODE_NAME_SIZE, "name");
  } else {
    io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  }
  io.zeros(8);
}
constexpr void childFields(auto& io, auto& e) {
  io.text(e.name, QEFF_ANIM_NAME_SIZE, "name");
  io.zeros(32);
  io.i32(e.end_with_parent, "end_with_parent");
  io.zeros(4);
}
constexpr void messageFields(auto& io, auto& m) {
  io.text(m.text, QEFF_ANIM_NAME_SIZE, "text");
  io.i32(m.id, "id");
}

// The block after the sources; the counts are the image's, not the block's.
constexpr void globalFields(auto& io, auto& g, auto& count, auto& message_count) {
  io.i32(g.loaded, "loaded");
  io.zeros(4);
  io.i16(g.counter, "counter");
  io.i16(count, "count");
  io.zeros(4);
  io.i32(message_count, "message_count");
  io.zeros(8);  // message table and world pointers
  io.f32(g.unused, "unused");
  io.i32(g.viewer_position_set, "viewer_position_set");
  io.i32(g.viewer_zones_set, "viewer_zones_set");
  qUtlFieldVec3(io, g.viewer_position, "viewer_position");
  io.open("viewer_zones");
  for (auto& z : g.viewer_zones) io.u8(z, nullptr);
  io.close();
  io.f32(g.time_budget, "time_budget");
}

// Compares the bytes a field function covers with the size constant at compile time, so a field
// added without changing the constant stops the build. The field functions must stay constexpr and
// generic over io for this to work.
template <typename R, typename F>
constexpr bool sized(F fields, int32_t bytes) {
  return qUtlFieldSize<R>(fields) == bytes;
}
// Worked through: a 32-byte name, 4 bytes of state, mode and filler, 12 of clocks and loop time, 4
// of loop count and filler, then 4 each for the current word, the pointer and the event size,
// which makes 64.
static_assert(sized<AnimSequence>([](auto& io, auto& s) {
  uint32_t current = 0;
  sequenceFields(io, s, current);
}, QEFF_ANIM_SEQUENCE_BYTES));
static_assert(sized<Animation>([](auto& io, auto& a) { recordFields(io, a); }, QEFF_ANIM_RECORD_BYTES));
static_assert(sized<AnimNodeState>([](auto& io, auto& e) { nodeStateFields(io, e); }, QEFF_ANIM_NODE_STATE_BYTES));
static_assert(sized<AnimNodeRef>([](auto& io, auto& e) { nodeRefFields(io, e); }, QEFF_ANIM_NODE_REF_BYTES));
static_assert(sized<AnimCreatedNode>([](auto& io, auto& e) { createdFields(io, e); }, QEFF_ANIM_LIGHT_BYTES));
static_assert(sized<AnimSoundRef>([](auto& io, auto& e) { soundRefFields(io, e); }, QEFF_ANIM_SOUND_REF_BYTES));
static_assert(sized<AnimEffectRef>([](auto& io, auto& e) { effectRefFields(io, e); }, QEFF_ANIM_EFFECT_REF_BYTES));
static_assert(sized<AnimPrerequisite>([](auto& io, auto& e) { prereqFields(io, e); }, QEFF_ANIM_PREREQ_BYTES));
static_assert(sized<AnimChildRef>([](auto& io, auto& e) { childFields(io, e); }, QEFF_ANIM_CHILD_BYTES));
static_assert(sized<AnimMessage>([](auto& io, auto& m) { messageFields(io, m); }, QEFF_ANIM_MESSAGE_BYTES));
static_assert(sized<AnimGlobalBlock>([](auto& io, auto& g) {
  int16_t count = 0;
  int32_t messages = 0;
  globalFields(io, g, count, messages);
}, QEFF_ANIM_GLOBAL_BYTES));

// Fills the fixed part, including the counts that readLists needs next. It also sets reset from
// the embedded copy, but leaves its event pointers as they were.
void readRecord(QUtlByteReader& in, Animation* a) {
  QUtlFieldReader io(in);
  recordFields(io, *a);
  // The copy in the record is read again from after the lists.
}

void writeRecord(QUtlByteWriter& out, const Animation& a) { qUtlPutFields(out, a, [](auto& io, auto& r) { recordFields(io, r); }); }

// Reads a list whose entries are `bytes` long, refusing one that the bytes
// left cannot hold before allocating it.
template <typename T, typename F>
bool readList(QUtlByteReader& in, int count, int bytes, T** out, F read_entry) {
  // The count comes from a one-byte field and the largest entry is 96 bytes, so the product stays
  // below 25,000 and cannot overflow. Three node references, for example, need 3 * 40 = 120 bytes
  // left.
  if (static_cast<size_t>(count) * static_cast<size_t>(bytes) > in.remaining()) return false;
  *out = allocList<T>(count);
  for (int i = 0; i < count; ++i) {
    // Each entry is placed by its size in the file and not by how much read_entry consumed: the
    // seek below puts the reader at start + bytes whatever the fields took.
    size_t start = in.pos();
    read_entry(&(*out)[i]);
    in.seek(start + static_cast<size_t>(bytes));
  }
  return in.ok();
}

// Reads the eight lists in file order, which writeLists must match because nothing in the file
// marks where one list ends. The && chain stops at the first list that fails; lists read before it
// stay attached to the animation for the caller to free.
bool readLists(QUtlByteReader& in, Animation* a) {
  QUtlFieldReader io(in);
  // Turns a field function on (io, entry) into the one-pointer callback readList expects. The
  // function is captured by value because the lambda passed in is a temporary, while io is shared
  // by all the lists.
  auto entry = [&io](auto fields) { return [&io, fields](auto* e) { fields(io, *e); }; };
  return readList(in, a->node_state_count, QEFF_ANIM_NODE_STATE_BYTES, &a->node_states,
                  entry([](auto& io, auto& e) { nodeStateFields(io, e); })) &&
         readList(in, a->node_ref_count, QEFF_ANIM_NODE_REF_BYTES, &a->node_refs,
                  entry([](auto& io, auto& e) { nodeRefFields(io, e); })) &&
         readList(in, a->light_count, QEFF_ANIM_LIGHT_BYTES, &a->lights,
                  entry([](auto& io, auto& e) { createdFields(io, e); })) &&
         readList(in, a->sound_node_count, QEFF_ANIM_SOUND_NODE_BYTES, &a->sound_nodes,
                  entry([](auto& io, auto& e) { createdFields(io, e); })) &&
         readList(in, a->sound_ref_count, QEFF_ANIM_SOUND_REF_BYTES, &a->sound_refs,
                  entry([](auto& io, auto& e) { soundRefFields(io, e); })) &&
         readList(in, a->effect_ref_count, QEFF_ANIM_EFFECT_REF_BYTES, &a->effect_refs,
                  entry([](auto& io, auto& e) { effectRefFields(io, e); })) &&
         readList(in, a->prereq_count, QEFF_ANIM_PREREQ_BYTES, &a->prereqs,
                  entry([](auto& io, auto& e) { prereqFields(io, e); })) &&
         readList(in, a->child_count, QEFF_ANIM_CHILD_BYTES, &a->children,
                  entry([](auto& io, auto& e) { childFields(io, e); }));
}

// Writes the lists back to back in the order readLists takes them. No seek pads the entries here,
// so each field function must itself write the full entry size.
void writeLists(QUtlByteWriter& out, const Animation& a) {
  QUtlFieldWriter io(out);
  auto put = [&io](const auto* list, int count, auto fields) {
    for (int i = 0; i < count; ++i) fields(io, list[i]);
  };
  put(a.node_states, a.node_state_count, [](auto& io, auto& e) { nodeStateFields(io, e); });
  put(a.node_refs, a.node_ref_count, [](auto& io, auto& e) { nodeRefFields(io, e); });
  put(a.lights, a.light_count, [](auto& io, auto& e) { createdFields(io, e); });
  put(a.sound_nodes, a.sound_node_count, [](auto& io, auto& e) { createdFields(io, e); });
  put(a.sound_refs, a.sound_ref_count, [](auto& io, auto& e) { soundRefFields(io, e); });
  put(a.effect_refs, a.effect_ref_count, [](auto& io, auto& e) { effectRefFields(io, e); });
  put(a.prereqs, a.prereq_count, [](auto& io, auto& e) { prereqFields(io, e); });
  put(a.children, a.child_count, [](auto& io, auto& e) { childFields(io, e); });
}

// Reads one animation in file order: record, lists, reset sequence with its events, then each
// sequence with its events. On false the animation may be partly filled and is not freed here;
// qEffAnimDecode frees the whole image.
bool readAnimation(QUtlByteReader& in, Animation* a) {
  if (in.remaining() < QEFF_ANIM_RECORD_BYTES) return false;
  readRecord(in, a);
  if (!readLists(in, a)) return false;
  if (in.remaining() < QEFF_ANIM_SEQUENCE_BYTES) return false;
  // Overwrites the reset copy that came with the record, so the event_size used by readEvents is
  // the one from this second copy.
  readSequence(in, &a->reset);
  if (!readEvents(in, &a->reset)) return false;
  // Only a lower bound, taken before allocating: it counts the 64-byte records but not the events
  // between them.
  if (static_cast<size_t>(a->sequence_count) * QEFF_ANIM_SEQUENCE_BYTES > in.remaining()) return false;
  a->sequences = allocList<AnimSequence>(a->sequence_count);
  for (int i = 0; i < a->sequence_count; ++i) {
    // Has to be asked again for each sequence, since event data uses up the bytes counted above.
    // With 128 bytes left, two sequences pass the first check, but if the first one carries 64
    // bytes of events, nothing remains for the second.
    if (in.remaining() < QEFF_ANIM_SEQUENCE_BYTES) return false;
    readSequence(in, &a->sequences[i]);
    if (!readEvents(in, &a->sequences[i])) return false;
  }
  return in.ok();
}

// Mirrors readAnimation. The reset sequence goes out twice, once inside the record and once after
// the lists, and only the second copy is followed by its events.
void writeAnimation(QUtlByteWriter& out, const Animation& a) {
  writeRecord(out, a);
  writeLists(out, a);
  writeSequence(out, a.reset);
  out.put_bytes(a.reset.events, a.reset.event_size);
  for (int i = 0; i < a.sequence_count; ++i) {
    writeSequence(out, a.sequences[i]);
    out.put_bytes(a.sequences[i].events, a.sequences[i].event_size);
  }
}

// Returns -1 so that callers can report and leave in one statement; error may be null when the
// reason is not wanted.
int fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return -1;
}

// Puts the value together from little-endian bytes, so p needs no alignment. The 16-bit form is
// sign-extended: bytes 0x38 0xFF give 0xFF38, which is -200. Any storage other than I16 is read as
// four bytes.
int32_t readField(const uint8_t* p, AnimStorage storage) {
  if (storage == AnimStorage::I16) return static_cast<int16_t>(p[0] | (p[1] << 8));
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

uint32_t readU32(const uint8_t* p) { return static_cast<uint32_t>(readField(p, AnimStorage::I32)); }

// The number of entries an index of the list may pick: indices run 1..n-1
// for the per-animation lists and the table, 0..n-1 for sequences and messages.
bool indexFits(AnimList list, int32_t v, const Animation* a, int animation_count, int message_count) {
  // Values below 1 pass for the lists counted from 1, because they pick no entry or stand for a
  // special node. The count includes the placeholder at 0, so a node_ref_count of 4 allows 1 to 3.
  switch (list) {
    case AnimList::NodeRefs:
      return v < 1 || v < a->node_ref_count;
    case AnimList::SoundRefs:
      return v < 1 || v < a->sound_ref_count;
    case AnimList::EffectRefs:
      return v < 1 || v < a->effect_ref_count;
    case AnimList::Children:
      return v < 1 || v < a->child_count;
    case AnimList::Lights:
      return v < 1 || v < a->light_count;
    case AnimList::SoundNodes:
      return v < 1 || v < a->sound_node_count;
    case AnimList::Animations:
      return v < 1 || v < animation_count;
    case AnimList::Sequences:
      return v < 0 || v < a->sequence_count;
    case AnimList::Messages:
      // Stricter than the other lists: a negative message index is refused too, so every message
      // event must pick a real entry.
      return v >= 0 && v < message_count;
    case AnimList::None:
      return true;
  }
  return true;
}

// Walks the raw event bytes record by record, each step relying on the one before: the header must
// fit before the type and size are read, and the size must hold before any field is read. Returns
// 0 when the records fill the data exactly.
int checkSequence(const AnimSequence& s, const Animation* a, int animation_count, int message_count,
                  std::string* error) {
  size_t pos = 0;
  while (pos < s.event_size) {
    const uint8_t* p = s.events + pos;
    size_t left = s.event_size - pos;
    if (left < QEFF_ANIM_EVENT_HEADER_BYTES) return fail(error, "an event header runs past the sequence's data");
    const AnimEventLayout* layout = qEffAnimEventLayout(p[0]);
    if (!layout) return fail(error, "an event of an unknown type");
    uint32_t size = readU32(p + 4);
    // A size of 0 would leave pos where it is and the loop would never end. A size above the
    // layout's is accepted, which leaves room for a path's segments.
    if (size == 0 || size < layout->size) return fail(error, "an event smaller than its fields");
    // Compared with what is left instead of adding to pos, so a huge size cannot wrap round and
    // pass.
    if (size > left) return fail(error, "an event runs past the sequence's data");
    for (int i = 0; i < layout->field_count; ++i) {
      const AnimEventField& f = layout->fields[i];
      if (f.role != AnimRole::Index && f.role != AnimRole::Bound) continue;
      int32_t v = readField(p + f.offset, f.storage);
      // The default marks an index the runner has not looked up yet, so it is not held against the
      // list; any other value must fit.
      if (f.role == AnimRole::Bound && v == f.bound_default) continue;
      if (!indexFits(f.list, v, a, animation_count, message_count))
        return fail(error, "an event's index lies outside its list");
    }
    // Paths have a variable tail, so their segments are walked as well. Even a segment with no
    // flags advances by its 12-byte header, so this loop ends too.
    if (layout->type == QEFF_EV_PATH) {
      size_t seg = QEFF_ANIM_PATH_SEGMENTS_OFFSET;
      while (seg < size) {
        if (size - seg < QEFF_ANIM_SEGMENT_HEADER_BYTES) return fail(error, "a path segment runs past its event");
        uint32_t flags = readU32(p + seg);
        // One block follows for each of the three low flag bits, and other bits add nothing. Flags
        // of 5 (translate and scale) give 2 blocks, so the segment takes 12 + 2 * 28 = 68 bytes.
        size_t blocks = (flags & 1) + ((flags >> 1) & 1) + ((flags >> 2) & 1);
        size_t bytes = QEFF_ANIM_SEGMENT_HEADER_BYTES + blocks * QEFF_ANIM_SEGMENT_BLOCK_BYTES;
        if (bytes > size - seg) return fail(error, "a path segment runs past its event");
        seg += bytes;
      }
    }
    pos += size;
  }
  return 0;
}

}  // namespace

void qEffAnimWriteSequence(QUtlByteWriter& out, const AnimSequence& s, uint32_t current) {
  QUtlFieldWriter io(out);
  sequenceFields(io, s, current);
}

void qEffAnimReadSequence(QUtlByteReader& in, AnimSequence* s, uint32_t* current) {
  QUtlFieldReader io(in);
  sequenceFields(io, *s, *current);
}

// Stops at the first bad event, with the reset sequence checked first. The animation's lists must
// be loaded already, since their counts are the limits, and the other two counts must be those of
// the image it belongs to.
int qEffAnimCheckEvents(const Animation* a, int animation_count, int message_count, std::string* error) {
  if (checkSequence(a->reset, a, animation_count, message_count, error) != 0) return -1;
  for (int i = 0; i < a->sequence_count; ++i)
    if (checkSequence(a->sequences[i], a, animation_count, message_count, error) != 0) return -1;
  return 0;
}

// Pointers are cleared but the counts keep their values, so after this call a count no longer
// shows that its list exists.
void qEffAnimFreeRecordLists(Animation* a) {
  qUtlFree(a->node_states);
  qUtlFree(a->node_refs);
  qUtlFree(a->lights);
  qUtlFree(a->sound_nodes);
  qUtlFree(a->sound_refs);
  qUtlFree(a->effect_refs);
  qUtlFree(a->prereqs);
  qUtlFree(a->children);
  qUtlFree(a->reset.events);
  // The event buffers go before the array that holds their pointers. The null test is needed
  // because sequence_count is set as soon as the record is read, while the array is allocated only
  // after the lists and the reset sequence.
  for (int i = 0; a->sequences && i < a->sequence_count; ++i) qUtlFree(a->sequences[i].events);
  qUtlFree(a->sequences);
  a->node_states = nullptr;
  a->node_refs = nullptr;
  a->lights = a->sound_nodes = nullptr;
  a->sound_refs = nullptr;
  a->effect_refs = nullptr;
  a->prereqs = nullptr;
  a->children = nullptr;
  a->reset.events = a->reset.current = nullptr;
  a->sequences = nullptr;
}

// Works on a partly decoded image too: entries not reached yet are still zeroed and hold nothing
// to free. The global block keeps its values.
void qEffAnimFreeImage(AnimFileImage* image) {
  for (int i = 0; image->table && i < image->count; ++i) qEffAnimFreeRecordLists(&image->table[i]);
  qUtlFree(image->table);
  qUtlFree(image->messages);
  image->table = nullptr;
  image->messages = nullptr;
  image->count = image->message_count = 0;
  image->sources.clear();
}

// Resets the image by assignment without freeing it, so an image that still owns a table must go
// through qEffAnimFreeImage first. The parts are then read in file order: header, sources, global
// block, animations, messages.
int qEffAnimDecode(std::span<const uint8_t> bytes, AnimFileImage* image, std::string* error) {
  *image = AnimFileImage{};
  QUtlByteReader in(bytes);
  uint32_t magic = in.get_u32();
  uint32_t version = in.get_u32();
  uint32_t source_count = in.get_u32();
  if (!in.ok()) return fail(error, "the header is cut short");
  if (magic != QEFF_ANIM_MAGIC || version != QEFF_ANIM_VERSION) return fail(error, "not an animation file of version 28");
  // The product is taken in 64 bits because the count is any 32-bit value: 60,000,000 sources of
  // 84 bytes come to 5,040,000,000, which would wrap in 32 bits and could pass.
  if (static_cast<uint64_t>(source_count) * QEFF_ANIM_SOURCE_BYTES > in.remaining())
    return fail(error, "the source list runs past the end");
  for (uint32_t i = 0; i < source_count; ++i) {
    AnimSource s;
    s.path = in.get_fixed_string(QEFF_ANIM_SOURCE_PATH_BYTES);
    s.mtime = in.get_u32();
    image->sources.push_back(std::move(s));
  }

  // Both counts are held in locals until their tables are allocated, so the image never claims
  // entries it does not have.
  int16_t stored_count = 0;
  int32_t message_count = 0;
  QUtlFieldReader io(in);
  globalFields(io, image->global, stored_count, message_count);
  const int count = stored_count;
  if (!in.ok()) return fail(error, "the global block is cut short");
  // Must come before the size checks, where a negative count cast to size_t would turn into a huge
  // number.
  if (count < 0 || message_count < 0) return fail(error, "a negative animation or message count");
  // Counts only the fixed records: 10 animations need at least 3,080 bytes. What their lists and
  // events take is checked in readAnimation.
  if (static_cast<size_t>(count) * QEFF_ANIM_RECORD_BYTES > in.remaining())
    return fail(error, "the animation table runs past the end");

  image->table = allocList<Animation>(count);
  // Set before the loop so that a failure at any entry lets qEffAnimFreeImage reach those already
  // read.
  image->count = count;
  for (int i = 0; i < count; ++i) {
    if (!readAnimation(in, &image->table[i])) {
      qEffAnimFreeImage(image);
      return fail(error, "an animation runs past the end");
    }
  }
  if (static_cast<size_t>(message_count) * QEFF_ANIM_MESSAGE_BYTES > in.remaining()) {
    qEffAnimFreeImage(image);
    return fail(error, "the message table runs past the end");
  }
  image->messages = allocList<AnimMessage>(message_count);
  image->message_count = message_count;
  // The same field reader carries on from where the last animation left the shared byte reader.
  for (int i = 0; i < message_count; ++i) messageFields(io, image->messages[i]);
  if (!in.ok()) {
    qEffAnimFreeImage(image);
    return fail(error, "the message table is cut short");
  }
  return 0;
}

// Writes the parts in the order qEffAnimDecode reads them. Each list must hold as many entries as
// its count says, since the counts alone steer the loops.
std::vector<uint8_t> qEffAnimEncode(const AnimFileImage& image) {
  QUtlByteWriter out;
  out.put_u32(QEFF_ANIM_MAGIC);
  out.put_u32(QEFF_ANIM_VERSION);
  out.put_u32(static_cast<uint32_t>(image.sources.size()));
  for (const AnimSource& s : image.sources) {
    out.put_fixed_string(s.path, QEFF_ANIM_SOURCE_PATH_BYTES);
    out.put_u32(s.mtime);
  }
  // The file stores this count in 16 bits while the loop below uses image.count, so the image must
  // hold no more than 32,767 animations for the two to agree.
  const int16_t count = static_cast<int16_t>(image.count);
  const int32_t message_count = image.message_count;
  QUtlFieldWriter io(out);
  globalFields(io, image.global, count, message_count);
  for (int i = 0; i < image.count; ++i) writeAnimation(out, image.table[i]);
  for (int i = 0; i < image.message_count; ++i) messageFields(io, image.messages[i]);
  return std::move(out.bytes());
}

// The animation file's decoder and encoder, field by field, and the check
// of every event record against the layout table.
#include <cstring>

#include "qEffect/qEffAnimFormat.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

void readName(QUtlByteReader& in, char* out, size_t size) {
  std::string text = in.get_fixed_string(size);
  qUtlStringCopy(out, text.c_str(), size);
}

void readVec3(QUtlByteReader& in, Vec3* v) {
  v->x = in.get_f32();
  v->y = in.get_f32();
  v->z = in.get_f32();
}

void writeVec3(QUtlByteWriter& out, const Vec3& v) {
  out.put_f32(v.x);
  out.put_f32(v.y);
  out.put_f32(v.z);
}

// The 64-byte sequence record; the event data follows it in the file.
void readSequence(QUtlByteReader& in, AnimSequence* s) {
  readName(in, s->name, sizeof s->name);
  s->run_state = in.get_u8();
  s->start_state = s->run_state;
  s->mode = in.get_u8();
  in.skip(2);
  s->seq_clock = in.get_f32();
  s->event_clock = in.get_f32();
  s->loop_time = in.get_f32();
  s->loop_count = in.get_i16();
  in.skip(2);
  in.skip(8);  // the writer's current-event and event-data pointers
  s->event_size = in.get_u32();
  s->events = nullptr;
  s->current = nullptr;
}

void writeSequence(QUtlByteWriter& out, const AnimSequence& s) { qEffAnimWriteSequence(out, s, 0); }


// The event data after a sequence record: at most what is left of the file.
bool readEvents(QUtlByteReader& in, AnimSequence* s) {
  if (s->event_size > in.remaining()) return false;
  if (s->event_size == 0) return true;
  s->events = static_cast<uint8_t*>(qUtlMalloc(static_cast<int>(s->event_size)));
  in.get_bytes(s->events, s->event_size);
  s->current = s->events;
  return true;
}

template <typename T>
T* allocList(int count) {
  return count ? static_cast<T*>(qUtlCalloc(count, static_cast<int>(sizeof(T)))) : nullptr;
}

// Record fields up to the counts; the lists are read after it.
void readRecord(QUtlByteReader& in, Animation* a) {
  readName(in, a->name, sizeof a->name);
  readName(in, a->root_name, sizeof a->root_name);
  in.skip(4);
  readName(in, a->trigger_name, sizeof a->trigger_name);
  in.skip(4 * 5);  // trigger, action node, callback, user data, activation node
  readVec3(in, &a->activation_position);
  in.skip(4);
  readVec3(in, &a->activation_vector);
  a->flags = in.get_u32();
  a->state = in.get_u8();
  a->trigger_kind = in.get_u8();
  a->action_priority = in.get_u8();
  a->trigger_countdown = in.get_u8();
  a->range_min_sq = in.get_f32();
  a->range_max_sq = in.get_f32();
  a->end_delay = in.get_f32();
  a->clock = in.get_f32();
  a->damage_start = in.get_f32();
  a->damage_left = in.get_f32();
  readVec3(in, &a->velocity);
  in.skip(4);
  readSequence(in, &a->reset);  // the copy in the record; the one after the lists is read
  a->sequence_count = in.get_u8();
  a->node_state_count = in.get_u8();
  a->node_ref_count = in.get_u8();
  a->light_count = in.get_u8();
  a->sound_node_count = in.get_u8();
  a->sound_ref_count = in.get_u8();
  a->effect_ref_count = in.get_u8();
  a->prereq_count = in.get_u8();
  a->prereq_minimum = in.get_u8();
  a->child_count = in.get_u8();
  in.skip(2);
  in.skip(4 * 8 + 4);  // list pointers, next instance
}

void writeRecord(QUtlByteWriter& out, const Animation& a) {
  out.put_fixed_string(a.name, QEFF_ANIM_NAME_SIZE);
  out.put_fixed_string(a.root_name, QEFF_ANIM_NAME_SIZE);
  out.put_u32(0);
  out.put_fixed_string(a.trigger_name, QEFF_ANIM_NAME_SIZE);
  out.put_zeros(4 * 5);
  writeVec3(out, a.activation_position);
  out.put_u32(0);
  writeVec3(out, a.activation_vector);
  out.put_u32(a.flags);
  out.put_u8(a.state);
  out.put_u8(a.trigger_kind);
  out.put_u8(a.action_priority);
  out.put_u8(a.trigger_countdown);
  out.put_f32(a.range_min_sq);
  out.put_f32(a.range_max_sq);
  out.put_f32(a.end_delay);
  out.put_f32(a.clock);
  out.put_f32(a.damage_start);
  out.put_f32(a.damage_left);
  writeVec3(out, a.velocity);
  out.put_u32(0);
  writeSequence(out, a.reset);
  out.put_u8(a.sequence_count);
  out.put_u8(a.node_state_count);
  out.put_u8(a.node_ref_count);
  out.put_u8(a.light_count);
  out.put_u8(a.sound_node_count);
  out.put_u8(a.sound_ref_count);
  out.put_u8(a.effect_ref_count);
  out.put_u8(a.prereq_count);
  out.put_u8(a.prereq_minimum);
  out.put_u8(a.child_count);
  out.put_zeros(2);
  out.put_zeros(4 * 8 + 4);
}

// Reads a list whose entries are `bytes` long, refusing one that the bytes
// left cannot hold before allocating it.
template <typename T, typename F>
bool readList(QUtlByteReader& in, int count, int bytes, T** out, F read_entry) {
  if (static_cast<size_t>(count) * static_cast<size_t>(bytes) > in.remaining()) return false;
  *out = allocList<T>(count);
  for (int i = 0; i < count; ++i) {
    size_t start = in.pos();
    read_entry(&(*out)[i]);
    in.seek(start + static_cast<size_t>(bytes));
  }
  return in.ok();
}

bool readLists(QUtlByteReader& in, Animation* a) {
  auto node_state = [&](AnimNodeState* e) {
    readName(in, e->name, sizeof e->name);
    in.skip(8);
    e->active = in.get_i32();
    e->matrix_mode = in.get_i32();
    for (float& v : e->values) v = in.get_f32();
  };
  auto node_ref = [&](AnimNodeRef* e) { readName(in, e->name, sizeof e->name); };
  auto created = [&](AnimCreatedNode* e) {
    readName(in, e->name, sizeof e->name);
    in.skip(8);
    e->in_world = in.get_i32();
  };
  auto sound_ref = [&](AnimSoundRef* e) { readName(in, e->name, sizeof e->name); };
  auto effect_ref = [&](AnimEffectRef* e) {
    readName(in, e->name, sizeof e->name);
    e->index = in.get_i32();
  };
  auto prereq = [&](AnimPrerequisite* e) {
    e->optional = in.get_i32();
    e->kind = in.get_u8();
    in.skip(3);
    if (e->kind == QEFF_PREREQ_NODE) {
      e->active = in.get_i32();
      readName(in, e->name, QEFF_PREREQ_NODE_NAME_SIZE);
    } else {
      readName(in, e->name, sizeof e->name);
    }
  };
  auto child = [&](AnimChildRef* e) {
    readName(in, e->name, sizeof e->name);
    in.skip(32);
    e->end_with_parent = in.get_i32();
  };
  return readList(in, a->node_state_count, QEFF_ANIM_NODE_STATE_BYTES, &a->node_states, node_state) &&
         readList(in, a->node_ref_count, QEFF_ANIM_NODE_REF_BYTES, &a->node_refs, node_ref) &&
         readList(in, a->light_count, QEFF_ANIM_LIGHT_BYTES, &a->lights, created) &&
         readList(in, a->sound_node_count, QEFF_ANIM_SOUND_NODE_BYTES, &a->sound_nodes, created) &&
         readList(in, a->sound_ref_count, QEFF_ANIM_SOUND_REF_BYTES, &a->sound_refs, sound_ref) &&
         readList(in, a->effect_ref_count, QEFF_ANIM_EFFECT_REF_BYTES, &a->effect_refs, effect_ref) &&
         readList(in, a->prereq_count, QEFF_ANIM_PREREQ_BYTES, &a->prereqs, prereq) &&
         readList(in, a->child_count, QEFF_ANIM_CHILD_BYTES, &a->children, child);
}

void writeLists(QUtlByteWriter& out, const Animation& a) {
  for (int i = 0; i < a.node_state_count; ++i) {
    const AnimNodeState& e = a.node_states[i];
    out.put_fixed_string(e.name, QEFF_ANIM_NAME_SIZE);
    out.put_zeros(8);
    out.put_i32(e.active);
    out.put_i32(e.matrix_mode);
    for (float v : e.values) out.put_f32(v);
  }
  for (int i = 0; i < a.node_ref_count; ++i) {
    out.put_fixed_string(a.node_refs[i].name, QEFF_ANIM_NAME_SIZE);
    out.put_zeros(8);
  }
  for (const AnimCreatedNode* list : {a.lights, a.sound_nodes}) {
    int count = list == a.lights ? a.light_count : a.sound_node_count;
    for (int i = 0; i < count; ++i) {
      out.put_fixed_string(list[i].name, QEFF_ANIM_NAME_SIZE);
      out.put_zeros(8);
      out.put_i32(list[i].in_world);
    }
  }
  for (int i = 0; i < a.sound_ref_count; ++i) {
    out.put_fixed_string(a.sound_refs[i].name, QEFF_ANIM_NAME_SIZE);
    out.put_u32(0);
  }
  for (int i = 0; i < a.effect_ref_count; ++i) {
    out.put_fixed_string(a.effect_refs[i].name, QEFF_ANIM_NAME_SIZE);
    out.put_i32(a.effect_refs[i].index);
  }
  for (int i = 0; i < a.prereq_count; ++i) {
    const AnimPrerequisite& e = a.prereqs[i];
    out.put_i32(e.optional);
    out.put_u8(e.kind);
    out.put_zeros(3);
    if (e.kind == QEFF_PREREQ_NODE) {
      out.put_i32(e.active);
      out.put_fixed_string(e.name, QEFF_PREREQ_NODE_NAME_SIZE);
    } else {
      out.put_fixed_string(e.name, QEFF_ANIM_NAME_SIZE);
    }
    out.put_zeros(8);
  }
  for (int i = 0; i < a.child_count; ++i) {
    out.put_fixed_string(a.children[i].name, QEFF_ANIM_NAME_SIZE);
    out.put_zeros(32);
    out.put_i32(a.children[i].end_with_parent);
    out.put_u32(0);
  }
}

bool readAnimation(QUtlByteReader& in, Animation* a) {
  if (in.remaining() < QEFF_ANIM_RECORD_BYTES) return false;
  readRecord(in, a);
  if (!readLists(in, a)) return false;
  if (in.remaining() < QEFF_ANIM_SEQUENCE_BYTES) return false;
  readSequence(in, &a->reset);
  if (!readEvents(in, &a->reset)) return false;
  if (static_cast<size_t>(a->sequence_count) * QEFF_ANIM_SEQUENCE_BYTES > in.remaining()) return false;
  a->sequences = allocList<AnimSequence>(a->sequence_count);
  for (int i = 0; i < a->sequence_count; ++i) {
    if (in.remaining() < QEFF_ANIM_SEQUENCE_BYTES) return false;
    readSequence(in, &a->sequences[i]);
    if (!readEvents(in, &a->sequences[i])) return false;
  }
  return in.ok();
}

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

int fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return -1;
}

int32_t readField(const uint8_t* p, AnimStorage storage) {
  if (storage == AnimStorage::I16) return static_cast<int16_t>(p[0] | (p[1] << 8));
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

uint32_t readU32(const uint8_t* p) { return static_cast<uint32_t>(readField(p, AnimStorage::I32)); }

// The number of entries an index of the list may pick: indices run 1..n-1
// for the per-animation lists and the table, 0..n-1 for sequences and messages.
bool indexFits(AnimList list, int32_t v, const Animation* a, int animation_count, int message_count) {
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
      return v >= 0 && v < message_count;
    case AnimList::None:
      return true;
  }
  return true;
}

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
    if (size == 0 || size < layout->size) return fail(error, "an event smaller than its fields");
    if (size > left) return fail(error, "an event runs past the sequence's data");
    for (int i = 0; i < layout->field_count; ++i) {
      const AnimEventField& f = layout->fields[i];
      if (f.role != AnimRole::Index && f.role != AnimRole::Bound) continue;
      int32_t v = readField(p + f.offset, f.storage);
      if (f.role == AnimRole::Bound && v == f.bound_default) continue;
      if (!indexFits(f.list, v, a, animation_count, message_count))
        return fail(error, "an event's index lies outside its list");
    }
    if (layout->type == QEFF_EV_PATH) {
      size_t seg = QEFF_ANIM_PATH_SEGMENTS_OFFSET;
      while (seg < size) {
        if (size - seg < QEFF_ANIM_SEGMENT_HEADER_BYTES) return fail(error, "a path segment runs past its event");
        uint32_t flags = readU32(p + seg);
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
  out.put_fixed_string(s.name, QEFF_ANIM_NAME_SIZE);
  out.put_u8(s.run_state);
  out.put_u8(s.mode);
  out.put_zeros(2);
  out.put_f32(s.seq_clock);
  out.put_f32(s.event_clock);
  out.put_f32(s.loop_time);
  out.put_i16(s.loop_count);
  out.put_zeros(2);
  out.put_u32(current);
  out.put_u32(0);  // the event data's pointer
  out.put_u32(s.event_size);
}

int qEffAnimCheckEvents(const Animation* a, int animation_count, int message_count, std::string* error) {
  if (checkSequence(a->reset, a, animation_count, message_count, error) != 0) return -1;
  for (int i = 0; i < a->sequence_count; ++i)
    if (checkSequence(a->sequences[i], a, animation_count, message_count, error) != 0) return -1;
  return 0;
}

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

void qEffAnimFreeImage(AnimFileImage* image) {
  for (int i = 0; image->table && i < image->count; ++i) qEffAnimFreeRecordLists(&image->table[i]);
  qUtlFree(image->table);
  qUtlFree(image->messages);
  image->table = nullptr;
  image->messages = nullptr;
  image->count = image->message_count = 0;
  image->sources.clear();
}

int qEffAnimDecode(std::span<const uint8_t> bytes, AnimFileImage* image, std::string* error) {
  *image = AnimFileImage{};
  QUtlByteReader in(bytes);
  uint32_t magic = in.get_u32();
  uint32_t version = in.get_u32();
  uint32_t source_count = in.get_u32();
  if (!in.ok()) return fail(error, "the header is cut short");
  if (magic != QEFF_ANIM_MAGIC || version != QEFF_ANIM_VERSION) return fail(error, "not an animation file of version 28");
  if (static_cast<uint64_t>(source_count) * QEFF_ANIM_SOURCE_BYTES > in.remaining())
    return fail(error, "the source list runs past the end");
  for (uint32_t i = 0; i < source_count; ++i) {
    AnimSource s;
    s.path = in.get_fixed_string(QEFF_ANIM_SOURCE_PATH_BYTES);
    s.mtime = in.get_u32();
    image->sources.push_back(std::move(s));
  }

  AnimGlobalBlock& g = image->global;
  g.loaded = in.get_i32();
  in.skip(4);
  g.counter = in.get_i16();
  int count = in.get_i16();
  in.skip(4);
  int message_count = in.get_i32();
  in.skip(8);  // message table and world pointers
  g.unused = in.get_f32();
  g.viewer_position_set = in.get_i32();
  g.viewer_zones_set = in.get_i32();
  readVec3(in, &g.viewer_position);
  in.get_bytes(g.viewer_zones, 4);
  g.time_budget = in.get_f32();
  if (!in.ok()) return fail(error, "the global block is cut short");
  if (count < 0 || message_count < 0) return fail(error, "a negative animation or message count");
  if (static_cast<size_t>(count) * QEFF_ANIM_RECORD_BYTES > in.remaining())
    return fail(error, "the animation table runs past the end");

  image->table = allocList<Animation>(count);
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
  for (int i = 0; i < message_count; ++i) {
    readName(in, image->messages[i].text, QEFF_ANIM_NAME_SIZE);
    image->messages[i].id = in.get_i32();
  }
  if (!in.ok()) {
    qEffAnimFreeImage(image);
    return fail(error, "the message table is cut short");
  }
  return 0;
}

std::vector<uint8_t> qEffAnimEncode(const AnimFileImage& image) {
  QUtlByteWriter out;
  out.put_u32(QEFF_ANIM_MAGIC);
  out.put_u32(QEFF_ANIM_VERSION);
  out.put_u32(static_cast<uint32_t>(image.sources.size()));
  for (const AnimSource& s : image.sources) {
    out.put_fixed_string(s.path, QEFF_ANIM_SOURCE_PATH_BYTES);
    out.put_u32(s.mtime);
  }
  const AnimGlobalBlock& g = image.global;
  out.put_i32(g.loaded);
  out.put_u32(0);
  out.put_i16(g.counter);
  out.put_i16(static_cast<int16_t>(image.count));
  out.put_u32(0);
  out.put_i32(image.message_count);
  out.put_zeros(8);
  out.put_f32(g.unused);
  out.put_i32(g.viewer_position_set);
  out.put_i32(g.viewer_zones_set);
  writeVec3(out, g.viewer_position);
  out.put_bytes(g.viewer_zones, 4);
  out.put_f32(g.time_budget);
  for (int i = 0; i < image.count; ++i) writeAnimation(out, image.table[i]);
  for (int i = 0; i < image.message_count; ++i) {
    out.put_fixed_string(image.messages[i].text, QEFF_ANIM_NAME_SIZE);
    out.put_i32(image.messages[i].id);
  }
  return std::move(out.bytes());
}

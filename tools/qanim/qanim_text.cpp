// Animation sources to the animation file and back. The sources are qrd
// text, read into a reader tree with the qrd compiler; every field is placed
// through the engine's own event layout table and the file is written by the
// engine's own encoder, so the tool and the reader agree by construction.
#include "qanim_text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "qEffect/qEffAnimFormat.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"
#include "tools/qrd/qrd_text.h"

namespace {

// Carries an error message up the stack. The encoders catch it, put their place in front and throw
// again; the functions outside this namespace turn it into a false result and an error text.
struct Fail {
  std::string message;
};

// Marked noreturn so that functions such as toFloat can end in a call to it without returning a
// value.
[[noreturn]] void fail(const std::string& message) { throw Fail{message}; }

// A reader tree that frees itself.
struct Tree {
  // Zeroed at the start, because the destructor also runs when parseText throws before anything
  // was read into it.
  QRdrNode root{};
  ~Tree() { qRdrFreeNode(&root); }
};

// The text is compiled to the binary qrd form and read back with the engine's reader, so the rest
// of the code walks the same node shapes the engine sees. The name is used in error messages.
void parseText(const std::string& text, const std::string& name, Tree* tree) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qrdCompile(text, name, &bytes, &error)) fail(error);
  if (qRdrRead(bytes, &tree->root) == 0) fail(name + ": the text does not read back");
  if (tree->root.type != QRDR_LIST) fail(name + ": the file must hold one list");
}

// Element 0 of a list holds its count, and that count includes element 0 itself. A list of three
// numbers has a count of 4, with the numbers at 1 to 3, which is why the loops here run from 1 to
// below count.
int count(const QRdrNode& list) { return list.value.list[0].value.i; }
const QRdrNode& at(const QRdrNode& list, int i) { return list.value.list[i]; }

// Key and value pairs of a list from element `first`; each key once.
struct Pairs {
  // The values point into the reader tree, so the tree must outlive this object.
  std::vector<std::pair<std::string, const QRdrNode*>> items;
  std::set<std::string> used;

  // Pass 1 for a plain list, or 2 for an event, whose element 1 is the type word and not a key.
  Pairs(const QRdrNode& list, int first) {
    for (int i = first; i < count(list); i += 2) {
      const QRdrNode& k = at(list, i);
      if (k.type != QRDR_STRING) fail("a key must be a word");
      if (i + 1 >= count(list)) fail(std::string("the key ") + k.value.text + " has no value");
      for (auto& [name, v] : items)
        if (name == k.value.text) fail(std::string("the key ") + k.value.text + " is given twice");
      items.emplace_back(k.value.text, &at(list, i + 1));
    }
  }
  // Returns null for an absent key. A key that is found counts as used even if its value is
  // refused later.
  const QRdrNode* get(const char* key) {
    for (auto& [name, v] : items)
      if (name == key) {
        used.insert(name);
        return v;
      }
    return nullptr;
  }
  // Call this after the last get: a key nobody has asked for by then is reported as unknown, which
  // is how misspelled keys are caught.
  void done() const {
    for (auto& [name, v] : items)
      if (!used.count(name)) fail("unknown key " + name);
  }
};

// Null is refused like a wrong type, so a required key can be passed straight from Pairs::get
// without a test in between.
int32_t toInt(const QRdrNode* v, const char* what) {
  if (!v || v->type != QRDR_INT) fail(std::string(what) + " must be an integer");
  return v->value.i;
}
// Integers are accepted too, so a source may write 2 where 2.0 is meant. Beyond 24 bits of
// magnitude the conversion may round.
float toFloat(const QRdrNode* v, const char* what) {
  if (v && v->type == QRDR_FLOAT) return v->value.f;
  if (v && v->type == QRDR_INT) return static_cast<float>(v->value.i);
  fail(std::string(what) + " must be a number");
}
// The size counts the closing zero, so a size of 16 lets 15 characters through. Later copies into
// buffers of that size therefore never cut a name.
std::string toName(const QRdrNode* v, const char* what, size_t size) {
  if (!v || v->type != QRDR_STRING) fail(std::string(what) + " must be a text");
  std::string s = v->value.text;
  if (s.size() >= size) fail(std::string(what) + " \"" + s + "\" is longer than " + std::to_string(size - 1) + " characters");
  return s;
}

// The value must not be null. An integer is taken bit for bit, which lets a source give bits that
// have no name; a list is combined with OR, so an empty list gives 0.
uint32_t toFlags(const QRdrNode* v, const AnimFlagName* names, const char* what) {
  if (v->type == QRDR_INT) return static_cast<uint32_t>(v->value.i);
  if (v->type != QRDR_LIST || !names) fail(std::string(what) + " must be an integer or a list of flag names");
  uint32_t bits = 0;
  for (int i = 1; i < count(*v); ++i) {
    const QRdrNode& e = at(*v, i);
    if (e.type != QRDR_STRING) fail(std::string(what) + ": a flag must be a name");
    // The table ends at an entry with a null name, and stopping there means the flag is unknown.
    const AnimFlagName* f = names;
    while (f->name && std::strcmp(f->name, e.value.text) != 0) ++f;
    if (!f->name) fail(std::string(what) + ": unknown flag " + e.value.text);
    bits |= f->bit;
  }
  return bits;
}

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12. Higher bits are
// dropped, so callers check the range beforehand.
void put16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The result is sign extended: the bytes FF FF give -1. Callers that read flags cast it back to
// uint16_t.
int32_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Copies the bit pattern, so negative zero and NaN payloads are not changed by arithmetic on the
// way.
void putF(uint8_t* p, float f) { put32(p, std::bit_cast<uint32_t>(f)); }
float getF(const uint8_t* p) { return std::bit_cast<float>(get32(p)); }

int32_t checkI16(int32_t v, const char* what) {
  if (v < -32768 || v > 32767) fail(std::string(what) + " must fit in 16 bits");
  return v;
}

// A per-animation list built from names in order of first use; index 0 is the placeholder.
struct NameList {
  std::vector<std::string> names;
  // Finds or appends, counting from 1: the names a, b, a give the indices 1, 2, 1. The order of
  // the calls thus decides the indices stored in the file.
  int indexOf(const std::string& n) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return static_cast<int>(i) + 1;
    // Tested after the search, so a name already in a full list is still found. The limit keeps
    // the count, with the placeholder added, inside the byte that count() returns.
    if (names.size() + 1 >= QEFF_ANIM_LIST_MAX) fail("more than 254 entries in one list");
    names.push_back(n);
    return static_cast<int>(names.size());
  }
  // Looks up without adding. As real entries start at 1, a result of 0 means absent and can be
  // tested like a bool.
  int find(const std::string& n) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return static_cast<int>(i) + 1;
    return 0;
  }
  // An empty list has no placeholder either and counts 0; three names count 4.
  uint8_t count() const { return names.empty() ? 0 : static_cast<uint8_t>(names.size() + 1); }
};

// Declared ahead because AnimBuild points to the FileBuild it belongs to.
struct FileBuild;

// Working state of one animation. The lights, sound nodes, child slots and sequence names must be
// complete before events are encoded, since event fields are checked against them. The three
// reference lists work the other way: they grow as events mention names, and are copied out at the
// end.
struct AnimBuild {
  FileBuild* file = nullptr;
  Animation* a = nullptr;
  NameList node_refs, sound_refs, effect_refs, lights, sound_nodes, children;
  std::vector<std::string> sequence_names;
};

// State shared by all animations of one compile. Messages are pooled here for the whole file,
// while the other lists are kept per animation.
struct FileBuild {
  const QAnimNames* names = nullptr;
  // Filled from all sources before the first animation is encoded, so an animation may name one
  // that comes later or from another source.
  std::vector<std::string> animation_names;  // table order, from 1
  std::vector<std::string> messages;
  // Finds or appends, counting from 0, since messages have no placeholder. The first text gets
  // index 0, which is therefore a real message and not a sign of absence.
  int message(const std::string& text) {
    for (size_t i = 0; i < messages.size(); ++i)
      if (messages[i] == text) return static_cast<int>(i);
    messages.push_back(text);
    return static_cast<int>(messages.size()) - 1;
  }
};

// A name also passes if it is one of the animation's own lights or sound nodes, so those lists
// must be filled before the first call. Without a node list no name is refused.
void checkNode(AnimBuild& b, const std::string& n) {
  if (!b.file->names->check_nodes || b.file->names->nodes.count(n) || b.lights.find(n) || b.sound_nodes.find(n)) return;
  fail("no node \"" + n + "\" in the world");
}

// Names become positive indices into node_refs, added on first use. The permitted numbers are zero
// or negative, so they cannot collide with an index and are stored as they are.
int nodeIndex(AnimBuild& b, const QRdrNode* v, const char* key) {
  if (v->type == QRDR_INT) {
    int32_t i = v->value.i;
    if (i != 0 && i != QEFF_NODE_ACTIVATION && i != QEFF_NODE_ROOT)
      fail(std::string(key) + ": a node is a name, 0, -100 (the root) or -200 (the activation node)");
    return i;
  }
  std::string n = toName(v, key, QEFF_ANIM_NAME_SIZE);
  checkNode(b, n);
  return b.node_refs.indexOf(n);
}

// Turns a name into the number an event stores for it. Node, sound and effect names are added to
// their lists when first seen, while a child slot must have been declared already. Message texts
// join the pool of the whole file.
int32_t indexField(AnimBuild& b, const AnimEventField& f, const QRdrNode* v) {
  switch (f.list) {
    case AnimList::NodeRefs:
      return nodeIndex(b, v, f.key);
    case AnimList::SoundRefs: {
      std::string n = toName(v, f.key, QEFF_ANIM_NAME_SIZE);
      if (b.file->names->check_sounds && !b.file->names->sounds.count(n)) fail("no sound \"" + n + "\"");
      return b.sound_refs.indexOf(n);
    }
    case AnimList::EffectRefs: {
      std::string n = toName(v, f.key, QEFF_ANIM_NAME_SIZE);
      if (b.file->names->check_effects && !b.file->names->effects.count(n)) fail("no effect \"" + n + "\"");
      return b.effect_refs.indexOf(n);
    }
    case AnimList::Children: {
      std::string n = toName(v, f.key, QEFF_ANIM_NAME_SIZE);
      int i = b.children.find(n);
      // Slots are not created on demand, because a misspelled name would otherwise become a new
      // slot that CHILDREN never declared.
      if (!i) fail("no child slot \"" + n + "\" in CHILDREN");
      return i;
    }
    case AnimList::Messages:
      return b.file->message(toName(v, f.key, QEFF_ANIM_NAME_SIZE));
    default:
      fail("internal: an index field without a list");
  }
}

// Covers fields that store the name itself and not an index. The name must exist in the list the
// layout points at; a field tied to a list not handled below passes unchecked.
void checkNameField(AnimBuild& b, const AnimEventField& f, const std::string& n) {
  bool found = true;
  switch (f.list) {
    case AnimList::Lights:
      found = b.lights.find(n) != 0;
      break;
    case AnimList::SoundNodes:
      found = b.sound_nodes.find(n) != 0;
      break;
    case AnimList::Sequences:
      found = false;
      // The names were collected before any sequence was encoded, so an event may name a later
      // sequence or its own.
      for (auto& s : b.sequence_names) found = found || s == n;
      break;
    case AnimList::Animations:
      found = false;
      for (auto& s : b.file->animation_names) found = found || s == n;
      break;
    default:
      break;
  }
  if (!found) fail(std::string(f.key) + ": no entry \"" + n + "\" to name");
}

// Writes one field into a record that encodeEvents has zeroed, so leaving early means the field
// stays zero. The flags are those of the whole event, gathered beforehand, because the form of
// LIMIT depends on them.
void encodeField(AnimBuild& b, const AnimEventLayout& layout, const AnimEventField& f, uint8_t* rec, Pairs& p,
                 uint32_t flags) {
  uint8_t* at_field = rec + f.offset;
  // A bound field takes its default from the layout, and its key is never looked up in the source.
  if (f.role == AnimRole::Bound) {
    if (f.storage == AnimStorage::I16)
      put16(at_field, f.bound_default);
    else
      put32(at_field, static_cast<uint32_t>(static_cast<int32_t>(f.bound_default)));
    return;
  }
  if (f.storage == AnimStorage::State) return;
  const QRdrNode* v = p.get(f.key);
  if (!v) {
    // A motion names its sequence only when it starts one on landing.
    if (f.role == AnimRole::Name && layout.type != 10) fail(std::string("the key ") + f.key + " is required");
    return;  // zero
  }
  switch (f.storage) {
    case AnimStorage::I16:
    case AnimStorage::I32: {
      // The role decides how the value is read and the storage decides how wide it is written, so
      // flags, indices and plain integers share both widths.
      int32_t value = f.role == AnimRole::Flags   ? static_cast<int32_t>(toFlags(v, f.flags, f.key))
                      : f.role == AnimRole::Index ? indexField(b, f, v)
                                                  : toInt(v, f.key);
      if (f.storage == AnimStorage::I16) {
        // Sixteen flag bits are tested as unsigned. 0x8000 is a valid flag word, yet checkI16
        // would refuse it, as 32768 is above 32767.
        if (f.role == AnimRole::Flags && (value & ~0xFFFF)) fail("FLAGS must fit in 16 bits");
        put16(at_field, f.role == AnimRole::Flags ? value : checkI16(value, f.key));
      } else {
        put32(at_field, static_cast<uint32_t>(value));
      }
      return;
    }
    case AnimStorage::F32:
      if (f.count == 1) {
        putF(at_field, toFloat(v, f.key));
      } else {
        // The extra 1 is the list's own count element: a field of three numbers needs a count of
        // 4.
        if (v->type != QRDR_LIST || count(*v) != f.count + 1)
          fail(std::string(f.key) + " must be a list of " + std::to_string(f.count) + " numbers");
        for (int i = 0; i < f.count; ++i) putF(at_field + 4 * i, toFloat(&at(*v, i + 1), f.key));
      }
      return;
    case AnimStorage::Text: {
      std::string n = toName(v, f.key, f.count);
      if (f.role == AnimRole::Name) checkNameField(b, f, n);
      // The closing zero is not copied. It is there already, since toName keeps the text shorter
      // than the field and the record starts zeroed.
      std::memcpy(at_field, n.data(), n.size());
      return;
    }
    case AnimStorage::LoopLimit:
      // Bit 0x2 is the flag TIME, and it changes what the four bytes hold: a float in seconds, or
      // a 16-bit count. An integer is refused with TIME, so that a count is not silently taken for
      // seconds.
      if (flags & 0x2) {
        if (v->type != QRDR_FLOAT) fail("LIMIT is a time in seconds (a float) with the flag TIME");
        putF(at_field, v->value.f);
      } else {
        // Fills the lower two bytes of the field; the upper two stay zero.
        put16(at_field, checkI16(toInt(v, "LIMIT (a count)"), "LIMIT"));
      }
      return;
    case AnimStorage::State:
      return;
  }
}

// Appends the variable part of a path record behind its fixed fields. A segment is a header of
// flags, start and end, followed by one block for each of the three keys that is present. The
// blocks come in the order of kBlocks, whatever order the source uses.
void encodeSegments(const QRdrNode* v, std::vector<uint8_t>* rec) {
  if (!v || v->type != QRDR_LIST) fail("a path needs SEGMENTS, a list of segments");
  for (int i = 1; i < count(*v); ++i) {
    const QRdrNode& seg = at(*v, i);
    if (seg.type != QRDR_LIST) fail("a segment must be a list");
    Pairs p(seg, 1);
    static const char* const kBlocks[] = {"TRANSLATE", "ROTATE", "SCALE"};
    uint32_t flags = 0;
    const QRdrNode* blocks[3];
    for (int k = 0; k < 3; ++k) {
      blocks[k] = p.get(kBlocks[k]);
      if (blocks[k]) flags |= 1u << k;
    }
    // Kept as an offset and not as a pointer, because the resize may move the record's memory.
    size_t base = rec->size();
    rec->resize(base + QEFF_ANIM_SEGMENT_HEADER_BYTES);
    put32(rec->data() + base, flags);
    const QRdrNode* start = p.get("START");
    const QRdrNode* end = p.get("END");
    putF(rec->data() + base + 4, start ? toFloat(start, "START") : 0.0f);
    putF(rec->data() + base + 8, end ? toFloat(end, "END") : 0.0f);
    for (int k = 0; k < 3; ++k) {
      if (!blocks[k]) continue;
      // Translate and scale: start, a reserved word, rate. Rotate: a quaternion and three rates.
      if (blocks[k]->type != QRDR_LIST || count(*blocks[k]) != 8 - (k == 1 ? 0 : 1))
        fail(std::string(kBlocks[k]) + (k == 1 ? " holds 7 numbers: w x y z and three rates"
                                               : " holds 6 numbers: the start and the rate"));
      size_t b = rec->size();
      rec->resize(b + QEFF_ANIM_SEGMENT_BLOCK_BYTES);
      // Leaves out the count element, giving 7 numbers for ROTATE and 6 for the other two.
      int n = count(*blocks[k]) - 1;
      for (int j = 0, slot = 0; j < n; ++j, ++slot) {
        // The six numbers of a translate or scale land in slots 0, 1, 2, 4, 5 and 6. Slot 3 keeps
        // the zero it got from resize.
        if (k != 1 && j == 3) ++slot;  // the reserved word after the start
        putF(rec->data() + b + 4 * slot, toFloat(&at(*blocks[k], j + 1), kBlocks[k]));
      }
      if (k == 1) {
        // The program normalises the start quaternion; a zero one has no direction to keep.
        float norm = 0;
        for (int j = 0; j < 4; ++j) {
          float q = toFloat(&at(*blocks[k], j + 1), kBlocks[k]);
          norm += q * q;
        }
        // Just the zero case is refused. Other quaternions are stored as written, without being
        // normalised here.
        if (norm == 0) fail("ROTATE's quaternion is zero: no rotation");
      }
    }
    p.done();
  }
}

// Packs the events one after another into a single buffer, where each record carries its own size.
// A missing EVENTS key gives an empty buffer.
std::vector<uint8_t> encodeEvents(AnimBuild& b, const QRdrNode* events) {
  std::vector<uint8_t> data;
  if (!events) return data;
  if (events->type != QRDR_LIST) fail("EVENTS must be a list of events");
  // Track the condition the loop is in, across events: whether an if is open, and whether its else
  // has been passed.
  bool open = false, had_else = false;
  for (int i = 1; i < count(*events); ++i) {
    const QRdrNode& ev = at(*events, i);
    std::string where = "event " + std::to_string(i);
    // Errors raised inside get the event's number in front, counted from 1, and its type once that
    // is known.
    try {
      if (ev.type != QRDR_LIST || count(ev) < 2 || at(ev, 1).type != QRDR_STRING)
        fail("an event is a list starting with its type");
      const AnimEventLayout* layout = qEffAnimEventLayoutByName(at(ev, 1).value.text);
      if (!layout) fail(std::string("unknown event type ") + at(ev, 1).value.text);
      where += " (" + std::string(layout->name) + ")";
      switch (layout->type) {
        case QEFF_EV_IF:
          if (open) fail("conditions do not nest: end the open if first");
          open = true;
          had_else = false;
          break;
        case QEFF_EV_ELSE_IF:
        case QEFF_EV_ELSE:
          if (!open) fail("no if is open");
          if (had_else) fail("nothing may follow an else but end_if");
          // Stays false after an else_if, so several may follow each other. After an else it turns
          // true, and a further else_if or else is refused until a new if resets it.
          had_else = layout->type == QEFF_EV_ELSE;
          break;
        case QEFF_EV_END_IF:
          if (!open) fail("no if is open");
          open = false;
          break;
      }
      Pairs p(ev, 2);
      // Zero filled, which the rest depends on: absent keys, closing zeros of texts and reserved
      // bytes are never written.
      std::vector<uint8_t> rec(layout->size, 0);
      rec[0] = layout->type;
      rec[1] = QEFF_START_PREVIOUS;
      if (const QRdrNode* from = p.get("FROM")) {
        std::string f = toName(from, "FROM", 16);
        if (f == "ANIMATION") rec[1] = QEFF_START_ANIMATION;
        else if (f == "SEQUENCE") rec[1] = QEFF_START_SEQUENCE;
        else if (f == "PREVIOUS") rec[1] = QEFF_START_PREVIOUS;
        else fail("FROM is ANIMATION, SEQUENCE or PREVIOUS");
      }
      // The start of a record is common to all event types: the type in byte 0, the start
      // reference in byte 1, the size at 4 and the time at 8.
      if (const QRdrNode* t = p.get("TIME")) putF(rec.data() + 8, toFloat(t, "TIME"));
      uint32_t flags = 0;
      // Read ahead of the other fields, because LIMIT needs the flags and may stand before FLAGS
      // in the layout or the source.
      for (int k = 0; k < layout->field_count; ++k)
        if (layout->fields[k].role == AnimRole::Flags)
          if (const QRdrNode* v = p.get("FLAGS")) flags = toFlags(v, layout->fields[k].flags, "FLAGS");
      for (int k = 0; k < layout->field_count; ++k) encodeField(b, *layout, layout->fields[k], rec.data(), p, flags);
      // Makes the record longer than the layout's size, so it must run before the size is stored.
      if (layout->type == QEFF_EV_PATH) encodeSegments(p.get("SEGMENTS"), &rec);
      p.done();
      // The record's final length, segments included. It is what a reader adds to get from this
      // event to the next.
      put32(rec.data() + 4, static_cast<uint32_t>(rec.size()));
      data.insert(data.end(), rec.begin(), rec.end());
    } catch (const Fail& f) {
      fail(where + ": " + f.message);
    }
  }
  return data;
}

// Fills a sequence that lies in zeroed memory, so keys left out stay zero. It serves the numbered
// sequences and the reset sequence alike.
void encodeSequence(AnimBuild& b, const QRdrNode& list, AnimSequence* s) {
  Pairs p(list, 1);
  if (const QRdrNode* n = p.get("NAME")) qUtlStringCopy(s->name, toName(n, "NAME", QEFF_ANIM_NAME_SIZE).c_str(), sizeof s->name);
  if (const QRdrNode* m = p.get("MODE")) {
    int32_t mode = toInt(m, "MODE");
    if (mode < 0 || mode > 255) fail("MODE must be 0 to 255");
    s->mode = static_cast<uint8_t>(mode);
  }
  s->run_state = QEFF_SEQ_READY;
  // Any nonzero number means waiting.
  if (const QRdrNode* w = p.get("WAITING")) s->run_state = toInt(w, "WAITING") ? QEFF_SEQ_WAITING : QEFF_SEQ_READY;
  std::vector<uint8_t> data = encodeEvents(b, p.get("EVENTS"));
  p.done();
  s->event_size = static_cast<uint32_t>(data.size());
  if (!data.empty()) {
    // Taken from the engine's allocator, because the buffer belongs to the image, which is
    // released with qEffAnimFreeImage.
    s->events = static_cast<uint8_t*>(qUtlMalloc(static_cast<int>(data.size())));
    std::memcpy(s->events, data.data(), data.size());
  }
}

// A missing key leaves the list empty. Names keep the order of the source, as that order gives the
// indices.
void nameList(const QRdrNode* v, const char* what, NameList* out, size_t size) {
  if (!v) return;
  if (v->type != QRDR_LIST) fail(std::string(what) + " must be a list of names");
  for (int i = 1; i < count(*v); ++i) {
    std::string n = toName(&at(*v, i), what, size);
    // A repeat must be refused here, since indexOf would quietly return the first entry and the
    // list would end up shorter than written.
    if (out->find(n)) fail(std::string(what) + ": \"" + n + "\" is given twice");
    out->indexOf(n);
  }
}

template <typename T>
T* listOf(const NameList& l) {
  // Zeroed, so entry 0 is a blank placeholder and the names go in from 1. An empty list gets no
  // memory at all.
  return l.count() ? static_cast<T*>(qUtlCalloc(l.count(), static_cast<int>(sizeof(T)))) : nullptr;
}

// The order of the steps matters: first the lists that names are checked against, then the events,
// which collect the references, and last the copying of all lists into the animation. The
// animation passed in must be zeroed.
void encodeAnimation(FileBuild& file, const QRdrNode& list, Animation* a) {
  AnimBuild b;
  b.file = &file;
  b.a = a;
  Pairs p(list, 1);
  qUtlStringCopy(a->name, toName(p.get("NAME"), "NAME", QEFF_ANIM_NAME_SIZE).c_str(), sizeof a->name);
  std::string root = toName(p.get("ROOT"), "ROOT", QEFF_ANIM_NAME_SIZE);
  qUtlStringCopy(a->root_name, root.c_str(), sizeof a->root_name);
  a->state = QEFF_ANIM_IDLE;
  a->trigger_kind = QEFF_TRIGGER_NONE;
  if (const QRdrNode* k = p.get("TRIGGER_KIND")) {
    if (k->type == QRDR_INT) {
      if (k->value.i < 0 || k->value.i > 255) fail("TRIGGER_KIND must be 0 to 255");
      a->trigger_kind = static_cast<uint8_t>(k->value.i);
    } else {
      std::string w = toName(k, "TRIGGER_KIND", 16);
      static const char* const kKinds[] = {"HITS", "EFFECTS", "DAMAGE", "NONE", "ON_LOAD"};
      int found = -1;
      for (int i = 0; i < 5; ++i)
        if (w == kKinds[i]) found = i;
      if (found < 0) fail("TRIGGER_KIND is HITS, EFFECTS, DAMAGE, NONE or ON_LOAD");
      a->trigger_kind = static_cast<uint8_t>(found);
    }
  }
  if (const QRdrNode* v = p.get("PRIORITY")) {
    int32_t prio = toInt(v, "PRIORITY");
    if (prio < 0 || prio > 5) fail("PRIORITY must be 0 to 5");
    a->action_priority = static_cast<uint8_t>(prio);
  }
  if (const QRdrNode* v = p.get("FLAGS")) a->flags = toFlags(v, qEffAnimRecordFlagNames(), "FLAGS");
  if (const QRdrNode* v = p.get("RANGE_MIN_SQUARED")) a->range_min_sq = toFloat(v, "RANGE_MIN_SQUARED");
  if (const QRdrNode* v = p.get("RANGE_MAX_SQUARED")) a->range_max_sq = toFloat(v, "RANGE_MAX_SQUARED");
  if (const QRdrNode* v = p.get("END_DELAY")) a->end_delay = toFloat(v, "END_DELAY");
  if (const QRdrNode* v = p.get("DAMAGE")) a->damage_start = a->damage_left = toFloat(v, "DAMAGE");
  if (const QRdrNode* v = p.get("PREREQUISITE_MINIMUM")) {
    int32_t m = toInt(v, "PREREQUISITE_MINIMUM");
    if (m < 0 || m > 255) fail("PREREQUISITE_MINIMUM must be 0 to 255");
    a->prereq_minimum = static_cast<uint8_t>(m);
  }

  // Read before the first checkNode call below, because that function accepts the names of these
  // two lists as nodes.
  nameList(p.get("LIGHTS"), "LIGHTS", &b.lights, QEFF_ANIM_NAME_SIZE);
  nameList(p.get("SOUND_NODES"), "SOUND_NODES", &b.sound_nodes, QEFF_ANIM_NAME_SIZE);
  for (const std::string& n : b.sound_nodes.names)
    if (file.names->check_sounds && !file.names->sounds.count(n)) fail("SOUND_NODES: no sound \"" + n + "\"");
  checkNode(b, root);
  if (const QRdrNode* t = p.get("TRIGGER")) {
    std::string n = toName(t, "TRIGGER", QEFF_ANIM_NAME_SIZE);
    checkNode(b, n);
    qUtlStringCopy(a->trigger_name, n.c_str(), sizeof a->trigger_name);
  }
  // Kept apart from node_refs: naming a node here does not give it a reference index for events.
  NameList states;
  nameList(p.get("NODE_STATES"), "NODE_STATES", &states, QEFF_ANIM_NAME_SIZE);
  for (const std::string& n : states.names) checkNode(b, n);

  // Children: { NAME slot END_WITH_PARENT 0|1 }.
  std::vector<int32_t> child_ends;
  if (const QRdrNode* v = p.get("CHILDREN")) {
    if (v->type != QRDR_LIST) fail("CHILDREN must be a list of slots");
    for (int i = 1; i < count(*v); ++i) {
      if (at(*v, i).type != QRDR_LIST) fail("a child slot is a list");
      Pairs c(at(*v, i), 1);
      std::string n = toName(c.get("NAME"), "CHILDREN NAME", QEFF_ANIM_NAME_SIZE);
      if (b.children.find(n)) fail("CHILDREN: \"" + n + "\" is given twice");
      b.children.indexOf(n);
      const QRdrNode* e = c.get("END_WITH_PARENT");
      child_ends.push_back(e ? toInt(e, "END_WITH_PARENT") : 0);
      c.done();
    }
  }

  // Prerequisites: { ANIMATION name } or { NODE name ACTIVE v }, each with OPTIONAL 0|1.
  struct Prereq {
    AnimPrerequisite e{};
  };
  std::vector<Prereq> prereqs;
  if (const QRdrNode* v = p.get("PREREQUISITES")) {
    if (v->type != QRDR_LIST) fail("PREREQUISITES must be a list");
    for (int i = 1; i < count(*v); ++i) {
      if (at(*v, i).type != QRDR_LIST) fail("a prerequisite is a list");
      Pairs c(at(*v, i), 1);
      Prereq r;
      const QRdrNode* an = c.get("ANIMATION");
      const QRdrNode* nn = c.get("NODE");
      // Both negations are equal when both keys are given or neither is, so exactly one of them
      // must be present.
      if (!an == !nn) fail("a prerequisite names either an ANIMATION or a NODE");
      if (an) {
        std::string n = toName(an, "ANIMATION", QEFF_ANIM_NAME_SIZE);
        bool known = false;
        for (auto& s : file.animation_names) known = known || s == n;
        if (!known) fail("PREREQUISITES: no animation \"" + n + "\"");
        r.e.kind = QEFF_PREREQ_ANIMATION;
        qUtlStringCopy(r.e.name, n.c_str(), sizeof r.e.name);
      } else {
        std::string n = toName(nn, "NODE", QEFF_PREREQ_NODE_NAME_SIZE);
        checkNode(b, n);
        r.e.kind = QEFF_PREREQ_NODE;
        qUtlStringCopy(r.e.name, n.c_str(), sizeof r.e.name);
        const QRdrNode* act = c.get("ACTIVE");
        // A node prerequisite asks for 1 when ACTIVE is left out, so asking for 0 must be written
        // out.
        r.e.active = act ? toInt(act, "ACTIVE") : 1;
      }
      const QRdrNode* opt = c.get("OPTIONAL");
      r.e.optional = opt ? toInt(opt, "OPTIONAL") : 0;
      c.done();
      prereqs.push_back(r);
      // The count is stored in one byte and includes the placeholder, which leaves room for 254.
      if (prereqs.size() + 1 > QEFF_ANIM_LIST_MAX) fail("more than 254 prerequisites");
    }
  }

  const QRdrNode* seqs = p.get("SEQUENCES");
  if (seqs && seqs->type != QRDR_LIST) fail("SEQUENCES must be a list of sequences");
  int seq_count = seqs ? count(*seqs) - 1 : 0;
  // Sequences have no placeholder, so the full 255 are allowed here, one more than in the name
  // lists.
  if (seq_count > QEFF_ANIM_LIST_MAX) fail("more than 255 sequences");
  for (int i = 0; i < seq_count; ++i) {
    const QRdrNode& s = at(*seqs, i + 1);
    if (s.type != QRDR_LIST) fail("a sequence is a list");
    // The names are gathered in a pass of their own, so that events can refer to sequences further
    // down. The cast is needed because qRdrFindKey takes a non-const node.
    const QRdrNode* n = qRdrFindKey(const_cast<QRdrNode*>(&s), "NAME");
    b.sequence_names.push_back(n && n->type == QRDR_STRING ? n->value.text : "");
  }
  a->sequence_count = static_cast<uint8_t>(seq_count);
  // Hung on the animation before it is filled, so that a failure halfway leaves it reachable when
  // qanimCompile frees the image.
  a->sequences = seq_count ? static_cast<AnimSequence*>(qUtlCalloc(seq_count, sizeof(AnimSequence))) : nullptr;
  for (int i = 0; i < seq_count; ++i) {
    try {
      encodeSequence(b, at(*seqs, i + 1), &a->sequences[i]);
    } catch (const Fail& f) {
      fail("sequence " + std::to_string(i + 1) + ": " + f.message);
    }
  }
  // Encoded after the numbered sequences, so names first used here get the higher reference
  // indices. Swapping the two would change the bytes of the file.
  if (const QRdrNode* r = p.get("RESET")) {
    if (r->type != QRDR_LIST) fail("RESET must be a sequence");
    try {
      encodeSequence(b, *r, &a->reset);
    } catch (const Fail& f) {
      fail("reset sequence: " + f.message);
    }
  }
  p.done();

  // Each list gets its placeholder and its names in order.
  auto fill = [](const NameList& l, uint8_t* count, auto** list) {
    *count = l.count();
    *list = listOf<std::remove_reference_t<decltype(**list)>>(l);
    // Shifted by one to leave entry 0 as the blank placeholder.
    for (size_t i = 0; i < l.names.size(); ++i) qUtlStringCopy((*list)[i + 1].name, l.names[i].c_str(), QEFF_ANIM_NAME_SIZE);
  };
  fill(states, &a->node_state_count, &a->node_states);
  // The reference lists are complete only now, after the sequences and the reset have been
  // encoded.
  fill(b.node_refs, &a->node_ref_count, &a->node_refs);
  fill(b.lights, &a->light_count, &a->lights);
  fill(b.sound_nodes, &a->sound_node_count, &a->sound_nodes);
  fill(b.sound_refs, &a->sound_ref_count, &a->sound_refs);
  fill(b.effect_refs, &a->effect_ref_count, &a->effect_refs);
  fill(b.children, &a->child_count, &a->children);
  for (size_t i = 0; i < child_ends.size(); ++i) a->children[i + 1].end_with_parent = child_ends[i];
  if (!prereqs.empty()) {
    // One more than the number given, for the placeholder at entry 0.
    a->prereq_count = static_cast<uint8_t>(prereqs.size() + 1);
    a->prereqs = static_cast<AnimPrerequisite*>(qUtlCalloc(a->prereq_count, sizeof(AnimPrerequisite)));
    for (size_t i = 0; i < prereqs.size(); ++i) a->prereqs[i + 1] = prereqs[i].e;
  }
}

// ---- Decompiler ----

void appendFloat(std::string& out, float f) { qrdAppendFloat(out, f); }
void appendText(std::string& out, const std::string& s) { qrdAppendText(out, s.c_str()); }

std::string pad(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Names are used if they cover all the set bits; otherwise the whole value goes out in hex so that
// no bit is lost. With names for bits 1 and 2 alone, 3 is written as names and 5 as 0x5. toFlags
// reads both forms.
void appendFlags(std::string& out, uint32_t bits, const AnimFlagName* names) {
  uint32_t named = 0;
  for (const AnimFlagName* f = names; f && f->name; ++f) named |= f->bit;
  if (!names || (bits & ~named) || bits == 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", bits);
    out += buf;
    return;
  }
  out += "{";
  for (const AnimFlagName* f = names; f->name; ++f)
    if (bits & f->bit) out += std::string(" ") + f->name;
  out += " }";
}

// Compares bits and not values: negative zero equals zero as a number but has a bit set, so it is
// still written to the text.
bool isZeroBits(float f) { return std::bit_cast<uint32_t>(f) == 0; }

// Gives an empty string for the placeholder and for an index outside the list.
std::string nameAt(const auto* list, int count, int32_t i) {
  return i >= 1 && i < count ? std::string(list[i].name) : std::string();
}

// The reverse of encodeField: it walks the same layout and omits most zero values, as an absent
// key compiles to zero. The type byte must have a layout, since the result of the lookup is used
// without a test.
void decompileEvent(const Animation& a, const AnimFileImage& image, const uint8_t* p, std::string& out, int ind) {
  const AnimEventLayout* layout = qEffAnimEventLayout(p[0]);
  out += pad(ind) + "{ " + layout->name;
  static const char* const kFrom[] = {"", "ANIMATION", "SEQUENCE", "PREVIOUS"};
  if (p[1] != QEFF_START_PREVIOUS) {
    if (p[1] >= 1 && p[1] <= 3)
      out += std::string(" FROM ") + kFrom[p[1]];
    else
      out += " FROM INVALID";  // refused by the recompile
  }
  if (!isZeroBits(getF(p + 8))) {
    out += " TIME ";
    appendFloat(out, getF(p + 8));
  }
  uint32_t flags = 0;
  // Collected in a first pass, because the form of LIMIT depends on it. The 16-bit case is cast to
  // unsigned, or 0x8000 would arrive as 0xFFFF8000.
  for (int k = 0; k < layout->field_count; ++k) {
    const AnimEventField& f = layout->fields[k];
    if (f.role == AnimRole::Flags) flags = f.storage == AnimStorage::I16 ? static_cast<uint16_t>(get16(p + f.offset)) : get32(p + f.offset);
  }
  for (int k = 0; k < layout->field_count; ++k) {
    const AnimEventField& f = layout->fields[k];
    const uint8_t* q = p + f.offset;
    // Neither kind can be given in the text. If a file holds other values there than the compiler
    // writes, the result is not byte exact.
    if (f.role == AnimRole::Bound || f.storage == AnimStorage::State) continue;
    std::string v;
    switch (f.storage) {
      case AnimStorage::I16:
      case AnimStorage::I32: {
        int32_t x = f.storage == AnimStorage::I16 ? get16(q) : static_cast<int32_t>(get32(q));
        if (f.role == AnimRole::Flags) {
          if (!x) continue;
          appendFlags(v, f.storage == AnimStorage::I16 ? static_cast<uint16_t>(x) : static_cast<uint32_t>(x), f.flags);
        } else if (f.role == AnimRole::Index) {
          if (f.list == AnimList::Messages) {
            // Written even for index 0, which is a real message. In the other lists 0 means
            // nothing is referred to.
            appendText(v, x >= 0 && x < image.message_count ? image.messages[x].text : "");
          } else if (x < 1) {
            // Zero is left out, while negative numbers, the special nodes among them, are written
            // as numbers and read back by nodeIndex.
            if (!x) continue;
            v = std::to_string(x);
          } else {
            std::string n = f.list == AnimList::NodeRefs     ? nameAt(a.node_refs, a.node_ref_count, x)
                            : f.list == AnimList::SoundRefs  ? nameAt(a.sound_refs, a.sound_ref_count, x)
                            : f.list == AnimList::EffectRefs ? nameAt(a.effect_refs, a.effect_ref_count, x)
                                                             : nameAt(a.children, a.child_count, x);
            appendText(v, n);
          }
        } else {
          if (!x) continue;
          v = std::to_string(x);
        }
        break;
      }
      case AnimStorage::F32: {
        bool zero = true;
        // A vector is dropped only if all its parts are zero. With one part set the whole list is
        // written, because the compiler insists on the full count.
        for (int i = 0; i < f.count; ++i) zero = zero && isZeroBits(getF(q + 4 * i));
        if (zero) continue;
        if (f.count == 1) {
          appendFloat(v, getF(q));
        } else {
          v = "{";
          for (int i = 0; i < f.count; ++i) {
            v += ' ';
            appendFloat(v, getF(q + 4 * i));
          }
          v += " }";
        }
        break;
      }
      case AnimStorage::Text: {
        // The search for the closing zero is bounded by the field's size, so a text that fills the
        // field does not run into the next one.
        std::string s(reinterpret_cast<const char*>(q), strnlen(reinterpret_cast<const char*>(q), f.count));
        // An empty name is left out where the compiler takes none (a motion's sequence).
        if (s.empty() && (f.role != AnimRole::Name || layout->type == 10)) continue;
        appendText(v, s);
        break;
      }
      case AnimStorage::LoopLimit:
        if (flags & 0x2) {
          appendFloat(v, getF(q));
        } else {
          // Tests all four bytes, although the count itself is read from the lower two.
          if (get32(q) == 0) continue;
          v = std::to_string(get16(q));
        }
        break;
      case AnimStorage::State:
        continue;
    }
    out += std::string(" ") + f.key + " " + v;
  }
  if (layout->type == QEFF_EV_PATH) {
    uint32_t size = get32(p + 4);
    out += "\n" + pad(ind + 2) + "SEGMENTS {\n";
    // Walks the segments up to the record's size. A segment's length is not stored: it follows
    // from the header plus one block for each flag bit set.
    size_t seg = QEFF_ANIM_PATH_SEGMENTS_OFFSET;
    static const char* const kBlocks[] = {"TRANSLATE", "ROTATE", "SCALE"};
    while (seg < size) {
      uint32_t sflags = get32(p + seg);
      out += pad(ind + 4) + "{ START ";
      appendFloat(out, getF(p + seg + 4));
      out += " END ";
      appendFloat(out, getF(p + seg + 8));
      size_t b = seg + QEFF_ANIM_SEGMENT_HEADER_BYTES;
      for (int k = 0; k < 3; ++k) {
        if (!(sflags & (1u << k))) continue;
        out += std::string("\n") + pad(ind + 6) + kBlocks[k] + " {";
        for (int slot = 0; slot < 7; ++slot) {
          // Skips the reserved word of translate and scale, so six numbers come out, as
          // encodeSegments expects.
          if (k != 1 && slot == 3) continue;
          out += ' ';
          appendFloat(out, getF(p + b + 4 * slot));
        }
        out += " }";
        b += QEFF_ANIM_SEGMENT_BLOCK_BYTES;
      }
      out += " }\n";
      // After the blocks, b stands at the end of this segment, which is where the next one begins.
      seg = b;
    }
    out += pad(ind + 2) + "}\n" + pad(ind);
  } else {
    out += ' ';
  }
  out += "}\n";
}

// Writes the list without indenting its first line, as the caller has already put a key or padding
// there.
void decompileSequence(const Animation& a, const AnimFileImage& image, const AnimSequence& s, std::string& out,
                       int ind) {
  out += "{\n";
  if (s.name[0]) {
    out += pad(ind + 2) + "NAME ";
    appendText(out, s.name);
    out += "\n";
  }
  if (s.mode) out += pad(ind + 2) + "MODE " + std::to_string(s.mode) + "\n";
  // No other run state has a form in the text; the compiler sets those to ready.
  if (s.run_state == QEFF_SEQ_WAITING) out += pad(ind + 2) + "WAITING 1\n";
  if (s.event_size) {
    out += pad(ind + 2) + "EVENTS {\n";
    // Steps by the size stored in each record, so the sizes must be nonzero and add up to
    // event_size.
    for (uint32_t pos = 0; pos < s.event_size; pos += get32(s.events + pos + 4))
      decompileEvent(a, image, s.events + pos, out, ind + 4);
    out += pad(ind + 2) + "}\n";
  }
  out += pad(ind) + "}";
}

void appendNames(std::string& out, const char* key, const auto* list, int count, int ind) {
  // A count of 1 is the placeholder alone, so there is no name to write.
  if (count < 2) return;
  out += pad(ind) + key + " {";
  for (int i = 1; i < count; ++i) {
    out += ' ';
    appendText(out, list[i].name);
  }
  out += " }\n";
}

void keyFloat(std::string& out, const char* key, float f, int ind) {
  if (isZeroBits(f)) return;
  out += pad(ind) + key + " ";
  appendFloat(out, f);
  out += "\n";
}

void decompileAnimation(const Animation& a, const AnimFileImage& image, std::string& out) {
  out += "    {\n";
  out += "      NAME ";
  appendText(out, a.name);
  out += "\n      ROOT ";
  appendText(out, a.root_name);
  out += "\n";
  if (a.trigger_name[0]) {
    out += "      TRIGGER ";
    appendText(out, a.trigger_name);
    out += "\n";
  }
  static const char* const kKinds[] = {"HITS", "EFFECTS", "DAMAGE", "NONE", "ON_LOAD"};
  // NONE is left out, as the compiler assumes it. Values above 4 have no word and are written as
  // numbers, which the compiler also takes.
  if (a.trigger_kind != QEFF_TRIGGER_NONE)
    out += std::string("      TRIGGER_KIND ") + (a.trigger_kind <= 4 ? kKinds[a.trigger_kind] : std::to_string(a.trigger_kind).c_str()) + "\n";
  if (a.action_priority) out += "      PRIORITY " + std::to_string(a.action_priority) + "\n";
  if (a.flags) {
    out += "      FLAGS ";
    appendFlags(out, a.flags, qEffAnimRecordFlagNames());
    out += "\n";
  }
  keyFloat(out, "RANGE_MIN_SQUARED", a.range_min_sq, 6);
  keyFloat(out, "RANGE_MAX_SQUARED", a.range_max_sq, 6);
  keyFloat(out, "END_DELAY", a.end_delay, 6);
  // Just the starting damage is kept. A file with a different remaining amount holds running state
  // that the text cannot express.
  keyFloat(out, "DAMAGE", a.damage_start, 6);
  if (a.prereq_minimum) out += "      PREREQUISITE_MINIMUM " + std::to_string(a.prereq_minimum) + "\n";
  appendNames(out, "NODE_STATES", a.node_states, a.node_state_count, 6);
  appendNames(out, "LIGHTS", a.lights, a.light_count, 6);
  appendNames(out, "SOUND_NODES", a.sound_nodes, a.sound_node_count, 6);
  if (a.child_count > 1) {
    out += "      CHILDREN {\n";
    for (int i = 1; i < a.child_count; ++i) {
      out += "        { NAME ";
      appendText(out, a.children[i].name);
      if (a.children[i].end_with_parent) out += " END_WITH_PARENT " + std::to_string(a.children[i].end_with_parent);
      out += " }\n";
    }
    out += "      }\n";
  }
  if (a.prereq_count > 1) {
    out += "      PREREQUISITES {\n";
    for (int i = 1; i < a.prereq_count; ++i) {
      const AnimPrerequisite& e = a.prereqs[i];
      out += e.kind == QEFF_PREREQ_NODE ? "        { NODE " : "        { ANIMATION ";
      appendText(out, e.name);
      // Written even at 0, because the compiler would read a missing ACTIVE as 1.
      if (e.kind == QEFF_PREREQ_NODE) out += " ACTIVE " + std::to_string(e.active);
      if (e.optional) out += " OPTIONAL " + std::to_string(e.optional);
      out += " }\n";
    }
    out += "      }\n";
  }
  if (a.reset.event_size || a.reset.name[0] || a.reset.mode || a.reset.run_state) {
    out += "      RESET ";
    decompileSequence(a, image, a.reset, out, 6);
    out += "\n";
  }
  if (a.sequence_count) {
    out += "      SEQUENCES {\n";
    // Starts at 0, unlike the lists around it, because sequences have no placeholder.
    for (int i = 0; i < a.sequence_count; ++i) {
      out += pad(8);
      decompileSequence(a, image, a.sequences[i], out, 8);
      out += "\n";
    }
    out += "      }\n";
  }
  out += "    }\n";
}

// The file's lists in name order, so that recompiling gives the same indices:
// node, sound and effect references are listed by first use in the events,
// which is the order the compiler gives them; a file whose lists are in
// another order cannot come back and the recompile refuses it.
std::string decompileImage(const AnimFileImage& image) {
  std::string out = "{\n";
  if (!image.sources.empty()) {
    out += "  SOURCES {\n";
    for (const AnimSource& s : image.sources) {
      out += "    { ";
      appendText(out, s.path);
      // Printed as signed because the compiler reads it back with toInt. A time of 0xFFFFFFFF
      // appears as -1 and is cast back to the same bits.
      out += " " + std::to_string(static_cast<int32_t>(s.mtime)) + " }\n";
    }
    out += "  }\n";
  }
  // Listed in table order, used or not. The compiler enters this list before it reads any
  // animation, so the indices come out as they were.
  if (image.message_count) {
    out += "  MESSAGES {\n";
    for (int i = 0; i < image.message_count; ++i) {
      out += "    ";
      appendText(out, image.messages[i].text);
      out += "\n";
    }
    out += "  }\n";
  }
  out += "  ANIMATIONS {\n";
  // Entry 0 of the table is the blank one the compiler leaves there.
  for (int i = 1; i < image.count; ++i) decompileAnimation(image.table[i], image, out);
  out += "  }\n}\n";
  return out;
}

}  // namespace

// Works in two passes: the first parses all sources and gathers the animation names, the second
// encodes the animations, which may then name each other freely. The output is written on success
// alone.
bool qanimCompile(const std::vector<QAnimSourceText>& sources, const QAnimNames& names, std::vector<uint8_t>* out,
                  std::string* error) {
  FileBuild file;
  file.names = &names;
  AnimFileImage image;
  // Keeps the parsed sources alive through the second pass, since anim_lists points into them.
  // Holding them by pointer means a growing vector never copies or moves a Tree, whose destructor
  // frees its nodes.
  std::vector<std::unique_ptr<Tree>> trees;
  std::vector<const QRdrNode*> anim_lists;
  std::vector<std::string> anim_source;
  try {
    for (const QAnimSourceText& src : sources) {
      trees.push_back(std::make_unique<Tree>());
      parseText(src.text, src.name, trees.back().get());
      const QRdrNode& root = trees.back()->root;
      try {
        Pairs p(root, 1);
        if (const QRdrNode* s = p.get("SOURCES")) {
          if (s->type != QRDR_LIST) fail("SOURCES must be a list of { PATH TIME }");
          for (int i = 1; i < count(*s); ++i) {
            const QRdrNode& e = at(*s, i);
            if (e.type != QRDR_LIST || count(e) != 3) fail("a source is { \"path\" time }");
            image.sources.push_back({toName(&at(e, 1), "a source path", QEFF_ANIM_SOURCE_PATH_BYTES),
                                     static_cast<uint32_t>(toInt(&at(e, 2), "a source time"))});
          }
        } else {
          if (src.recorded_path.size() >= QEFF_ANIM_SOURCE_PATH_BYTES)
            fail("the recorded path " + src.recorded_path + " is longer than 79 bytes");
          image.sources.push_back({src.recorded_path, src.mtime});
        }
        if (const QRdrNode* m = p.get("MESSAGES")) {
          if (m->type != QRDR_LIST) fail("MESSAGES must be a list of texts");
          // Entered ahead of the animations, which fixes the indices. Messages that only events
          // mention are added behind them.
          for (int i = 1; i < count(*m); ++i) file.message(toName(&at(*m, i), "a message", QEFF_ANIM_NAME_SIZE));
        }
        const QRdrNode* anims = p.get("ANIMATIONS");
        p.done();
        if (anims) {
          if (anims->type != QRDR_LIST) fail("ANIMATIONS must be a list of animations");
          for (int i = 1; i < count(*anims); ++i) {
            const QRdrNode& a = at(*anims, i);
            if (a.type != QRDR_LIST) fail("an animation is a list");
            const QRdrNode* n = qRdrFindKey(const_cast<QRdrNode*>(&a), "NAME");
            std::string name = n && n->type == QRDR_STRING ? n->value.text : "";
            // The comparison runs over all sources, so one name may not appear in two of them
            // either.
            for (auto& other : file.animation_names)
              if (other == name) fail("two animations are named \"" + name + "\"");
            file.animation_names.push_back(name);
            anim_lists.push_back(&a);
            anim_source.push_back(src.name);
          }
        }
      } catch (const Fail& f) {
        fail(src.name + ": " + f.message);
      }
    }
    // The table has one extra entry for the blank at 0, and its count must not pass 32767.
    if (anim_lists.size() + 1 > 32767) fail("more than 32766 animations");
    image.count = static_cast<int>(anim_lists.size()) + 1;
    image.table = static_cast<Animation*>(qUtlCalloc(image.count, sizeof(Animation)));
    for (size_t i = 0; i < anim_lists.size(); ++i) {
      try {
        encodeAnimation(file, *anim_lists[i], &image.table[i + 1]);
      } catch (const Fail& f) {
        // The number counts animations across all sources and not within the one named.
        fail(anim_source[i] + ": animation " + std::to_string(i + 1) + " (" + file.animation_names[i] + "): " + f.message);
      }
    }
    // Built after the animations, because encoding their events can still add messages.
    image.message_count = static_cast<int>(file.messages.size());
    image.messages = file.messages.empty()
                         ? nullptr
                         : static_cast<AnimMessage*>(qUtlCalloc(image.message_count, sizeof(AnimMessage)));
    for (int i = 0; i < image.message_count; ++i)
      qUtlStringCopy(image.messages[i].text, file.messages[static_cast<size_t>(i)].c_str(), QEFF_ANIM_NAME_SIZE);
  } catch (const Fail& f) {
    // Releases whatever was built before the failure, including an animation that is only partly
    // filled.
    qEffAnimFreeImage(&image);
    if (error) *error = f.message;
    return false;
  }
  *out = qEffAnimEncode(image);
  qEffAnimFreeImage(&image);
  return true;
}

bool qanimDecompile(std::span<const uint8_t> bytes, std::string* text, std::string* error, bool* exact) {
  AnimFileImage image;
  std::string why;
  if (qEffAnimDecode(bytes, &image, &why) != 0) {
    if (error) *error = why;
    return false;
  }
  for (int i = 1; i < image.count; ++i) {
    if (qEffAnimCheckEvents(&image.table[i], image.count, image.message_count, &why) != 0) {
      if (error) *error = std::string("animation ") + image.table[i].name + ": " + why;
      qEffAnimFreeImage(&image);
      return false;
    }
  }
  // A list of its placeholder alone is the empty list the compiler stores
  // as none; the loader reads both alike, so the text compares with the
  // file in the compiler's form.
  std::vector<uint8_t> expected(bytes.begin(), bytes.end());
  bool placeholders = false;
  auto dropPlaceholder = [&placeholders](uint8_t* count, auto** list) {
    // A count of 1 is the placeholder with no names behind it.
    if (*count != 1) return;
    qUtlFree(*list);
    *list = nullptr;
    *count = 0;
    placeholders = true;
  };
  // Taken before any placeholder is dropped. It tells whether decoding and encoding alone
  // reproduce the input; if not, dropping placeholders must not replace the input bytes as the
  // yardstick.
  const bool faithful = qEffAnimEncode(image) == expected;
  for (int i = 1; i < image.count; ++i) {
    Animation& a = image.table[i];
    dropPlaceholder(&a.node_state_count, &a.node_states);
    dropPlaceholder(&a.node_ref_count, &a.node_refs);
    dropPlaceholder(&a.light_count, &a.lights);
    dropPlaceholder(&a.sound_node_count, &a.sound_nodes);
    dropPlaceholder(&a.sound_ref_count, &a.sound_refs);
    dropPlaceholder(&a.effect_ref_count, &a.effect_refs);
    dropPlaceholder(&a.prereq_count, &a.prereqs);
    dropPlaceholder(&a.child_count, &a.children);
  }
  if (placeholders && faithful) expected = qEffAnimEncode(image);
  std::string out = decompileImage(image);
  qEffAnimFreeImage(&image);
  std::vector<uint8_t> again;
  QAnimNames unchecked;
  // No name lists are applied, because the file alone does not tell which nodes, effects and
  // sounds exist. A name missing from the world is no reason to refuse the text.
  if (!qanimCompile({{out, "decompiled", "", 0}}, unchecked, &again, &why)) {
    if (error) *error = "the text of the file does not compile: " + why;
    return false;
  }
  const bool same = again == expected;
  if (!same) {
    // Not the same bytes: the recompiled file must read as the same text,
    // or the text would say something the file does not.
    AnimFileImage back;
    std::string back_text;
    bool readable = qEffAnimDecode(again, &back, &why) == 0;
    if (readable) back_text = decompileImage(back);
    qEffAnimFreeImage(&back);
    // Equal text means the difference lies in things the text cannot express, and the caller
    // learns of it through the exact flag.
    if (!readable || back_text != out) {
      if (error) *error = "the text of the file does not read back as the same animations";
      return false;
    }
  }
  if (exact) *exact = same;
  if (text) *text = std::move(out);
  return true;
}

// The file is a bare list of names without keys. On failure the set may already hold the names
// read before the bad one.
bool qanimNodeNames(const std::string& text, std::set<std::string>* out, std::string* error) {
  try {
    Tree t;
    parseText(text, "nodes", &t);
    for (int i = 1; i < count(t.root); ++i) out->insert(toName(&at(t.root, i), "a node name", 64));
  } catch (const Fail& f) {
    if (error) *error = f.message;
    return false;
  }
  return true;
}

bool qanimEffectNames(const std::string& text, std::set<std::string>* out, std::string* error) {
  try {
    Tree t;
    parseText(text, "effects", &t);
    QRdrNode* list = qRdrFindKey(&t.root, "EFFECTS");
    if (!list || list->type != QRDR_LIST) fail("the effects file has no EFFECTS list");
    for (int i = 1; i < count(*list); ++i) {
      QRdrNode* e = &list->value.list[i];
      // Entries that are not lists, or have no NAME, are passed over without an error.
      if (e->type != QRDR_LIST) continue;
      if (char* n = qRdrGetString(e, "NAME")) out->insert(n);
    }
  } catch (const Fail& f) {
    if (error) *error = f.message;
    return false;
  }
  return true;
}

bool qanimSoundNames(const std::string& text, std::set<std::string>* out, std::string* error) {
  try {
    Tree t;
    parseText(text, "sounds", &t);
    // Collects the first text of every sublist, which is where an entry carries its name. A
    // missing list adds nothing and is not an error.
    auto firsts = [&](QRdrNode* list) {
      if (!list || list->type != QRDR_LIST) return;
      for (int i = 1; i < count(*list); ++i) {
        const QRdrNode& e = list->value.list[i];
        if (e.type == QRDR_LIST && count(e) > 1 && at(e, 1).type == QRDR_STRING) out->insert(at(e, 1).value.text);
      }
    };
    // SETS is made of pairs, a key and then its list of sounds. The values sit at 2, 4, 6 and so
    // on, hence the start and the step.
    if (QRdrNode* sets = qRdrFindKey(&t.root, "SETS"); sets && sets->type == QRDR_LIST)
      for (int i = 2; i < count(*sets); i += 2) firsts(&sets->value.list[i]);
    firsts(qRdrFindKey(&t.root, "SOUND_GROUPS"));
  } catch (const Fail& f) {
    if (error) *error = f.message;
    return false;
  }
  return true;
}

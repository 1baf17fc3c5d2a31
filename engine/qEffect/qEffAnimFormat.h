// The animation file's layout: its record sizes, the table of event layouts
// that the reader's checks, tools/qanim's compiler and its decompiler all
// read, and the file's decoder and encoder (field by field, both ways).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qEffect/qEffAnim.h"

class QUtlByteReader;
class QUtlByteWriter;

enum : uint32_t { QEFF_ANIM_MAGIC = 0x08170616u, QEFF_ANIM_VERSION = 28 };

// Byte sizes of the file's parts; the encoder asserts each one it writes.
enum : int {
  QEFF_ANIM_HEADER_BYTES = 12,
  QEFF_ANIM_SOURCE_PATH_BYTES = 80,
  QEFF_ANIM_SOURCE_BYTES = 84,
  QEFF_ANIM_GLOBAL_BYTES = 60,
  QEFF_ANIM_RECORD_BYTES = 308,
  QEFF_ANIM_NODE_STATE_BYTES = 96,
  QEFF_ANIM_NODE_REF_BYTES = 40,
  QEFF_ANIM_LIGHT_BYTES = 44,
  QEFF_ANIM_SOUND_NODE_BYTES = 44,
  QEFF_ANIM_SOUND_REF_BYTES = 36,
  QEFF_ANIM_EFFECT_REF_BYTES = 36,
  QEFF_ANIM_PREREQ_BYTES = 48,
  QEFF_ANIM_CHILD_BYTES = 72,
  QEFF_ANIM_SEQUENCE_BYTES = 64,
  QEFF_ANIM_MESSAGE_BYTES = 36,
  QEFF_ANIM_EVENT_HEADER_BYTES = 12,
  // A path segment: flags, start and end times, then one block per flag.
  QEFF_ANIM_SEGMENT_HEADER_BYTES = 12,
  QEFF_ANIM_SEGMENT_BLOCK_BYTES = 28,
  QEFF_ANIM_PATH_SEGMENTS_OFFSET = 32,
  QEFF_ANIM_WEAPON_NAME_BYTES = 10,
  // Counts are bytes in the record: a list holds its placeholder and at most
  // 254 entries.
  QEFF_ANIM_LIST_MAX = 255
};

// Event types that the runner and the tool treat apart.
enum : uint8_t {
  QEFF_EV_PATH = 12,
  QEFF_EV_LOOP = 30,
  QEFF_EV_IF = 31,
  QEFF_EV_ELSE = 32,
  QEFF_EV_ELSE_IF = 33,
  QEFF_EV_END_IF = 34,
  QEFF_EV_MESSAGE = 38,
  QEFF_EV_TYPE_MAX = 41
};
// Event start kinds.
enum : uint8_t { QEFF_START_ANIMATION = 1, QEFF_START_SEQUENCE = 2, QEFF_START_PREVIOUS = 3 };
// Path segment flags, in block order.
enum : uint32_t { QEFF_SEGMENT_TRANSLATE = 1, QEFF_SEGMENT_ROTATE = 2, QEFF_SEGMENT_SCALE = 4 };

// How an event field is stored.
enum class AnimStorage : uint8_t {
  I16,
  I32,
  F32,        // `count` floats
  Text,       // `count` bytes, terminated
  State,      // `count` bytes the runner keeps; zero in the file, not in the source
  LoopLimit,  // an int16 count or a float by the event's flags
};
// What a field means to the source and to the checks.
enum class AnimRole : uint8_t {
  Value,
  Flags,  // an integer, or names from the field's flag table
  Index,  // an index into `list`, named in the source by the entry it picks
  Name,   // a text naming an entry of `list`, looked up by the runner
  Bound,  // the runner's cached index into `list`; `bound_default` in the file
};
enum class AnimList : uint8_t {
  None,
  NodeRefs,  // from 1; -200 the activation node, -100 the root, others below 1 none
  SoundRefs,
  EffectRefs,
  Children,
  Messages,  // the file's message table, from 0
  Lights,
  SoundNodes,
  Sequences,   // of the same animation, from 0
  Animations,  // of the table, from 1
};

struct AnimFlagName {
  const char* name;
  uint32_t bit;
};

struct AnimEventField {
  const char* key;  // the source's key
  uint16_t offset;
  AnimStorage storage;
  uint8_t count;
  AnimRole role;
  AnimList list;
  int16_t bound_default;
  const AnimFlagName* flags;  // null-name terminated; null for none
};

struct AnimEventLayout {
  uint8_t type;
  const char* name;  // the source's name of the type
  uint16_t size;     // the record's size; a path's fixed part before its segments
  const AnimEventField* fields;
  uint8_t field_count;
};

// The layout of an event type, or null for one the runner does not know
// (0, 29, above 41).
const AnimEventLayout* qEffAnimEventLayout(int type);
const AnimEventLayout* qEffAnimEventLayoutByName(const char* name);
// The animation record's flags by their source names.
const AnimFlagName* qEffAnimRecordFlagNames();

// A file as its parts. The table and its lists are the engine's own records
// (qUtlCalloc), freed with qEffAnimFreeTable.
struct AnimSource {
  std::string path;
  uint32_t mtime;
};
struct AnimGlobalBlock {
  int32_t loaded;
  int16_t counter;
  float unused;
  int32_t viewer_position_set;
  int32_t viewer_zones_set;
  Vec3 viewer_position;
  uint8_t viewer_zones[4];
  float time_budget;
};
struct AnimFileImage {
  std::vector<AnimSource> sources;
  AnimGlobalBlock global{};
  Animation* table = nullptr;
  int count = 0;
  AnimMessage* messages = nullptr;
  int message_count = 0;
};

// Reads a whole file. Every count is checked against the bytes left and
// every text is terminated; a short or inconsistent file gives -1 with the
// reason in *error and nothing allocated. Events are not checked here.
int qEffAnimDecode(std::span<const uint8_t> bytes, AnimFileImage* image, std::string* error);
// Writes the image as the file; pointers are written as 0.
std::vector<uint8_t> qEffAnimEncode(const AnimFileImage& image);
// The 64-byte sequence record without its event data; `current` goes in
// the current-event word (0 in the file, the event's offset in a save).
void qEffAnimWriteSequence(QUtlByteWriter& out, const AnimSequence& sequence, uint32_t current);
// Its reader: the record's fields into sequence (events untouched), the word into *current.
void qEffAnimReadSequence(QUtlByteReader& in, AnimSequence* sequence, uint32_t* current);
// Frees the image's table (with every list and event buffer) and messages.
void qEffAnimFreeImage(AnimFileImage* image);
// Frees one record's lists and sequences (not the nodes bound to them).
void qEffAnimFreeRecordLists(Animation* animation);

// Checks every event of the animation's sequences and reset sequence: a size
// of 0 or under its layout, a record past the data, an unknown type, an
// index or bound index outside its list. 0, or -1 with the reason.
int qEffAnimCheckEvents(const Animation* animation, int animation_count, int message_count, std::string* error);

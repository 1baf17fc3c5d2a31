// The event layouts: one row per field of every event type, read by the
// reader's checks, by the compiler and by the decompiler, so that the three
// cannot disagree about an offset.
#include <cstring>
#include <iterator>

#include "qEffect/qEffAnimFormat.h"

namespace {

using S = AnimStorage;
using R = AnimRole;
using L = AnimList;

// The builders below fill a row in the same order: key, offset, storage, count, role, list,
// default and flag names. A plain value has no list and no names.
constexpr AnimEventField value16(const char* key, uint16_t offset) {
  return {key, offset, S::I16, 1, R::Value, L::None, 0, nullptr};
}
constexpr AnimEventField value32(const char* key, uint16_t offset) {
  return {key, offset, S::I32, 1, R::Value, L::None, 0, nullptr};
}
// The count is in floats, not bytes, so a triple takes 12 bytes. The floats lie one after another
// from the offset.
constexpr AnimEventField floats(const char* key, uint16_t offset, uint8_t count = 1) {
  return {key, offset, S::F32, count, R::Value, L::None, 0, nullptr};
}
// The names table has no length of its own, so it must end with a null name.
constexpr AnimEventField flags16(uint16_t offset, const AnimFlagName* names) {
  return {"FLAGS", offset, S::I16, 1, R::Flags, L::None, 0, names};
}
constexpr AnimEventField flags32(uint16_t offset, const AnimFlagName* names) {
  return {"FLAGS", offset, S::I32, 1, R::Flags, L::None, 0, names};
}
// A node field is an index into the node references and not a pointer; the handlers resolve it
// through qEffAnimEventNode.
constexpr AnimEventField node16(const char* key, uint16_t offset) {
  return {key, offset, S::I16, 1, R::Index, L::NodeRefs, 0, nullptr};
}
constexpr AnimEventField node32(const char* key, uint16_t offset) {
  return {key, offset, S::I32, 1, R::Index, L::NodeRefs, 0, nullptr};
}
// For 16-bit indices into a list other than the node references, such as sounds or child slots.
constexpr AnimEventField index16(const char* key, uint16_t offset, AnimList list) {
  return {key, offset, S::I16, 1, R::Index, list, 0, nullptr};
}
constexpr AnimEventField index32(const char* key, uint16_t offset, AnimList list) {
  return {key, offset, S::I32, 1, R::Index, list, 0, nullptr};
}
// For text the count is the field's length in bytes. The name is what the data refers by; the
// index found for it goes into the bound field beside it.
constexpr AnimEventField name(const char* key, uint16_t offset, AnimList list) {
  return {key, offset, S::Text, QEFF_ANIM_NAME_SIZE, R::Name, list, 0, nullptr};
}
// The slot where a handler keeps the index it found for a name. It has an empty key, and def is
// the value that means not looked up yet: -1 for sequences, where 0 is a real index, and 0 for
// animations, whose cached index counts from 1.
constexpr AnimEventField bound16(uint16_t offset, AnimList list, int16_t def) {
  return {"", offset, S::I16, 1, R::Bound, list, def, nullptr};
}
// The 32-bit form must match the accessor of the handler: boundSequence and boundAnimation32 read
// and write a whole word.
constexpr AnimEventField bound32(uint16_t offset, AnimList list, int16_t def) {
  return {"", offset, S::I32, 1, R::Bound, list, def, nullptr};
}
// A run of bytes without a key, counted in bytes even where the space would hold floats: 12 bytes
// are room for three.
constexpr AnimEventField state(uint16_t offset, uint8_t bytes) {
  return {"", offset, S::State, bytes, R::Value, L::None, 0, nullptr};
}

// As in the other flag tables, the null name at the end is what stops a reader, so new names go
// before it.
constexpr AnimFlagName kPlaceFlags[] = {{"POSITION", 0x1}, {"RELATIVE", 0x2}, {nullptr, 0}};
// These go up to 0x100, one bit past a byte, and the light record keeps them in a 32-bit field.
constexpr AnimFlagName kLightFlags[] = {{"POSITION", 0x1},     {"RELATIVE", 0x2},    {"ORIENTATION", 0x4},
                                        {"RANGES", 0x8},       {"COLOUR", 0x10},     {"AMBIENT", 0x20},
                                        {"DIFFUSE", 0x40},     {"DIRECTIONAL", 0x80}, {"SATURATED", 0x100},
                                        {nullptr, 0}};
constexpr AnimFlagName kRelativeFlags[] = {{"RELATIVE", 0x1}, {nullptr, 0}};
constexpr AnimFlagName kRotateFlags[] = {
    {"RELATIVE", 0x1}, {"ADD_REFERENCE", 0x2}, {"REFERENCE_WORLD", 0x4}, {nullptr, 0}};
// The bit 0x10 has no name between RANDOM and SPIN. The values are part of the data, so the later
// bits must not be moved down to close the gap.
constexpr AnimFlagName kMotionFlags[] = {
    {"GROUND", 0x1},      {"ADD_VELOCITY", 0x2},   {"GIVEN", 0x4},         {"RANDOM", 0x8},
    {"SPIN", 0x20},       {"TUMBLE_MOVE", 0x40},   {"TUMBLE", 0x80},       {"GROW", 0x100},
    {"FADE", 0x200},      {"TIME_LIMIT", 0x400},   {"START_SEQUENCE", 0x800}, {"LANDING_SOUND", 0x1000},
    {"WORLD_GRAVITY", 0x2000}, {"NO_GROUND_TEST", 0x4000}, {nullptr, 0}};
constexpr AnimFlagName kBlendFlags[] = {
    {"TRANSLATE", 0x1}, {"ROTATE", 0x2}, {"SCALE", 0x4}, {"OPACITY", 0x8}, {nullptr, 0}};
constexpr AnimFlagName kFrameFlags[] = {{"SET_FRAME", 0x1}, {nullptr, 0}};
// The low bits up to 0x10 concern the start, 0x20 to 0x200 the end, and 0x400 to 0x2000 the two
// fractions. 0x4000 has no name, so the last flag is 0x8000.
constexpr AnimFlagName kAimFlags[] = {{"START_NODE", 0x1},
                                      {"START_ACTIVATION_NODE", 0x2},
                                      {"FREEZE_START", 0x4},
                                      {"START_POINT", 0x8},
                                      {"START_ACTIVATION_POSITION", 0x10},
                                      {"END_NODE", 0x20},
                                      {"END_ACTIVATION_TARGET", 0x40},
                                      {"FREEZE_END", 0x80},
                                      {"END_POINT", 0x100},
                                      {"END_ACTIVATION_VECTOR", 0x200},
                                      {"START_FRACTION_FIXED", 0x400},
                                      {"START_FRACTION_GROWING", 0x800},
                                      {"END_FRACTION_FIXED", 0x1000},
                                      {"END_FRACTION_GROWING", 0x2000},
                                      {"HOLD_WITHIN_LIMIT", 0x8000},
                                      {nullptr, 0}};
// Four groups in a row: the reference up to 0x8, the position up to 0x20, the target up to 0x200
// and the vector up to 0x800.
constexpr AnimFlagName kTargetedFlags[] = {{"REFERENCE_NODE", 0x1},
                                           {"REFERENCE_BY_NODE", 0x2},
                                           {"REFERENCE_ACTIVATION_NODE", 0x4},
                                           {"REFERENCE_BY_ACTIVATION_NODE", 0x8},
                                           {"POSITION", 0x10},
                                           {"ACTIVATION_POSITION", 0x20},
                                           {"TARGET_NODE", 0x40},
                                           {"TARGET_BY_NODE", 0x80},
                                           {"ACTIVATION_TARGET", 0x100},
                                           {"TARGET_BY_ACTIVATION_TARGET", 0x200},
                                           {"VECTOR", 0x400},
                                           {"ACTIVATION_VECTOR", 0x800},
                                           {nullptr, 0}};
// Shared by camera_set and camera_ramp, whose value fields follow in the same order as these bits.
constexpr AnimFlagName kCameraFlags[] = {{"NEAR", 0x1},   {"FAR", 0x2},     {"LOD", 0x4},     {"FOV_H", 0x8},
                                         {"FOV_V", 0x10}, {"ZOOM_H", 0x20}, {"ZOOM_V", 0x40}, {nullptr, 0}};
// startAnimation tests these same bits. 0x2 has no name, and AT_POINT wins over RELATIVE when both
// are given.
constexpr AnimFlagName kStartAnimFlags[] = {
    {"AT_POINT", 0x1}, {"ADD_OFFSET", 0x4}, {"RELATIVE", 0x8}, {"WAIT", 0x10}, {nullptr, 0}};
// One bit for each group of values that worldFog applies. A group can be present in the record and
// still have no effect while its bit is clear.
constexpr AnimFlagName kFogFlags[] = {
    {"STATE", 0x1}, {"COLOUR", 0x2}, {"ALTITUDE", 0x4}, {"RANGE", 0x8}, {nullptr, 0}};
// Besides choosing the kind of limit, these decide how the bytes of LIMIT are read. COUNT is
// tested first and wins if both are set.
constexpr AnimFlagName kLoopFlags[] = {{"COUNT", 0x1}, {"TIME", 0x2}, {nullptr, 0}};
// The flags combine as a conjunction in conditionHolds, and they share the one THRESHOLD, so with
// two flags the same number is read in two meanings.
constexpr AnimFlagName kConditionFlags[] = {{"RANDOM", 0x1},          {"VIEWER_RANGE", 0x2}, {"DISPLAY_LEVEL", 0x4},
                                            {"GROUND_BELOW_VIEWER", 0x8}, {"GROUND_BELOW_NODE", 0x10},
                                            {nullptr, 0}};
// RADII_FROM_DISTANCE makes glow compute RADIUS from BASE_RADIUS on the first frame. NODE_POINT
// wins over MOVING, and 0x4 has no name.
constexpr AnimFlagName kGlowFlags[] = {
    {"MOVING", 0x1}, {"NODE_POINT", 0x2}, {"RADII_FROM_DISTANCE", 0x8}, {nullptr, 0}};

// Two 16-bit indices share the word at 12, and three floats from 16 end at 28, the size of the
// record.
constexpr AnimEventField kSound[] = {index16("SOUND", 12, L::SoundRefs), node16("NODE", 14), floats("OFFSET", 16, 3)};
// The name starts at 12 and its bound index at 44, which leaves 32 bytes for the text. The other
// records that open with a name at 12 and a 32-bit index use the same two offsets.
constexpr AnimEventField kSoundNode[] = {name("SOUND_NODE", 12, L::SoundNodes), bound32(44, L::SoundNodes, 0),
                                         flags32(48, kPlaceFlags), value32("ACTIVE", 52), node32("REFERENCE", 56),
                                         floats("POSITION", 60, 3)};
// The same shape as the sound record, but the index at 12 goes into the effect references.
constexpr AnimEventField kEffect[] = {index16("EFFECT", 12, L::EffectRefs), node16("NODE", 14),
                                      floats("OFFSET", 16, 3)};
// The switches and values come in the order of their words, not of their flags; DIFFUSE at 120
// ends the record at 124.
constexpr AnimEventField kLight[] = {name("LIGHT", 12, L::Lights),  bound32(44, L::Lights, 0),
                                     flags32(48, kLightFlags),      value32("ACTIVE", 52),
                                     value32("POINT_SOURCE", 56),   value32("DIRECTIONAL", 60),
                                     value32("SATURATED", 64),      node32("REFERENCE", 68),
                                     floats("POSITION", 72, 3),     floats("ORIENTATION", 84, 3),
                                     floats("RANGES", 96, 2),       floats("COLOUR", 104, 3),
                                     floats("AMBIENT", 116),        floats("DIFFUSE", 120)};
// The two state runs lie between the keyed fields: 8 bytes after the pair of range changes and 12
// after the colour changes, the same sizes as the rates they follow.
constexpr AnimEventField kLightRamp[] = {name("LIGHT", 12, L::Lights),         bound32(44, L::Lights, 0),
                                         floats("RANGE_RATES", 48, 2),         floats("RANGE_RATE_CHANGES", 56, 2),
                                         state(64, 8),                         floats("COLOUR_RATE", 72, 3),
                                         floats("COLOUR_RATE_CHANGE", 84, 3), state(96, 12),
                                         floats("DURATION", 108)};
// The 16-bit node ends at 18, and the record is rounded up to 20 to stay a whole number of words.
constexpr AnimEventField kNodeActive[] = {value32("ACTIVE", 12), node16("NODE", 16)};
// The node to change and the node it is measured against share the last word, at 28 and 30.
constexpr AnimEventField kTranslate[] = {flags32(12, kRelativeFlags), floats("OFFSET", 16, 3), node16("NODE", 28),
                                         node16("REFERENCE", 30)};
constexpr AnimEventField kScale[] = {floats("SCALE", 12, 3), node32("NODE", 24)};
// Same offsets as the translate record, with angles in place of the offset, but with its own set
// of flags.
constexpr AnimEventField kRotate[] = {flags32(12, kRotateFlags), floats("ANGLES", 16, 3), node16("NODE", 28),
                                      node16("REFERENCE", 30)};
// The longest fixed record. Pairs such as HEADING and SPEED take 8 bytes and vectors 12, with
// state runs between them for values with no key. The sequence name at 208 has a 16-bit bound
// index at 240, so that the sound index fits beside it at 242.
constexpr AnimEventField kMotion[] = {flags32(12, kMotionFlags),
                                      node16("NODE", 16),
                                      floats("GRAVITY", 24),
                                      floats("OPACITY_RATE", 28),
                                      floats("HEADING", 32, 2),
                                      floats("ELEVATION", 40, 2),
                                      floats("SPEED", 48, 2),
                                      floats("ACCELERATION_RANGE", 56, 2),
                                      floats("VELOCITY", 64, 3),
                                      floats("ACCELERATION", 76, 3),
                                      state(88, 24),
                                      floats("DIRECTION", 112, 3),
                                      floats("TUMBLE", 124),
                                      floats("TUMBLE_CHANGE", 128),
                                      state(132, 4),
                                      floats("SPIN", 136, 3),
                                      floats("SPIN_CHANGE", 148, 3),
                                      state(160, 12),
                                      floats("SCALE_RATE", 172, 3),
                                      floats("SCALE_RATE_CHANGE", 184, 3),
                                      state(196, 12),
                                      name("SEQUENCE", 208, L::Sequences),
                                      bound16(240, L::Sequences, -1),
                                      index16("SOUND", 242, L::SoundRefs),
                                      floats("FULL_VOLUME_SPEED", 244),
                                      floats("TIME_LIMIT", 248)};
// Here the start, end and rate are three vectors of their own: the translation takes 32, 44 and
// 56, then the rotation follows at 68. Code for the interleaved triples of the camera ramp cannot
// be reused on these offsets.
constexpr AnimEventField kBlend[] = {flags32(12, kBlendFlags),        node32("NODE", 16),
                                     floats("OPACITY", 20, 3),        floats("TRANSLATE_START", 32, 3),
                                     floats("TRANSLATE_END", 44, 3),  floats("TRANSLATE_RATE", 56, 3),
                                     floats("ROTATE_START", 68, 3),   floats("ROTATE_END", 80, 3),
                                     floats("ROTATE_RATE", 92, 3),    floats("SCALE_START", 104, 3),
                                     floats("SCALE_END", 116, 3),     floats("SCALE_RATE", 128, 3),
                                     floats("DURATION", 140)};
// Covers the fixed part alone. The layout's size is the offset at which the path's segments begin,
// so it is a lower bound and not the length of a whole record.
constexpr AnimEventField kPath[] = {node32("NODE", 12), state(20, 12)};
// ON and SET_VALUE are separate 16-bit values that share the word at 12.
constexpr AnimEventField kOpacity[] = {value16("ON", 12), value16("SET_VALUE", 14), floats("OPACITY", 16),
                                       node16("NODE", 20)};
// Start, end and rate are separate keys here, though they lie in a row at 20, 24 and 28 like a
// triple.
constexpr AnimEventField kFade[] = {node32("NODE", 12),   value16("START_ON", 16), value16("END_ON", 18),
                                    floats("START", 20),  floats("END", 24),       floats("RATE", 28),
                                    floats("DURATION", 32)};
// Used by both add_child and delete_child, so a change to it alters both records.
constexpr AnimEventField kChild[] = {node16("PARENT", 12), node16("CHILD", 14)};
// The node and the frame number are 16-bit neighbours at 16 and 18, which fills the record to 20.
constexpr AnimEventField kFrame[] = {flags32(12, kFrameFlags), node16("NODE", 16), value16("FRAME", 18)};
// The fields are not packed: START_FRACTION_RATE ends at 60 while END_FRACTION begins at 64, and
// the next rate ends at 76 while DURATION begins at 80. Offsets must be taken from the table and
// not added up from the field sizes.
constexpr AnimEventField kAim[] = {flags32(12, kAimFlags),         node16("NODE", 16),
                                   node16("START_REFERENCE", 18),  node16("END_REFERENCE", 20),
                                   floats("START_POINT", 24, 3),   floats("END_POINT", 36, 3),
                                   floats("START_FRACTION", 48, 2), floats("START_FRACTION_RATE", 56),
                                   floats("END_FRACTION", 64, 2),  floats("END_FRACTION_RATE", 72),
                                   floats("DURATION", 80),         floats("LENGTH_LIMIT", 84)};
// The flags come first, so the name moves to 16 and its bound index to 48, where the name in other
// records would begin at 12.
constexpr AnimEventField kTargeted[] = {flags32(12, kTargetedFlags),
                                        name("ANIMATION", 16, L::Animations),
                                        bound16(48, L::Animations, 0),
                                        index16("CHILD", 50, L::Children),
                                        node16("REFERENCE", 52),
                                        node16("TARGET", 54),
                                        floats("POSITION", 56, 3),
                                        floats("VECTOR", 68, 3)};
// A single float for each value; the ramp below uses the same keys with three floats each, so its
// offsets differ from FAR onwards.
constexpr AnimEventField kCameraSet[] = {flags32(12, kCameraFlags), node32("NODE", 16), floats("NEAR", 20),
                                         floats("FAR", 24),         floats("LOD", 28),  floats("FOV_H", 32),
                                         floats("FOV_V", 36),       floats("ZOOM_H", 40), floats("ZOOM_V", 44)};
// Each value's start, end and rate together, in flag order.
constexpr AnimEventField kCameraRamp[] = {flags32(12, kCameraFlags), node32("NODE", 16),   floats("NEAR", 20, 3),
                                          floats("FAR", 32, 3),      floats("LOD", 44, 3),  floats("FOV_H", 56, 3),
                                          floats("FOV_V", 68, 3),    floats("ZOOM_H", 80, 3),
                                          floats("ZOOM_V", 92, 3),   floats("DURATION", 104)};
// Both sequence handlers pass 12 and 44 to boundSequence, so these offsets and those calls must
// change together. The default of -1 is out of range and forces the first lookup by name.
constexpr AnimEventField kSequenceControl[] = {name("SEQUENCE", 12, L::Sequences), bound32(44, L::Sequences, -1)};
// startAnimation reads these offsets as literal numbers: node 44, flags 46, bound index 48, child
// 50, reference 52, then the two vectors. Moving a field means changing both places.
constexpr AnimEventField kStartAnim[] = {name("ANIMATION", 12, L::Animations),
                                         node16("NODE", 44),
                                         flags16(46, kStartAnimFlags),
                                         bound16(48, L::Animations, 0),
                                         index16("CHILD", 50, L::Children),
                                         node16("REFERENCE", 52),
                                         floats("POINT", 56, 3),
                                         floats("OFFSET", 68, 3)};
// Shared by the end, stop and mark events. The bound index starts at 0, which boundAnimation32
// treats as not looked up.
constexpr AnimEventField kAnimControl[] = {name("ANIMATION", 12, L::Animations), bound32(44, L::Animations, 0)};
// The values start at 48, well after the flags at 12; no field covers the bytes between. COLOUR is
// one vector, while ALTITUDE and RANGE are pairs passed together to the world.
constexpr AnimEventField kFog[] = {flags32(12, kFogFlags), value32("STATE", 48), floats("COLOUR", 52, 3),
                                   floats("ALTITUDE", 64, 2), floats("RANGE", 72, 2)};
// LIMIT has a storage kind of its own because its meaning depends on FLAGS: loop reads a 16-bit
// count with COUNT and a float with TIME. Four bytes are reserved in either case.
constexpr AnimEventField kLoop[] = {flags32(12, kLoopFlags), {"LIMIT", 16, S::LoopLimit, 1, R::Value, L::None, 0, nullptr}};
// Used for both if and else_if. conditionHolds can therefore test the marker it finds with the
// same offsets as the record it started from.
constexpr AnimEventField kCondition[] = {flags32(12, kConditionFlags), node32("NODE", 16), floats("THRESHOLD", 20)};
constexpr AnimEventField kCallback[] = {value32("VALUE", 12)};
// Four triples of start, end and rate, 12 bytes apart. screenFlash steps through the colours as 12
// + 12 * i, so red, green and blue must stay in a row.
constexpr AnimEventField kFlash[] = {floats("RED", 12, 3), floats("GREEN", 24, 3), floats("BLUE", 36, 3),
                                     floats("LENGTH", 48, 3), floats("DURATION", 60)};
// SCREEN_X and the later triples hold start, end and rate. BASE_RADIUS has a start and an end and
// no rate, since glow works the rate out from the duration. RADIUS is rewritten in the running
// record when the distance flag is set.
constexpr AnimEventField kGlow[] = {flags16(12, kGlowFlags),      node16("NODE", 14),
                                    floats("POINT", 16, 3),        floats("SCREEN_X", 28, 3),
                                    floats("SCREEN_Y", 40, 3),     floats("BASE_RADIUS", 52, 2),
                                    floats("RADIUS", 60, 3),       floats("AMPLITUDE", 72, 3),
                                    floats("WAVELENGTH", 84, 3),   floats("PHASE", 96, 3),
                                    floats("DURATION", 108)};
// The index goes into the message list and not straight to a text; the entry decides between a
// localized id and its own text.
constexpr AnimEventField kMessage[] = {index32("TEXT", 12, L::Messages)};
// The weapon name is a plain value and not a Name, because weapons are in none of the animation's
// lists. It has no bound index, and weaponImpact looks it up on each call.
constexpr AnimEventField kWeapon[] = {
    {"WEAPON", 12, S::Text, QEFF_ANIM_WEAPON_NAME_BYTES, R::Value, L::None, 0, nullptr}, node16("NODE", 22)};

// The field count comes from the array itself, so adding a row needs no second edit. It is stored
// in 8 bits, which limits a record to 255 fields.
#define QEFF_LAYOUT(t, n, bytes, f) {t, n, bytes, f, static_cast<uint8_t>(std::size(f))}
// A marker is a bare header: there are no fields, and the count of 0 keeps loops over the fields
// away from the null pointer.
#define QEFF_MARKER(t, n) {t, n, QEFF_ANIM_EVENT_HEADER_BYTES, nullptr, 0}

// The type number, the text name and the size in bytes of each event. The numbers are the ones
// stored in the data and are not positions in the table: 29 has no row, so loop, type 30, is the
// 29th entry.
constexpr AnimEventLayout kLayouts[] = {
    QEFF_LAYOUT(1, "sound", 28, kSound),
    QEFF_LAYOUT(2, "sound_node", 72, kSoundNode),
    QEFF_LAYOUT(3, "effect", 28, kEffect),
    QEFF_LAYOUT(4, "light", 124, kLight),
    QEFF_LAYOUT(5, "light_ramp", 112, kLightRamp),
    QEFF_LAYOUT(6, "node_active", 20, kNodeActive),
    QEFF_LAYOUT(7, "translate", 32, kTranslate),
    QEFF_LAYOUT(8, "scale", 28, kScale),
    QEFF_LAYOUT(9, "rotate", 32, kRotate),
    QEFF_LAYOUT(10, "motion", 252, kMotion),
    QEFF_LAYOUT(11, "transform_blend", 144, kBlend),
    QEFF_LAYOUT(12, "path", QEFF_ANIM_PATH_SEGMENTS_OFFSET, kPath),
    QEFF_LAYOUT(13, "opacity", 24, kOpacity),
    QEFF_LAYOUT(14, "opacity_fade", 36, kFade),
    QEFF_LAYOUT(15, "add_child", 16, kChild),
    QEFF_LAYOUT(16, "delete_child", 16, kChild),
    QEFF_LAYOUT(17, "texture_frame", 20, kFrame),
    QEFF_LAYOUT(18, "aim_stretch", 88, kAim),
    QEFF_LAYOUT(19, "targeted_animation", 80, kTargeted),
    QEFF_LAYOUT(20, "camera_set", 48, kCameraSet),
    QEFF_LAYOUT(21, "camera_ramp", 108, kCameraRamp),
    QEFF_LAYOUT(22, "start_sequence", 48, kSequenceControl),
    QEFF_LAYOUT(23, "stop_sequence", 48, kSequenceControl),
    QEFF_LAYOUT(24, "start_animation", 80, kStartAnim),
    QEFF_LAYOUT(25, "end_animation", 48, kAnimControl),
    QEFF_LAYOUT(26, "stop_animation", 48, kAnimControl),
    QEFF_LAYOUT(27, "mark_animation", 48, kAnimControl),
    QEFF_LAYOUT(28, "world_fog", 80, kFog),
    QEFF_LAYOUT(30, "loop", 20, kLoop),
    QEFF_LAYOUT(31, "if", 24, kCondition),
    QEFF_MARKER(32, "else"),
    QEFF_LAYOUT(33, "else_if", 24, kCondition),
    QEFF_MARKER(34, "end_if"),
    QEFF_LAYOUT(35, "game_callback", 16, kCallback),
    QEFF_LAYOUT(36, "screen_flash", 64, kFlash),
    QEFF_LAYOUT(37, "glow", 112, kGlow),
    QEFF_LAYOUT(38, "message", 16, kMessage),
    QEFF_MARKER(39, "marker_39"),
    QEFF_MARKER(40, "marker_40"),
    QEFF_LAYOUT(41, "weapon_impact", 24, kWeapon),
};

#undef QEFF_LAYOUT
#undef QEFF_MARKER

// Flags of the animation record itself, not of an event. The values come from the shared
// constants, so a changed bit is picked up here without an edit.
constexpr AnimFlagName kRecordFlags[] = {{"RANGE_TRIGGER", QEFF_ANIM_RANGE_TRIGGER},
                                         {"NODE_FLAG_TRIGGER", QEFF_ANIM_NODE_FLAG_TRIGGER},
                                         {"ZONE_TRIGGER", QEFF_ANIM_ZONE_TRIGGER},
                                         {"CALLBACK", QEFF_ANIM_WANTS_CALLBACK},
                                         {"RESET_BEFORE_START", QEFF_ANIM_RESET_BEFORE_START},
                                         {"KEEP_ROTATION", QEFF_ANIM_KEEP_ROTATION},
                                         {"REPORT_OVERRIDE", QEFF_ANIM_REPORT_OVERRIDE},
                                         {"REPORT", QEFF_ANIM_REPORT},
                                         {"RECORD_OVERRIDE", QEFF_ANIM_RECORD_OVERRIDE},
                                         {"RECORD", QEFF_ANIM_RECORD},
                                         {"COPY_TREE", QEFF_ANIM_COPY_TREE},
                                         {"RESTORE_STATES", QEFF_ANIM_RESTORE_STATES},
                                         {nullptr, 0}};

// Every field lies inside its record and every record is a whole number of words.
constexpr bool layoutsFit() {
  for (const AnimEventLayout& l : kLayouts) {
    // The size must also cover the header, which is what lets the bare markers pass with no fields
    // to check.
    if (l.size % 4 != 0 || l.size < QEFF_ANIM_EVENT_HEADER_BYTES) return false;
    for (int i = 0; i < l.field_count; ++i) {
      const AnimEventField& f = l.fields[i];
      // The count means different things by storage: floats for F32, bytes for text and state.
      // Integers and the loop limit have a fixed size whatever their count.
      int bytes = f.storage == S::I16 ? 2
                  : f.storage == S::I32 || f.storage == S::LoopLimit ? 4
                  : f.storage == S::F32 ? 4 * f.count
                  : f.count;
      // A field may end exactly at the record's end but not past it. The glow's DURATION at 108
      // takes 4 bytes and reaches 112, its size; at 110 it would reach 114 and fail.
      if (f.offset < QEFF_ANIM_EVENT_HEADER_BYTES || f.offset + bytes > l.size) return false;
    }
  }
  return true;
}
// The check runs while compiling, so a row that does not fit stops the build and costs nothing at
// run time.
static_assert(layoutsFit());

}  // namespace

// Compares type numbers one by one, because the gap at 29 rules out using the type as an index.
// Unknown types give null. The result points into the constant table, so it stays valid and must
// not be freed.
const AnimEventLayout* qEffAnimEventLayout(int type) {
  for (const AnimEventLayout& l : kLayouts)
    if (l.type == type) return &l;
  return nullptr;
}

// The name has to match exactly, upper and lower case included. Null is turned away first, since
// strcmp must not be given it.
const AnimEventLayout* qEffAnimEventLayoutByName(const char* name) {
  if (!name) return nullptr;
  for (const AnimEventLayout& l : kLayouts)
    if (std::strcmp(l.name, name) == 0) return &l;
  return nullptr;
}

// Returns no length: the caller walks the table until it meets the null name.
const AnimFlagName* qEffAnimRecordFlagNames() { return kRecordFlags; }

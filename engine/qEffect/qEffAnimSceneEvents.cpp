// Sequence events that reach the scene's other members: sounds and sound
// nodes, effects, lights and their ramps, node activity, opacity, links,
// texture frames, targeted starts and the camera's settings.
#include <cstring>

#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnimHandlers.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffect.h"
#include "qModel/kModel.h"
#include "qSound/qSound.h"

namespace {

// A light or sound-node entry named in the record, looked up on first use
// and cached in its bound-index field; null when there is none.
AnimCreatedNode* createdEntry(AnimCreatedNode* list, int count, uint8_t* r) {
  if (!list) return nullptr;
  int32_t bound = qEffAnimI32(r, 44);
  // Anything outside 1 to count - 1 means the index is not bound yet. With a count of 4, a stored
  // 2 is used directly, while 0 or 4 leads to the name search, which starts at entry 1 because 0
  // stands for none.
  if (bound < 1 || bound >= count) {
    bound = 0;
    char name[QEFF_ANIM_NAME_SIZE];
    std::memcpy(name, r + 12, sizeof name);
    // A name that fills the whole field has no terminator of its own, so the last byte is forced
    // to zero before strcmp reads the copy.
    name[sizeof name - 1] = '\0';
    for (int i = 1; i < count; ++i)
      if (std::strcmp(list[i].name, name) == 0) {
        bound = i;
        break;
      }
    // A failed search is not cached, so the next event with this record looks the name up again.
    if (!bound) return nullptr;
    qEffAnimSetI32(r, 44, bound);
  }
  return list[bound].node ? &list[bound] : nullptr;
}

// Active or not, and in the animation world while active.
void setMemberActive(AnimCreatedNode* e, int active, bool light) {
  // The node's active flag changes even without an animation world. World membership is tracked
  // apart in in_world, so two activating events in a row do not add the node twice, and a failed
  // add leaves the mark clear for the next event to try again.
  kwNodeSetActive(e->node, active);
  Node* world = qEffGetWorld();
  if (!world) return;
  if (active && !e->in_world) {
    if ((light ? kwWorldAddLight(world, e->node) : kwWorldAddSound(world, e->node)) == KW_OK) e->in_world = 1;
  } else if (!active && e->in_world) {
    light ? kwWorldDeleteLight(world, e->node) : kwWorldDeleteSound(world, e->node);
    e->in_world = 0;
  }
}

// Index 0 is the empty reference, so a missing list, a zero and an index past the end all give
// null.
QSndSound* soundRef(const Animation* a, int index) {
  return a->sound_refs && index >= 1 && index < a->sound_ref_count ? a->sound_refs[index].sound : nullptr;
}

// Both the class and the class data are checked here, so the camera events can pass the result on
// after a single null test.
Node* cameraOf(const Animation* a, int index) {
  Node* n = qEffAnimEventNode(a, index);
  return n && n->class_type == KW_CLASS_CAMERA && n->class_data ? n : nullptr;
}

// The seven camera values in flag order: near, far, LOD, field of view
// (horizontal, vertical), zoom (horizontal, vertical).
void getCamera(Node* c, float v[7]) {
  kwCameraGetNearFarClip(c, &v[0], &v[1]);
  kwCameraGetLODMultiplier(c, &v[2]);
  kwCameraGetFOV(c, &v[3], &v[4]);
  kwCameraGetZoom(c, &v[5], &v[6]);
}
// The clip, field of view and zoom setters take pairs, so the camera's present values are read
// first and overlaid with the flagged ones. With flags 0x1 and v[0] = 5, the near clip becomes 5
// and the far clip is written back as it was. A group with no flag set is not written.
void setCamera(Node* c, const float v[7], uint32_t flags) {
  float cur[7];
  getCamera(c, cur);
  for (int i = 0; i < 7; ++i)
    if (flags & (1u << i)) cur[i] = v[i];
  if (flags & 0x3) kwCameraSetNearFarClip(c, cur[0], cur[1]);
  if (flags & 0x4) kwCameraSetLODMultiplier(c, cur[2]);
  if (flags & 0x18) kwCameraSetFOV(c, cur[3], cur[4]);
  if (flags & 0x60) kwCameraSetZoom(c, cur[5], cur[6]);
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

// The sound plays at the event's point plus the record's offset. When no point can be found it
// plays without a position, and the offset goes unused.
int qEffEvSound(Animation* a, AnimSequence*, uint8_t* r) {
  QSndSound* sound = soundRef(a, qEffAnimI16(r, 12));
  if (!sound) return QEFF_EVENT_DONE;
  Vec3 at;
  if (qEffAnimEventPoint(a, qEffAnimI16(r, 14), &at)) {
    Vec3 offset = qEffAnimVec(r, 16);
    at = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    qSndPlay3D(sound, &at, 1.0f, nullptr);
  } else {
    qSndPlay(sound, 1.0f);
  }
  return QEFF_EVENT_DONE;
}

// Activity is applied on every event, position just when flagged. Flag 0x2 places the node
// relative to an event point; if that point cannot be found, flag 0x1 decides whether the same
// vector is taken as an absolute position. With neither, the node stays where it is.
int qEffEvSoundNode(Animation* a, AnimSequence*, uint8_t* r) {
  AnimCreatedNode* e = createdEntry(a->sound_nodes, a->sound_node_count, r);
  if (!e) return QEFF_EVENT_DONE;
  setMemberActive(e, qEffAnimI32(r, 52), false);
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 48));
  Vec3 at = qEffAnimVec(r, 60);
  Vec3 base;
  if ((flags & 0x2) && qEffAnimEventPoint(a, qEffAnimI32(r, 56), &base)) {
    kwSoundSetTranslate(e->node, base.x + at.x, base.y + at.y, base.z + at.z);
  } else if (flags & 0x1) {
    kwSoundSetTranslate(e->node, at.x, at.y, at.z);
  }
  return QEFF_EVENT_DONE;
}

int qEffEvEffect(Animation* a, AnimSequence*, uint8_t* r) {
  int index = qEffAnimI16(r, 12);
  if (!a->effect_refs || index < 1 || index >= a->effect_ref_count) return QEFF_EVENT_DONE;
  // The result is not tested, so the point needs a value beforehand: the offset below is added to
  // it either way.
  Vec3 at{0, 0, 0};
  qEffAnimEventPoint(a, qEffAnimI16(r, 14), &at);
  Vec3 offset = qEffAnimVec(r, 16);
  qEffSpawnEffect(a->effect_refs[index].index, {at.x + offset.x, at.y + offset.y, at.z + offset.z});
  return QEFF_EVENT_DONE;
}

// Activity and source kind are written on every event. The other settings are guarded by one flag
// bit each, and an unflagged setting keeps what an earlier event or ramp gave the light.
int qEffEvLight(Animation* a, AnimSequence*, uint8_t* r) {
  AnimCreatedNode* e = createdEntry(a->lights, a->light_count, r);
  if (!e) return QEFF_EVENT_DONE;
  Node* n = e->node;
  setMemberActive(e, qEffAnimI32(r, 52), true);
  if (qEffAnimI32(r, 56) == 1)
    kwLightSetPointSource(n);
  else
    kwLightSetDirectedSource(n);
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 48));
  Vec3 at = qEffAnimVec(r, 72);
  Vec3 base;
  // As with sound nodes, a relative position whose point cannot be found falls back to the
  // absolute one if flag 0x1 is set as well.
  if ((flags & 0x2) && qEffAnimEventPoint(a, qEffAnimI32(r, 68), &base))
    kwLightSetTranslate(n, base.x + at.x, base.y + at.y, base.z + at.z);
  else if (flags & 0x1)
    kwLightSetTranslate(n, at.x, at.y, at.z);
  if (flags & 0x4) {
    Vec3 o = qEffAnimVec(r, 84);
    kwLightSetOrientation(n, o.x, o.y, o.z);
  }
  if (flags & 0x8) kwLightSetRanges(n, qEffAnimF32(r, 96), qEffAnimF32(r, 100));
  if (flags & 0x10) {
    Vec3 c = qEffAnimVec(r, 104);
    kwLightSetColor(n, c.x, c.y, c.z);
  }
  if (flags & 0x20) kwLightSetAmbient(n, qEffAnimF32(r, 116));
  if (flags & 0x40) kwLightSetDiffuse(n, qEffAnimF32(r, 120));
  if (flags & 0x80) kwLightSetDirectional(n, qEffAnimI32(r, 60));
  if (flags & 0x100) kwLightSetSaturated(n, qEffAnimI32(r, 64));
  return QEFF_EVENT_DONE;
}

// Moves the light's ranges and colour by rates that themselves change over time. The light holds
// the current values and the record holds the current rates, so both carry over from one frame to
// the next.
int qEffEvLightRamp(Animation* a, AnimSequence* s, uint8_t* r) {
  AnimCreatedNode* e = createdEntry(a->lights, a->light_count, r);
  if (!e) return QEFF_EVENT_DONE;
  // The starting rates are copied to working fields and the originals stay untouched, so the ramp
  // can be played again from the same record.
  if (qEffAnimFirstFrame(s)) {
    qEffAnimSetF32(r, 64, qEffAnimF32(r, 48));
    qEffAnimSetF32(r, 68, qEffAnimF32(r, 52));
    qEffAnimSetVec(r, 96, qEffAnimVec(r, 72));
  }
  bool done = false;
  float t = qEffAnimTimedStep(s, qEffAnimF32(r, 108), &done);
  float near_range = 1, far_range = 2;
  kwLightGetRanges(e->node, &near_range, &far_range);
  // The step uses the rate from before this frame's change. With a near range of 4, a rate of 2, a
  // change of 1 and t = 0.5, the range becomes 5 and the rate 2.5 for the next frame.
  near_range += t * qEffAnimF32(r, 64);
  far_range += t * qEffAnimF32(r, 68);
  // Near is held at 1 or more and far at least 1 beyond it: 0.4 and 1.2 become 1 and 2.
  if (near_range < 1) near_range = 1;
  if (far_range < near_range + 1) far_range = near_range + 1;
  kwLightSetRanges(e->node, near_range, far_range);
  Vec3 c{1, 1, 1};
  kwLightGetColor(e->node, &c.x, &c.y, &c.z);
  Vec3 rate = qEffAnimVec(r, 96);
  // The clamped colour is what the next frame reads back, so a channel held at 1 starts to fall as
  // soon as its rate turns negative.
  kwLightSetColor(e->node, clamp01(c.x + t * rate.x), clamp01(c.y + t * rate.y), clamp01(c.z + t * rate.z));
  qEffAnimSetF32(r, 64, qEffAnimF32(r, 64) + t * qEffAnimF32(r, 56));
  qEffAnimSetF32(r, 68, qEffAnimF32(r, 68) + t * qEffAnimF32(r, 60));
  Vec3 change = qEffAnimVec(r, 84);
  qEffAnimSetVec(r, 96, {rate.x + t * change.x, rate.y + t * change.y, rate.z + t * change.z});
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

int qEffEvNodeActive(Animation* a, AnimSequence*, uint8_t* r) {
  if (Node* n = qEffAnimEventNode(a, qEffAnimI16(r, 16))) kwNodeSetActive(n, qEffAnimI32(r, 12));
  return QEFF_EVENT_DONE;
}

int qEffEvOpacity(Animation* a, AnimSequence*, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI16(r, 20));
  if (!n || n->class_type != KW_CLASS_OBJECT3D) return QEFF_EVENT_DONE;
  kwObject3DSetOpacityIsSet(n, qEffAnimI16(r, 12) == 1);
  // The opacity value has its own switch at offset 14, so an event can turn opacity on or off
  // without altering the stored amount.
  if (qEffAnimI16(r, 14)) kwObject3DSetOpacity(n, qEffAnimF32(r, 16));
  return QEFF_EVENT_DONE;
}

// The first frame sets the start value, later frames add the rate to whatever opacity the node
// has, and the last one writes the end value. A start of 1 with a rate of -0.5 and t = 0.1 gives
// 0.95.
int qEffEvOpacityFade(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI32(r, 12));
  if (!n || n->class_type != KW_CLASS_OBJECT3D || !n->class_data) return QEFF_EVENT_DONE;
  auto onOff = [n](int v) {
    // Values other than 0 and 1 leave the node's opacity switch as it is.
    if (v == 0 || v == 1) kwObject3DSetOpacityIsSet(n, v);
  };
  if (qEffAnimFirstFrame(s)) {
    onOff(qEffAnimI16(r, 16));
    kwObject3DSetOpacity(n, clamp01(qEffAnimF32(r, 20)));
  }
  bool done = false;
  float t = qEffAnimTimedStep(s, qEffAnimF32(r, 32), &done);
  if (done) {
    // The end value is written outright, so rounding in the summed steps does not show in the
    // final opacity.
    kwObject3DSetOpacity(n, clamp01(qEffAnimF32(r, 24)));
    onOff(qEffAnimI16(r, 18));
    return QEFF_EVENT_DONE;
  }
  float o = 1;
  kwObject3DGetOpacity(n, &o);
  kwObject3DSetOpacity(n, clamp01(o + t * qEffAnimF32(r, 28)));
  return QEFF_EVENT_CONTINUE;
}

int qEffEvAddChild(Animation* a, AnimSequence*, uint8_t* r) {
  Node* parent = qEffAnimEventNode(a, qEffAnimI16(r, 12));
  Node* child = qEffAnimEventNode(a, qEffAnimI16(r, 14));
  // Linking a node to itself is refused, and the loop below refuses a second link between the same
  // pair.
  if (!parent || !child || parent == child) return QEFF_EVENT_DONE;
  for (int i = 0; i < parent->child_count; ++i)
    if (parent->children[i] == child) return QEFF_EVENT_DONE;
  kwNodeAddChild(parent, child);
  return QEFF_EVENT_DONE;
}

int qEffEvDeleteChild(Animation* a, AnimSequence*, uint8_t* r) {
  Node* parent = qEffAnimEventNode(a, qEffAnimI16(r, 12));
  Node* child = qEffAnimEventNode(a, qEffAnimI16(r, 14));
  if (!parent || !child) return QEFF_EVENT_DONE;
  // The link is looked for first, so deleting a child that is not there does nothing.
  for (int i = 0; i < parent->child_count; ++i)
    if (parent->children[i] == child) {
      kwNodeDeleteChild(parent, child);
      break;
    }
  return QEFF_EVENT_DONE;
}

int qEffEvTexFrame(Animation* a, AnimSequence*, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI16(r, 16));
  if (!n || !n->graphics_data || !(qEffAnimI32(r, 12) & 0x1)) return QEFF_EVENT_DONE;
  // The cycle is reset before the frame is chosen; the other way round, the reset could undo the
  // choice.
  kModModel3DResetCycle(n->graphics_data);
  kModModel3DSetCycleFrame(n->graphics_data, qEffAnimI16(r, 18));
  return QEFF_EVENT_DONE;
}

// Starts another animation, with reference, position, target and vector taken from this record or
// handed on from this animation's own activation.
int qEffEvTargeted(Animation* a, AnimSequence*, uint8_t* r) {
  int count = qEffAnimCount();
  Animation* table = qEffAnimTable();
  int bound = qEffAnimI16(r, 48);
  // The table index is cached in the record like a light's index. An unknown name ends the event
  // and is searched for again next time.
  if (!table || bound < 1 || bound >= count) {
    char name[QEFF_ANIM_NAME_SIZE];
    std::memcpy(name, r + 16, sizeof name);
    name[sizeof name - 1] = '\0';
    Animation* found = qEffAnimFind(name);
    if (!found) return QEFF_EVENT_DONE;
    bound = static_cast<int>(found - table);
    qEffAnimSetI16(r, 48, static_cast<int16_t>(bound));
  }
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  Node* node = qEffAnimEventNode(a, qEffAnimI16(r, 52));
  Node* target_node = qEffAnimEventNode(a, qEffAnimI16(r, 54));
  // The record's own value wins over the inherited one: flags 0x30 together use the vector at
  // offset 56. With neither flag the value is zero.
  Vec3 position = (flags & 0x10) ? qEffAnimVec(r, 56) : (flags & 0x20) ? a->activation_position : Vec3{0, 0, 0};
  Vec3 vector = (flags & 0x400) ? qEffAnimVec(r, 68) : (flags & 0x800) ? a->activation_vector : Vec3{0, 0, 0};
  Node* reference = nullptr;
  if (flags & 0x1) reference = node;
  // This comes after the 0x1 case, so the activation node wins when both flags are set. The target
  // below follows the same order with 0x40 and 0x100.
  if (flags & 0x4) reference = a->activation_node;
  if (flags & 0x2) qEffAnimToWorld(node, &position);
  if (flags & 0x8) qEffAnimToWorld(a->activation_node, &position);
  Node* target = nullptr;
  if (flags & 0x40) target = target_node;
  if (flags & 0x80) qEffAnimToWorld(target_node, &vector);
  if (flags & 0x100) target = a->activation_target;
  if (flags & 0x200) qEffAnimToWorld(a->activation_target, &vector);
  // The underscored form starts the run without calling qEffRecordActivateTargeted.
  Animation* run = _qEffAnimActivateTargeted(&table[bound], nullptr, reference, &position, target, &vector);
  int slot = qEffAnimI16(r, 50);
  // Keeping the run in a child slot lets finish() end it together with this animation. A refused
  // start leaves the slot as it was.
  if (run && a->children && slot >= 1 && slot < a->child_count) a->children[slot].instance = run;
  return QEFF_EVENT_DONE;
}

int qEffEvCameraSet(Animation* a, AnimSequence*, uint8_t* r) {
  Node* c = cameraOf(a, qEffAnimI32(r, 16));
  if (!c) return QEFF_EVENT_DONE;
  float v[7];
  // The seven floats lie one after another, so the value for flag bit 3 is at offset 32. All are
  // read, and setCamera picks the flagged ones.
  for (int i = 0; i < 7; ++i) v[i] = qEffAnimF32(r, 20 + 4 * i);
  setCamera(c, v, static_cast<uint32_t>(qEffAnimI32(r, 12)));
  return QEFF_EVENT_DONE;
}

// Each value's start, end and rate together, in flag order from offset 20.
int qEffEvCameraRamp(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* c = cameraOf(a, qEffAnimI32(r, 16));
  if (!c) return QEFF_EVENT_DONE;
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  float v[7];
  if (qEffAnimFirstFrame(s)) {
    // Each value takes twelve bytes: start, end, rate. For i = 2 they are at 44, 48 and 52, and
    // the duration follows the seventh group at 104.
    for (int i = 0; i < 7; ++i) v[i] = qEffAnimF32(r, 20 + 12 * i);
    setCamera(c, v, flags);
  }
  bool done = false;
  float t = qEffAnimTimedStep(s, qEffAnimF32(r, 104), &done);
  // The last frame takes the end values outright. Before that the camera is read back and moved by
  // the rate, so a change made elsewhere during the ramp is carried along.
  if (done) {
    for (int i = 0; i < 7; ++i) v[i] = qEffAnimF32(r, 24 + 12 * i);
  } else {
    getCamera(c, v);
    for (int i = 0; i < 7; ++i) v[i] += t * qEffAnimF32(r, 28 + 12 * i);
  }
  setCamera(c, v, flags);
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

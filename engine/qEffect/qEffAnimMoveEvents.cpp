// Sequence events that move, turn, scale and fade nodes: translate, scale
// and rotate, transform blends, quaternion paths and aim and stretch, with
// the move steps every moving event shares.
#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnimFormat.h"
#include "qEffect/qEffAnimHandlers.h"
#include "qMath/qMath.h"

namespace {

bool movable(const Node* n) {
  return n && n->class_data && (n->class_type == KW_CLASS_CAMERA || n->class_type == KW_CLASS_OBJECT3D);
}
bool object3d(const Node* n) { return n && n->class_data && n->class_type == KW_CLASS_OBJECT3D; }

void setScale(Node* n, Vec3 v) {
  const float kMin = 0.001f;
  kwObject3DScale(n, v.x < kMin ? kMin : v.x, v.y < kMin ? kMin : v.y, v.z < kMin ? kMin : v.z);
}

Vec3 scaleOf(Node* n) {
  Vec3 v{1, 1, 1};
  kwObject3DGetScale(n, &v.x, &v.y, &v.z);
  return v;
}

void rotationOf(Node* n, Angles* out) {
  *out = {0, 0, 0};
  if (n && n->class_type == KW_CLASS_CAMERA) kwCameraGetRotate(n, &out->x, &out->y, &out->z);
  if (object3d(n)) kwObject3DGetRotate(n, &out->x, &out->y, &out->z);
}

}  // namespace

Vec3 qEffAnimVec(const uint8_t* r, int offset) {
  return {qEffAnimF32(r, offset), qEffAnimF32(r, offset + 4), qEffAnimF32(r, offset + 8)};
}
void qEffAnimSetVec(uint8_t* r, int offset, const Vec3& v) {
  qEffAnimSetF32(r, offset, v.x);
  qEffAnimSetF32(r, offset + 4, v.y);
  qEffAnimSetF32(r, offset + 8, v.z);
}

namespace {
using Setter = int (*)(Node*, float, float, float);
// One of the four setters by the node's class and the move's kind.
bool applyToNode(Node* n, const Vec3& v, bool relative, const Setter camera[2], const Setter object[2]) {
  if (!movable(n)) return false;
  (n->class_type == KW_CLASS_CAMERA ? camera : object)[relative ? 1 : 0](n, v.x, v.y, v.z);
  return true;
}
constexpr Setter kCameraMoves[2] = {kwCameraSetTranslate, kwCameraAddTranslate};
constexpr Setter kObjectMoves[2] = {kwObject3DTranslate, kwObject3DAddTranslate};
constexpr Setter kCameraTurns[2] = {kwCameraSetRotate, kwCameraAddRotate};
constexpr Setter kObjectTurns[2] = {kwObject3DRotate, kwObject3DAddRotate};
}  // namespace

bool qEffAnimMoveNode(Node* n, const Vec3& v, bool relative) {
  return applyToNode(n, v, relative, kCameraMoves, kObjectMoves);
}

bool qEffAnimTurnNode(Node* n, const Vec3& a, bool relative) {
  return applyToNode(n, a, relative, kCameraTurns, kObjectTurns);
}

void qEffAnimGrowScale(Node* n, const Vec3& d) {
  if (object3d(n)) setScale(n, qMthVecAdd(scaleOf(n), d));
}

void qEffAnimAddOpacity(Node* n, float d) {
  if (!object3d(n)) return;
  float o = 1;
  kwObject3DGetOpacity(n, &o);
  o += d;
  if (o > 1) o = 1;
  kwObject3DSetOpacity(n, o);
  if (o < 0.00001f) kwObject3DSetOpacityIsSet(n, 0);
}

void qEffAnimToWorld(Node* n, Vec3* point) {
  if (n) kwNodeLocalToWorld(n, point);
}

bool qEffAnimEventPoint(const Animation* a, int index, Vec3* out) {
  Node* n = qEffAnimEventNode(a, index);
  if (!n) return false;
  *out = index == QEFF_NODE_ACTIVATION ? a->activation_position : Vec3{0, 0, 0};
  kwNodeLocalToWorld(n, out);
  return true;
}

int qEffEvTranslate(Animation* a, AnimSequence*, uint8_t* r) {
  Vec3 at{0, 0, 0};
  qEffAnimEventPoint(a, qEffAnimI16(r, 30), &at);
  qEffAnimMoveNode(qEffAnimEventNode(a, qEffAnimI16(r, 28)), qMthVecAdd(at, qEffAnimVec(r, 16)),
                   qEffAnimI32(r, 12) & 0x1);
  return QEFF_EVENT_DONE;
}

int qEffEvScale(Animation* a, AnimSequence*, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI32(r, 24));
  if (object3d(n)) {
    Vec3 v = qEffAnimVec(r, 12);
    kwObject3DScale(n, v.x, v.y, v.z);
  }
  return QEFF_EVENT_DONE;
}

int qEffEvRotate(Animation* a, AnimSequence*, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI16(r, 28));
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  Angles angles = qEffAnimVec(r, 16);
  if (object3d(n)) {
    Node* ref = qEffAnimEventNode(a, qEffAnimI16(r, 30));
    Angles more{0, 0, 0};
    if ((flags & 0x2) && ref) rotationOf(ref, &more);
    else if ((flags & 0x4) && ref) kwNodeGetWorldAngles(ref, &more);
    angles = qMthVecAdd(angles, more);
  }
  qEffAnimTurnNode(n, angles, flags & 0x1);
  return QEFF_EVENT_DONE;
}

// The start values are set on the first frame and the end values at the
// end; between them every value moves by its rate.
int qEffEvBlend(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI32(r, 16));
  uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  const float duration = qEffAnimF32(r, 140);
  if (qEffAnimFirstFrame(s)) {
    if (flags & 0x1) qEffAnimMoveNode(n, qEffAnimVec(r, 32), false);
    if (flags & 0x2) qEffAnimTurnNode(n, qEffAnimVec(r, 68), false);
    if ((flags & 0x4) && object3d(n)) setScale(n, qEffAnimVec(r, 104));
    if ((flags & 0x8) && object3d(n)) {
      kwObject3DSetOpacity(n, 0);
      qEffAnimAddOpacity(n, qEffAnimF32(r, 20));
      if (qEffAnimF32(r, 20) >= 0.00001f) kwObject3DSetOpacityIsSet(n, 1);
    }
  }
  bool done = false;
  float t = qEffAnimTimedStep(s, duration, &done);
  if (done) {
    if (flags & 0x1) qEffAnimMoveNode(n, qEffAnimVec(r, 44), false);
    if (flags & 0x2) qEffAnimTurnNode(n, qEffAnimVec(r, 80), false);
    if ((flags & 0x4) && object3d(n)) setScale(n, qEffAnimVec(r, 116));
    if ((flags & 0x8) && object3d(n)) {
      kwObject3DSetOpacity(n, 0);
      qEffAnimAddOpacity(n, qEffAnimF32(r, 24));
    }
    return QEFF_EVENT_DONE;
  }
  if (flags & 0x1) qEffAnimMoveNode(n, qMthVecScale(qEffAnimVec(r, 56), t), true);
  if (flags & 0x2) qEffAnimTurnNode(n, qMthVecScale(qEffAnimVec(r, 92), t), true);
  if (flags & 0x4) qEffAnimGrowScale(n, qMthVecScale(qEffAnimVec(r, 128), t));
  if (flags & 0x8) qEffAnimAddOpacity(n, t * qEffAnimF32(r, 28));
  return QEFF_EVENT_CONTINUE;
}

namespace {

struct Segment {
  uint32_t flags;
  float start, end;
  int blocks[3];  // offsets of the translate, rotate and scale blocks, or 0
  int next;       // offset of the next segment
};

// The segment at the cursor, or false when it does not lie whole in the record.
bool readSegment(const uint8_t* r, uint32_t size, int at, Segment* seg) {
  if (at < QEFF_ANIM_PATH_SEGMENTS_OFFSET || static_cast<uint32_t>(at) + QEFF_ANIM_SEGMENT_HEADER_BYTES > size)
    return false;
  seg->flags = static_cast<uint32_t>(qEffAnimI32(r, at));
  seg->start = qEffAnimF32(r, at + 4);
  seg->end = qEffAnimF32(r, at + 8);
  int b = at + QEFF_ANIM_SEGMENT_HEADER_BYTES;
  for (int k = 0; k < 3; ++k) {
    seg->blocks[k] = 0;
    if (!(seg->flags & (1u << k))) continue;
    seg->blocks[k] = b;
    b += QEFF_ANIM_SEGMENT_BLOCK_BYTES;
  }
  if (static_cast<uint32_t>(b) > size) return false;
  seg->next = b;
  return true;
}

// The three values of a segment at time t within it. Rotation: the start
// quaternion times the turn of rates x t about the node's own axes.
void segmentValues(const uint8_t* r, const Segment& seg, float t, Vec3* pos, Quaternion* rot, Vec3* scale) {
  if (int b = seg.blocks[0]) *pos = qMthVecAdd(qEffAnimVec(r, b), qMthVecScale(qEffAnimVec(r, b + 16), t));
  if (int b = seg.blocks[2]) *scale = qMthVecAdd(qEffAnimVec(r, b), qMthVecScale(qEffAnimVec(r, b + 16), t));
  if (int b = seg.blocks[1]) {
    Quaternion q0{qEffAnimF32(r, b), qEffAnimF32(r, b + 4), qEffAnimF32(r, b + 8), qEffAnimF32(r, b + 12)};
    Vec3 half = qMthVecScale(qEffAnimVec(r, b + 16), 0.5f * t);
    Quaternion turn;
    qMthQuatExp(&half, &turn);
    qMthQuatMultiply(&q0, &turn, rot);
  }
}

// What a segment adds to the values the last one reached: with the same
// flags word it continues from there (its own start values unused).
void continueValues(const uint8_t* r, const Segment& seg, float t, Vec3* pos, Quaternion* rot, Vec3* scale) {
  if (int b = seg.blocks[0]) *pos = qMthVecAdd(*pos, qMthVecScale(qEffAnimVec(r, b + 16), t));
  if (int b = seg.blocks[2]) *scale = qMthVecAdd(*scale, qMthVecScale(qEffAnimVec(r, b + 16), t));
  if (int b = seg.blocks[1]) {
    Vec3 half = qMthVecScale(qEffAnimVec(r, b + 16), 0.5f * t);
    Quaternion turn, q = *rot;
    qMthQuatExp(&half, &turn);
    qMthQuatMultiply(&q, &turn, rot);
  }
}

float within(const Segment& seg, float time) {
  float t = time - seg.start, length = seg.end - seg.start;
  if (length < 0) length = 0;
  return t < 0 ? 0 : t > length ? length : t;
}

}  // namespace

int qEffEvPath(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI32(r, 12));
  const uint32_t size = static_cast<uint32_t>(qEffAnimI32(r, 4));
  // The segments from the start, so that a continuing segment knows where the
  // last left off; the cursor and counter in the record follow the current one.
  Segment seg;
  if (!readSegment(r, size, QEFF_ANIM_PATH_SEGMENTS_OFFSET, &seg)) return QEFF_EVENT_DONE;
  float last_end = 0;
  for (int at = QEFF_ANIM_PATH_SEGMENTS_OFFSET; readSegment(r, size, at, &seg); at = seg.next)
    if (seg.end > last_end) last_end = seg.end;
  bool done = false;
  qEffAnimTimedStep(s, last_end, &done);
  float time = s->event_clock < last_end ? s->event_clock : last_end;
  if (done) time = last_end;

  Vec3 pos{0, 0, 0}, scale{1, 1, 1};
  Quaternion rot{1, 0, 0, 0};
  uint32_t have = 0, prev_flags = 0;
  int cursor = QEFF_ANIM_PATH_SEGMENTS_OFFSET, counter = 0;
  float seg_time = 0;
  for (int at = QEFF_ANIM_PATH_SEGMENTS_OFFSET; readSegment(r, size, at, &seg); at = seg.next) {
    float t = within(seg, time);
    if (counter > 0 && seg.flags == prev_flags)
      continueValues(r, seg, t, &pos, &rot, &scale);
    else
      segmentValues(r, seg, t, &pos, &rot, &scale);
    have |= seg.flags;
    prev_flags = seg.flags;
    cursor = at;
    seg_time = t;
    ++counter;
    if (time <= seg.end) break;
  }
  qEffAnimSetF32(r, 20, seg_time);
  qEffAnimSetI32(r, 24, cursor);
  qEffAnimSetI32(r, 28, counter - 1);
  if (have & QEFF_SEGMENT_TRANSLATE) qEffAnimMoveNode(n, pos, false);
  if (have & QEFF_SEGMENT_ROTATE) {
    // A zero quaternion from a damaged file turns nothing.
    Quaternion unit{1, 0, 0, 0};
    if (qMthQuatNormSquared(&rot) > 1e-12f) qMthQuatNormalize(&rot, &unit);
    Angles angles;
    qMthQuatToAngles(&unit, &angles);
    qEffAnimTurnNode(n, angles, false);
  }
  if ((have & QEFF_SEGMENT_SCALE) && object3d(n)) setScale(n, scale);
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

namespace {

// Aim and stretch: the start or end point this frame. A frozen one is
// computed on the first frame and kept in the sequence as a world point; the
// record keeps its authored point for the next pass. One the sequence lost
// (a restored game) is computed again.
Vec3 aimPoint(const Animation* a, AnimSequence* s, const uint8_t* r, bool end) {
  const uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  const int offset = end ? 36 : 24;
  const bool frozen = flags & (end ? 0x80 : 0x4);
  const uint8_t bit = end ? 2 : 1;
  if (frozen && !qEffAnimFirstFrame(s) && (s->frozen_set & bit)) return s->frozen[end ? 1 : 0];
  Vec3 p{0, 0, 0};
  if (flags & (end ? 0x100 : 0x8))
    p = qEffAnimVec(r, offset);
  else if (flags & (end ? 0x200 : 0x10))
    p = end ? a->activation_vector : a->activation_position;
  Node* ref = nullptr;
  if (flags & (end ? 0x20 : 0x1)) ref = qEffAnimEventNode(a, qEffAnimI16(r, end ? 20 : 18));
  else if (flags & (end ? 0x40 : 0x2)) ref = end ? a->activation_target : a->activation_node;
  qEffAnimToWorld(ref, &p);
  if (frozen) {
    s->frozen[end ? 1 : 0] = p;
    s->frozen_set |= bit;
  }
  return p;
}

float fraction(const uint8_t* r, uint32_t flags, uint32_t fixed, uint32_t growing, int at, float t, float deflt) {
  if (flags & growing) {
    float first = qEffAnimF32(r, at), last = qEffAnimF32(r, at + 4), f = first + qEffAnimF32(r, at + 8) * t;
    // Growing either way, it stops at its last value.
    if ((last >= first && f > last) || (last < first && f < last)) f = last;
    return f;
  }
  if (flags & fixed) return qEffAnimF32(r, at);
  return deflt;
}

}  // namespace

int qEffEvAimStretch(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI16(r, 16));
  const uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, 12));
  const float duration = qEffAnimF32(r, 80);
  Vec3 from = aimPoint(a, s, r, false);
  Vec3 to = aimPoint(a, s, r, true);
  float t = s->event_clock < duration ? s->event_clock : duration;
  if (t < 0) t = 0;
  float fs = fraction(r, flags, 0x400, 0x800, 48, t, 0.0f);
  float fe = fraction(r, flags, 0x1000, 0x2000, 64, t, 1.0f);
  Vec3 line = qMthVecSub(to, from);
  Vec3 p0 = qMthVecAdd(from, qMthVecScale(line, fs));
  float length = qMthFastSqrt(qMthVecDot(line, line)) * (fe - fs);
  if (length < 0) length = 0;
  if (movable(n)) {
    qEffAnimMoveNode(n, p0, false);
    Angles aim;
    qMthAnglesTo(&from, &to, &aim);
    qEffAnimTurnNode(n, aim, false);
    if (object3d(n)) {
      Vec3 sc = scaleOf(n);
      setScale(n, {sc.x, sc.y, length});
    }
  }
  bool done = false;
  qEffAnimTimedStep(s, duration, &done);
  if (done && (flags & 0x8000) && length <= qEffAnimF32(r, 84)) {
    qeff_anim_budget = 0;  // held: it takes the frame as a running event does
    return QEFF_EVENT_CONTINUE;
  }
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

// The ballistic motion event: a launch given or drawn from the random table,
// gravity, landings on the ground below with bounces, and the spin, tumble,
// growth and fade that ride along.
#include <cmath>
#include <cstring>

#include "qClass/kwCamera.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnimHandlers.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"

namespace {

// Moves one node per event by a velocity and an acceleration kept in the event's own record, which
// carries them from frame to frame. firstFrame fills that state from the authored values;
// qEffEvMotion then takes the frame's time, moves the node, looks for ground, updates the velocity
// and applies the turning, growth and fade the flags ask for. A landing can play a sound, ready a
// waiting sequence, and either damps the velocity or ends the event.
enum : uint32_t {
  kGround = 0x1,
  kAddVelocity = 0x2,
  kGiven = 0x4,
  kRandom = 0x8,
  kSpin = 0x20,
  kTumbleMove = 0x40,
  kTumble = 0x80,
  kGrow = 0x100,
  kFade = 0x200,
  kTimeLimit = 0x400,
  kStartSequence = 0x800,
  kLandingSound = 0x1000,
  kWorldGravity = 0x2000,
  kNoGroundTest = 0x4000
};

// Offsets of the record's fields and of the state it keeps.
enum {
  // The launch ranges are pairs of floats, low then high, four bytes apart. Authored rates and the
  // running values named Now are kept apart, so a new first frame can start again from the
  // authored ones.
  kFlags = 12, kNode = 16, kGravity = 24, kOpacityRate = 28, kHeading = 32, kElevation = 40, kSpeed = 48,
  kAccel = 56, kLaunchVel = 64, kLaunchAcc = 76, kVel = 88, kAcc = 100, kDirection = 112, kTumbleRate = 124,
  kTumbleChange = 128, kTumbleNow = 132, kSpinRate = 136, kSpinChange = 148, kSpinNow = 160, kScaleRate = 172,
  kScaleChange = 184, kScaleNow = 196, kSequenceName = 208, kSequenceBound = 240, kSound = 242,
  kFullVolumeSpeed = 244, kTimeOrFall = 248
};

// After this long without ground below, a falling node is given up.
constexpr float kFallLimit = 15.0f;

float drawn(const uint8_t* r, int at) {
  float lo = qEffAnimF32(r, at), hi = qEffAnimF32(r, at + 4);
  return lo + qEffAnimRandom() * (hi - lo);
}

// A world vector in the node's own space: the node-to-world rotation's transpose.
Vec3 intoNode(Node* n, const Vec3& v) {
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  kwNodeBuildNodeToAncestorMatrix(n, 1);
  Matrix34 top;
  qMthGetTop(&top);
  qMthPop();
  return qMthRotateVectorInverse(top, v);
}

void firstFrame(Animation* a, Node* n, uint8_t* r, uint32_t flags) {
  Vec3 vel{0, 0, 0}, acc{0, 0, 0};
  if (flags & kGiven) {
    vel = qEffAnimVec(r, kLaunchVel);
    acc = qEffAnimVec(r, kLaunchAcc);
  } else if (flags & kRandom) {
    float heading = drawn(r, kHeading) * kQMthPi / 180.0f;
    float elevation = drawn(r, kElevation);
    float speed = drawn(r, kSpeed);
    float accel = drawn(r, kAccel);
    // Elevation is split linearly, not by sine and cosine: 90 degrees gives straight up, and 45
    // gives e = 0.5, so a speed of 10 becomes 5 upward and 5 along the heading.
    float e = elevation / 90.0f;
    Vec3 f;
    qMthForwardVectorXZ(&f, heading);
    Vec3 dir{(1 - std::fabs(e)) * f.x, e, (1 - std::fabs(e)) * f.z};
    vel = qMthVecScale(dir, speed);
    acc = qMthVecScale(dir, accel);
  }
  const float gravity = qEffAnimF32(r, kGravity);
  // Gravity is added as it stands, so a negative value pulls down. Here it acts along y in the
  // node's own space; with kWorldGravity it is turned into that space further down instead.
  if ((flags & kGround) && !(flags & kWorldGravity)) acc.y += gravity;
  if ((flags & kAddVelocity) && (a->flags & QEFF_ANIM_HAS_VELOCITY)) vel = qMthVecAdd(vel, intoNode(n, a->velocity));
  if ((flags & kGround) && (flags & kWorldGravity)) acc = qMthVecAdd(acc, intoNode(n, {0, gravity, 0}));
  qEffAnimSetVec(r, kVel, vel);
  qEffAnimSetVec(r, kAcc, acc);
  if (flags & (kTumbleMove | kTumble)) qEffAnimSetF32(r, kTumbleNow, qEffAnimF32(r, kTumbleRate));
  if (flags & kSpin) qEffAnimSetVec(r, kSpinNow, qEffAnimVec(r, kSpinRate));
  if (flags & kGrow) qEffAnimSetVec(r, kScaleNow, qEffAnimVec(r, kScaleRate));
  // Without a time limit the field counts the time spent without ground.
  if (!(flags & kTimeLimit)) qEffAnimSetF32(r, kTimeOrFall, 0);
}

// The ground height nearest the node's, with the root's own surface out of
// the test; false when there is none.
bool groundBelow(Animation* a, const Vec3& at, float* ground) {
  Node* world = qEffGetWorld();
  if (!world) return false;
  Node* root = a->root;
  uint32_t saved = root ? root->flags & KW_ALTITUDE_SURFACE : 0;
  // The saved bit is put back right after the query, ahead of the later returns; otherwise the
  // root would stay out of other altitude queries too.
  if (root) root->flags &= ~KW_ALTITUDE_SURFACE;
  KWHitList hits;
  hits.count = 0;
  int found = kwDIAltitude(world, &hits, at.x, at.y, at.z) == 0 && hits.count > 0;
  if (root) root->flags |= saved;
  if (!found) return false;
  int best = 0;
  int count = hits.count < KW_MAX_HITS ? hits.count : KW_MAX_HITS;
  // Nearest counts both ways: for a node at height 6 with surfaces at 2 and 7, the one at 7 is
  // taken.
  for (int i = 1; i < count; ++i)
    if (std::fabs(hits.hits[i].point.y - at.y) < std::fabs(hits.hits[best].point.y - at.y)) best = i;
  *ground = hits.hits[best].point.y;
  return true;
}

void startWaitingSequence(Animation* a, uint8_t* r) {
  if (!a->sequences) return;
  int bound = qEffAnimI16(r, kSequenceBound);
  if (bound < 0 || bound >= a->sequence_count) {
    char name[QEFF_ANIM_NAME_SIZE];
    std::memcpy(name, r + kSequenceName, sizeof name);
    name[sizeof name - 1] = '\0';
    bound = -1;
    for (int i = 0; i < a->sequence_count; ++i)
      if (std::strcmp(a->sequences[i].name, name) == 0) {
        bound = i;
        break;
      }
    if (bound < 0) return;
    qEffAnimSetI16(r, kSequenceBound, static_cast<int16_t>(bound));
  }
  if (a->sequences[bound].run_state == QEFF_SEQ_WAITING) a->sequences[bound].run_state = QEFF_SEQ_READY;
}

void landingSound(Animation* a, const uint8_t* r, const Vec3& at, float speed) {
  int index = qEffAnimI16(r, kSound);
  if (!a->sound_refs || index < 1 || index >= a->sound_ref_count || !a->sound_refs[index].sound) return;
  float full = qEffAnimF32(r, kFullVolumeSpeed);
  // A negative setting means ten times gravity: with gravity at -9.8 full volume is reached at 98,
  // so a landing at 49 plays at half volume.
  if (full < 0) full = qEffAnimF32(r, kGravity) * 10.0f;
  full = std::fabs(full);
  // No full-volume speed: full volume.
  float volume = full > 0 ? speed / full : 1.0f;
  if (volume > 1) volume = 1;
  qSndPlay3D(a->sound_refs[index].sound, &at, volume, nullptr);
}

}  // namespace

int qEffEvMotion(Animation* a, AnimSequence* s, uint8_t* r) {
  Node* n = qEffAnimEventNode(a, qEffAnimI16(r, kNode));
  if (!n || !n->class_data || (n->class_type != KW_CLASS_CAMERA && n->class_type != KW_CLASS_OBJECT3D))
    return QEFF_EVENT_DONE;
  const uint32_t flags = static_cast<uint32_t>(qEffAnimI32(r, kFlags));
  if (qEffAnimFirstFrame(s)) firstFrame(a, n, r, flags);

  bool done = false;
  float t;
  if (flags & kTimeLimit) {
    t = qEffAnimTimedStep(s, qEffAnimF32(r, kTimeOrFall), &done);
  } else {
    // Without a time limit the step takes all the budget that is left; a negative budget counts as
    // no time.
    t = qeff_anim_budget > 0 ? qeff_anim_budget : 0;
    qeff_anim_budget = 0;
  }
  Vec3 vel = qEffAnimVec(r, kVel);
  Vec3 move = qMthVecScale(vel, t);
  bool landed = false;
  if ((flags & kGround) && !(flags & kNoGroundTest) && move.y < 0) {
    Vec3 at{0, 0, 0};
    kwNodeGetWorldPosition(n, &at);
    float ground = 0;
    if (groundBelow(a, at, &ground)) {
      if (at.y + move.y < ground) {
        float hspeed = std::sqrt(vel.x * vel.x + vel.z * vel.z);
        // From height 1 with a step of -3 over ground at 0, a node with almost no sideways speed
        // gets move.y = -1 and stops on the ground. One moving sideways at 0.1 or more gets half
        // the step back, -1 + 1.5 = 0.5, and ends at 1.5.
        move.y = ground - at.y + (hspeed >= 0.1f ? 0.5f * std::fabs(move.y) : 0.0f);
        landed = true;
      }
    } else if (!(flags & kTimeLimit)) {
      // Only downward steps with no ground found add to this time, and finding ground later does
      // not set it back.
      float fallen = qEffAnimF32(r, kTimeOrFall) + t;
      qEffAnimSetF32(r, kTimeOrFall, fallen);
      if (fallen > kFallLimit) done = true;
    }
  }
  qEffAnimMoveNode(n, move, true);
  Vec3 acc = qEffAnimVec(r, kAcc);
  if (landed) {
    // Speed and acceleration are compared as squares: landing at 20 against an acceleration of 10
    // is 400 to 100 and the motion goes on, while landing at 6 is 36 to 100 and ends it.
    float speed_sq = qMthVecDot(vel, vel);
    if (flags & kLandingSound) {
      Vec3 at{0, 0, 0};
      kwNodeGetWorldPosition(n, &at);
      landingSound(a, r, at, std::sqrt(speed_sq));
    }
    if (flags & kStartSequence) startWaitingSequence(a, r);
    // The bounce keeps a fifth of the speed, still downward: the ground test
    // holds the node on the ground until the speed falls below the acceleration.
    if (speed_sq >= qMthVecDot(acc, acc)) vel = qMthVecScale(vel, 0.2f);
    else done = true;
  }
  vel = qMthVecAdd(vel, qMthVecScale(acc, t));
  qEffAnimSetVec(r, kVel, vel);

  if (flags & kSpin) {
    Vec3 spin = qEffAnimVec(r, kSpinNow);
    qEffAnimTurnNode(n, qMthVecScale(spin, t), true);
    qEffAnimSetVec(r, kSpinNow, qMthVecAdd(spin, qMthVecScale(qEffAnimVec(r, kSpinChange), t)));
  }
  const float k = qEffAnimF32(r, kTumbleNow);
  if (flags & kTumbleMove) {
    // This tumble follows the distance moved, not the time: a step of 2 along z at a rate of 30
    // turns the node by 60 about x. Without a launch flag it adds nothing.
    Vec3 m = (flags & (kGiven | kRandom)) ? move : Vec3{0, 0, 0};
    if (n->class_type == KW_CLASS_OBJECT3D) kwObject3DAddRotate(n, m.z * k, 0, -m.x * k);
  }
  if (flags & kTumble) {
    Vec3 d = qEffAnimVec(r, kDirection);
    qEffAnimTurnNode(n, {t * k * d.z, 0, -t * k * d.x}, true);
    qEffAnimSetF32(r, kTumbleNow, k + t * qEffAnimF32(r, kTumbleChange));
  }
  if (flags & kGrow) {
    Vec3 rate = qEffAnimVec(r, kScaleNow);
    qEffAnimGrowScale(n, qMthVecScale(rate, t));
    qEffAnimSetVec(r, kScaleNow, qMthVecAdd(rate, qMthVecScale(qEffAnimVec(r, kScaleChange), t)));
  }
  if (flags & kFade) qEffAnimAddOpacity(n, t * qEffAnimF32(r, kOpacityRate));
  return done ? QEFF_EVENT_DONE : QEFF_EVENT_CONTINUE;
}

// What the starts, the ends and the sequence control give before they are
// built: a start only marks the animation running with the runner's
// callback; a reset makes it idle.
#include "qClass/kwNode.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"

Animation* _qEffAnimActivate(Animation* a, Node*, float vx, float vy, float vz) {
  if (!a || (a->state != QEFF_ANIM_IDLE && a->state != QEFF_ANIM_ENDED)) return nullptr;
  if (!a->action_node && !qEffAnimCreateActionNode(a)) return nullptr;
  a->velocity = {vx, vy, vz};
  a->clock = 0;
  for (int i = 0; i < a->sequence_count; ++i) {
    AnimSequence& s = a->sequences[i];
    s.current = s.events;
    s.seq_clock = s.event_clock = s.loop_time = 0;
    s.loop_count = 0;
  }
  a->action_node->environment_data = a;
  kwNodeSetActionCallback(a->action_node, qEffAnimTick);
  a->state = QEFF_ANIM_RUNNING;
  return a;
}

Animation* qEffAnimActivate(Animation* a, Node* node, float vx, float vy, float vz) {
  return _qEffAnimActivate(a, node, vx, vy, vz);
}

int _qEffAnimReset(Animation* a, Node*, int) {
  if (!a || a->state == QEFF_ANIM_INVALID) return -1;
  if (a->action_node) kwNodeSetActionCallback(a->action_node, nullptr);
  if (a->state != QEFF_ANIM_ENDED_MARKED) a->state = QEFF_ANIM_IDLE;
  a->damage_left = a->damage_start;
  return 0;
}

void qEffAnimSetDamageTrigger(Animation*) {}

// Events 22-41 wait for the sequence control.
AnimEventHandler qEffAnimControlHandler(int) { return nullptr; }

// Until the starts are built every form starts as the plain one, with the
// activation fields set, and an end stops the animation at once.
namespace {
Animation* startWith(Animation* a, Node* node, Node* reference, Vec3 position, Node* target, Vec3 vector) {
  Animation* run = _qEffAnimActivate(a, node, 0, 0, 0);
  if (!run) return nullptr;
  run->activation_node = reference;
  run->activation_position = position;
  run->activation_target = target;
  run->activation_vector = vector;
  return run;
}
}  // namespace

Animation* _qEffAnimActivateAt(Animation* a, Node* node, float px, float py, float pz, float, float, float, float,
                               float, float) {
  return startWith(a, node, nullptr, {px, py, pz}, nullptr, {});
}
Animation* qEffAnimActivateAt(Animation* a, Node* node, float px, float py, float pz, float rx, float ry, float rz,
                              float vx, float vy, float vz) {
  return _qEffAnimActivateAt(a, node, px, py, pz, rx, ry, rz, vx, vy, vz);
}
Animation* _qEffAnimActivateRelative(Animation* a, Node* node, Node* reference, const Vec3* offset, const Vec3*) {
  return startWith(a, node, reference, offset ? *offset : Vec3{}, nullptr, {});
}
Animation* qEffAnimActivateRelative(Animation* a, Node* node, Node* reference, const Vec3* offset,
                                    const Vec3* velocity) {
  return _qEffAnimActivateRelative(a, node, reference, offset, velocity);
}
Animation* _qEffAnimActivateTargeted(Animation* a, Node* node, Node* reference, const Vec3* position, Node* target,
                                     const Vec3* vector) {
  return startWith(a, node, reference, position ? *position : Vec3{}, target, vector ? *vector : Vec3{});
}
Animation* qEffAnimActivateTargeted(Animation* a, Node* node, Node* reference, const Vec3* position, Node* target,
                                    const Vec3* vector) {
  return _qEffAnimActivateTargeted(a, node, reference, position, target, vector);
}

void qEffAnimStop(Animation* a, Node* node) { _qEffAnimReset(a, node, 1); }

void qEffAnimEnd(Animation* a) {
  if (!a || (a->state != QEFF_ANIM_RUNNING && a->state != QEFF_ANIM_RUNNING_MARKED)) return;
  if (a->action_node) kwNodeSetActionCallback(a->action_node, nullptr);
  a->state = a->state == QEFF_ANIM_RUNNING_MARKED ? QEFF_ANIM_ENDED_MARKED : QEFF_ANIM_ENDED;
}

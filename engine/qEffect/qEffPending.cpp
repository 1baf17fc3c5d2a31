// What the effects and the animation runner give before they are built:
// no effect is loaded, so none is found; a start only marks the animation
// running with the runner's callback, which does nothing yet; a reset makes
// it idle. Tree copies wait for the scene graph's deep copy.
#include "qClass/kwNode.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffect.h"

int qEffFindEffect(const char*) { return -1; }

void qEffAnimTick(Node*) {}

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

Node* qEffAnimCopyTree(Node*) { return nullptr; }
void qEffAnimDeleteTree(Node*) {}

// The runner's debug frame marker waits for the runner.
void qEffAnimSetDebugFrame() {}

// Starting, ending, resetting and stopping animations: the instances that a
// busy animation makes, rebinding to another node, prerequisites, roots
// added to the world, the end delay, the reset sequence, damage triggers and
// the game's hooks.
#include <cmath>
#include <cstring>

#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"

namespace {

// Both running states count. The marked one differs in how it ends: it goes to
// QEFF_ANIM_ENDED_MARKED, from which chooseInstance starts nothing.
bool running(const Animation* a) { return a->state == QEFF_ANIM_RUNNING || a->state == QEFF_ANIM_RUNNING_MARKED; }
// An end delay of -99: never ends by itself and never restarts while it runs or has ended.
bool neverEnds(const Animation* a) { return std::fabs(a->end_delay + 99.0f) < 0.1f; }
// An instance a new run may take.
bool available(const Animation* a) {
  // A record still in its reset sequence is not free even though its state no longer says running.
  // An ended one is free unless its end delay is the -99 kind.
  return !running(a) && !a->resetting && a->state != QEFF_ANIM_INVALID && a->state != QEFF_ANIM_ENDED_MARKED &&
         !(a->state == QEFF_ANIM_ENDED && neverEnds(a));
}
// Each axis is compared with 0.01, so (0.005, 0, 0) counts as no velocity.
bool velocityGiven(const Vec3& v) { return std::fabs(v.x) > 0.01f || std::fabs(v.y) > 0.01f || std::fabs(v.z) > 0.01f; }

void report(const char* format, const char* a, const char* b = "") {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, format, a, b);
}

// A byte copy: pointers inside the entries still lead to the source's data until the caller
// replaces them. An empty list gives null.
template <typename T>
T* dupList(const T* list, int count) {
  if (!list || count <= 0) return nullptr;
  T* out = static_cast<T*>(qUtlMalloc(count * static_cast<int>(sizeof(T))));
  std::memcpy(static_cast<void*>(out), list, static_cast<size_t>(count) * sizeof(T));
  return out;
}

// A sequence with event data of its own, its current event at the same place.
void dupSequence(AnimSequence* s) {
  if (!s->events || s->event_size == 0) {
    s->events = s->current = nullptr;
    return;
  }
  const uint8_t* from = s->events;
  // The offset has to be taken while events still points at the old buffer, because current points
  // into that one. An event 24 bytes in stays 24 bytes in.
  ptrdiff_t at = s->current ? s->current - s->events : 0;
  s->events = static_cast<uint8_t*>(qUtlMalloc(static_cast<int>(s->event_size)));
  std::memcpy(s->events, from, s->event_size);
  s->current = s->events + at;
}

// Compares the node's own description, not the entry's name, and skips entries without a node.
Node* findCreated(AnimCreatedNode* list, int count, const char* name) {
  for (int i = 1; list && i < count; ++i)
    if (list[i].node && std::strcmp(list[i].node->desc, name) == 0) return list[i].node;
  return nullptr;
}

// As at load: below the root, among the record's own lights and sound nodes, then anywhere.
void bindTrigger(Animation* a) {
  a->trigger = nullptr;
  if (!a->trigger_name[0]) return;
  // The order decides which node wins when a name occurs more than once: the one nearest to this
  // record is preferred. A name found nowhere leaves the trigger null, and no damage handler is
  // then set for it.
  if (a->root) a->trigger = kwNodeFindDescendant(a->root, a->trigger_name);
  if (!a->trigger) a->trigger = findCreated(a->lights, a->light_count, a->trigger_name);
  if (!a->trigger) a->trigger = findCreated(a->sound_nodes, a->sound_node_count, a->trigger_name);
  if (!a->trigger) a->trigger = kwListFindNode(KW_LIST_ALL, a->trigger_name);
}

// An instance's own lights and sound nodes, named as the record's.
int createNodes(Animation* a) {
  // The entries arrive as byte copies, so their node pointers are replaced with new nodes here and
  // in_world is cleared to match. The new nodes start inactive, and the sequence events switch
  // them on.
  for (int i = 1; a->lights && i < a->light_count; ++i) {
    a->lights[i].node = kwLightNew();
    a->lights[i].in_world = 0;
    if (!a->lights[i].node) return -1;
    kwNodeSetDescription(a->lights[i].node, a->lights[i].name);
    kwNodeSetActive(a->lights[i].node, 0);
  }
  for (int i = 1; a->sound_nodes && i < a->sound_node_count; ++i) {
    a->sound_nodes[i].node = kwSoundNew();
    a->sound_nodes[i].in_world = 0;
    if (!a->sound_nodes[i].node) return -1;
    kwNodeSetDescription(a->sound_nodes[i].node, a->sound_nodes[i].name);
    // The sound gets the entry's name twice: as the node's description, which findCreated
    // compares, and as the name of the sound itself.
    kwSoundSetName(a->sound_nodes[i].node, a->sound_nodes[i].name);
    kwNodeSetActive(a->sound_nodes[i].node, 0);
  }
  return 0;
}

void freeCreated(AnimCreatedNode* list, int count) {
  for (int i = 1; list && i < count; ++i) {
    Node* n = list[i].node;
    // The entry is cleared before the node goes, so the list does not keep a pointer to freed
    // memory.
    list[i].node = nullptr;
    if (!n || !kwNodeInUse(n)) continue;
    // The node leaves its world and its parents before it is freed, so neither is left pointing at
    // it.
    kwWorldReleaseMember(n);
    kwNodeDetach(n);
    kwNodeFree(n);
  }
}

// An instance that could not be made: everything it owns goes.
void freeInstance(Animation* inst) {
  freeCreated(inst->lights, inst->light_count);
  freeCreated(inst->sound_nodes, inst->sound_node_count);
  // The root is deleted only if it was copied for this instance; otherwise it is still the tree of
  // the record it was copied from.
  if ((inst->flags & QEFF_ANIM_TREE_COPIED) && inst->root && kwNodeInUse(inst->root)) qEffAnimDeleteTree(inst->root);
  qEffAnimFreeRecordLists(inst);
  qUtlFree(inst);
}

// A new instance copied from the last one of the chain, linked after it.
// With copy_tree it runs on a copy of that one's node tree (an animation
// whose root is added to the world); without, the caller rebinds it to a node.
Animation* makeInstance(Animation* first, bool copy_tree) {
  // New instances go at the end of the chain and are copied from the record found there.
  Animation* last = first;
  while (last->next_instance) last = last->next_instance;
  auto* inst = static_cast<Animation*>(qUtlMalloc(static_cast<int>(sizeof(Animation))));
  std::memcpy(static_cast<void*>(inst), last, sizeof(Animation));
  // After the memcpy the lists still belong to the source. Each is duplicated, so that a run
  // changes its own indexes, rates and event positions and not those of another run.
  inst->node_states = dupList(last->node_states, last->node_state_count);
  inst->node_refs = dupList(last->node_refs, last->node_ref_count);
  inst->lights = dupList(last->lights, last->light_count);
  inst->sound_nodes = dupList(last->sound_nodes, last->sound_node_count);
  inst->sound_refs = dupList(last->sound_refs, last->sound_ref_count);
  inst->effect_refs = dupList(last->effect_refs, last->effect_ref_count);
  inst->prereqs = dupList(last->prereqs, last->prereq_count);
  inst->children = dupList(last->children, last->child_count);
  inst->sequences = dupList(last->sequences, last->sequence_count);
  for (int i = 0; inst->sequences && i < inst->sequence_count; ++i) dupSequence(&inst->sequences[i]);
  dupSequence(&inst->reset);
  // Children started by the source belong to its run. Left in place, they would be ended when this
  // instance finishes.
  for (int i = 1; inst->children && i < inst->child_count; ++i) inst->children[i].instance = nullptr;
  inst->next_instance = nullptr;
  inst->action_node = nullptr;
  inst->world_root = nullptr;
  // An end callback is meant for one run and is dropped here, while the ordinary callback set by
  // qEffAnimSetCallback is inherited with the copy.
  inst->end_callback = nullptr;
  inst->end_user = nullptr;
  inst->resetting = 0;
  inst->state = QEFF_ANIM_IDLE;
  inst->clock = 0;
  inst->damage_left = inst->damage_start;
  // These flags describe what the source has done with its tree and its world. Kept, they would
  // make the copy take out or delete a root that is not its own.
  inst->flags &= ~(QEFF_ANIM_ROOT_ADDED | QEFF_ANIM_RESTORING | QEFF_ANIM_TREE_COPIED | QEFF_ANIM_RESTORED);
  if (createNodes(inst) != 0) {
    report("ERROR:\n  Creating Animation Lights and Sounds: %s%s\n", inst->name);
    freeInstance(inst);
    return nullptr;
  }
  if (copy_tree) {
    Node* tree = last->root ? qEffAnimCopyTree(last->root) : nullptr;
    if (!tree) {
      report("ERROR:\n  Copying Animation Node Tree: %s%s\n", inst->name);
      freeInstance(inst);
      return nullptr;
    }
    inst->root = tree;
    inst->flags |= QEFF_ANIM_TREE_COPIED;
    bindTrigger(inst);
    if (qEffAnimBindNodes(inst) != 0) {
      freeInstance(inst);
      return nullptr;
    }
  }
  // The link is made last, so an instance that failed on the way is freed without having been in
  // the chain.
  last->next_instance = inst;
  return inst;
}

// The instance runs on `node`: its references are looked up again below it.
// A failure keeps the binding it had.
int rebind(Animation* a, Node* node) {
  if (node == a->root) return 0;
  Node* old_root = a->root;
  Node* old_trigger = a->trigger;
  // Binding writes into these lists, so copies are kept to put them back if it fails partway.
  AnimNodeState* states = dupList(a->node_states, a->node_state_count);
  AnimNodeRef* refs = dupList(a->node_refs, a->node_ref_count);
  a->root = node;
  bindTrigger(a);
  if (qEffAnimBindNodes(a) != 0) {
    a->root = old_root;
    a->trigger = old_trigger;
    if (states) std::memcpy(a->node_states, states, a->node_state_count * sizeof(AnimNodeState));
    if (refs) std::memcpy(a->node_refs, refs, a->node_ref_count * sizeof(AnimNodeRef));
    qUtlFree(states);
    qUtlFree(refs);
    return -1;
  }
  qUtlFree(states);
  qUtlFree(refs);
  // A tree copied for this record is no longer what it runs on.
  if ((a->flags & QEFF_ANIM_TREE_COPIED) && old_root && kwNodeInUse(old_root) && !kwNodeHasAncestor(node, old_root)) {
    kwNodeDetach(old_root);
    qEffAnimDeleteTree(old_root);
  }
  // The new root came from the caller. With the flag left on, the next rebind would delete the
  // caller's tree.
  a->flags &= ~QEFF_ANIM_TREE_COPIED;
  return 0;
}

// Each required prerequisite must hold, and at least prereq_minimum of the optional ones. With a
// minimum of 2 and three optional entries, two that hold are enough and one is not. An empty list
// passes when the minimum is 0.
bool prerequisitesHold(Animation* a) {
  int held = 0;
  for (int i = 1; a->prereqs && i < a->prereq_count; ++i) {
    AnimPrerequisite& p = a->prereqs[i];
    bool holds = false;
    if (p.kind == QEFF_PREREQ_ANIMATION) {
      if (!p.animation) p.animation = qEffAnimFind(p.name);
      // An animation that cannot be found refuses the start even when the entry is optional. One
      // that is found is cached in the entry.
      if (!p.animation) return false;
      // A state other than idle counts as started, so an animation that has ended and was not
      // reset still satisfies this.
      holds = p.animation->state != QEFF_ANIM_IDLE;
    } else if (p.kind == QEFF_PREREQ_NODE) {
      // The flag is reduced to 0 or 1 because p.active is compared as a number.
      holds = p.node && ((p.node->flags & KW_ACTIVE) ? 1 : 0) == p.active;
    }
    if (!p.optional && !holds) return false;
    if (p.optional && holds) ++held;
  }
  return held >= a->prereq_minimum;
}

// Rewinds to the first event with clocks and loop counters cleared. The run state comes from the
// caller: begin() passes the sequence's own start state, while a reset passes ready.
void restartSequence(AnimSequence* s, uint8_t run_state) {
  s->current = s->events;
  s->seq_clock = s->event_clock = 0;
  s->loop_time = 0;
  s->loop_count = 0;
  s->run_state = run_state;
}

// The root goes into the animation world unless it is already in a world
// or is a camera's tree; then the clock, node states and sequences start over.
bool begin(Animation* a) {
  if (!a->root) return false;
  Node* top = kwNodeGetRoot(a->root);
  if (!top) return false;
  if (top->class_type == KW_CLASS_WORLD || top->class_type == KW_CLASS_CAMERA) {
    // Still in the world from a run whose reset has not finished: ours to take out.
    if (!(a->flags & QEFF_ANIM_ROOT_ADDED) || top != qEffAnim.world) {
      a->flags &= ~QEFF_ANIM_ROOT_ADDED;
      a->world_root = nullptr;
    }
  } else {
    // The top of the tree is added, not the root itself, and is remembered in world_root, which
    // finish() removes and placeRoot moves.
    if (!qEffAnim.world || kwNodeAddChild(qEffAnim.world, top) != KW_OK) return false;
    a->flags |= QEFF_ANIM_ROOT_ADDED;
    a->world_root = top;
  }
  a->clock = 0;
  // Saved before the run's events change the nodes, since a restoring reset writes these values
  // back.
  qEffAnimSaveNodeStates(a);
  for (int i = 0; a->sequences && i < a->sequence_count; ++i)
    restartSequence(&a->sequences[i], a->sequences[i].start_state);
  if (!a->action_node && !qEffAnimCreateActionNode(a)) return false;
  a->action_node->environment_data = a;
  // Set on every start because the end delay and the reset put their own callbacks on this node,
  // and finish() clears it.
  kwNodeSetActionCallback(a->action_node, qEffAnimTick);
  a->state = QEFF_ANIM_RUNNING;
  return true;
}

// Which record a start runs on, or null when it is refused.
Animation* chooseInstance(Animation* a, Node* node) {
  switch (a->state) {
    case QEFF_ANIM_RUNNING:
    case QEFF_ANIM_ENDED:
      if (neverEnds(a)) return nullptr;
      // An ended record can be used again directly. Just a running one needs an instance.
      if (a->state == QEFF_ANIM_ENDED) return a;
      // The running record has its tree in the world, and a second run at the same time needs a
      // tree of its own. A free instance is preferred to a new copy.
      if (a->flags & QEFF_ANIM_ROOT_ADDED) {
        for (Animation* i = a->next_instance; i; i = i->next_instance)
          if (available(i)) return i;
        return makeInstance(a, true);
      }
      // A root that this record did not add is not copied, so another run makes sense only on a
      // different node. A node that some instance already runs on is refused, which keeps two runs
      // from driving the same node.
      if (!node) return nullptr;
      for (Animation* i = a; i; i = i->next_instance)
        if (running(i) && i->root == node) return nullptr;
      for (Animation* i = a->next_instance; i; i = i->next_instance)
        if (available(i)) return i;
      return makeInstance(a, false);
    case QEFF_ANIM_ENDED_MARKED:
    case QEFF_ANIM_INVALID:
    case QEFF_ANIM_RUNNING_MARKED:
      return nullptr;
    default:
      return a;
  }
}

// The steps depend on their order. Rebinding comes first so that prerequisites, reset and begin()
// all see the new node's references, and the reset before a start comes ahead of begin(), which
// saves the node states afresh.
Animation* start(Animation* a, Node* node) {
  if (!a) return nullptr;
  Animation* inst = chooseInstance(a, node);
  // A reset that takes several frames still owns the action node, so a start is refused until it
  // is over.
  if (!inst || inst->resetting) return nullptr;
  if (node && rebind(inst, node) != 0) return nullptr;
  if (!prerequisitesHold(inst)) return nullptr;
  if (inst->flags & QEFF_ANIM_RESET_BEFORE_START) _qEffAnimReset(inst, nullptr, 1);
  if (!begin(inst)) return nullptr;
  return inst;
}

// A root this start added to the world stands at the position and, unless
// the record keeps its rotation, turned to the angles.
void placeRoot(Animation* a, const Vec3& position, const Vec3& rotation) {
  // Needs begin() to have run, which sets the flag and world_root. A root that was already in a
  // world is left where it stands.
  if (!(a->flags & QEFF_ANIM_ROOT_ADDED) || !a->world_root || a->world_root->class_type != KW_CLASS_OBJECT3D) return;
  kwObject3DTranslate(a->world_root, position.x, position.y, position.z);
  if (!(a->flags & QEFF_ANIM_KEEP_ROTATION)) kwObject3DRotate(a->world_root, rotation.x, rotation.y, rotation.z);
}

void setVelocity(Animation* a, const Vec3& v) {
  a->velocity = v;
  // The vector is stored as given, but a tiny one clears the flag, so a run does not keep the flag
  // from an earlier start.
  if (velocityGiven(v))
    a->flags |= QEFF_ANIM_HAS_VELOCITY;
  else
    a->flags &= ~QEFF_ANIM_HAS_VELOCITY;
}

// Written at every start, so nothing remains from an earlier activation when a targeted event
// hands these values on.
void setActivation(Animation* a, Node* node, const Vec3& position, Node* target, const Vec3& vector) {
  a->activation_node = node;
  a->activation_position = position;
  a->activation_target = target;
  a->activation_vector = vector;
}

void callEnd(Animation* a) {
  QEffAnimEndCallback fn = a->end_callback;
  void* user = a->end_user;
  // Cleared before the call, so the callback comes once per run and may itself set a new one
  // without losing it.
  a->end_callback = nullptr;
  a->end_user = nullptr;
  if (fn) fn(a, user);
}

// What every way out of a run does: the root leaves the world, the lights
// and sound nodes go dark, children that end with this one end, and the
// action node's callback stops.
void finish(Animation* a, uint8_t state) {
  if (a->flags & QEFF_ANIM_ROOT_ADDED) {
    // The root may have been freed during the run, so it is checked before the world is asked to
    // drop it.
    if (a->world_root && kwNodeInUse(a->world_root) && qEffAnim.world)
      kwNodeDeleteChild(qEffAnim.world, a->world_root);
    a->flags &= ~QEFF_ANIM_ROOT_ADDED;
  }
  a->world_root = nullptr;
  AnimCreatedNode* lists[2] = {a->lights, a->sound_nodes};
  int counts[2] = {a->light_count, a->sound_node_count};
  for (int l = 0; l < 2; ++l) {
    for (int i = 1; lists[l] && i < counts[l]; ++i) {
      AnimCreatedNode& c = lists[l][i];
      if (!c.node) continue;
      if (c.node->flags & KW_ACTIVE) kwNodeSetActive(c.node, 0);
      if (c.in_world && qEffAnim.world) {
        if (l == 0)
          kwWorldDeleteLight(qEffAnim.world, c.node);
        else
          kwWorldDeleteSound(qEffAnim.world, c.node);
      }
      c.in_world = 0;
    }
  }
  for (int i = 1; a->children && i < a->child_count; ++i) {
    Animation* child = a->children[i].instance;
    // The slot is emptied before the child is ended, so the end of the child cannot lead back to
    // it through this list.
    a->children[i].instance = nullptr;
    if (child && a->children[i].end_with_parent && running(child)) qEffAnimEnd(child);
  }
  if (a->action_node) kwNodeSetActionCallback(a->action_node, nullptr);
  // The marked ended state and the invalid state are final here: a reset that passes idle does not
  // make such a record startable again.
  if (a->state != QEFF_ANIM_ENDED_MARKED && a->state != QEFF_ANIM_INVALID) a->state = state;
  // Called last, so the callback sees the new state and a tree that is already out of the world.
  callEnd(a);
}

void finishReset(Animation* a) {
  // The resetting mark stays on while finish() calls the end callback, so starting this same
  // record from that callback is refused. The damage points are refilled after it, which arms the
  // trigger again.
  finish(a, QEFF_ANIM_IDLE);
  a->damage_left = a->damage_start;
  a->resetting = 0;
}

// The action node's callback while a reset sequence takes more than a frame.
void resetTick(Node* action_node) {
  auto* a = static_cast<Animation*>(action_node->environment_data);
  if (!a) return;
  a->clock += qutl_frame_time;
  // Each tick gives the reset sequence one frame's time to spend, as the first pass in
  // _qEffAnimReset does.
  qeff_anim_budget = qutl_frame_time;
  qEffAnimRunSequence(a, &a->reset);
  // Ready and in-event mean there is more to run next frame. Any other state means the sequence is
  // over.
  if (a->reset.run_state != QEFF_SEQ_READY && a->reset.run_state != QEFF_SEQ_IN_EVENT) finishReset(a);
}

// The action node's callback during the end delay.
void endDelayTick(Node* action_node) {
  auto* a = static_cast<Animation*>(action_node->environment_data);
  if (!a) return;
  a->clock += qutl_frame_time;
  // With a delay of 0.5 and frames of 0.2, the clock reads 0.2, 0.4 and 0.6, and the third frame
  // stops the animation. The stop is a restoring reset, so the record becomes idle and not ended.
  if (a->clock > a->end_delay) qEffAnimStop(a, nullptr);
}

// The record of a trigger node's damage, started once as its points run out.
void takeDamage(Animation* a, float damage) {
  float before = a->damage_left;
  a->damage_left -= damage;
  // Starts only on the step from above zero to zero or below. With 10 points, two hits of 6 leave
  // 4 and then -2, and the second one starts it; later damage lowers the count without another
  // start until a reset refills it.
  if (before > 0 && a->damage_left <= 0) _qEffAnimActivateAt(a, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

int hitHandler(void* owner, WeaponDef*, const WeaponHit* hit, float damage) {
  auto* a = static_cast<Animation*>(owner);
  if (!a || !hit || (hit->flags & QWEP_HIT_NOT_FOR_ANIMATIONS)) return 0;
  // The combined damage kind listens to hits and effects alike, with both handlers drawing on the
  // same points.
  if (a->trigger_kind == QEFF_TRIGGER_HITS || a->trigger_kind == QEFF_TRIGGER_DAMAGE) takeDamage(a, damage);
  return 0;
}

float effectHandler(void* owner, float damage) {
  auto* a = static_cast<Animation*>(owner);
  if (!a) return 0;
  if (a->trigger_kind == QEFF_TRIGGER_EFFECTS || a->trigger_kind == QEFF_TRIGGER_DAMAGE) takeDamage(a, damage);
  // The points left are returned whether or not this kind takes effect damage, and they can be
  // below zero.
  return a->damage_left;
}

// Visits each table record from index 1 and then its instances. The next pointer is read after the
// call, so an instance that fn adds to the chain is visited too. The flag is true for the table's
// own record.
template <typename Fn>
void forEachRecord(Fn fn) {
  for (int i = 1; qEffAnim.table && i < qEffAnim.count; ++i)
    for (Animation* a = &qEffAnim.table[i]; a; a = a->next_instance) fn(a, a == &qEffAnim.table[i]);
}

}  // namespace

// The underscored forms start a run without recording it; the plain forms below add the recording.
// Callers must use the returned record, which may be an instance and not the one passed in.
Animation* _qEffAnimActivate(Animation* a, Node* node, float vx, float vy, float vz) {
  Animation* run = start(a, node);
  if (!run) return nullptr;
  placeRoot(run, {}, {});
  setVelocity(run, {vx, vy, vz});
  setActivation(run, nullptr, {}, nullptr, {});
  return run;
}

Animation* qEffAnimActivate(Animation* a, Node* node, float vx, float vy, float vz) {
  Animation* run = _qEffAnimActivate(a, node, vx, vy, vz);
  // The requested animation and node are recorded, not the instance chosen. A refused start is not
  // recorded.
  if (run) qEffRecordActivate(a, node, {vx, vy, vz});
  return run;
}

Animation* _qEffAnimActivateAt(Animation* a, Node* node, float px, float py, float pz, float rx, float ry, float rz,
                               float vx, float vy, float vz) {
  Animation* run = start(a, node);
  if (!run) return nullptr;
  // Placed after start(), because the root is known to have been added only once begin() has run.
  placeRoot(run, {px, py, pz}, {rx, ry, rz});
  setVelocity(run, {vx, vy, vz});
  setActivation(run, nullptr, {}, nullptr, {});
  return run;
}

Animation* qEffAnimActivateAt(Animation* a, Node* node, float px, float py, float pz, float rx, float ry, float rz,
                              float vx, float vy, float vz) {
  Animation* run = _qEffAnimActivateAt(a, node, px, py, pz, rx, ry, rz, vx, vy, vz);
  if (run) qEffRecordActivateAt(a, node, {px, py, pz}, {rx, ry, rz}, {vx, vy, vz});
  return run;
}

Animation* _qEffAnimActivateRelative(Animation* a, Node* node, Node* reference, const Vec3* offset,
                                     const Vec3* velocity) {
  Animation* run = start(a, node);
  if (!run) return nullptr;
  placeRoot(run, {}, {});
  setVelocity(run, velocity && velocityGiven(*velocity) ? *velocity : Vec3{});
  // The reference and offset are just stored with the activation. The root itself was placed at
  // zero above.
  setActivation(run, reference, offset ? *offset : Vec3{}, nullptr, {});
  return run;
}

Animation* qEffAnimActivateRelative(Animation* a, Node* node, Node* reference, const Vec3* offset,
                                    const Vec3* velocity) {
  Animation* run = _qEffAnimActivateRelative(a, node, reference, offset, velocity);
  // The run's velocity is recorded, not the argument, so a null or tiny one is recorded as the
  // zero that was used.
  if (run) qEffRecordActivateRelative(a, node, reference, offset ? *offset : Vec3{}, run->velocity);
  return run;
}

Animation* _qEffAnimActivateTargeted(Animation* a, Node* node, Node* reference, const Vec3* position, Node* target,
                                     const Vec3* vector) {
  Animation* run = start(a, node);
  if (!run) return nullptr;
  placeRoot(run, {}, {});
  // Null position or vector pointers become zero vectors, so the stored activation does not depend
  // on the caller's memory.
  setActivation(run, reference, position ? *position : Vec3{}, target, vector ? *vector : Vec3{});
  return run;
}

Animation* qEffAnimActivateTargeted(Animation* a, Node* node, Node* reference, const Vec3* position, Node* target,
                                    const Vec3* vector) {
  Animation* run = _qEffAnimActivateTargeted(a, node, reference, position, target, vector);
  if (run) qEffRecordActivateTargeted(a, node, reference, position ? *position : Vec3{}, target, vector ? *vector : Vec3{});
  return run;
}

// Resets the record, or the instance that runs on the given node. Returns 0 when the reset is
// done, still going on or not needed, and -1 for a null or invalid record or when no instance can
// be bound to the node.
int _qEffAnimReset(Animation* a, Node* node, int restore) {
  if (!a || a->state == QEFF_ANIM_INVALID) return -1;
  Animation* inst = a;
  if (node && node != a->root) {
    // The instance that runs on that node, else one that is free for it.
    inst = nullptr;
    for (Animation* i = a; i && !inst; i = i->next_instance)
      if (i->root == node) inst = i;
    for (Animation* i = a->next_instance; i && !inst; i = i->next_instance)
      if (available(i)) inst = i;
    if (!inst) inst = makeInstance(a, false);
    // Without an instance on that node, a free or new one is bound to it.
    if (!inst || rebind(inst, node) != 0) return -1;
  }
  // A reset under way (its own reset sequence stopping it, an end delay
  // that ends at once) is not started again.
  if (inst->resetting) return 0;
  if (inst->state == QEFF_ANIM_INVALID) return -1;
  if (restore)
    inst->flags |= QEFF_ANIM_RESTORING;
  else
    inst->flags &= ~QEFF_ANIM_RESTORING;
  // An idle animation stays idle: prerequisites count any other state as started.
  if (inst->state == QEFF_ANIM_IDLE) return 0;
  // A marked record moves to its marked ended state, which the next line and finish() both
  // preserve.
  if (inst->state == QEFF_ANIM_RUNNING_MARKED) inst->state = QEFF_ANIM_ENDED_MARKED;
  if (inst->state != QEFF_ANIM_ENDED_MARKED) inst->state = 0;
  // From here until finishReset, starts and further resets of this record are turned away.
  inst->resetting = 1;

  // States go back only if the caller asked for it and the record is flagged for it.
  if ((inst->flags & QEFF_ANIM_RESTORING) && (inst->flags & QEFF_ANIM_RESTORE_STATES)) {
    for (int i = 1; inst->node_states && i < inst->node_state_count; ++i) {
      const AnimNodeState& s = inst->node_states[i];
      if (!s.node || !kwNodeInUse(s.node)) continue;
      kwNodeSetActive(s.node, s.active);
      if (s.node->class_type != KW_CLASS_OBJECT3D) continue;
      if (s.matrix_mode) {
        Matrix34 m{};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) m.r[r][c] = s.values[r * 3 + c];
        m.t = {s.values[9], s.values[10], s.values[11]};
        kwObject3DSetMatrix(s.node, &m);
      } else {
        kwObject3DTranslate(s.node, s.values[0], s.values[1], s.values[2]);
        kwObject3DRotate(s.node, s.values[3], s.values[4], s.values[5]);
        // In this layout the nine values are translation, rotation and scale, three each.
        kwObject3DScale(s.node, s.values[6], s.values[7], s.values[8]);
      }
    }
  }

  AnimSequence& r = inst->reset;
  if (r.events && r.event_size > 0) {
    restartSequence(&r, QEFF_SEQ_READY);
    // A reset from inside another animation's event keeps that sequence's budget.
    float budget = qeff_anim_budget;
    qeff_anim_budget = qutl_frame_time;
    qEffAnimRunSequence(inst, &r);
    qeff_anim_budget = budget;
    // Whatever does not fit into this frame is continued by resetTick. The function returns 0 with
    // the record still resetting, so callers cannot take 0 to mean finished.
    if (r.run_state == QEFF_SEQ_READY || r.run_state == QEFF_SEQ_IN_EVENT) {
      if (inst->action_node || qEffAnimCreateActionNode(inst)) {
        inst->action_node->environment_data = inst;
        kwNodeSetActionCallback(inst->action_node, resetTick);
        return 0;
      }
    }
  }
  // Reached when there is no reset sequence, when it ended within this frame, or when no action
  // node could be made to continue it.
  finishReset(inst);
  return 0;
}

void qEffAnimStop(Animation* a, Node* node) {
  if (_qEffAnimReset(a, node, 1) == 0) qEffRecordReset(a, node);
}

void qEffAnimEnd(Animation* a) {
  // A record without an action node has not begun a run, and one being reset ends through its
  // reset.
  if (!a || a->resetting || !a->action_node) return;
  if (a->state == QEFF_ANIM_INVALID) {
    // A corrupt animation that still ticks: its run ends, it stays invalid.
    if (a->action_node->action_callback) finish(a, QEFF_ANIM_INVALID);
    return;
  }
  if (!running(a)) return;
  // A delay of zero or more leads to a reset and back to idle. A negative one leaves the animation
  // ended, its nodes as the last event left them.
  if (a->end_delay >= 0) {
    // For an immediate end the clock starts just past the delay: a delay of 2 gives 2.01, and the
    // direct call below stops the animation at once. Otherwise it counts up from 0.
    a->clock = qEffAnim.end_immediately ? a->end_delay + 0.01f : 0;
    a->action_node->environment_data = a;
    kwNodeSetActionCallback(a->action_node, endDelayTick);
    if (a->end_delay <= a->clock) endDelayTick(a->action_node);
  } else {
    finish(a, a->state == QEFF_ANIM_RUNNING_MARKED ? QEFF_ANIM_ENDED_MARKED : QEFF_ANIM_ENDED);
  }
}

void qEffAnimEndAll(int immediate) {
  int saved = qEffAnim.end_immediately;
  // Held in shared state because finish() ends children through qEffAnimEnd, and they must follow
  // the same choice. The old value is put back for an outer caller.
  qEffAnim.end_immediately = immediate;
  forEachRecord([](Animation* a, bool) { qEffAnimEnd(a); });
  qEffAnim.end_immediately = saved;
}

void qEffAnimResetAll(int restart) {
  qEffAnimEndAll(1);
  forEachRecord([](Animation* a, bool) {
    // Animations with a negative end delay are merely ended by the call above, so they need this
    // extra stop to be reset.
    if (a->state == QEFF_ANIM_ENDED || a->state == QEFF_ANIM_ENDED_MARKED) qEffAnimStop(a, nullptr);
  });
  if (!restart) return;
  // Restarting waits for a pass of its own. Prerequisites count an ended animation as started, so
  // a record started in the pass above could be let through by one not yet reset.
  forEachRecord([](Animation* a, bool first) {
    if (running(a) || a->state == QEFF_ANIM_INVALID) return;
    if (a->flags & QEFF_ANIM_RESET_BEFORE_START) _qEffAnimReset(a, nullptr, 1);
    // Instances are only extra runs: the record itself starts again.
    if (first && a->trigger_kind == QEFF_TRIGGER_ON_LOAD) _qEffAnimActivate(a, nullptr, 0, 0, 0);
  });
}

void qEffAnimSetDamageTrigger(Animation* a) {
  if (!a || !a->trigger) return;
  // The combined damage kind satisfies both tests and gets both handlers, with the record as their
  // owner.
  if (a->trigger_kind == QEFF_TRIGGER_HITS || a->trigger_kind == QEFF_TRIGGER_DAMAGE)
    qWepSetHitHandler(a, a->trigger, hitHandler);
  if (a->trigger_kind == QEFF_TRIGGER_EFFECTS || a->trigger_kind == QEFF_TRIGGER_DAMAGE)
    qWepSetEffectHandler(a, a->trigger, effectHandler);
}

void qEffAnimClearDamageTrigger(Animation* a) {
  if (!a || !a->trigger || !kwNodeInUse(a->trigger)) return;
  DamageHandler* h = a->trigger->damage_handler;
  // QWEP_SHOOTABLE_PROJECTILE is a marker value, so it is ruled out before the owner fields are
  // read. Handlers are cleared only if this record owns one of them.
  if (h && h != QWEP_SHOOTABLE_PROJECTILE && (h->owner == a || h->effect_owner == a)) qWepClearHitHandler(a->trigger);
}

void qEffAnimSetCallback(Animation* a, QEffAnimCallback callback, void* user) {
  // Applied along the whole chain. Instances made later copy the last one and so get the same
  // callback.
  for (; a; a = a->next_instance) {
    a->callback = callback;
    a->callback_user = user;
  }
}

// Belongs to a single run, so the handle must be the one a start returned. The callback is dropped
// once that run finishes.
void qEffAnimSetEndCallback(Animation* running_handle, QEffAnimEndCallback callback, void* user) {
  if (!running_handle) return;
  running_handle->end_callback = callback;
  running_handle->end_user = user;
}

// Can be negative, since the damage that starts the animation is subtracted in full.
float qEffAnimGetHealth(Animation* a) { return a ? a->damage_left : 0; }
float qEffAnimGetMaxHealth(Animation* a) { return a ? a->damage_start : 0; }

void qEffSetViewerPosition(const Vec3* position) {
  if (!position) return;
  qEffAnim.global.viewer_position = *position;
  qEffAnim.global.viewer_position_set = 1;
}

void qEffSetViewerZones(const uint8_t zones[4]) {
  // The first byte is the number of zones, 1 to 3, and 255 marks an unusable zone among those
  // counted. {1, 4, 255, 0} is accepted because the second entry lies beyond the count, while {2,
  // 4, 255, 0} is refused and the earlier zones stay.
  if (!zones || zones[0] == 0 || zones[0] > 3) return;
  for (int i = 1; i <= zones[0]; ++i)
    if (zones[i] == 255) return;
  std::memcpy(qEffAnim.global.viewer_zones, zones, 4);
  qEffAnim.global.viewer_zones_set = 1;
}

void qEffSetDisplayLevel(int level) { qEffAnim.display_level = level; }
int qEffGetDisplayLevel() { return qEffAnim.display_level; }

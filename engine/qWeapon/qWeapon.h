// The weapon module: weapon definitions, projectiles, impacts and hits.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct Node;
struct WeaponDef;

// Among the engine module initialisers: resets the module (and registers its
// save handler when saving is on); always 0.
int qWepInit();
// In the engine shutdown: qWepUnload; 0.
int qWepShutdown();
// At a mission's unload and at shutdown: every projectile recalled and every
// loaded weapon freed; the module is as qWepInit left it. Safe to repeat.
void qWepUnload();

// What a hit callback is told of one projectile hit.
struct WeaponHit {
  uint32_t flags;
  Vec3 point;  // world space
  Node* node;  // the node hit
};
// WeaponHit::flags: a hit that animations take no damage from.
enum : uint32_t { QWEP_HIT_NOT_FOR_ANIMATIONS = 0x200 };

using QWepHitCallback = int (*)(void* owner, WeaponDef* weapon, const WeaponHit* hit, float damage);
// An area effect's damage; answers the damage points the owner has left.
using QWepEffectCallback = float (*)(void* owner, float damage);

// One record serves a node and every node below it that had none; the node
// word value 1 instead marks a projectile that can be shot down.
struct DamageHandler {
  void* owner;
  QWepHitCallback hit;
  void* effect_owner;
  QWepEffectCallback effect;
};
inline DamageHandler* const QWEP_SHOOTABLE_PROJECTILE = reinterpret_cast<DamageHandler*>(1);

// The node's handler for its subtree with this hit callback, or the node's
// record completed when it has no hit callback yet (one that has is left
// alone); the node becomes a proximity node. 0, or -1 for a null node.
int qWepSetHitHandler(void* owner, Node* node, QWepHitCallback callback);
// The effect pair of the node's handler, made when it has none. 0, or -1.
int qWepSetEffectHandler(void* owner, Node* node, QWepEffectCallback callback);
// Detaches the node's handler from every node of the subtree that points to
// it and frees it.
void qWepClearHitHandler(Node* node);

// The definition of that name (exact), or null.
WeaponDef* qWepFind(const char* name);
// The weapon's impact at a world point without a projectile.
void qWepImpactAt(WeaponDef* weapon, const Vec3& position);

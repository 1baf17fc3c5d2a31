// The weapon module is not in this build yet: its start-up and shutdown
// succeed and do nothing, no weapon is loaded (so none is found and no
// impact happens), and the damage handlers are hung on nodes as the module
// will hang them, so that their owners can be hit.
#include "qClass/kwNode.h"
#include "qWeapon/qWeapon.h"

int qWepInit() { return 0; }
int qWepShutdown() {
  qWepUnload();
  return 0;
}
// Nothing is ever loaded, so nothing is left to free.
void qWepUnload() {}

namespace {

bool ownHandler(const Node* node) {
  return node->damage_handler && node->damage_handler != QWEP_SHOOTABLE_PROJECTILE;
}

void attach(Node* node, DamageHandler* handler) {
  if (!node->damage_handler) node->damage_handler = handler;
  for (int i = 0; i < node->child_count; ++i) attach(node->children[i], handler);
}

void detach(Node* node, const DamageHandler* handler) {
  if (node->damage_handler == handler) node->damage_handler = nullptr;
  for (int i = 0; i < node->child_count; ++i) detach(node->children[i], handler);
}

DamageHandler* handlerOf(Node* node) {
  if (ownHandler(node)) return node->damage_handler;
  auto* made = new DamageHandler{};
  attach(node, made);
  if (node->damage_handler != made) node->damage_handler = made;  // a projectile mark gives way
  return made;
}

}  // namespace

int qWepSetHitHandler(void* owner, Node* node, QWepHitCallback callback) {
  if (!node) return -1;
  DamageHandler* h = handlerOf(node);
  if (!h->hit) {
    h->owner = owner;
    h->hit = callback;
  }
  kwNodeSetProximity(node, 1);
  return 0;
}

int qWepSetEffectHandler(void* owner, Node* node, QWepEffectCallback callback) {
  if (!node) return -1;
  DamageHandler* h = handlerOf(node);
  h->effect_owner = owner;
  h->effect = callback;
  return 0;
}

void qWepClearHitHandler(Node* node) {
  if (!node || !ownHandler(node)) return;
  DamageHandler* h = node->damage_handler;
  detach(node, h);
  if (h->hit) kwNodeSetProximity(node, 0);
  delete h;
}

WeaponDef* qWepFind(const char*) { return nullptr; }
void qWepImpactAt(WeaponDef*, const Vec3&) {}

// The damage handlers hung on scene nodes: one record serves a subtree.
#include "qClass/kwNode.h"
#include "qWeapon/qWeapon.h"

namespace {

// The shootable mark is the value 1, not an address, so it must be ruled out before a handler is
// read or deleted.
bool ownHandler(const Node* node) {
  return node->damage_handler && node->damage_handler != QWEP_SHOOTABLE_PROJECTILE;
}

// The walk goes on below nodes that have their own handler, filling the empty ones there too.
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
  // The first hit callback keeps the record, along with its owner; the effect pair below is simply
  // replaced.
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
  // The nodes must let go of the record before it is deleted. Records of other handlers deeper in
  // the subtree stay.
  detach(node, h);
  if (h->hit) kwNodeSetProximity(node, 0);
  delete h;
}

// Textures that scroll every frame, for the scroll keywords: through the
// node's own action callback, or through the one shared "ScrollAlways" node
// whose callback scrolls every node registered with it.
#pragma once
#include <cstdint>
#include <vector>

struct Node;

// The nodes the shared node scrolls. Nodes leave it as their records are
// released (a deleted or torn-down scene takes them with it), so no freed or
// reused record is ever scrolled; the shared node is forgotten the same way.
struct QScrollRegistry {
  std::vector<Node*> nodes;  // not owned, in registration order; twice registered, twice listed
  int32_t node_count;        // nodes.size()
  Node* shared_node;         // "ScrollAlways", made by the first always-scroll
  ~QScrollRegistry();        // emptied at exit, and no longer told of releases
};
extern QScrollRegistry qInterpScrollRegistry;

// By the scroll keywords' on branch: switches the node's model to scrolling
// at the two rates (texture units per second), scrolled by the node's own
// callback or, with always set, by the shared node. False, with nothing
// changed, when the node is null or has no model, or the scrolling cannot be
// set up (no record left for the shared node, a refused callback).
bool qInterpSetScroll(Node* node, float u_rate, float v_rate, int always);
// The off branch of "Object3DSetScroll" and "Object3DSetScrollAlways": the
// model's scroll flag off, the node out of the registry and its own scroll
// callback cleared. Never fails; a null node or one without a model is fine.
bool qInterpStopScroll(Node* node);

// Action callback of a node that scrolls itself: its model once.
void qInterpScrollNode(Node* node);
// Action callback of the shared node: the model of every registered node
// once, in list order. Only models whose scroll flag is on move, so that
// switching a model off stops it whoever scrolls it.
void qInterpScrollAll(Node* shared);
// With free set, empties the list (at exit); without it, switches off the
// scrolling of every registered node's model and keeps the list.
void qInterpScrollClear(int free);

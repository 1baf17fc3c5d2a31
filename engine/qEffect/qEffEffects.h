// The effects module's records and state: one record per entry of the
// effects file, the instances copied from them, and the lists that hold the
// running and the finished instances.
#pragma once
#include "qMath/qMath.h"

struct Model3D;
struct Node;
struct QList;
struct QRdrNode;

// What every spawn starts an instance with.
inline constexpr float kQEffGrowTime = 0.3f;         // seconds
inline constexpr float kQEffGrowRate = 6.0f;         // scale per second
inline constexpr float kQEffShrinkRate = 3.75f;      // scale per second
inline constexpr float kQEffLifeTime = 1.0f;         // seconds
inline constexpr float kQEffSpawnScale = 5.0f;
inline constexpr float kQEffMinScale = 0.01f;        // a shrinking instance stops here
inline constexpr float kQEffNearLimitSq = 56.25f;    // 7.5 units: nearer is not shown
inline constexpr float kQEffScaleDistSq = 1600.0f;   // 40 units: nearer starts smaller

struct EffectDef {
  int index;  // the entry's index, -1 while not bound
  const char* node_name;  // strings of the reader tree, null when the entry lacks them
  const char* name;
  Node* node;  // the template; in an instance, the instance's own copy
  Model3D* model;
  float grow_time, grow_rate, shrink_rate, life_time;
  float age, scale;
  float near_limit_squared, scale_distance_squared;
};

struct QEffEffectsState {
  int loaded = 0;
  QRdrNode* tree = nullptr;
  EffectDef* records = nullptr;
  int count = 0;
  Node* parent = nullptr;  // instances are linked under it while they run
  Node* camera = nullptr;
  QList* pool = nullptr;     // finished instances, each waiting for a spawn of its effect
  QList* running = nullptr;  // instances on their way from spawn to the pool
  int spawns = 0;  // spawns that made an instance
  int copies = 0;  // instances copied from a template
};
extern QEffEffectsState qEffEffects;

// qEffLoadEffects over a tree already read; the tree is the module's from
// here on (freed by qEffFreeEffects, or at once when already loaded). The
// fuzz harness feeds streams through it without an archive.
int _qEffLoadEffectsTree(Node* parent, Node* camera, QRdrNode* tree);
// A deep copy of the whole subtree (kwNodeCopyTreeEx's options), or null:
// a copy that left part of the tree out (the pools full) is deleted, and a
// root marked to be linked as itself is no copy.
Node* _qEffCopyWholeTree(Node* root, int copy_models, int copy_materials, int animated_only);
// An instance's per-frame action callback: grows, shrinks, then recycles.
void qEffEffectTick(Node* node);

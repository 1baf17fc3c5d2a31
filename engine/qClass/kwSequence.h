// Sequence nodes (show one child at a time, each for its own duration) and
// animate nodes (move their subtree along a keyframe track).
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct KWSeqEntry {
  Node* child;
  float duration;  // seconds
};

// The entries follow the record in the same allocation, so that the pool's
// release frees both with the one class record.
struct SEQ {
  int32_t seq_active;
  int32_t repeat;
  int32_t loop;  // non-zero wraps around; zero reverses at the ends
  int32_t pause;
  int32_t step;  // +1 or -1
  int32_t current;
  float elapsed;  // seconds on the current entry
  int32_t seq_count;
};
static_assert(sizeof(SEQ) % alignof(KWSeqEntry) == 0, "entries must follow the record aligned");

KWSeqEntry* kwSequenceEntries(SEQ* seq);

// Installs the sequence and animate hooks into the class table; every
// sequence constructor does it, so a table reset is undone by the next one.
void kwSequenceInstallClass();

Node* kwSequenceNew();
// index in 0..seq_count; 1 (nothing linked) outside it.
int kwSequenceAddChild(Node* seq, Node* child, int index, float duration);
int kwSequenceDeleteChild(Node* seq, Node* child);
int kwSequenceSetActive(Node* seq, int value);
int kwSequenceSetRepeat(Node* seq, int value);
int kwSequenceSetLoop(Node* seq, int value);
int kwSequenceSetPause(Node* seq, int value);
// Advances by the frame time.
int kwSequenceStep(Node* seq);

// One key of an animate track: the pose reached after `duration` seconds.
struct KWAnimKey {
  Angles rotate;
  Vec3 translate;
  Vec3 scale;
  float duration;
};

// Animate::flags.
enum : uint32_t { KW_ANIM_RUNNING = 0x4 };

struct Animate {
  uint32_t dirty;
  uint32_t flags;
  Matrix34 matrix;  // the local transform
  Matrix34 work;
  Angles rotate;
  Vec3 translate;
  Vec3 scale;
  // The track: key 0 is the start pose, key k is reached keys[k].duration
  // seconds after key k - 1. The keys belong to whoever built the record.
  const KWAnimKey* keys;
  int32_t key_count;
  int32_t key;    // the key being approached, 1..key_count - 1
  float time;     // seconds since the previous key
  int32_t loops;  // passes still to run after this one; -1 for ever
};

int kwAnimateAddChild(Node* node, Node* child);
int kwAnimateDeleteChild(Node* node, Node* child);
int kwAnimateFree(Node* node);
int kwAnimateStep(Node* node);

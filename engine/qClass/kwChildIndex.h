// A grid over the boxes of one world's direct children, so that a scene
// query visits only the children whose box can meet it instead of every
// child. Internal to qClass: the queries read it, the node calls that move a
// child or change its box tell it.
#pragma once
#include <cstdint>
#include <vector>

#include "qClass/kwNode.h"

struct KWChildIndex {
  // Where a child's box lies in grid cells; `always` for a child every query
  // visits (not an object, a box too large or not finite); an object without
  // a box is placed in no cell.
  struct Bin {
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool always = false;
    bool placed = false;
    bool operator==(const Bin&) const = default;
  };
  Node* world = nullptr;  // the world it indexes; null: none yet
  // The world's children as last seen, and each one's place in that list by
  // pool index (-1: not a child).
  std::vector<Node*> listed;
  std::vector<int32_t> position;
  std::vector<Bin> bins;
  // Children whose box may have changed since the last query.
  std::vector<int32_t> changed;
  std::vector<uint8_t> is_changed;
  std::vector<std::vector<int32_t>> buckets;  // pool indexes by hashed cell
  std::vector<int32_t> always;                // pool indexes
  std::vector<int32_t> found;                 // the last gather's positions
  int depth = 0;                              // a gather's results in use
};

// Called by the calls that change a node's matrix or its box (the node and
// every node of a subtree marked stale) and by a node's release.
void kwChildIndexNodeChanged(Node* node);
void kwChildIndexNodeReleased(Node* node);

// The world child's box under the query's identity top, as the queries' box
// tests find it; false when it has none.
using KWChildBoxFn = bool (*)(Node* node, float lo[3], float hi[3]);

// The positions, in order, of the world's children whose box reaches the
// rectangle [x0, x1] x [z0, z1] (empty when x0 > x1), with every child that
// every query visits; into index.found. False when the caller must walk every
// child: a rectangle over too many cells or not finite, a child outside the
// node pool, a gather already in use.
bool kwChildIndexGather(Node* world, KWChildBoxFn box, float x0, float z0, float x1, float z1);
// The end of a gather's use of index.found.
void kwChildIndexDone();

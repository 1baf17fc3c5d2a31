// A grid over the boxes of one world's top-level nodes (its direct children
// and the nodes of its cells), so that a scene query visits only the nodes of
// a list whose box can meet it instead of every node of the list. Internal to
// qClass: the queries read it, the node calls that move a node or change its
// box tell it.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qClass/kwNode.h"

struct KWCell;

struct KWChildIndex {
  // Where a node's box lies in grid cells; `always` for a node every query of
  // its list visits (not an object, a box too large or not finite); an object
  // without a box is placed in no cell.
  struct Bin {
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool always = false;
    bool placed = false;
    bool operator==(const Bin&) const = default;
  };
  Node* world = nullptr;  // the world it indexes; null: none yet
  // Each list as last seen: the world's children and each cell's nodes.
  std::vector<Node*> children;
  std::unordered_map<const KWCell*, std::vector<Node*>> cells;
  // By pool index: the list a node is in (the world node or its cell; null:
  // none), its place there and its grid cells.
  std::vector<const void*> owner;
  std::vector<int32_t> position;
  std::vector<Bin> bins;
  // Nodes whose box may have changed since the last query.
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

// A top-level node's box under the query's identity top, as the queries' box
// tests find it; false when it has none.
using KWChildBoxFn = bool (*)(Node* node, float lo[3], float hi[3]);

// The positions, in order, in the world's children (cell null) or in the
// cell's nodes, of the nodes whose box reaches the rectangle [x0, x1] x
// [z0, z1] (empty when x0 > x1), with every node of the list that every query
// visits; into index.found. False when the caller must walk the whole list: a
// rectangle over too many cells or not finite, a node outside the node pool,
// a gather already in use.
bool kwChildIndexGather(Node* world, const KWCell* cell, KWChildBoxFn box, float x0, float z0, float x1, float z1);
// The end of a gather's use of index.found.
void kwChildIndexDone();

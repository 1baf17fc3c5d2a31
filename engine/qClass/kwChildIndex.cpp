// The top-level nodes' grid for the scene queries: each node filed under the
// cells its box covers, refiled when a call moves it or changes its box (it
// is told), and each list read again when it is no longer the one it saw (it
// compares).
#include "qClass/kwChildIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qClass/kwClass.h"
#include "qClass/kwState.h"
#include "qClass/kwWorld.h"

namespace {

KWState& K = kwState;

// World units a grid cell spans. A node whose box covers more than
// kMaxChildCells cells is visited by every query of its list; a query over
// more than kMaxQueryCells cells walks the whole list instead.
constexpr double kCellSize = 64;
constexpr int64_t kMaxChildCells = 64;
constexpr int64_t kMaxQueryCells = 64;
constexpr size_t kBuckets = 16384;  // a power of two

// The cells [c0, c1] that [lo, hi] covers along one axis; false for a range
// that no cell index holds.
bool cellSpan(float lo, float hi, int32_t* c0, int32_t* c1) {
  const double a = std::floor(lo / kCellSize), b = std::floor(hi / kCellSize);
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e8 || std::fabs(b) > 1e8 || a > b) return false;
  *c0 = static_cast<int32_t>(a);
  *c1 = static_cast<int32_t>(b);
  return true;
}

int64_t cellsIn(const KWChildIndex::Bin& b) {
  return (static_cast<int64_t>(b.x1) - b.x0 + 1) * (static_cast<int64_t>(b.z1) - b.z0 + 1);
}

std::vector<int32_t>& bucket(KWChildIndex& ix, int32_t x, int32_t z) {
  const uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
  return ix.buckets[(h ^ (h >> 16)) & (kBuckets - 1)];
}

void dropOne(std::vector<int32_t>& list, int32_t slot) {
  auto it = std::find(list.begin(), list.end(), slot);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void reset(KWChildIndex& ix, Node* world) {
  const auto n = static_cast<size_t>(K.size);
  ix.world = world;
  ix.children.clear();
  ix.cells.clear();
  ix.owner.assign(n, nullptr);
  ix.position.assign(n, -1);
  ix.bins.assign(n, KWChildIndex::Bin{});
  ix.changed.clear();
  ix.is_changed.assign(n, 0);
  ix.buckets.assign(kBuckets, {});
  ix.always.clear();
}

void markChanged(KWChildIndex& ix, int slot) {
  if (ix.is_changed[static_cast<size_t>(slot)]) return;
  ix.is_changed[static_cast<size_t>(slot)] = 1;
  ix.changed.push_back(slot);
}

void unfile(KWChildIndex& ix, int slot) {
  KWChildIndex::Bin& b = ix.bins[static_cast<size_t>(slot)];
  if (b.always) {
    dropOne(ix.always, slot);
  } else if (b.placed) {
    for (int32_t z = b.z0; z <= b.z1; ++z)
      for (int32_t x = b.x0; x <= b.x1; ++x) dropOne(bucket(ix, x, z), slot);
  }
  b = KWChildIndex::Bin{};
}

void file(KWChildIndex& ix, int slot, const KWChildIndex::Bin& b) {
  ix.bins[static_cast<size_t>(slot)] = b;
  if (b.always) {
    ix.always.push_back(slot);
  } else if (b.placed) {
    for (int32_t z = b.z0; z <= b.z1; ++z)
      for (int32_t x = b.x0; x <= b.x1; ++x) bucket(ix, x, z).push_back(slot);
  }
}

// Where a child belongs: a child that is not an object, which the queries'
// box pre-test cannot pass over, or whose box the grid cannot hold is always
// visited; an object without a box, which no query can meet, is in no cell.
KWChildIndex::Bin binOf(Node* node, KWChildBoxFn box) {
  constexpr KWChildIndex::Bin kAlways{.always = true, .placed = true};
  constexpr KWChildIndex::Bin kNowhere{.placed = true};
  if (node->class_type != KW_CLASS_OBJECT3D || !node->class_data) return kAlways;
  if (!(node->flags & KW_BBOX_VALID)) return kNowhere;
  KWChildIndex::Bin b;
  b.placed = true;
  float lo[3], hi[3];
  if (!box(node, lo, hi) || !cellSpan(lo[0], hi[0], &b.x0, &b.x1) || !cellSpan(lo[2], hi[2], &b.z0, &b.z1) ||
      cellsIn(b) > kMaxChildCells)
    return kAlways;
  return b;
}

// A list read again at its next query: one of its nodes went elsewhere, so
// that the list may read as it was seen while its nodes are no longer its own.
void forget(KWChildIndex& ix, const void* owner) {
  if (owner == ix.world) {
    ix.children.clear();
  } else if (auto it = ix.cells.find(static_cast<const KWCell*>(owner)); it != ix.cells.end()) {
    it->second.clear();
  }
}

// One list as it is now: nodes new to it are filed again, nodes in no list
// any more unfiled.
bool relist(KWChildIndex& ix, const void* owner, Node* const* nodes, int count, std::vector<Node*>* seen) {
  for (int i = 0; i < count; ++i) {
    const int slot = kwNodeToIndex(nodes[i]);
    if (slot < 0) return false;
    const void* was = ix.owner[static_cast<size_t>(slot)];
    if (was == owner) continue;
    if (was) forget(ix, was);
    markChanged(ix, slot);
  }
  auto slot = [](const Node* node) { return static_cast<size_t>(kwNodeToIndex(node)); };
  for (Node* old : *seen)
    if (ix.owner[slot(old)] == owner) ix.owner[slot(old)] = nullptr;
  for (int i = 0; i < count; ++i) {
    ix.owner[slot(nodes[i])] = owner;
    ix.position[slot(nodes[i])] = i;
  }
  for (Node* old : *seen)
    if (!ix.owner[slot(old)]) unfile(ix, kwNodeToIndex(old));
  seen->assign(nodes, nodes + count);
  return true;
}

bool sameList(const std::vector<Node*>& seen, Node* const* nodes, int count) {
  const auto n = static_cast<size_t>(count);
  return seen.size() == n && (n == 0 || std::memcmp(seen.data(), nodes, n * sizeof(Node*)) == 0);
}

void refileChanged(KWChildIndex& ix, KWChildBoxFn box) {
  for (const int32_t slot : ix.changed) {
    ix.is_changed[static_cast<size_t>(slot)] = 0;
    const KWChildIndex::Bin b = ix.owner[static_cast<size_t>(slot)] ? binOf(&K.nodes[slot], box) : KWChildIndex::Bin{};
    if (b == ix.bins[static_cast<size_t>(slot)]) continue;
    unfile(ix, slot);
    file(ix, slot, b);
  }
  ix.changed.clear();
}

}  // namespace

void kwChildIndexNodeChanged(Node* node) {
  KWChildIndex& ix = K.child_index;
  if (!ix.world) return;
  for (int i = 0; i < node->parent_count; ++i) {
    if (node->parents[i] != ix.world) continue;
    const int slot = kwNodeToIndex(node);
    if (slot >= 0 && static_cast<size_t>(slot) < ix.is_changed.size()) markChanged(ix, slot);
    return;
  }
}

void kwChildIndexNodeReleased(Node* node) {
  KWChildIndex& ix = K.child_index;
  if (node == ix.world) {
    ix = KWChildIndex{};
    return;
  }
  // Its record may come back as another node: nothing of it stays filed.
  const int slot = kwNodeToIndex(node);
  if (slot < 0 || static_cast<size_t>(slot) >= ix.owner.size() || !ix.owner[static_cast<size_t>(slot)]) return;
  forget(ix, ix.owner[static_cast<size_t>(slot)]);
  ix.owner[static_cast<size_t>(slot)] = nullptr;
  unfile(ix, slot);
}

bool kwChildIndexGather(Node* world, const KWCell* cell, KWChildBoxFn box, float x0, float z0, float x1, float z1) {
  KWChildIndex& ix = K.child_index;
  if (ix.depth > 0 || !world || !K.nodes || std::isnan(x0) || std::isnan(z0) || std::isnan(x1) || std::isnan(z1))
    return false;
  if (ix.world != world || ix.position.size() != static_cast<size_t>(K.size)) reset(ix, world);
  const void* owner = cell ? static_cast<const void*>(cell) : world;
  Node* const* nodes = cell ? cell->nodes : world->children;
  const int count = cell ? cell->node_count : world->child_count;
  std::vector<Node*>& seen = cell ? ix.cells[cell] : ix.children;
  if (!sameList(seen, nodes, count) && !relist(ix, owner, nodes, count, &seen)) {
    ix.world = nullptr;
    return false;
  }
  refileChanged(ix, box);
  ix.found.clear();
  if (x0 <= x1 && z0 <= z1) {
    KWChildIndex::Bin q;
    if (!cellSpan(x0, x1, &q.x0, &q.x1) || !cellSpan(z0, z1, &q.z0, &q.z1) || cellsIn(q) > kMaxQueryCells)
      return false;
    for (int32_t z = q.z0; z <= q.z1; ++z) {
      for (int32_t x = q.x0; x <= q.x1; ++x) {
        for (const int32_t slot : bucket(ix, x, z)) {
          const KWChildIndex::Bin& b = ix.bins[static_cast<size_t>(slot)];
          if (x >= b.x0 && x <= b.x1 && z >= b.z0 && z <= b.z1 && ix.owner[static_cast<size_t>(slot)] == owner)
            ix.found.push_back(ix.position[static_cast<size_t>(slot)]);
        }
      }
    }
  }
  for (const int32_t slot : ix.always)
    if (ix.owner[static_cast<size_t>(slot)] == owner) ix.found.push_back(ix.position[static_cast<size_t>(slot)]);
  std::sort(ix.found.begin(), ix.found.end());
  ix.found.erase(std::unique(ix.found.begin(), ix.found.end()), ix.found.end());
  ix.depth = 1;
  return true;
}

void kwChildIndexDone() { K.child_index.depth = 0; }

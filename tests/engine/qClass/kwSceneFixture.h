// Shared fixture of the scene tests: a fresh pool per test, short forms of
// the object3d setters, stand-in models and a minimal stand-in for the
// world's area partition.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlMemory.h"

// A quarter turn, in radians.
inline constexpr float kHalfPi = 1.57079632679f;

namespace kwtest {

// A model as the pool sees it: a reference count and a box.
struct FakeModel {
  int refs = 0;
  float box[6] = {0, 0, 0, 0, 0, 0};
  int freed = 0;
  // What the model library's side of copies and subtree walks reads.
  int animated = 0;
  int facade = 0;
  int lit = -1;
  int resets = 0;
  const FakeModel* cloned_from = nullptr;
  int cloned_materials = -1;
};

inline FakeModel* fake(Model3D* m) { return reinterpret_cast<FakeModel*>(m); }
inline Model3D* asModel(FakeModel* m) { return reinterpret_cast<Model3D*>(m); }

inline const KWModelLibrary kFakeModelOps = [] {
  KWModelLibrary ops{};
  ops.add_ref = [](Model3D* m) { ++fake(m)->refs; };
  ops.release = [](Model3D* m) { --fake(m)->refs; };
  ops.ref_count = [](Model3D* m) { return fake(m)->refs; };
  ops.bounds = [](Model3D* m, float box[6]) { std::memcpy(box, fake(m)->box, sizeof fake(m)->box); };
  ops.free_model = [](Model3D* m) {
    if (fake(m)->refs) return 1;
    ++fake(m)->freed;
    return 0;
  };
  return ops;
}();

// The stand-in partition: one row of 100-unit cells along x from 0, with the
// tolerance of an eighth of a cell. A node in a cell has the world among its
// parents but is not among the world's children.
struct StandInPartition {
  std::map<std::pair<int, int>, std::vector<Node*>> cells;
  int touches = 0;
};
inline StandInPartition* g_partition = nullptr;

inline void dropParent(Node* node, Node* parent) {
  for (int i = 0; i < node->parent_count; ++i) {
    if (node->parents[i] != parent) continue;
    std::memmove(node->parents + i, node->parents + i + 1, (node->parent_count - i - 1) * sizeof(Node*));
    if (--node->parent_count == 0) {
      qUtlFree(node->parents);
      node->parents = nullptr;
    }
    return;
  }
}

inline int standInFindCell(Node*, int* col, float min_x, float max_x, float, float, int* row) {
  const float cell = 100, tol = 12.5f;
  float cx = (min_x + max_x) / 2;
  *col = *row = -1;
  if (cx < 0) return 0;
  int c = static_cast<int>(cx / cell);
  if (min_x < c * cell - tol || max_x > (c + 1) * cell + tol) return 0;
  *col = c;
  *row = 0;
  return 0;
}

inline int standInInsert(Node* world, Node* node, int col, int row) {
  if (col < 0) {
    node->cell_col = node->cell_row = -1;
    return kwNodeLinkChild(world, node);
  }
  g_partition->cells[{col, row}].push_back(node);
  node->cell_col = col;
  node->cell_row = row;
  node->parents = static_cast<Node**>(qUtlRealloc(node->parents, (node->parent_count + 1) * sizeof(Node*)));
  node->parents[node->parent_count++] = world;
  if (node->parent_count > 1) kwNodeMarkSingleParent(node, 0);
  return 0;
}

inline int standInDeleteChild(Node* world, Node* node) {
  if (node->cell_col < 0) return kwNodeUnlinkChild(world, node);
  auto& v = g_partition->cells[{node->cell_col, node->cell_row}];
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != node) continue;
    v.erase(v.begin() + static_cast<long>(i));
    node->cell_col = node->cell_row = -1;
    dropParent(node, world);
    return 0;
  }
  return 1;
}

inline int standInAddChild(Node* world, Node* node) {
  int col = -1, row = -1;
  if (!(node->flags & KW_LANDMARK) && (node->flags & KW_BBOX_VALID)) {
    Vec3 c[8];
    kwNodeGetBBoxCorners(node, c);
    float lo = c[0].x, hi = c[0].x;
    for (const Vec3& p : c) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    standInFindCell(world, &col, lo, hi, 0, 0, &row);
  }
  return standInInsert(world, node, col, row);
}

inline void expectVec(const Vec3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

class SceneTest : public ::testing::Test {
 protected:
  StandInPartition partition;
  std::deque<FakeModel> models;  // outlive the nodes, which are torn down after the test body

  FakeModel& fakeModel(std::initializer_list<float> box = {0, 0, 0, 0, 0, 0}) {
    FakeModel& m = models.emplace_back();
    std::copy(box.begin(), box.end(), m.box);
    return m;
  }

  void SetUp() override {
    kwNodeArrayShutdown();
    for (int c = 0; c < KW_CLASS_COUNT; ++c) kwClassSetOps(c, nullptr);
    kwSetModelLibrary(&kFakeModelOps);
    kwSetWorldPartitionOps(nullptr);
    g_partition = &partition;
    kwNodeArrayInit();
  }

  void TearDown() override {
    kwNodeArrayShutdown();
    for (int c = 0; c < KW_CLASS_COUNT; ++c) kwClassSetOps(c, nullptr);
    kwSetModelLibrary(nullptr);
    kwSetWorldPartitionOps(nullptr);
    g_partition = nullptr;
  }

  static Node* named(const char* name) {
    Node* n = kwNodeNew();
    kwNodeSetDescription(n, name);
    return n;
  }

  // An object3d node as its reset leaves it: identity, changed, marked and queued.
  static Node* object(const char* name) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    return n;
  }

  static Object3D* rec(Node* n) { return static_cast<Object3D*>(n->class_data); }

  static void translate(Node* n, float x, float y, float z) { kwObject3DTranslate(n, x, y, z); }
  static void rotate(Node* n, float p, float h, float r) { kwObject3DRotate(n, p, h, r); }

  // A world node with the stand-in partition installed.
  Node* world(const char* name) {
    static const KWClassOps world_ops = [] {
      KWClassOps ops{};
      ops.add_child = standInAddChild;
      ops.delete_child = standInDeleteChild;
      return ops;
    }();
    static const KWWorldPartitionOps part_ops = {standInFindCell, standInInsert,
                                                 [](Node*, int, int) { return ++g_partition->touches, 0; }};
    kwClassSetOps(KW_CLASS_WORLD, &world_ops);
    kwSetWorldPartitionOps(&part_ops);
    Node* w = named(name);
    w->class_type = KW_CLASS_WORLD;
    w->class_data = qUtlCalloc(1, 16);
    kwListAddFirst(KW_LIST_WORLDS, w);
    return w;
  }

  static std::vector<Node*> listNodes(int list, bool include_marked = false) {
    std::vector<Node*> out;
    for (KWListCell* c = kwListHead(list); c; c = c->next)
      if (include_marked || !c->deleted) out.push_back(c->node);
    return out;
  }

  static bool onList(int list, Node* n) {
    for (Node* m : listNodes(list))
      if (m == n) return true;
    return false;
  }
};

}  // namespace kwtest

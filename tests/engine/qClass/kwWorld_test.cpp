// World nodes: the partition grid, cells of points and boxes, nodes moving
// between cells, the virtual partition's border groups, fog handed to the
// model library, lights and sounds, freeing, and the "KWWorld" save chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "app/CQSaveRegistry.h"
#include "kwSceneFixture.h"
#include "qClass/kwLight.h"
#include "qClass/kwSound.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "test_temp_dir.h"

using namespace kwtest;

namespace {

// The fog and light calls the world made of the model library, in order.
std::vector<std::string>* g_calls = nullptr;

void note(const std::string& s) {
  if (g_calls) g_calls->push_back(s);
}
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

const KWModelLibrary kModelHooks = [] {
  KWModelLibrary ops{};
  ops.light_setup = [](Node**, Light**, int n) { note("lights " + std::to_string(n)); };
  ops.set_fog_enable = [](int on) { note("enable " + std::to_string(on)); };
  ops.set_fog_linear = [](int on) { note("linear " + std::to_string(on)); };
  ops.set_fog_color = [](const Vec3* c) { note("colour " + num(c->x) + " " + num(c->y) + " " + num(c->z)); };
  ops.set_fog_near = [](float d) { note("near " + num(d)); };
  ops.set_fog_far = [](float d) { note("far " + num(d)); };
  ops.set_fog_top = [](float h) { note("top " + num(h)); };
  ops.set_fog_bottom = [](float h) { note("bottom " + num(h)); };
  ops.set_fog_density = [](float d) { note("density " + num(d)); };
  ops.apply_fog_color = [] { note("apply"); };
  return ops;
}();

class Worlds : public SceneTest {
 protected:
  std::vector<std::string> calls;

  void SetUp() override {
    SceneTest::SetUp();
    g_calls = &calls;
    kwtest::installModelCalls(kModelHooks);
  }
  void TearDown() override {
    SceneTest::TearDown();
    kwSetModelLibrary(nullptr);
    g_calls = nullptr;
  }

  static World* rec(Node* n) { return static_cast<World*>(n->class_data); }

  // A world of origin (0, 0) and extents (1000, -1000) in cells of 100.
  static Node* grid(const char* name = "world") {
    Node* w = kwWorldNew();
    kwNodeSetDescription(w, name);
    kwWorldSetOrigin(w, 0, 0);
    kwWorldSetExtents(w, 1000, -1000);
    EXPECT_EQ(kwWorldSetPartition(w, 100, -100), KW_OK);
    return w;
  }

  // An object whose model box is given, up to date.
  Node* boxed(const char* name, std::initializer_list<float> box) {
    Node* n = object(name);
    kwNodeSetGraphics(n, asModel(&fakeModel(box)));
    kwListFlushUpdates();
    return n;
  }

  static std::vector<Node*> cellNodes(Node* w, int col, int row) {
    KWCell* c = kwWorldGetCell(w, col, row);
    return c ? std::vector<Node*>(c->nodes, c->nodes + c->node_count) : std::vector<Node*>{};
  }
  static bool isChild(Node* w, Node* n) {
    for (int i = 0; i < w->child_count; ++i)
      if (w->children[i] == n) return true;
    return false;
  }
  static int parentCount(Node* n, Node* parent) {
    int k = 0;
    for (int i = 0; i < n->parent_count; ++i) k += n->parents[i] == parent;
    return k;
  }
};

TEST_F(Worlds, ANewWorldHasNoGridAndIsOnTheWorldList) {
  Node* w = kwWorldNew();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->class_type, KW_CLASS_WORLD);
  EXPECT_EQ(rec(w)->dirty, 1u);
  EXPECT_EQ(rec(w)->max_dec_features, 16);
  EXPECT_EQ(rec(w)->reserved[2], 1.0f);
  EXPECT_EQ(rec(w)->cells, nullptr);
  EXPECT_TRUE(onList(KW_LIST_WORLDS, w));
  int col = 0, row = 0;
  kwWorldGetCellIndex(w, &col, 5, -5, &row);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(kwWorldGetCell(w, 0, 0), nullptr);
}

TEST_F(Worlds, A10By10GridMapsPointsToCellsAndOutsidePointsToTheNearestBorderCell) {
  Node* w = grid();
  const World* r = rec(w);
  EXPECT_EQ(r->columns, 10);
  EXPECT_EQ(r->rows, 10);
  EXPECT_EQ(r->max_x, 1000.0f);
  EXPECT_EQ(r->min_z, -1000.0f);
  EXPECT_EQ(r->tolerance_x, 12.5f);
  EXPECT_EQ(r->tolerance_z, 12.5f);
  EXPECT_FLOAT_EQ(r->cell_radius_neg, -0.5f * qMthFastSqrt(20000));
  const KWCell* c = kwWorldGetCell(w, 1, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x0, 100.0f);
  EXPECT_EQ(c->z0, -200.0f);
  const float box[6] = {100, 0, -300, 200, 0, -200};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c->box[k], box[k]);
  EXPECT_EQ(c->cell_flags, KW_CELL_HEIGHTS_VALID);
  EXPECT_EQ(c->visibility_mask, 0xFFFFFFFFu);
  expectVec(c->sphere_centre, 150, 0, -250);

  struct Case {
    float x, z;
    int col, row;          // clamped
    int wrap_col, wrap_row;  // unbounded
    int inside;
  };
  const Case cases[] = {
      {150, -250, 1, 2, 1, 2, 1},     {0.05f, -0.05f, 0, 0, 0, 0, 0}, {-150, -250, 0, 2, -2, 2, 0},
      {5000, -5000, 9, 9, 50, 50, 0}, {1050, 50, 9, 0, 10, -1, 0},     {999.95f, -999.95f, 9, 9, 9, 9, 0},
      // A point a file gives as NaN or far beyond an int's range (a camera's place, read as it stands).
      {NAN, NAN, 0, 0, -1000000000, -1000000000, 0}, {1e30f, -1e30f, 9, 9, 1000000000, 1000000000, 0},
  };
  for (const Case& k : cases) {
    int col = -9, row = -9, wc = -9, wr = -9, cc = -9, cr = -9, in = -9;
    kwWorldGetCellIndex(w, &col, k.x, k.z, &row);
    EXPECT_EQ(col, k.col) << k.x << ", " << k.z;
    EXPECT_EQ(row, k.row) << k.x << ", " << k.z;
    kwWorldGetCellIndexWrap(w, &wc, k.x, k.z, &wr, &cc, &cr, &in);
    EXPECT_EQ(cc, k.col);
    EXPECT_EQ(cr, k.row);
    EXPECT_EQ(wc, k.wrap_col) << k.x << ", " << k.z;
    EXPECT_EQ(wr, k.wrap_row) << k.x << ", " << k.z;
    EXPECT_EQ(in, k.inside) << k.x << ", " << k.z;
  }
  // The grid's edges are rounded up to whole cells.
  kwWorldSetExtents(w, 1050, -901);
  ASSERT_EQ(kwWorldSetPartition(w, 100, -100), KW_OK);
  EXPECT_EQ(rec(w)->columns, 11);
  EXPECT_EQ(rec(w)->rows, 10);
}

TEST_F(Worlds, CellsOutsideTheGridAreRefusedNotRead) {
  Node* w = grid();
  const int outside[][2] = {{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {1 << 30, 1 << 30}};
  for (const auto& p : outside) EXPECT_EQ(kwWorldGetCell(w, p[0], p[1]), nullptr) << p[0] << ", " << p[1];
  EXPECT_EQ(kwWorldGetCell(nullptr, 0, 0), nullptr);
  Node* o = object("o");
  EXPECT_EQ(kwWorldGetCell(o, 0, 0), nullptr);
  EXPECT_EQ(kwWorldCellTouch(w, 10, 0), KW_REFUSED);
}

TEST_F(Worlds, ABoxMayReach12ButNot13UnitsPastTheCellThatHoldsItsCentre) {
  Node* w = grid();
  // Cell (1, 0) spans x 100..200 and z -100..0; the box below sits inside it.
  struct Case {
    float min_x, max_x, min_z, max_z;
    bool fits;
  };
  const Case cases[] = {
      {120, 180, -80, -20, true},  {88, 180, -80, -20, true},   {87, 180, -80, -20, false},
      {120, 212, -80, -20, true},  {120, 213, -80, -20, false}, {120, 180, -112, -20, true},
      {120, 180, -113, -20, false}, {120, 180, -80, 12, true},   {120, 180, -80, 13, false},
  };
  for (const Case& k : cases) {
    int col = 0, row = 0;
    kwWorldFindCellForBBox(w, &col, k.min_x, k.max_x, k.min_z, k.max_z, &row);
    EXPECT_EQ(col, k.fits ? 1 : -1) << k.min_x << " " << k.max_x << " " << k.min_z << " " << k.max_z;
    EXPECT_EQ(row, k.fits ? 0 : -1);
  }
  // Beyond the partition itself by more than the tolerance: no cell at all.
  int col = 0, row = 0;
  kwWorldFindCellForBBox(w, &col, 990, 1013, -50, -40, &row);
  EXPECT_EQ(col, -1);
  kwWorldFindCellForBBox(w, &col, 990, 1012, -50, -40, &row);
  EXPECT_EQ(col, 9);
}

TEST_F(Worlds, ANodeGoesIntoTheCellOfItsBoxAndALandmarkStaysAChild) {
  Node* w = grid();
  Node* tree = boxed("tree", {110, 0, -190, 130, 8, -170});
  Node* mark = boxed("mark", {110, 0, -190, 130, 8, -170});
  Node* huge = boxed("huge", {0, 0, -500, 500, 1, 0});
  Node* bare = object("bare");  // no box: the whole partition, which no cell holds
  kwNodeSetLandmark(mark, 1);
  for (Node* n : {tree, mark, huge, bare}) EXPECT_EQ(kwNodeAddChild(w, n), KW_OK) << n->desc;

  EXPECT_EQ(cellNodes(w, 1, 1), (std::vector<Node*>{tree}));
  EXPECT_EQ(tree->cell_col, 1);
  EXPECT_EQ(tree->cell_row, 1);
  EXPECT_FALSE(isChild(w, tree));
  EXPECT_EQ(parentCount(tree, w), 1);
  EXPECT_TRUE(rec(w)->dirty & KW_WORLD_CELLS);
  EXPECT_TRUE(w->flags & KW_ON_UPDATE_LIST);
  for (Node* n : {mark, huge, bare}) {
    EXPECT_TRUE(isChild(w, n)) << n->desc;
    EXPECT_EQ(n->cell_col, -1);
  }
  // The landmark stays where it is whatever its box does.
  translate(mark, 300, 0, 0);
  kwListFlushUpdates();
  EXPECT_TRUE(isChild(w, mark));

  EXPECT_EQ(kwNodeDeleteChild(w, tree), KW_OK);
  EXPECT_TRUE(cellNodes(w, 1, 1).empty());
  EXPECT_EQ(tree->parent_count, 0);
  EXPECT_EQ(tree->cell_col, -1);
  EXPECT_EQ(kwNodeDeleteChild(w, tree), KW_REFUSED);
}

TEST_F(Worlds, AMovingNodeChangesCellsInTheNextFlushAndItsCellHeightsFollow) {
  Node* w = grid();
  Node* car = boxed("car", {-5, 0, -5, 5, 3, 5});
  translate(car, 50, 0, -50);
  kwListFlushUpdates();
  kwNodeAddChild(w, car);
  kwListFlushUpdates();
  EXPECT_EQ(cellNodes(w, 0, 0), (std::vector<Node*>{car}));
  const KWCell* c00 = kwWorldGetCell(w, 0, 0);
  EXPECT_EQ(c00->box[1], 0.0f);
  EXPECT_EQ(c00->box[4], 3.0f);
  EXPECT_EQ(rec(w)->dirty_count, 0);

  translate(car, 150, 20, -50);  // into cell (1, 0), and higher
  kwListFlushUpdates();
  EXPECT_TRUE(cellNodes(w, 0, 0).empty());
  EXPECT_EQ(cellNodes(w, 1, 0), (std::vector<Node*>{car}));
  EXPECT_EQ(parentCount(car, w), 1);
  const KWCell* c10 = kwWorldGetCell(w, 1, 0);
  EXPECT_EQ(c10->box[1], 20.0f);
  EXPECT_EQ(c10->box[4], 23.0f);
  EXPECT_TRUE(c10->cell_flags & KW_CELL_HEIGHTS_VALID);
  EXPECT_FALSE(c10->cell_flags & KW_CELL_DIRTY);
  EXPECT_FALSE(kwWorldGetCell(w, 0, 0)->cell_flags & KW_CELL_HEIGHTS_VALID);  // emptied

  translate(car, 150, 0, -1500);  // beyond the grid: the world's own child
  kwListFlushUpdates();
  EXPECT_TRUE(isChild(w, car));
  EXPECT_TRUE(cellNodes(w, 1, 0).empty());
  Vec3 p;
  kwNodeGetWorldPosition(car, &p);
  expectVec(p, 150, 0, -1500);
}

TEST_F(Worlds, AWorldNeverHoldsItselfOrAnAncestor) {
  Node* w = grid();
  Node* holder = boxed("holder", {110, 0, -190, 130, 8, -170});
  EXPECT_EQ(kwNodeAddChild(w, w), KW_REFUSED);
  kwNodeLinkChild(holder, w);
  EXPECT_EQ(kwNodeAddChild(w, holder), KW_REFUSED);  // it fits a cell, which would close the loop
  EXPECT_TRUE(cellNodes(w, 1, 1).empty());
  kwNodeUnlinkChild(holder, w);
}

TEST_F(Worlds, AFullCellSendsFurtherNodesToTheWorldItself) {
  Node* w = grid();
  KWCell* c = kwWorldGetCell(w, 1, 1);
  c->node_count = KW_CELL_MAX_NODES;  // as full as its count can say
  Node* n = boxed("n", {110, 0, -190, 130, 8, -170});
  kwNodeAddChild(w, n);
  c->node_count = 0;
  EXPECT_TRUE(isChild(w, n));
  EXPECT_EQ(n->cell_col, -1);
}

TEST_F(Worlds, BadCellSizesAreRefusedAndKeepTheGrid) {
  Node* w = grid();
  Node* tree = boxed("tree", {110, 0, -190, 130, 8, -170});
  kwNodeAddChild(w, tree);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float sizes[][2] = {{0, -100}, {100, 0}, {-100, -100}, {100, 100}, {0.001f, -0.001f}, {nan, -100}, {100, nan}};
  for (const auto& s : sizes) {
    int before = qErrReportCount();
    EXPECT_EQ(kwWorldSetPartition(w, s[0], s[1]), KW_REFUSED) << s[0] << " x " << s[1];
    EXPECT_GT(qErrReportCount(), before);
    EXPECT_EQ(rec(w)->columns, 10);
    EXPECT_EQ(rec(w)->cell_size_x, 100.0f);
  }
  EXPECT_EQ(cellNodes(w, 1, 1), (std::vector<Node*>{tree}));
  Node* flat = kwWorldNew();  // extents of 0: no grid to make
  EXPECT_EQ(kwWorldSetPartition(flat, 100, -100), KW_REFUSED);
  EXPECT_EQ(rec(flat)->cells, nullptr);
}

TEST_F(Worlds, AGridOfMoreThanTheLargestCellCountIsRefused) {
  // Extents of 256 x 256 cells of 10; a cell narrower by a hair gives a
  // 257th column or row.
  struct Case {
    float cell_x, cell_z;
    int result;
  };
  const Case cases[] = {{10, -10, KW_OK}, {9.99f, -10, KW_REFUSED}, {10, -9.99f, KW_REFUSED}, {5, -20, KW_OK}};
  for (const Case& c : cases) {
    Node* w = kwWorldNew();
    kwWorldSetOrigin(w, 0, 0);
    kwWorldSetExtents(w, 2560, -2560);
    int before = qErrReportCount();
    EXPECT_EQ(kwWorldSetPartition(w, c.cell_x, c.cell_z), c.result) << c.cell_x << " x " << c.cell_z;
    if (c.result == KW_OK) {
      EXPECT_EQ(static_cast<long>(rec(w)->columns) * rec(w)->rows, KW_WORLD_MAX_CELLS);
    } else {
      EXPECT_GT(qErrReportCount(), before);
      EXPECT_EQ(rec(w)->cells, nullptr);
    }
    kwWorldFree(w);
  }
}

TEST_F(Worlds, ANewPartitionPlacesTheNodesOfTheOldOneAndTheChildrenMadeBeforeIt) {
  Node* w = kwWorldNew();
  kwWorldSetOrigin(w, 0, 0);
  kwWorldSetExtents(w, 1000, -1000);
  Node* early = boxed("early", {310, 0, -390, 330, 1, -370});
  kwNodeAddChild(w, early);  // no grid yet: a direct child
  EXPECT_TRUE(isChild(w, early));
  ASSERT_EQ(kwWorldSetPartition(w, 100, -100), KW_OK);
  EXPECT_EQ(cellNodes(w, 3, 3), (std::vector<Node*>{early}));
  EXPECT_FALSE(isChild(w, early));

  ASSERT_EQ(kwWorldSetPartition(w, 250, -250), KW_OK);
  EXPECT_EQ(rec(w)->columns, 4);
  EXPECT_EQ(cellNodes(w, 1, 1), (std::vector<Node*>{early}));
  EXPECT_EQ(parentCount(early, w), 1);
  EXPECT_EQ(early->cell_col, 1);

  kwWorldFreePartition(w);  // what it held stays the world's
  EXPECT_TRUE(isChild(w, early));
  EXPECT_EQ(early->cell_col, -1);
  EXPECT_EQ(parentCount(early, w), 1);
  EXPECT_EQ(rec(w)->dirty_count, 0);
}

TEST_F(Worlds, AVirtualPartitionGathersEachBorderCellsNodesUnderOneGroup) {
  Node* w = kwWorldNew();
  kwWorldSetOrigin(w, 0, 0);
  kwWorldSetExtents(w, 300, -300);
  EXPECT_EQ(kwWorldSetVirtualPartition(w, 1), KW_NULL);  // no grid yet
  EXPECT_EQ(rec(w)->virtual_partition, 1);
  ASSERT_EQ(kwWorldSetPartition(w, 100, -100), KW_OK);
  Node* a = boxed("a", {10, 0, -90, 20, 1, -80});     // corner cell (0, 0)
  Node* b = boxed("b", {30, 0, -90, 40, 1, -80});     // the same cell
  Node* c = boxed("c", {110, 0, -190, 120, 1, -180}); // the centre cell (1, 1)
  Node* d = boxed("d", {210, 0, -190, 220, 1, -180}); // edge cell (2, 1)
  for (Node* n : {a, b, c, d}) kwNodeAddChild(w, n);
  kwListFlushUpdates();

  ASSERT_EQ(kwWorldSetVirtualPartition(w, 1), KW_OK);
  auto groupOf = [&](int col, int row) -> Node* {
    std::vector<Node*> held = cellNodes(w, col, row);
    return held.size() == 1 && std::string(held[0]->desc) == KW_VAP_STATICS ? held[0] : nullptr;
  };
  Node* g00 = groupOf(0, 0);
  Node* g21 = groupOf(2, 1);
  ASSERT_NE(g00, nullptr);
  ASSERT_NE(g21, nullptr);
  EXPECT_EQ(std::vector<Node*>(g00->children, g00->children + g00->child_count), (std::vector<Node*>{a, b}));
  EXPECT_EQ(std::vector<Node*>(g21->children, g21->children + g21->child_count), (std::vector<Node*>{d}));
  EXPECT_EQ(cellNodes(w, 1, 1), (std::vector<Node*>{c}));  // not a border cell
  for (Node* n : {a, b, d}) {
    EXPECT_EQ(n->parent_count, 1) << n->desc;
    EXPECT_TRUE(n->flags & KW_SINGLE_PARENT_CHAIN) << n->desc;
    EXPECT_EQ(n->cell_col, -1);
  }
  Vec3 p;
  kwNodeGetWorldPosition(a, &p);  // the group adds no transform
  expectVec(p, 0, 0, 0);

  ASSERT_EQ(kwWorldSetVirtualPartition(w, 1), KW_OK);  // again: nothing is grouped twice
  EXPECT_EQ(groupOf(0, 0), g00);
  EXPECT_EQ(g00->child_count, 2);
}

TEST_F(Worlds, OnlyTheChangedFogGoesToTheModelLibraryAndTwoWorldsReapplyAllOfIt) {
  Node* w = grid("one");
  kwWorldUpdate(w);  // the creation's state bit: fog off
  EXPECT_EQ(calls, (std::vector<std::string>{"enable 0", "linear 0", "density 0", "apply"}));
  calls.clear();
  kwWorldUpdate(w);
  EXPECT_TRUE(calls.empty());

  kwWorldSetFogRange(w, 500, 700);
  kwWorldSetFogAltitude(w, 200, 300);
  kwWorldUpdate(w);
  EXPECT_EQ(calls, (std::vector<std::string>{"near 500", "far 700", "top 300", "bottom 200", "apply"}));
  calls.clear();

  const struct {
    int state;
    std::vector<std::string> want;
  } states[] = {{1, {"enable 1", "linear 1", "apply"}}, {2, {"enable 1", "linear 0", "apply"}}};
  for (const auto& s : states) {
    kwWorldSetFogState(w, s.state);
    kwWorldUpdate(w);
    EXPECT_EQ(calls, s.want) << s.state;
    calls.clear();
  }

  Node* other = grid("two");
  kwWorldSetFogColor(other, 0.5f, 0.25f, 1);
  kwWorldSetFogDensity(other, 3);
  // state (2, or 3 when off), colour, range (2), altitudes (2), density, apply
  const struct {
    Node* world;
    size_t count;
    const char* first;
    const char* colour;
  } updates[] = {{w, 9, "enable 1", "colour 0 0 0"}, {other, 10, "enable 0", "colour 0.5 0.25 1"},
                 {w, 9, "enable 1", "colour 0 0 0"}};
  for (const auto& u : updates) {
    calls.clear();
    kwWorldUpdate(u.world);
    ASSERT_EQ(calls.size(), u.count) << u.world->desc;
    EXPECT_EQ(calls.front(), u.first);
    EXPECT_EQ(calls[u.count - 7], u.colour);
    EXPECT_EQ(calls.back(), "apply");
  }
}

TEST_F(Worlds, LightsAndSoundsAreAttachedToWorldsAndDetachedFromBothSides) {
  Node* w1 = grid("w1");
  Node* w2 = grid("w2");
  Node* lamp = kwLightNew();
  Node* horn = kwSoundNew();
  EXPECT_EQ(kwWorldAddLight(w1, lamp), KW_OK);
  EXPECT_EQ(kwWorldAddLight(w2, lamp), KW_OK);
  EXPECT_EQ(kwWorldAddSound(w1, horn), KW_OK);
  EXPECT_EQ(kwWorldAddLight(w1, horn), KW_WRONG_CLASS);
  auto* l = static_cast<Light*>(lamp->class_data);
  EXPECT_EQ(l->world_count, 2);
  EXPECT_EQ(rec(w1)->light_records[0], l);

  kwWorldSetupLights(w1);
  EXPECT_EQ(calls, (std::vector<std::string>{"lights 1"}));
  kwWorldUpdateLights(w1);
  EXPECT_EQ(l->light_dirty, 0);

  EXPECT_EQ(kwLightFree(lamp), KW_REFUSED);
  EXPECT_EQ(kwWorldDeleteLight(w1, lamp), KW_OK);
  EXPECT_EQ(kwWorldDeleteLight(w1, lamp), KW_NULL);  // not attached any more
  EXPECT_EQ(rec(w2)->light_count, 1);
  EXPECT_EQ(kwLightFree(lamp), KW_REFUSED);
  // A world that has lost track of the light on one side changes neither side.
  l->worlds[0] = w1;
  EXPECT_EQ(kwWorldDeleteLight(w2, lamp), KW_NULL);
  EXPECT_EQ(rec(w2)->light_count, 1);
  l->worlds[0] = w2;
  EXPECT_EQ(kwWorldDeleteLight(w2, lamp), KW_OK);
  EXPECT_EQ(kwLightFree(lamp), KW_OK);
  EXPECT_EQ(kwSoundFree(horn), KW_REFUSED);
  EXPECT_EQ(kwWorldDeleteSound(w1, horn), KW_OK);
  EXPECT_EQ(kwSoundFree(horn), KW_OK);
}

TEST_F(Worlds, FreeingAWorldLeavesNothingThatNamesIt) {
  struct Way {
    const char* what;
    int (*remove)(Node*);
  };
  const Way ways[] = {{"kwWorldFree", kwWorldFree}, {"kwNodeFree", kwNodeFree}, {"kwNodeDelete", kwNodeDelete}};
  for (const Way& way : ways) {
    Node* w = grid("w");
    Node* tree = boxed("tree", {110, 0, -190, 130, 8, -170});
    Node* mark = boxed("mark", {0, 0, 0, 1, 1, 1});
    Node* lamp = kwLightNew();
    Node* horn = kwSoundNew();
    kwNodeSetLandmark(mark, 1);
    kwNodeAddChild(w, tree);
    kwWorldAddLight(w, lamp);
    kwWorldAddSound(w, horn);
    if (way.remove == kwNodeDelete) {
      EXPECT_EQ(kwNodeDelete(w), KW_OK) << way.what;  // with no direct child it may go at once
    } else {
      kwNodeAddChild(w, mark);
      EXPECT_EQ(way.remove(w), KW_OK) << way.what;
    }
    EXPECT_FALSE(kwNodeInUse(w)) << way.what;
    for (Node* n : {tree, mark, lamp, horn}) {
      EXPECT_TRUE(kwNodeInUse(n)) << way.what << " " << n->desc;
      EXPECT_EQ(n->parent_count, 0) << way.what << " " << n->desc;
    }
    EXPECT_EQ(tree->cell_col, -1);
    EXPECT_EQ(static_cast<Light*>(lamp->class_data)->world_count, 0) << way.what;
    EXPECT_EQ(static_cast<Sound*>(horn->class_data)->world_count, 0) << way.what;
    EXPECT_EQ(kwLightFree(lamp), KW_OK);
    EXPECT_EQ(kwSoundFree(horn), KW_OK);
    kwListDeleteAll(KW_LIST_ALL);
  }
}

TEST_F(Worlds, ALightDeletedAsAPlainNodeLeavesItsWorlds) {
  Node* w = grid();
  Node* lamp = kwLightNew();
  Node* other = kwLightNew();
  kwWorldAddLight(w, lamp);
  kwWorldAddLight(w, other);
  EXPECT_EQ(kwNodeDelete(lamp), KW_OK);
  ASSERT_EQ(rec(w)->light_count, 1);
  EXPECT_EQ(rec(w)->light_nodes[0], other);
  kwWorldUpdateLights(w);  // reads no freed record
}

TEST_F(Worlds, DeletingEveryNodeTakesWorldsWithCellsLightsAndSounds) {
  Node* w = grid();
  kwNodeAddChild(w, boxed("tree", {110, 0, -190, 130, 8, -170}));
  Node* parent = boxed("parent", {210, 0, -290, 230, 8, -270});
  kwObject3DAddChild(parent, object("child"));
  kwListFlushUpdates();
  kwNodeAddChild(w, parent);
  kwWorldAddLight(w, kwLightNew());
  kwWorldAddSound(w, kwSoundNew());
  EXPECT_EQ(kwDeleteAllNodes(), 0);
  EXPECT_EQ(kwNodeCountInUse(), 0);
}

TEST_F(Worlds, TheFeatureLimitIsHeldTo255) {
  Node* w = kwWorldNew();
  kwWorldSetMaxDECFeatureCount(w, 300);
  EXPECT_EQ(rec(w)->max_dec_features, 255);
  kwWorldSetMaxDECFeatureCount(w, 40);
  EXPECT_EQ(rec(w)->max_dec_features, 40);
  kwWorldSetInclusionTolerance(w, 3, 4);
  EXPECT_EQ(rec(w)->tolerance_z, 4.0f);
}

class WorldSaves : public Worlds {
 protected:
  TestTempDir tmp;
  std::string path;

  void SetUp() override {
    Worlds::SetUp();
    qAppCreateSaveRegistry();
    kwSetWorldSaveHandlers(kwWorldSaveChunk, kwWorldLoadChunk);  // another test may have replaced them
    kwRegisterSaveChunk();
    path = (tmp.path() / "save").string();
  }
  void TearDown() override {
    qAppFreeSaveRegistry();
    Worlds::TearDown();
  }

  static void setFog(Node* w, int state, Vec3 colour, float near_distance, float far_distance, float bottom, float top,
                     float density) {
    kwWorldSetFogState(w, state);
    kwWorldSetFogColor(w, colour.x, colour.y, colour.z);
    kwWorldSetFogRange(w, near_distance, far_distance);
    kwWorldSetFogAltitude(w, bottom, top);
    kwWorldSetFogDensity(w, density);
  }
};

TEST_F(WorldSaves, EachWorldsFogComesBackByItsNameWithTopAndBottomInTheirPlaces) {
  Node* alpha = grid("alpha");
  Node* beta = grid("beta");
  setFog(alpha, 1, {0.1f, 0.2f, 0.3f}, 500, 700, 200, 300, 2);
  setFog(beta, 2, {1, 1, 1}, 10, 20, -5, 5, 0.5f);
  ASSERT_EQ(qAppSaveGame(path.c_str()), 1);
  setFog(alpha, 0, {0, 0, 0}, 0, 0, 0, 0, 0);
  setFog(beta, 0, {0, 0, 0}, 0, 0, 0, 0, 0);
  rec(alpha)->dirty = rec(beta)->dirty = 0;

  ASSERT_EQ(qAppLoadGame(path.c_str()), 1);
  int state = 0;
  float a, b, c;
  kwWorldGetFogState(alpha, &state);
  EXPECT_EQ(state, 1);
  kwWorldGetFogColor(alpha, &a, &b, &c);
  expectVec({a, b, c}, 0.1f, 0.2f, 0.3f);
  kwWorldGetFogRange(alpha, &a, &b);
  EXPECT_EQ(a, 500.0f);
  EXPECT_EQ(b, 700.0f);
  kwWorldGetFogAltitude(alpha, &a, &b);
  EXPECT_EQ(a, 200.0f);  // bottom
  EXPECT_EQ(b, 300.0f);  // top
  kwWorldGetFogDensity(alpha, &a);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(rec(alpha)->dirty, KW_WORLD_FOG_ALL);  // the next update applies it
  kwWorldGetFogAltitude(beta, &a, &b);
  EXPECT_EQ(a, -5.0f);
  EXPECT_EQ(b, 5.0f);
  kwWorldGetFogState(beta, &state);
  EXPECT_EQ(state, 2);
}

TEST_F(WorldSaves, EntriesOfAnotherSizeOrOfAnUnknownWorldChangeNothing) {
  Node* alpha = grid("alpha");
  kwWorldSetFogRange(alpha, 1, 2);
  rec(alpha)->dirty = 0;
  const uint8_t bytes[40] = {1};
  const int sizes[] = {0, 35, 37, 40};
  for (int size : sizes) {
    EXPECT_EQ(kwWorldLoadChunk(nullptr, "alpha", bytes, size, nullptr), 0) << size;
    EXPECT_EQ(rec(alpha)->dirty, 0u);
  }
  EXPECT_EQ(kwWorldLoadChunk(nullptr, "gamma", bytes, KW_WORLD_SAVE_BYTES, nullptr), 0);
  EXPECT_EQ(kwWorldLoadChunk(nullptr, "", nullptr, 0, nullptr), 0);  // a save without our chunk
  float n, f;
  kwWorldGetFogRange(alpha, &n, &f);
  EXPECT_EQ(f, 2.0f);
}

}  // namespace

// ClipPatch and the patch record on ground built by the model library: the
// cases features meet (nothing under the outline, a crossing, an outline
// inside one polygon, obstacles, snapping), the pool after success, failure
// and release, and random grids and outlines checked for area, convexity,
// winding and heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "patch_fixture.h"
#include "qError/qError.h"
#include "qUtil/qUtlRandom.h"

namespace {

using namespace geo_test;

// The reports' texts reach standard error, where the tests read a few.
const bool kReportsShown = setenv("KELVO_ERRORS", "1", 1) == 0;

bool onEdgeOf(const Poly& polygon, const WeilerPoint& p, float tolerance) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    const WeilerPoint &s = polygon[i], &e = polygon[(i + 1) % polygon.size()];
    double len = std::hypot(static_cast<double>(e.a) - s.a, static_cast<double>(e.b) - s.b);
    if (len > 0 && std::fabs(orient(s, e, p)) / len <= tolerance &&
        std::min(s.a, e.a) - tolerance <= p.a && p.a <= std::max(s.a, e.a) + tolerance &&
        std::min(s.b, e.b) - tolerance <= p.b && p.b <= std::max(s.b, e.b) + tolerance)
      return true;
  }
  return false;
}

TEST_F(PatchTest, AnOutlineOverNoGroundCutsNothingAndLeavesThePatchAsItWas) {
  groundNode(gridModel(0, 0, 40, 40, 10, groundTexture()));
  const int models = kModGetModel3DCount();
  EXPECT_EQ(clip(circle(80, -80, 5, 7)), 0);
  EXPECT_EQ(patch->entry_count, 0);
  EXPECT_TRUE(patch->entries.empty());
  EXPECT_EQ(patch->outline_count, 0);
  EXPECT_EQ(kModGetModel3DCount(), models);
}

TEST_F(PatchTest, NullCellOrOutlineIsRefused) {
  std::vector<Vec3> outline = circle(50, -50, 5, 7);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ClipPatch(7, outline.data(), nullptr, patch), -1);
  EXPECT_EQ(ClipPatch(7, nullptr, cell, patch), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Null Area Partition (0x00000000) or null Outline"),
            std::string::npos);
  EXPECT_EQ(ClipPatch(7, outline.data(), cell, nullptr), -1);
}

TEST_F(PatchTest, AnOutlineInsideOneQuadrilateralRingsItInANewModelWithoutIt) {
  Model3D* old = gridModel(0, 0, 100, 100, 50, flatMaterial());
  Node* n = groundNode(old);
  std::vector<Vec3> outline = circle(25, -25, 8, 7);
  ASSERT_EQ(clip(outline), 1);
  ASSERT_EQ(patch->entry_count, 1);
  const QGeoPatchEntry& e = patch->entries[0];
  EXPECT_EQ(e.cell, cell);
  ASSERT_EQ(e.pair_count, 1);
  EXPECT_EQ(e.pairs[0].node, n);
  const Model3D* m = e.pairs[0].model;
  EXPECT_EQ(n->graphics_data, old);  // nothing applied yet
  // Three quadrilaterals copied, the fourth a ring of 4 + 7 triangles.
  std::vector<Poly> polys = planePolygons(m);
  ASSERT_EQ(polys.size(), 3u + 11u);
  int quads = 0;
  for (const Poly& p : polys) {
    quads += p.size() == 4;
    EXPECT_FALSE(p.size() == 4 && p[0].a == 0 && p[0].b == 0) << "the ringed quadrilateral survived";
    EXPECT_TRUE(convexPositive(p));
    for (const WeilerPoint& q : p) EXPECT_NEAR(q.h, groundHeight(q.a, -q.b), 1e-3);
  }
  EXPECT_EQ(quads, 3);
  Poly cut = planeOutline(patch);
  ASSERT_EQ(cut.size(), 7u);
  EXPECT_NEAR(planeArea(m), 100 * 100 - std::fabs(area(cut)), 1e-2);
  // The outline's points take the ground's heights.
  for (const Vec3& v : patch->outline) EXPECT_NEAR(v.y, groundHeight(v.x, v.z), 1e-3);
}

TEST_F(PatchTest, AnOutlineAcrossEdgesGainsEveryCrossingPointAndKeepsItsShape) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  std::vector<Vec3> outline = circle(43, -47, 20, 7);
  Poly given;
  for (const Vec3& v : outline) given.push_back({v.x, -v.z, 0});
  const double ground = 100.0 * 100.0;
  ASSERT_EQ(clip(outline), 1);
  Poly cut = planeOutline(patch);
  EXPECT_GT(cut.size(), 7u + 10u);  // the circle crosses a dozen grid lines at least
  for (const WeilerPoint& p : cut) EXPECT_TRUE(onEdgeOf(given, p, 0.11f)) << p.a << "," << p.b;
  EXPECT_NEAR(area(cut), area(given), 0.5);
  EXPECT_GT(area(cut), 0);  // the winding given is the winding kept
  const Model3D* m = patch->entries[0].pairs[0].model;
  for (const Poly& p : planePolygons(m)) {
    EXPECT_TRUE(convexPositive(p));
    for (const WeilerPoint& q : p) EXPECT_NEAR(q.h, groundHeight(q.a, -q.b), 1e-3);
  }
  EXPECT_NEAR(planeArea(m), ground - area(cut), 0.05);
}

TEST_F(PatchTest, CutPiecesKeepTheGroundTextureMapping) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  ASSERT_EQ(clip(circle(50, -50, 12, 9)), 1);
  const Model3D* m = patch->entries[0].pairs[0].model;
  for (const Model3DPolygon& p : m->polygons) {
    ASSERT_EQ(p.uvs.size(), p.vertex_indices.size());
    // Each coordinate differs from the ground's own by one whole number per polygon.
    for (size_t k = 0; k < p.uvs.size(); ++k) {
      QVidUV want = groundUV(m->vertices[static_cast<size_t>(p.vertex_indices[k])]);
      QVidUV first = groundUV(m->vertices[static_cast<size_t>(p.vertex_indices[0])]);
      float du = (p.uvs[k].u - want.u) - (p.uvs[0].u - first.u), dv = (p.uvs[k].v - want.v) - (p.uvs[0].v - first.v);
      EXPECT_NEAR(du, 0, 1.0 / 128);
      EXPECT_NEAR(dv, 0, 1.0 / 128);
      float shift = p.uvs[0].u - first.u;
      EXPECT_NEAR(shift, std::round(shift), 1.0 / 128);
    }
  }
}

TEST_F(PatchTest, UntexturedPiecesTakeARandomColourFromTheEngineGenerator) {
  Material* green = flatMaterial();
  groundNode(gridModel(0, 0, 100, 100, 10, green));
  qUtlSRand(321);
  const float r = static_cast<float>(qUtlRand()) * 255.0f / 32767.0f;
  const float g = static_cast<float>(qUtlRand()) * 255.0f / 32767.0f;
  qUtlSRand(321);
  ASSERT_EQ(clip(circle(50, -50, 12, 9)), 1);
  const Model3D* m = patch->entries[0].pairs[0].model;
  int copied = 0;
  const Material* first_piece = nullptr;
  for (const Model3DPolygon& p : m->polygons) {
    if (p.material == green) {
      ++copied;
      continue;
    }
    if (!first_piece) first_piece = p.material;
  }
  // The quadrilaterals the circle crosses are cut, every other one copied.
  EXPECT_GT(copied, 100 - 16);
  EXPECT_LT(copied, 100 - 4);
  ASSERT_NE(first_piece, nullptr);
  EXPECT_FLOAT_EQ(first_piece->r, r);
  EXPECT_FLOAT_EQ(first_piece->g, g);
}

TEST_F(PatchTest, AnObstacleUnderTheOutlineRefusesTheCutEvenAcrossGround) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  Model3D* rock = kModModel3DNew();
  addGround(rock, {{48, 48}, {52, 48}, {52, 52}, {48, 52}}, flatMaterial());
  groundNode(rock, "rock", KW_CLIP_TO);
  const int models = kModGetModel3DCount();
  EXPECT_EQ(clip(circle(45, -45, 10, 7)), 0);
  EXPECT_EQ(patch->entry_count, 0);
  EXPECT_EQ(kModGetModel3DCount(), models);
  // Clear of it, the same ground is cut.
  EXPECT_EQ(clip(circle(20, -20, 10, 7)), 1);
}

TEST_F(PatchTest, AnOutlinePointNearAGroundVertexTakesItsPlaceAndHeight) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  std::vector<Vec3> outline = circle(40, -40, 15, 7);
  outline[0] = {30.05f, 0, -29.96f};  // 0.05 from the ground vertex (30, -30) in x, 0.04 in z
  ASSERT_EQ(clip(outline), 1);
  bool found = false;
  for (const Vec3& v : patch->outline)
    if (v.x == 30 && v.z == -30) {
      found = true;
      EXPECT_FLOAT_EQ(v.y, groundHeight(30, -30));
    }
  EXPECT_TRUE(found);
  for (const Vec3& v : patch->outline) EXPECT_FALSE(v.x == 30.05f && v.z == -29.96f);
}

TEST_F(PatchTest, AnOutlinePointNearAGroundEdgeMovesOntoIt) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  std::vector<Vec3> outline = circle(45, -45, 12, 6);
  outline[1] = {49.93f, 0, -38.0f};  // 0.07 from the grid line x = 50
  ASSERT_EQ(clip(outline), 1);
  bool found = false;
  for (const Vec3& v : patch->outline) found = found || (v.x == 50 && std::fabs(v.z + 38.0f) < 1e-4f);
  EXPECT_TRUE(found);
}

TEST_F(PatchTest, AGroundPolygonOfTwoVerticesIsSkippedAndNotCopied) {
  Model3D* m = gridModel(0, 0, 100, 100, 25, groundTexture());
  Model3DPolygon two{};
  two.flags = 2;
  two.vertex_indices = {0, 1};
  two.material = m->polygons[0].material;
  m->polygons.push_back(two);
  groundNode(m);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(clip(circle(40, -40, 8, 7)), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Skipping clip of polygon with (2) verts"), std::string::npos);
  for (const Model3DPolygon& p : patch->entries[0].pairs[0].model->polygons) EXPECT_GE(p.vertex_indices.size(), 3u);
}

TEST_F(PatchTest, ASliverGroundPolygonDoesNotCancelTheCut) {
  Model3D* m = gridModel(0, 0, 100, 100, 25, groundTexture());
  // Three vertices in a line across the outline's rectangle, stored as a polygon.
  Model3DPolygon sliver = m->polygons[0];
  const Vec3 line[3] = {{35, groundHeight(35, -40), -40}, {45, groundHeight(45, -40), -40},
                        {40, groundHeight(40, -40), -40}};
  int a = kModAddVertex(m, &line[0]);
  int b = kModAddVertex(m, &line[1]);
  int c = kModAddVertex(m, &line[2]);
  sliver.flags = 3;
  sliver.vertex_indices = {a, b, c};
  sliver.uvs.resize(3);
  m->polygons.push_back(sliver);
  groundNode(m);
  EXPECT_EQ(clip(circle(40, -40, 8, 7)), 1);
}

TEST_F(PatchTest, ApplyingThePatchSwapsTheModelsAndCountsTheFeature) {
  Model3D* old = gridModel(0, 0, 100, 100, 10, groundTexture());
  Node* n = groundNode(old);
  const int models = kModGetModel3DCount();
  ASSERT_EQ(clip(circle(50, -50, 15, 7)), 1);
  EXPECT_EQ(kModGetModel3DCount(), models + 1);
  Model3D* fresh = patch->entries[0].pairs[0].model;
  EXPECT_EQ(qGeoPatchApply(patch), 0);
  EXPECT_EQ(n->graphics_data, fresh);
  EXPECT_EQ(fresh->ref_count, 1);
  EXPECT_EQ(kModGetModel3DCount(), models);  // the old model went back to the pool
  EXPECT_EQ(cell->dec_feature_count, 1);
  EXPECT_EQ(patch->entries[0].pair_count, 0);
  EXPECT_TRUE(patch->entries[0].pairs.empty());
  // The record outlives the apply; freeing it frees none of the applied models.
  qGeoPatchFree(patch);
  patch = nullptr;
  EXPECT_EQ(kModGetModel3DCount(), models);
  EXPECT_EQ(n->graphics_data, fresh);
}

TEST_F(PatchTest, APatchFreedUnappliedGivesItsModelsBack) {
  groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  const int models = kModGetModel3DCount();
  ASSERT_EQ(clip(circle(50, -50, 15, 7)), 1);
  qGeoPatchFree(patch);
  patch = nullptr;
  EXPECT_EQ(kModGetModel3DCount(), models);
}

TEST_F(PatchTest, AFailureAfterOneNodeWasCutFreesItsModel) {
  // Two ground nodes under the outline, and room in the pool for one new model.
  kModModel3DPoolFree();
  kModSetModel3DArraySize(3);
  kModModel3DPoolInit();
  groundNode(gridModel(0, 0, 50, 100, 10, groundTexture()), "west");
  groundNode(gridModel(50, 0, 100, 100, 10, groundTexture()), "east");
  ASSERT_EQ(kModGetModel3DCount(), 2);
  EXPECT_EQ(clip(circle(50, -50, 15, 7)), 0);
  EXPECT_EQ(kModGetModel3DCount(), 2);
  EXPECT_EQ(patch->entry_count, 0);
}

TEST_F(PatchTest, EachNodeIsOneCandidateAndEveryGroundNodeUnderTheOutlineIsCut) {
  Node* west = groundNode(gridModel(0, 0, 50, 100, 10, groundTexture()), "west");
  Node* east = groundNode(gridModel(50, 0, 100, 100, 10, groundTexture()), "east");
  // A direct child of the world too: one that no cell holds.
  Model3D* wide = gridModel(-20, 0, 0, 100, 10, groundTexture());
  Node* outside = groundNode(wide, "outside");
  ASSERT_EQ(outside->cell_col, -1);
  ASSERT_EQ(clip(circle(50, -50, 15, 7)), 2);
  const QGeoPatchEntry& e = patch->entries[0];
  ASSERT_EQ(e.pair_count, 2);
  EXPECT_EQ(e.pairs[0].node, west);
  EXPECT_EQ(e.pairs[1].node, east);
  EXPECT_EQ(clip(circle(2, -50, 6, 7)), 2);  // across the world's child and the cell's node
  ASSERT_EQ(patch->entry_count, 2);
  EXPECT_EQ(patch->entries[1].pairs[0].node, outside);
}

TEST_F(PatchTest, AMovedGroundNodeIsCutWhereItLiesInTheWorld) {
  // The grid spans 0 .. 50 in its own space and sits at x 40 .. 90, z -10 .. -60.
  Model3D* m = gridModel(0, 0, 50, 50, 10, groundTexture());
  Node* n = kwObject3DNew();
  kwObject3DTranslate(n, 40, 0, -10);
  kwNodeSetGraphics(n, m);
  n->flags |= KW_CAN_MODIFY;
  kwListFlushUpdates();
  ASSERT_EQ(kwNodeAddChild(world, n), KW_OK);
  std::vector<Vec3> outline = circle(90, -35, 10, 8);  // half over the node's east edge
  ASSERT_EQ(clip(outline), 1);
  const Model3D* fresh = patch->entries[0].pairs[0].model;
  Poly cut = planeOutline(patch);
  double inside = 0;
  for (const Poly& ground : planePolygons(m)) {
    Poly moved = ground;
    for (WeilerPoint& q : moved) q.a += 40, q.b += 10;
    inside += std::fabs(area(convexIntersection(cut, moved)));
  }
  EXPECT_GT(inside, 50);
  EXPECT_NEAR(planeArea(fresh), 50.0 * 50.0 - inside, 0.05);
}

TEST_F(PatchTest, TheFeatureNodeJoinsTheWorldInTheGroundZoneAndKeepsOthersClear) {
  Node* g = groundNode(gridModel(0, 0, 100, 100, 10, groundTexture()));
  kwNodeSetZone(g, 4);
  ASSERT_EQ(clip(circle(50, -50, 15, 7)), 1);
  Node* node = nullptr;
  Model3D* model = qGeoPatchToSequence(patch, world, &node);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->class_type, KW_CLASS_OBJECT3D);
  EXPECT_EQ(node->zone_id, 4);
  EXPECT_TRUE(node->flags & KW_CLIP_TO);
  EXPECT_EQ(node->graphics_data, model);
  EXPECT_TRUE(model->polygons.empty());
  bool in_world = false;
  for (int i = 0; i < node->parent_count; ++i) in_world = in_world || node->parents[i] == world;
  EXPECT_TRUE(in_world);

  // Built into, it is an obstacle to the next cut.
  std::vector<Vec3> rim = circle(50, -50, 15, 7, groundHeight(50, -50));
  ASSERT_EQ(qGeoMakePolygon(model, 7, rim.data(), nullptr, nullptr), 0);
  kwNodeSetGraphics(node, model);
  kwListFlushUpdates();
  qGeoPatchApply(patch);
  EXPECT_EQ(clip(circle(60, -50, 15, 7)), 0);

  // Ground without a zone of its own leaves the feature in every zone.
  kwNodeSetZone(g, 255);
  Node* other = nullptr;
  ASSERT_NE(qGeoPatchToSequence(patch, world, &other), nullptr);
  EXPECT_EQ(other->zone_id, 255);
  EXPECT_EQ(qGeoPatchToSequence(patch, nullptr, &other), nullptr);
  EXPECT_EQ(other, nullptr);
}

TEST_F(PatchTest, MakePolygonNeedsThreeVerticesAndColoursWhatHasNoMaterial) {
  Model3D* m = kModModel3DNew();
  std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qGeoMakePolygon(m, 2, tri.data(), nullptr, nullptr), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Attempting to generate polygon with (2) vertices"),
            std::string::npos);
  EXPECT_TRUE(m->polygons.empty());
  Material* green = flatMaterial();
  ASSERT_EQ(qGeoMakePolygon(m, 3, tri.data(), green, nullptr), 0);
  ASSERT_EQ(qGeoMakePolygon(m, 3, tri.data(), nullptr, nullptr), 0);
  ASSERT_EQ(m->polygons.size(), 2u);
  EXPECT_EQ(m->polygons[0].material, green);
  EXPECT_NE(m->polygons[1].material, green);
  EXPECT_NE(m->polygons[1].material, nullptr);
  EXPECT_EQ(m->polygons[1].priority, 0);
  EXPECT_FALSE(m->polygons[1].flags & KMOD_POLY_BACK_FACE);
}

// Random ground: a grid of rectangles with cut lines at random places, some
// halved into triangles, in one or two nodes; random convex outlines of 3 to
// 12 points, some reaching past the ground. What is cut plus what is left is
// the ground; every new polygon is convex, turns anticlockwise and lies on
// the ground; a refused cut leaves the pool as it was.
TEST_F(PatchTest, RandomGroundAndOutlinesKeepTheGroundAreaAndThePool) {
  qUtlSRand(2024);
  int cuts = 0;
  for (int iter = 0; iter < 400; ++iter) {
    if (iter > 0) {
      TearDown();
      SetUp();
    }
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    std::vector<float> xs = {0, 100}, bs = {0, 100};
    for (int k = 0; k < 6; ++k) xs.push_back(static_cast<float>(5 + qUtlRand() % 90));
    for (int k = 0; k < 6; ++k) bs.push_back(static_cast<float>(5 + qUtlRand() % 90));
    for (auto* v : {&xs, &bs}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    Material* tex = groundTexture();
    Model3D* parts[2] = {kModModel3DNew(), kModModel3DNew()};
    std::vector<Poly> ground[2];
    for (size_t i = 0; i + 1 < xs.size(); ++i)
      for (size_t j = 0; j + 1 < bs.size(); ++j) {
        float a0 = xs[i], a1 = xs[i + 1], b0 = bs[j], b1 = bs[j + 1];
        int which = a0 < 50 ? 0 : 1;
        std::vector<std::vector<std::pair<float, float>>> pieces;
        if (qUtlRand() % 3 == 0)
          pieces = {{{a0, b0}, {a1, b0}, {a1, b1}}, {{a0, b0}, {a1, b1}, {a0, b1}}};
        else
          pieces = {{{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}}};
        for (const auto& p : pieces) {
          ASSERT_EQ(addGround(parts[which], p, tex), 0);
          Poly q;
          for (auto [a, b] : p) q.push_back({a, b, 0});
          ground[which].push_back(q);
        }
      }
    Node* nodes[2] = {groundNode(parts[0], "west"), groundNode(parts[1], "east")};
    const double before[2] = {planeArea(parts[0]), planeArea(parts[1])};
    const int models = kModGetModel3DCount();

    // Every other outline is centred on a ground corner and turned by eighths,
    // so that its points fall on the ground's edges and corners.
    const bool aligned = iter % 2 == 1;
    const float r = static_cast<float>(3 + qUtlRand() % 25) / (aligned ? 1.0f : 1.5f);
    float cx = static_cast<float>(qUtlRand() % 110) - 5, cz = -static_cast<float>(qUtlRand() % 110) + 5;
    if (aligned) {
      cx = xs[static_cast<size_t>(qUtlRand()) % xs.size()];
      cz = -bs[static_cast<size_t>(qUtlRand()) % bs.size()];
    }
    const int points = aligned ? 4 * (1 + qUtlRand() % 3) : 3 + qUtlRand() % 10;
    const float turn = aligned ? 0.78539816f * static_cast<float>(qUtlRand() % 8) : static_cast<float>(qUtlRand() % 100) / 16.0f;
    std::vector<Vec3> outline = circle(cx, cz, r, points, 0, turn);
    const int32_t got = clip(outline);
    if (got <= 0) {
      EXPECT_EQ(kModGetModel3DCount(), models);
      EXPECT_EQ(patch->entry_count, 0);
      continue;
    }
    ++cuts;
    EXPECT_EQ(kModGetModel3DCount(), models + got);
    Poly cut = planeOutline(patch);
    ASSERT_GE(cut.size(), static_cast<size_t>(points) - 1);
    for (const QGeoPatchPair& pair : patch->entries[0].pairs) {
      const int which = pair.node == nodes[0] ? 0 : 1;
      double removed = 0;
      for (const Poly& g : ground[which]) removed += std::fabs(area(convexIntersection(cut, g)));
      EXPECT_NEAR(planeArea(pair.model) + removed, before[which], 0.05 + 1e-3 * removed);
      for (const Poly& p : planePolygons(pair.model)) {
        EXPECT_TRUE(convexPositive(p)) << p.size() << " vertices, area " << area(p);
        for (const WeilerPoint& q : p) EXPECT_NEAR(q.h, groundHeight(q.a, -q.b), 2e-3);
      }
    }
  }
  EXPECT_GT(cuts, 300);
}

}  // namespace

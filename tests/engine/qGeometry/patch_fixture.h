// A scene for the patch tests: the model library and node pool fresh per
// test, a world of 2 x 2 cells of 100 units, and ground built with the model
// library's own construction calls: grids of quadrilaterals on a plane,
// turning anticlockwise seen from above, as terrain is built.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine_scene.h"
#include "geo_fixture.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qGeometry/qGeoPatch.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qVideo/qVideo.h"

namespace geo_test {

// The ground's height: a gentle slope, so that heights can be checked anywhere.
inline float groundHeight(float x, float z) { return 10 + 0.05f * x - 0.02f * z; }

class PatchTest : public ::testing::Test {
 protected:
  Node* world = nullptr;
  KWCell* cell = nullptr;  // column 0, row 0: x 0 .. 100, z 0 .. -100
  QGeoPatch* patch = nullptr;

  std::optional<EngineScene> scene_;

  void SetUp() override {
    scene_.emplace();
    world = kwWorldNew();
    kwWorldSetOrigin(world, 0, 0);
    kwWorldSetExtents(world, 200, -200);
    ASSERT_EQ(kwWorldSetPartition(world, 100, -100), KW_OK);
    cell = kwWorldGetCell(world, 0, 0);
    patch = qGeoPatchNew();
  }
  void TearDown() override {
    qGeoPatchFree(patch);
    scene_.reset();
  }

  static Material* flatMaterial() {
    Material m{};
    kModMatlReset(&m);
    m.r = 40, m.g = 160, m.b = 40;
    return kModMatlFind(&m);
  }
  static Material* groundTexture() {
    Material m{};
    kModMatlReset(&m);
    m.flags |= KMOD_MATL_TEXTURED;
    m.texture = qImgAddTexture("ground");
    return kModMatlFind(&m);
  }

  // Texture coordinates of the ground: one texture every 10 units.
  static QVidUV groundUV(const Vec3& v) { return {v.x / 10, -v.z / 10}; }

  // A ground polygon from ground-plane corners (a, b) = (x, -z).
  static int addGround(Model3D* m, const std::vector<std::pair<float, float>>& corners, Material* material) {
    std::vector<Vec3> v;
    std::vector<QVidUV> uv;
    for (auto [a, b] : corners) {
      v.push_back({a, groundHeight(a, -b), -b});
      uv.push_back(groundUV(v.back()));
    }
    return kModAddPolygonNoNormals(m, static_cast<int>(v.size()), v.data(), uv.data(), 0, nullptr, nullptr, material,
                                   0, 0, nullptr);
  }

  // Quadrilaterals of `step` units over a0 .. a1, b0 .. b1 of the ground plane.
  static Model3D* gridModel(float a0, float b0, float a1, float b1, float step, Material* material) {
    Model3D* m = kModModel3DNew();
    for (float a = a0; a < a1 - 1e-3f; a += step)
      for (float b = b0; b < b1 - 1e-3f; b += step)
        addGround(m, {{a, b}, {a + step, b}, {a + step, b + step}, {a, b + step}}, material);
    return m;
  }

  // A ground node (can_modify) holding the model, placed in the world.
  Node* groundNode(Model3D* model, const char* name = "ground", uint32_t flags = KW_CAN_MODIFY) {
    Node* n = kwObject3DNew();
    kwNodeSetDescription(n, name);
    kwNodeSetGraphics(n, model);
    n->flags |= flags;
    kwListFlushUpdates();
    EXPECT_EQ(kwNodeAddChild(world, n), KW_OK);
    return n;
  }

  // A circle of n points around (x, z) at height y, as features make them.
  static std::vector<Vec3> circle(float x, float z, float r, int n, float y = 0, float turn = 0) {
    std::vector<Vec3> out;
    float angle = turn;
    for (int i = 0; i < n; ++i, angle += 6.2831853f / static_cast<float>(n))
      out.push_back({x + r * std::sin(angle), y, z + r * std::cos(angle)});
    return out;
  }

  int32_t clip(const std::vector<Vec3>& outline, KWCell* c = nullptr) {
    return ClipPatch(static_cast<int>(outline.size()), outline.data(), c ? c : cell, patch);
  }

  // The model's polygons in the ground plane.
  static std::vector<Poly> planePolygons(const Model3D* m) {
    std::vector<Poly> out;
    for (const Model3DPolygon& p : m->polygons) {
      Poly q;
      for (int32_t i : p.vertex_indices) {
        const Vec3& v = m->vertices[static_cast<size_t>(i)];
        q.push_back({v.x, -v.z, v.y});
      }
      out.push_back(q);
    }
    return out;
  }
  static double planeArea(const Model3D* m) {
    double s = 0;
    for (const Poly& p : planePolygons(m)) s += area(p);
    return s;
  }
  static Poly planeOutline(const QGeoPatch* p) {
    Poly out;
    for (const Vec3& v : p->outline) out.push_back({v.x, -v.z, v.y});
    return out;
  }
};

}  // namespace geo_test

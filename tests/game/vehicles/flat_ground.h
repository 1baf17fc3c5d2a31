// A scene whose grounds are flat stand-in models at given heights, for the
// altitude and segment queries of the vehicles' set-up and shadows.
#pragma once
#include <gtest/gtest.h>

#include <deque>

#include "engine/qClass/kwModelCalls.h"
#include "engine/qClass/kwSceneFixture.h"
#include "qClass/kwQuery.h"
#include "qClass/kwWorld.h"

class FlatGroundScene : public ::testing::Test {
 protected:
  void SetUp() override {
    kwNodeArrayShutdown();
    for (int c = 0; c < KW_CLASS_COUNT; ++c) kwClassSetOps(c, nullptr);
    kwSetModelLibrary(&kwtest::kFakeModelOps);
    kwSetWorldPartitionOps(nullptr);
    kwSetNodeArraySize(512);
    ASSERT_EQ(kwNodeArrayInit(), 0);
    // A model's ground lies at the top of its box, everywhere.
    static const KWModelLibrary ops = [] {
      KWModelLibrary o{};
      o.altitude = [](Model3D* m, KWHit* hit, const Vec3* p) {
        hit->point = {p->x, top(m), p->z};
        hit->normal = {0, 1, 0};
        return 1;
      };
      o.segment = [](Model3D* m, KWHit* hit, const Vec3* a, const Vec3* b) {
        const float y = top(m);
        // The product is positive only when both ends lie on the same side. An end exactly on the
        // ground gives 0 and counts as a hit.
        if ((a->y - y) * (b->y - y) > 0) return 0;
        hit->point = {a->x, y, a->z};
        hit->normal = {0, 1, 0};
        return 1;
      };
      return o;
    }();
    kwtest::installModelCalls(ops);
    world = kwWorldNew();
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    for (int c = 0; c < KW_CLASS_COUNT; ++c) kwClassSetOps(c, nullptr);
    kwSetModelLibrary(nullptr);
  }

  Node* ground(float height) {
    kwtest::FakeModel& m = models_.emplace_back();
    const float box[6] = {-5000, height - 1, -5000, 5000, height, 5000};
    std::copy(box, box + 6, m.box);
    Node* n = kwObject3DNew();
    kwNodeSetGraphics(n, kwtest::asModel(&m));
    kwNodeAddChild(world, n);
    return n;
  }

  static float top(Model3D* m) { return reinterpret_cast<kwtest::FakeModel*>(m)->box[4]; }

  Node* world = nullptr;

 private:
  // The nodes keep pointers to these models, and a deque does not move its elements when it grows
  // at the end.
  std::deque<kwtest::FakeModel> models_;
};

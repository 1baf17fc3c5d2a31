// Light nodes: defaults, ranges, the transform into world and camera space,
// the per-cell range rule, and freeing while attached.
#include <gtest/gtest.h>

#include "kwSceneFixture.h"
#include "qClass/kwLight.h"

using namespace kwtest;

namespace {


// Covers the values kept in a light's record and what kwLightUpdate derives from them for world
// and camera space. The setters store a value, and those that affect the derived ones also mark
// the light dirty until an active light is updated. The range test works on the world position, so
// one test writes that field directly and skips the update. The view results depend on the camera
// given to qMthSetCamera, which outlives a single test, so the fixture puts the identity back at
// the end of each.
class Lights : public SceneTest {
 protected:
  void TearDown() override {
    Matrix34 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    // One test moves this shared camera. Without the reset, the tests that follow would inherit
    // its position.
    qMthSetCamera(&identity);
    SceneTest::TearDown();
  }

  static Light* light(Node* n) { return static_cast<Light*>(n->class_data); }};

TEST_F(Lights, ANewLightIsAnActiveRangedPointSourceWithTheFixedBox) {
  Node* n = kwLightNew();
  ASSERT_NE(n, nullptr);
  const Light* l = light(n);
  EXPECT_EQ(l->point_source, 1);
  EXPECT_EQ(l->directed_source, 0);
  EXPECT_EQ(l->range_limited, 1);
  EXPECT_EQ(l->near_range, 32.0f);
  EXPECT_EQ(l->far_range, 64.0f);
  EXPECT_EQ(l->far_range_sq, 4096.0f);
  // This is 1 / (64 - 32), stored so that the falloff needs no division.
  EXPECT_EQ(l->inv_range_span, 0.03125f);
  EXPECT_EQ(l->ambient, 1.0f);
  expectVec(l->colour, 1, 1, 1);
  expectVec(l->world_direction, 0, 1, 0);
  EXPECT_TRUE(n->flags & KW_ACTIVE);
  EXPECT_TRUE(n->flags & KW_BBOX_VALID);
  const float box[6] = {1, 1, -2, 2, 2, -1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(n->bbox[k], box[k]);
  EXPECT_TRUE(onList(KW_LIST_LIGHTS, n));
}

TEST_F(Lights, RangesAreOrderedAndEqualOnesAreSpreadByTen) {
  struct Case {
    float a, b, near, far;
  };
  // The smaller value becomes the near range whatever the argument order. Equal values would make
  // the span zero and its inverse infinite, so 50 and 50 become 50 and 60, with an inverse of 0.1.
  const Case cases[] = {{64, 32, 32, 64}, {32, 64, 32, 64}, {50, 50, 50, 60}, {0, 8, 0, 8}};
  for (const Case& k : cases) {
    Node* n = kwLightNew();
    // Cleared by hand so that the 1 checked at the end can only come from the range setter.
    light(n)->light_dirty = 0;
    EXPECT_EQ(kwLightSetRanges(n, k.a, k.b), KW_OK);
    float near = 0, far = 0;
    kwLightGetRanges(n, &near, &far);
    EXPECT_EQ(near, k.near) << k.a << ", " << k.b;
    EXPECT_EQ(far, k.far);
    EXPECT_EQ(light(n)->far_range_sq, k.far * k.far);
    EXPECT_FLOAT_EQ(light(n)->inv_range_span, 1.0f / (k.far - k.near));
    EXPECT_EQ(light(n)->light_dirty, 1);
  }
}

TEST_F(Lights, APointLightLightsACellUntilItsFarRangeAndTheCellRadiusMeetTheCentre) {
  Node* n = kwLightNew();
  kwLightSetRanges(n, 32, 64);
  light(n)->world_position = {0, 0, 0};
  struct Case {
    float centre_x;
    int lit;
  };
  // The far range of 64 and the cell radius of 70 add up to 134. A centre at 133.9 is still lit,
  // and one at exactly 134 is not.
  const Case cases[] = {{130, 1}, {133.9f, 1}, {134, 0}, {200, 0}};
  for (const Case& k : cases) {
    Vec3 centre = {k.centre_x, 0, 0};
    EXPECT_EQ(kwLightReachesSphere(light(n), &centre, 70), k.lit) << k.centre_x;
  }
  Vec3 far_away = {1000, 0, 0};
  light(n)->range_limited = 0;
  EXPECT_EQ(kwLightReachesSphere(light(n), &far_away, 70), 1);
  // The limit is switched on again first, so the lit result that follows comes from the directed
  // source and not from an unlimited range.
  light(n)->range_limited = 1;
  kwLightSetDirectedSource(n);  // the sun lights every cell
  EXPECT_EQ(light(n)->point_source, 0);
  EXPECT_EQ(kwLightReachesSphere(light(n), &far_away, 70), 1);
  kwLightSetPointSource(n);
  EXPECT_EQ(light(n)->directed_source, 0);
  EXPECT_EQ(kwLightReachesSphere(light(n), &far_away, 70), 0);
}

TEST_F(Lights, TheUpdatePlacesTheLightInWorldAndCameraSpaceUnderItsParent) {
  Node* carrier = object("carrier");
  Node* n = kwLightNew();
  kwObject3DAddChild(carrier, n);
  translate(carrier, 100, 0, 0);
  kwLightSetTranslate(n, 0, 10, 0);
  // The light's world place is built from its parent, so the carrier's move has to be applied
  // before the light is updated.
  kwListFlushUpdates();

  // A camera at (100, 0, 50) looking down -z: camera space has y down and z forward.
  Matrix34 camera = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {100, 0, 50}};
  qMthSetCamera(&camera);
  // Updated explicitly after the camera is set, because the view position is relative to it.
  ASSERT_EQ(kwLightUpdate(n), KW_OK);
  EXPECT_EQ(light(n)->light_dirty, 0);
  expectVec(light(n)->world_translate, 100, 10, 0);
  expectVec(light(n)->world_position, 100, 10, 0);
  // Relative to the camera the light is at (0, 10, -50). Turning y and z round gives (0, -10, 50),
  // which is 50 units ahead.
  expectVec(light(n)->view_position, 0, -10, 50);

  // A directed light turned a quarter to the left shines along world -x.
  kwLightSetDirectedSource(n);
  kwLightSetOrientation(n, 0, kHalfPi, 0);
  kwLightUpdate(n);
  expectVec(light(n)->world_direction, -1, 0, 0);
  EXPECT_NEAR(light(n)->world_rotate.y, kHalfPi, 1e-5f);
  EXPECT_EQ(light(n)->world_rotate.z, 0.0f);
  expectVec(light(n)->view_direction, 1, 0, 0);  // negated, and camera x is world x

  // Inactive lights are left as they were.
  kwNodeSetActive(n, 0);
  kwLightSetOrientation(n, 0, 0, 0);
  kwLightUpdate(n);
  expectVec(light(n)->world_direction, -1, 0, 0);
  EXPECT_EQ(light(n)->light_dirty, 1);
}

TEST_F(Lights, ALightAttachedToWorldsIsNotFreedAndAFreeOneIs) {
  Node* n = kwLightNew();
  Node* fake_world = named("w");
  // The attachment is written by hand, with just the count and the array, since no real world is
  // needed to see the refusal.
  light(n)->world_count = 1;
  light(n)->worlds = static_cast<Node**>(qUtlMalloc(sizeof(Node*)));
  light(n)->worlds[0] = fake_world;
  EXPECT_EQ(kwLightFree(n), KW_REFUSED);
  EXPECT_EQ(kwNodeFree(n), KW_REFUSED);
  EXPECT_TRUE(kwNodeInUse(n));
  // Resetting the count alone is enough for the same call to succeed, so it is the count that
  // blocks the freeing.
  light(n)->world_count = 0;
  EXPECT_EQ(kwNodeFree(n), KW_OK);
  EXPECT_FALSE(kwNodeInUse(n));
  EXPECT_FALSE(onList(KW_LIST_LIGHTS, n));
}

TEST_F(Lights, LightSettersStoreAndRefuseOtherClasses) {
  Node* n = kwLightNew();
  kwLightSetAmbient(n, 0.25f);
  kwLightSetDiffuse(n, 0.75f);
  kwLightSetDirectional(n, 1);
  kwLightSetSaturated(n, 0);
  // The values outside 0 to 1 are deliberate: the node has to keep them exactly as given.
  kwLightSetColor(n, 0.5f, 2.0f, -1.0f);
  EXPECT_EQ(light(n)->ambient, 0.25f);
  EXPECT_EQ(light(n)->diffuse, 0.75f);
  EXPECT_EQ(light(n)->directional, 1);
  EXPECT_EQ(light(n)->saturated, 0);
  float r, g, b;
  kwLightGetColor(n, &r, &g, &b);
  expectVec({r, g, b}, 0.5f, 2.0f, -1.0f);  // the renderer's copy is the one clamped
  Node* o = object("o");
  EXPECT_EQ(kwLightSetRanges(o, 1, 2), KW_WRONG_CLASS);
  EXPECT_EQ(kwLightSetColor(o, 1, 1, 1), KW_WRONG_CLASS);
  EXPECT_EQ(kwLightUpdate(nullptr), KW_NULL);
}

}  // namespace

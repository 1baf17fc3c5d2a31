// LOD nodes: the scaled distance range and its modes, the scale, opacity
// and model-fade ramps; switch nodes: the children a mask shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kwSceneFixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwLOD.h"
#include "qUtil/qUtlMemory.h"

using namespace kwtest;

namespace {

// Checks what kwLODEvaluate answers for a node at a known distance from a camera, and which scale,
// opacity and model fade it writes into the view. The fixture makes one camera with a multiplier
// of 1, and the helpers place a LOD by writing its sphere centre directly. Ranges are compared as
// squares of the scaled distance, so the expected numbers below are mostly squares. The entry
// passed to the evaluation carries the measured distance from an outer LOD to an inner one, so the
// order of those calls matters. The last test leaves LODs and reads the child masks of a switch
// node.
class Lods : public SceneTest {
 protected:
  Node* camera = nullptr;

  // The base set-up must come first, as the camera is a node of the scene it prepares. The
  // multiplier is set because a camera straight from kwCameraNew measures every distance as zero.
  void SetUp() override {
    SceneTest::SetUp();
    camera = kwCameraNew();
    kwCameraSetLODMultiplier(camera, 1.0f);
  }

  // Neither cast checks the class, so cam() relies on SetUp and lod() must only be given a node
  // made by kwLODNew.
  Camera* cam() const { return static_cast<Camera*>(camera->class_data); }
  static LOD* lod(Node* n) { return static_cast<LOD*>(n->class_data); }

  // A LOD whose sphere centre lies `distance` in front of the camera.
  static Node* lodAt(float distance) {
    Node* n = kwLODNew();
    n->bsphere_centre = {0, 0, -distance};
    return n;
  }

  // Each call starts from a zeroed entry, so no distance is left over from an earlier evaluation.
  // Tests about nested LODs call kwLODEvaluate themselves to keep the entry between calls.
  bool drawn(Node* n, KWLODView* view = nullptr) {
    KWLODEntry top{};
    KWLODView v{};
    int r = kwLODEvaluate(n, cam(), &top, &v);
    if (view) *view = v;
    return r == 1;
  }
};

TEST_F(Lods, ANewLodMeasuresItsOwnDistanceUpTo1000) {
  Node* n = kwLODNew();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->class_type, KW_CLASS_LOD);
  EXPECT_EQ(lod(n)->lod_mode, 1);
  EXPECT_EQ(lod(n)->near_sq, 0.0f);
  EXPECT_EQ(lod(n)->far_range, 1000.0f);
  EXPECT_EQ(lod(n)->far_sq, 1000000.0f);
  EXPECT_EQ(lod(n)->uniform_scale, 1);
  EXPECT_EQ(kwListCount(KW_LIST_ALL), 2);  // with the camera
}

TEST_F(Lods, ChildrenAreDrawnInNearSquaredUpToButNotAtFarSquaredOfTheScaledDistance) {
  struct Case {
    float multiplier, distance;
    bool drawn;
  };
  // The distance is divided by the multiplier before it is squared. With 2, a distance of 199
  // gives 99.5 and 9900.25, below 10000, so it is drawn, while 200 gives exactly 10000 and is not.
  // At the near end 19 gives 90.25, below 100, and 20 gives exactly 100, which is inside.
  const Case cases[] = {
      {1, 9.99f, false}, {1, 10, true},  {1, 50, true},   {1, 99.9f, true}, {1, 100, false},
      {2, 150, true},    {2, 199, true}, {2, 200, false}, {2, 19, false},   {2, 20, true},
      {0.5f, 49, true},  {0.5f, 50, false},
  };
  for (const Case& k : cases) {
    Node* n = lodAt(k.distance);
    ASSERT_EQ(kwLODSetRanges(n, 10, 100), KW_OK);
    EXPECT_EQ(lod(n)->near_sq, 100.0f);
    EXPECT_EQ(lod(n)->far_sq, 10000.0f);
    // The camera is shared by all cases, so the multiplier has to be set again for each one.
    kwCameraSetLODMultiplier(camera, k.multiplier);
    KWLODView v{};
    EXPECT_EQ(drawn(n, &v), k.drawn) << "multiplier " << k.multiplier << " distance " << k.distance;
    if (k.drawn) {
      EXPECT_NEAR(v.value, k.distance * k.distance / (k.multiplier * k.multiplier), 0.05f);
    }
  }
}

TEST_F(Lods, AFreshCameraMeasuresEveryLodAtDistanceZero) {
  Node* fresh = kwCameraNew();
  // 5000 lies far beyond the default range of 1000, so an answer of 1 is possible only because the
  // distance is taken as zero.
  Node* n = lodAt(5000);
  KWLODEntry top{};
  KWLODView v{};
  EXPECT_EQ(kwLODEvaluate(n, static_cast<Camera*>(fresh->class_data), &top, &v), 1);
  EXPECT_EQ(v.value, 0.0f);
}

TEST_F(Lods, ALodInMode0UsesTheDistanceOfTheEnclosingLod) {
  Node* outer = lodAt(50);
  Node* inner = lodAt(500);  // its own place is beyond its range; the outer's is not
  // The limits are 1600 and 3600 when squared. The outer distance of 50 gives 2500, which is
  // inside, and the inner node's own 500 gives 250000, which is not.
  kwLODSetRanges(inner, 40, 60);
  kwLODSetMode(inner, 0);
  KWLODEntry top{};
  KWLODView v{};
  // The outer LOD has to be evaluated first, since it fills the entry that the inner one reads in
  // mode 0.
  ASSERT_EQ(kwLODEvaluate(outer, cam(), &top, &v), 1);
  EXPECT_NEAR(top.value, 2500, 0.01f);
  EXPECT_EQ(top.centre.z, -50);
  EXPECT_EQ(kwLODEvaluate(inner, cam(), &top, &v), 1);
  EXPECT_NEAR(v.value, 2500, 0.01f);
  EXPECT_NEAR(top.value, 2500, 0.01f);  // mode 0 does not measure again
  kwLODSetMode(inner, 1);
  // In mode 1 the inner LOD measures for itself and overwrites the entry, even though it then
  // turns out to be out of range.
  EXPECT_EQ(kwLODEvaluate(inner, cam(), &top, &v), 0);
  EXPECT_NEAR(top.value, 250000, 1.0f);
}

TEST_F(Lods, TheScaleAndOpacityRampsMoveTowardTheEndsOfTheRange) {
  Node* n = lodAt(0);
  kwLODSetRanges(n, 10, 100);
  // Only x gets a ramp length and an end value. The last argument of the setter makes the scale
  // uniform, so y and z must follow x.
  Vec3 length = {20, 0, 0}, end = {0.5f, 0, 0};
  kwLODSetScaleFade(n, &length, &end, 1);
  kwLODSetOpacityFade(n, 10, 20);
  struct Case {
    float distance;
    bool scaled, faded;
  };
  // The far ramps cover 80 to 100 and the near fade covers 10 to 20. At 11 the opacity is 1 / 10 =
  // 0.1. At 85 the scale is 1 - 0.5 * 5 / 20 = 0.875 and the opacity is 15 / 20 = 0.75.
  const Case cases[] = {
      {11, false, true},   // in the near fade of 10
      {50, false, false},  // clear of both ends
      {85, true, true},    // in both far ramps of 20
  };
  for (const Case& k : cases) {
    n->bsphere_centre = {0, 0, -k.distance};
    KWLODView v{};
    ASSERT_TRUE(drawn(n, &v)) << k.distance;
    EXPECT_EQ(v.scaled != 0, k.scaled) << k.distance;
    EXPECT_EQ(v.faded != 0, k.faded) << k.distance;
    // Distances come from the shift-and-add square root of the squared one.
    float g = qMthFastSqrt(k.distance * k.distance), near = qMthFastSqrt(100);
    float scale = k.scaled ? 1 + (g - 80) * (0.5f - 1) / 20 : 1.0f;
    float opacity = 1.0f;
    if (g > 80) opacity = (100 - g) / 20;
    // The near and far fades are worked out separately and the smaller opacity counts, which
    // matters when a short range makes them overlap.
    if (g < near + 10) opacity = std::min(opacity, (g - near) / 10);
    EXPECT_NEAR(v.scale.x, scale, 1e-5f) << k.distance;
    EXPECT_EQ(v.scale.y, v.scale.x);
    EXPECT_EQ(v.scale.z, v.scale.x);
    EXPECT_NEAR(v.opacity, opacity, 1e-5f) << k.distance;
    if (k.scaled) {
      EXPECT_LT(v.scale.x, 1.0f);
    }
    if (k.faded) {
      EXPECT_LT(v.opacity, 1.0f);
    }
  }
  // Without a uniform scale, y and z have ramps of their own (here none).
  kwLODSetScaleFade(n, &length, &end, 0);
  // The distance must be inside the far ramp again, or x would be 1 as well and the comparison
  // with y would show nothing.
  n->bsphere_centre = {0, 0, -85};
  KWLODView v{};
  ASSERT_TRUE(drawn(n, &v));
  EXPECT_LT(v.scale.x, 1.0f);
  EXPECT_EQ(v.scale.y, 1.0f);
}

TEST_F(Lods, RampsOnWithoutALengthDoNothingInsteadOfDividingByZero) {
  Node* n = lodAt(99);
  kwLODSetRanges(n, 10, 100);
  lod(n)->far_fade_on = 1;  // as a world file may hold it
  // The switches are written straight into the record because the setters would store a length
  // along with them. The lengths therefore stay as kwLODNew left them.
  lod(n)->scale_fade_on = {1, 1, 1};
  KWLODView v{};
  ASSERT_TRUE(drawn(n, &v));
  EXPECT_EQ(v.opacity, 1.0f);
  EXPECT_EQ(v.scale.x, 1.0f);
  EXPECT_FALSE(v.faded);
  EXPECT_FALSE(v.scaled);
}

TEST_F(Lods, TheModelFadeRunsFromItsStartToTheFarLimit) {
  Node* n = lodAt(0);
  kwLODSetRanges(n, 0, 100);
  kwLODSetModelFade(n, 1, 30);  // starts at far_sq - 900
  EXPECT_EQ(lod(n)->model_fade_start_sq, 900.0f);
  struct Case {
    float distance, fade;
  };
  // The fade is (squared distance - 9100) / 900. A square of 9550 gives 450 / 900 = 0.5, and 99.99
  // gives about 898 / 900 = 0.998. 90 squares to 8100, before the start, and must give 0 and not a
  // negative value.
  const Case cases[] = {{90, 0.0f}, {std::sqrt(9100.0f), 0.0f}, {std::sqrt(9550.0f), 0.5f}, {99.99f, 0.998f}};
  for (const Case& k : cases) {
    n->bsphere_centre = {0, 0, -k.distance};
    KWLODView v{};
    ASSERT_TRUE(drawn(n, &v));
    EXPECT_NEAR(v.model_fade, k.fade, 0.01f) << k.distance;
  }
  // Turning the fade off ignores the length passed with it, otherwise 50 * 50 = 2500 would be
  // stored here.
  kwLODSetModelFade(n, 0, 50);
  EXPECT_EQ(lod(n)->model_fade_start_sq, 900.0f);  // kept while off
}

TEST_F(Lods, BadRangesAreRefusedAndLodOperationsCheckTheClass) {
  Node* n = kwLODNew();
  EXPECT_EQ(kwLODSetRanges(n, 100, 10), KW_REFUSED);
  EXPECT_EQ(kwLODSetRanges(n, 10, 10), KW_REFUSED);
  EXPECT_EQ(kwLODSetRanges(n, -1, 10), KW_REFUSED);
  // The default is still in place, so none of the three refused calls stored a part of its
  // arguments.
  EXPECT_EQ(lod(n)->far_range, 1000.0f);
  EXPECT_EQ(kwLODSetMode(camera, 0), KW_WRONG_CLASS);
  EXPECT_EQ(kwLODSetRanges(nullptr, 0, 1), KW_NULL);
  KWLODEntry top{};
  KWLODView v{};
  EXPECT_EQ(kwLODEvaluate(camera, cam(), &top, &v), 0);
  Node* child = named("child");
  EXPECT_EQ(kwLODAddChild(n, child), KW_OK);
  EXPECT_EQ(kwLODDeleteChild(n, child), KW_OK);
  EXPECT_EQ(kwLODDeleteChild(n, child), KW_OK);  // 0 whatever the unlink gave
}

TEST_F(Lods, ASwitchShowsTheChildrenOfTheBitsOfItsSelectedMask) {
  Node* sw = named("switch");
  sw->class_type = KW_CLASS_SWITCH;
  EXPECT_EQ(kwSwitchAddChild(sw, named("c")), KW_NULL);  // no record yet
  // The masks lie directly behind the record in the same block, so the size has to include a word
  // for each of them. The zeroed memory also makes mask 0 the selected one.
  auto* rec = static_cast<Switch*>(qUtlCalloc(1, sizeof(Switch) + 2 * sizeof(uint32_t)));
  rec->mask_count = 2;
  // Bit k stands for the child at index k, so 0b101 shows the first and third child and 0b010 only
  // the second.
  kwSwitchMasks(rec)[0] = 0b101;
  kwSwitchMasks(rec)[1] = 0b010;
  sw->class_data = rec;
  Node* kids[3] = {named("a"), named("b"), named("c")};
  for (Node* k : kids) EXPECT_EQ(kwSwitchAddChild(sw, k), KW_OK);
  EXPECT_EQ(kwSwitchShowsChild(sw, 0), 1);
  EXPECT_EQ(kwSwitchShowsChild(sw, 1), 0);
  EXPECT_EQ(kwSwitchShowsChild(sw, 2), 1);
  // 32 wraps to bit 0, which is set in the first mask. The answer depends on the mask alone, as
  // the switch has just three children.
  EXPECT_EQ(kwSwitchShowsChild(sw, 32), 1);  // child indices wrap at 32
  rec->selector = 1;
  EXPECT_EQ(kwSwitchShowsChild(sw, 1), 1);
  EXPECT_EQ(kwSwitchShowsChild(sw, 0), 0);
  // With two masks the valid selectors are 0 and 1. A larger one must show nothing and not read
  // past the block.
  rec->selector = 2;  // no such mask
  EXPECT_EQ(kwSwitchShowsChild(sw, 1), 0);
  EXPECT_EQ(kwSwitchDeleteChild(sw, kids[1]), KW_OK);
  EXPECT_EQ(sw->child_count, 2);
  for (Node* k : {kids[0], kids[2]}) kwSwitchDeleteChild(sw, k);
}

}  // namespace

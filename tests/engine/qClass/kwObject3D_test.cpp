// Object3d nodes: the identity flag, matrices given or built from angles,
// opacity and tint, and the class checks.
#include <gtest/gtest.h>

#include "kwSceneFixture.h"
#include "qClass/kwLight.h"

using namespace kwtest;

namespace {


// Checks how object3d nodes keep their transform, opacity and tint. Setters change the node's
// record and its flags at once, while kwListFlushUpdates carries the change into the matrices used
// for world positions, so the tests flush before they read a position but can read flags straight
// away. A matrix comes either from stored angles or from the caller, and the flags tell which.
class Objects : public SceneTest {
 protected:
  static uint32_t flags(Node* n) { return rec(n)->object_flags; }

  // The point is taken by value because kwNodeLocalToWorld overwrites it in place. Each caller
  // flushes the updates first, so that the matrices are current.
  static Vec3 worldOf(Node* n, Vec3 local) {
    kwNodeLocalToWorld(n, &local);
    return local;
  }};

TEST_F(Objects, ANewObjectIsAnIdentityQueuedForItsUpdateOnTheAllListOnly) {
  Node* o = kwObject3DNew();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->class_type, KW_CLASS_OBJECT3D);
  EXPECT_TRUE(flags(o) & KW_OBJ_CHANGED);
  EXPECT_TRUE(flags(o) & KW_OBJ_IDENTITY);
  EXPECT_FALSE(flags(o) & KW_OBJ_MATRIX_GIVEN);
  EXPECT_TRUE(o->flags & KW_ON_UPDATE_LIST);
  EXPECT_EQ(rec(o)->scale.x, 1.0f);
  EXPECT_EQ(rec(o)->matrix.r[2][2], 1.0f);
  EXPECT_EQ(kwListCount(KW_LIST_ALL), 1);
  // The loop leaves out the all-nodes and update lists, since a new object does sit on both.
  for (int list = KW_LIST_CAMERAS; list < KW_LIST_COUNT; ++list) EXPECT_EQ(kwListCount(list), 0) << list;
}

TEST_F(Objects, TheIdentityFlagSurvivesZeroTransformsAndOnceClearedOnlyResetSetsIt) {
  struct Step {
    int op;  // 0 rotate, 1 scale, 2 translate, 3 reset
    Vec3 v;
    bool identity_after;
  };
  // The flag does not track the values: after a scale of 1, 2, 1, a scale of 1, 1, 1 restores the
  // identity in numbers, yet the flag stays clear until a reset.
  const Step steps[] = {
      {0, {0, 0, 0}, true},   {1, {1, 1, 1}, true},    {2, {0, 0, 0}, true},   {0, {0, 0.1f, 0}, false},
      {0, {0, 0, 0}, false},  {3, {}, true},           {1, {1, 2, 1}, false},  {1, {1, 1, 1}, false},
      {3, {}, true},          {2, {0, 0, 5}, false},   {2, {0, 0, 0}, false},
  };
  Node* o = kwObject3DNew();
  int i = 0;
  for (const Step& s : steps) {
    switch (s.op) {
      case 0: kwObject3DRotate(o, s.v.x, s.v.y, s.v.z); break;
      case 1: kwObject3DScale(o, s.v.x, s.v.y, s.v.z); break;
      case 2: kwObject3DTranslate(o, s.v.x, s.v.y, s.v.z); break;
      default: kwObject3DReset(o); break;
    }
    EXPECT_EQ((flags(o) & KW_OBJ_IDENTITY) != 0, s.identity_after) << "step " << i++;
  }
}

TEST_F(Objects, AGivenMatrixMovesWithTranslateAndARotateReturnsToAngles) {
  Node* o = kwObject3DNew();
  Matrix34 given;
  qMthMatrixFromAngles(&given, 0, kHalfPi, 0);  // local -z faces world -x
  given.t = {1, 2, 3};
  ASSERT_EQ(kwObject3DSetMatrix(o, &given), KW_OK);
  EXPECT_TRUE(flags(o) & KW_OBJ_MATRIX_GIVEN);
  EXPECT_FALSE(flags(o) & KW_OBJ_IDENTITY);

  // Translate replaces the position and does not add to it: the given 1, 2, 3 is gone, and the
  // point one unit along local -z lands at 10 - 1 = 9 on x.
  kwObject3DTranslate(o, 10, 0, 0);
  kwListFlushUpdates();  // the update must not rebuild a given matrix
  EXPECT_TRUE(flags(o) & KW_OBJ_MATRIX_GIVEN);
  expectVec(worldOf(o, {0, 0, -1}), 9, 0, 0);
  float x, y, z;
  kwObject3DGetTranslate(o, &x, &y, &z);
  expectVec({x, y, z}, 10, 0, 0);

  // Any rotate call, even with zero angles, drops the given rotation but keeps the position, so
  // the point now lies at 10, 0, -1.
  kwObject3DRotate(o, 0, 0, 0);  // angles again: no rotation at all now
  EXPECT_FALSE(flags(o) & KW_OBJ_MATRIX_GIVEN);
  kwListFlushUpdates();
  expectVec(worldOf(o, {0, 0, -1}), 10, 0, -1);
  // The Add calls build on the stored values: the angle goes from 0 to a quarter turn and the
  // position to 10, 1, 0, which puts the point at 9, 1, 0.
  kwObject3DAddRotate(o, 0, kHalfPi, 0);
  kwObject3DAddTranslate(o, 0, 1, 0);
  kwListFlushUpdates();
  expectVec(worldOf(o, {0, 0, -1}), 9, 1, 0);
  kwObject3DGetRotate(o, &x, &y, &z);
  EXPECT_FLOAT_EQ(y, kHalfPi);
}

TEST_F(Objects, ATransformMarksTheSubtreeStaleSoChildrenFollow) {
  Node* parent = kwObject3DNew();
  Node* child = kwObject3DNew();
  kwObject3DAddChild(parent, child);
  kwObject3DTranslate(child, 0, 0, -5);
  kwListFlushUpdates();
  Vec3 p;
  kwNodeGetWorldPosition(child, &p);
  expectVec(p, 0, 0, -5);
  kwObject3DScale(parent, 2, 2, 2);
  // The child is marked as soon as its parent changes, before any flush. The flush then doubles
  // its offset from -5 to -10.
  EXPECT_TRUE(rec(child)->object_flags & KW_OBJ_CACHE_STALE);
  kwListFlushUpdates();
  kwNodeGetWorldPosition(child, &p);
  expectVec(p, 0, 0, -10);
  EXPECT_EQ(kwObject3DDeleteChild(parent, child), KW_OK);
  EXPECT_EQ(child->parent_count, 0);
}

TEST_F(Objects, TintWeightAndColourAreHeldTo01AndOpacityIsStoredAsGiven) {
  Node* o = kwObject3DNew();
  // One component lies above the range, one below and one inside: 1.5 becomes 1, -1 becomes 0 and
  // 0.5 stays. The weight of 2 is cut to 1.
  Vec3 colour = {1.5f, -1.0f, 0.5f};
  EXPECT_EQ(kwObject3DSetTint(o, &colour, 2.0f), KW_OK);
  EXPECT_EQ(rec(o)->tint_weight, 1.0f);
  expectVec(rec(o)->tint_colour, 1, 0, 0.5f);
  kwObject3DSetTint(o, nullptr, -0.5f);  // a weight alone keeps the colour
  EXPECT_EQ(rec(o)->tint_weight, 0.0f);
  expectVec(rec(o)->tint_colour, 1, 0, 0.5f);

  kwObject3DSetOpacity(o, 1.7f);
  float a = 0;
  kwObject3DGetOpacity(o, &a);
  EXPECT_EQ(a, 1.7f);
  kwObject3DSetOpacityIsSet(o, 1);
  kwObject3DSetTintIsSet(o, 1);
  EXPECT_TRUE(flags(o) & KW_OBJ_OPACITY_ON);
  kwObject3DReset(o);  // a transform reset: the switches stay
  EXPECT_TRUE(flags(o) & KW_OBJ_OPACITY_ON);
  EXPECT_TRUE(flags(o) & KW_OBJ_TINT_ON);
  kwObject3DSetOpacityIsSet(o, 0);
  EXPECT_FALSE(flags(o) & KW_OBJ_OPACITY_ON);
}

TEST_F(Objects, ObjectOperationsRefuseOtherClassesAndChangeNothing) {
  Node* light = kwLightNew();
  // A light keeps a record of another type in class_data, so an object setter that skipped the
  // class check would write over light fields.
  const float before = static_cast<Light*>(light->class_data)->diffuse;
  EXPECT_EQ(kwObject3DScale(light, 2, 2, 2), KW_WRONG_CLASS);
  EXPECT_EQ(kwObject3DTranslate(light, 2, 2, 2), KW_WRONG_CLASS);
  EXPECT_EQ(kwObject3DSetOpacity(light, 0.5f), KW_WRONG_CLASS);
  EXPECT_EQ(kwObject3DGetMatrix(light), nullptr);
  EXPECT_EQ(static_cast<Light*>(light->class_data)->diffuse, before);
  EXPECT_EQ(kwObject3DRotate(nullptr, 0, 0, 0), KW_NULL);
  // The class matches here but there is no record behind it, so the result is KW_NULL and not
  // KW_WRONG_CLASS.
  Node* bare = named("bare");
  bare->class_type = KW_CLASS_OBJECT3D;  // an object without its record
  EXPECT_EQ(kwObject3DTranslate(bare, 1, 0, 0), KW_NULL);
  EXPECT_EQ(kwObject3DGetMatrix(bare), nullptr);
  // Restores the plain class so that teardown does not meet an object without a record.
  bare->class_type = KW_CLASS_NODE;
}

}  // namespace

// The model library's start-up defaults and setters, and the Model3D pool:
// taking and returning records, reference counts, sizes.
#include <gtest/gtest.h>

#include "app/qAppSettings.h"
#include "model_fixture.h"
#include "qClass/kwClass.h"
#include "qError/qError.h"

namespace {

using PoolTest = ModelTest;

// Checks the state the fixture leaves before a test changes anything. The later tests in this
// suite start from these same values, so a changed default also shifts the numbers they expect.
TEST_F(PoolTest, StartUpSetsTheDrawingDefaults) {
  const KModFog* fog = kModGetFog();
  EXPECT_EQ(fog->on, 1);
  EXPECT_EQ(fog->linear, 1);
  EXPECT_EQ(fog->colour.x, 1.0f);
  EXPECT_EQ(fog->colour.y, 0.0f);
  EXPECT_EQ(fog->colour.z, 1.0f);
  EXPECT_EQ(fog->near_distance, 500.0f);
  EXPECT_EQ(fog->far_distance, 700.0f);
  // Derived from the two distances above: 1 / (700 - 500) = 0.005. The band reciprocal below
  // follows in the same way from top and bottom: 1 / (300 - 200) = 0.01.
  EXPECT_FLOAT_EQ(fog->range_recip, 0.005f);
  EXPECT_EQ(fog->top, 300.0f);
  EXPECT_EQ(fog->bottom, 200.0f);
  EXPECT_FLOAT_EQ(fog->band_recip, 0.01f);
  EXPECT_EQ(fog->density, 2.0f);
  EXPECT_EQ(kModVertexShading, 0);
  EXPECT_EQ(kModPaletteShading, 1);
  EXPECT_EQ(kModOverwrite, 0);
  EXPECT_EQ(kModAlpha, 1.0f);
  EXPECT_EQ(kModLayerBias, 0.01f);
  EXPECT_EQ(kModDrawRoutine, &kModDrawModel);
  EXPECT_EQ(kModGetWeldTolerance(), 0.001f);
  EXPECT_EQ(kModGetCoplanarTolerance(), 0.005);
  EXPECT_EQ(kModGetColinearTolerance(), 0.001);
  // Starts at ones so that the zero sum below can only come from values the getter wrote.
  Vec3 ambient{1, 1, 1};
  float intensity = 1;
  kModGetAmbient(&ambient, &intensity);
  EXPECT_EQ(ambient.x + ambient.y + ambient.z + intensity, 0.0f);
  EXPECT_EQ(kModGetModel3DArraySize(), KMOD_DEFAULT_MODEL_POOL);
  EXPECT_EQ(kModGetMaterialArraySize(), KMOD_MATL_DEFAULT_POOL);
}

TEST_F(PoolTest, TheHardwarePathDrawsWithItsOwnRoutineAndNoPaletteShading) {
  // The pool is dropped and the mode set before the library starts again, because both start-up
  // calls read the mode: kModInit picks the layer bias, 0.02 here against 0.01 in software, and
  // the pool's creation is followed by the matching draw routine and palette shading.
  kModModel3DPoolFree();
  qVidHardwareMode = 1;
  kModInit();
  EXPECT_EQ(kModLayerBias, 0.02f);
  kModModel3DPoolInit();
  EXPECT_EQ(kModDrawRoutine, &kModDrawModelHW);
  EXPECT_EQ(kModPaletteShading, 0);
  kModSetPaletteShading(1);  // ignored in hardware mode
  EXPECT_EQ(kModPaletteShading, 0);
  qVidHardwareMode = 0;
  // Creating the pool again is enough to bring back the software routine and palette shading;
  // kModInit is not repeated.
  kModModel3DPoolInit();
  EXPECT_EQ(kModDrawRoutine, &kModDrawModel);
  EXPECT_EQ(kModPaletteShading, 1);
  kModSetPaletteShading(0);
  EXPECT_EQ(kModPaletteShading, 0);
}

TEST_F(PoolTest, FogRangesKeepTheirReciprocalWhenTheyCloseUp) {
  // The far distance is still 700, so the range is 700 - 100 = 600.
  kModSetFogNear(100.0f);
  EXPECT_FLOAT_EQ(kModGetFog()->range_recip, 1.0f / 600.0f);
  kModSetFogFar(100.0f);  // near = far: the old reciprocal stays
  EXPECT_FLOAT_EQ(kModGetFog()->range_recip, 1.0f / 600.0f);
  EXPECT_EQ(kModGetFog()->far_distance, 100.0f);
  // The range is open again, 100 - 50 = 50, so the reciprocal is worked out afresh as 0.02.
  kModSetFogNear(50.0f);
  EXPECT_FLOAT_EQ(kModGetFog()->range_recip, 0.02f);
  kModSetFogBottom(300.0f);  // bottom = top
  EXPECT_FLOAT_EQ(kModGetFog()->band_recip, 0.01f);
  // The band reopens to 310 - 300 = 10, giving 0.1; until then the start-up value 0.01 was kept.
  kModSetFogTop(310.0f);
  EXPECT_FLOAT_EQ(kModGetFog()->band_recip, 0.1f);
  EXPECT_EQ(kModGetFogNear(), 50.0f);
  kModSetFogEnable(0);
  EXPECT_EQ(kModGetFogEnable(), 0);
  Vec3 grey{0.5f, 0.5f, 0.5f};
  kModSetFogColor(&grey);
  EXPECT_EQ(kModGetFog()->colour.y, 0.5f);
}

TEST_F(PoolTest, RenderingFlagsReadTheSettingOfTheModeOrEveryBit) {
  // With no setting stored the result is -1, which has every bit set.
  EXPECT_EQ(kModGfxFlags(), -1);
  qAppAddSetting("GfxFlags_SW", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = 6;
  EXPECT_EQ(kModGfxFlags(), 6);
  qVidHardwareMode = 1;
  // The software setting of 6 is still stored, yet hardware mode looks only for its own and falls
  // back to every bit.
  EXPECT_EQ(kModGfxFlags(), -1);
  qAppAddSetting("GfxFlags_HW", QSETTING_INT, 4, QSETTING_TRANSIENT)->value.i = 1;
  EXPECT_EQ(kModGfxFlags(), 1);
}

TEST_F(PoolTest, ModelsComeFromTheHeadOfTheFreeListAndGoBackThere) {
  Model3D* a = kModModel3DNew();
  Model3D* b = kModModel3DNew();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(kModModel3DIndex(a), 0);
  EXPECT_EQ(kModModel3DIndex(b), 1);
  EXPECT_EQ(a->flags, KMOD_LIT | KMOD_FOGGED);
  EXPECT_EQ(kModGetModel3DCount(), 2);
  a->vertices.push_back({1, 2, 3});
  a->polygons.emplace_back();

  // Referenced models stay; the scene graph's hooks count for it.
  const KWModelLibrary* ops = kwGetModelLibrary();
  ops->add_ref(a);
  EXPECT_EQ(ops->ref_count(a), 1);
  // A result of 1 refuses the free because a holder remains; the record keeps its vertices, as the
  // next check shows.
  EXPECT_EQ(kModModel3DFree(a), 1);
  EXPECT_EQ(a->vertices.size(), 1u);
  EXPECT_EQ(kModFreeModels(), 0);
  EXPECT_EQ(kModGetModel3DCount(), 1);  // b went, a stayed
  // Brings the count from 1 to 0 but does not return the record, which still has to be freed
  // explicitly below.
  ops->release(a);
  kModModel3DRelease(a);  // never below 0
  EXPECT_EQ(a->ref_count, 0);
  EXPECT_EQ(ops->free_model(a), 0);
  EXPECT_EQ(kModGetModel3DCount(), 0);
  EXPECT_EQ(kModModel3DFree(a), 5);  // already free
  EXPECT_EQ(kModModel3DFree(nullptr), 5);
  // A record that is not part of the pool's array gets the same code 5 as null or an already free
  // one, and has no index.
  Model3D outside{};
  EXPECT_EQ(kModModel3DFree(&outside), 5);
  EXPECT_EQ(kModModel3DIndex(&outside), -1);

  // Last returned, first taken, and cleared.
  Model3D* again = kModModel3DNew();
  // b went back first and a after it, so a is at the head of the list.
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->vertices.empty());
  EXPECT_TRUE(again->polygons.empty());
  EXPECT_EQ(kModModel3DAt(0), a);
  EXPECT_EQ(kModModel3DAt(-1), nullptr);
  // Valid indices run from 0 to the size minus 1, so the size itself is already out of range.
  EXPECT_EQ(kModModel3DAt(KMOD_DEFAULT_MODEL_POOL), nullptr);
  EXPECT_EQ(kModModel3DFreeArrays(nullptr), 5);
}

TEST_F(PoolTest, AFullPoolIsReportedAndTheSizeIsSetOnlyBeforeCreation) {
  int reports = qErrReportCount();
  kModSetModel3DArraySize(3);  // the pool exists
  EXPECT_EQ(kModGetModel3DArraySize(), KMOD_DEFAULT_MODEL_POOL);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  kModModel3DPoolFree();
  EXPECT_EQ(kModGetModel3DArraySize(), 0);
  // With no pool the size is accepted, and the next creation uses it.
  kModSetModel3DArraySize(3);
  kModModel3DPoolInit();
  EXPECT_EQ(kModGetModel3DArraySize(), 3);
  for (int i = 0; i < 3; ++i) ASSERT_NE(kModModel3DNew(), nullptr);
  // Counted afresh, since the refused resize above already added a report.
  reports = qErrReportCount();
  EXPECT_EQ(kModModel3DNew(), nullptr);
  EXPECT_EQ(qErrReportCount(), reports + 1);
  kModModel3DPoolFree();
  EXPECT_EQ(kModModel3DNew(), nullptr);  // no pool at all
}

TEST_F(PoolTest, TextureScrollSetsTheFlagAndTheRates) {
  Model3D* m = kModModel3DNew();
  EXPECT_EQ(kModSetTextureScroll(m, 1, 0.5f, -2.0f), 0);
  EXPECT_TRUE(m->flags & KMOD_SCROLL);
  EXPECT_EQ(m->scroll_rate_1, 0.5f);
  EXPECT_EQ(m->scroll_rate_2, -2.0f);
  // Turning scrolling off clears the flag again; only the flag is checked here, not the rates.
  EXPECT_EQ(kModSetTextureScroll(m, 0, 0, 0), 0);
  EXPECT_FALSE(m->flags & KMOD_SCROLL);
  int reports = qErrReportCount();
  EXPECT_EQ(kModSetTextureScroll(nullptr, 1, 0, 0), 1);
  EXPECT_EQ(qErrReportCount(), reports + 1);
}

}  // namespace

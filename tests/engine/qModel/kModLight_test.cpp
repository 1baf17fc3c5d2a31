// Lights and fog of the model drawing: vertex, polygon and sphere fog in
// the distance and height bands, the active lights and their selection per
// model, range attenuation, and per-vertex lighting on both paths.
#include <gtest/gtest.h>

#include <optional>

#include "engine_scene.h"
#include "light_fixture.h"
#include "qError/qError.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

class LightTest : public ::testing::Test, protected TestLights {
 protected:
  void SetUp() override {
    scene_.emplace(EngineSceneOptions{.renderer = true});
    qRndrSelectSpans();
    // The camera at the origin: camera space is the world with y and z
    // negated, so altitude is minus camera y.
    Matrix34 camera = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    qMthSetCamera(&camera);
    kModLightSetup(nullptr, nullptr, 0);
  }
  void TearDown() override {
    kModLightSetup(nullptr, nullptr, 0);
    scene_.reset();
  }

  std::optional<EngineScene> scene_;

  // The sun: a directed source shining along the camera's view.
  Light& sun(float diffuse, float ambient, Vec3 colour) {
    Light& l = light({0, 0, 0}, diffuse, ambient);
    l.directed_source = 1;
    l.point_source = 0;
    l.range_limited = 0;
    l.view_direction = {0, 0, -1};  // toward the light, which lies behind the camera
    l.colour = colour;
    return l;
  }
  // A triangle facing the camera at depth z (its normal toward the viewer).
  static void facingTriangle(float z) {
    kModPolyCamera[0] = {-1, -1, z};
    kModPolyCamera[1] = {1, -1, z};
    kModPolyCamera[2] = {0, 1, z};
  }
  static constexpr Vec3 kTowardViewer{0, 0, -1};
};

// ---- Fog ----

class FogTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    // Distances whose squares are powers of four, where the engine's quick
    // square root is exact.
    kModSetFogNear(256);
    kModSetFogFar(768);
    kModSetFogBottom(200);
    kModSetFogTop(300);
  }
  // Every vertex of a triangle at horizontal distance d and altitude h.
  static void triangleAt(float d, float h) {
    for (int i = 0; i < 3; ++i) kModPolyCamera[i] = {0, -h, d};
  }
};

TEST_F(FogTest, AVertexTakesItsDistanceTimesItsDepthInTheFogBand) {
  struct Case {
    float distance, altitude, amount;
  } cases[] = {
      {512, 100, 0.5f},   // half way out, below the band: all of the band's fog
      {512, 250, 0.25f},  // half way into the band
      {512, 300, 0.0f},   // at the top of the band and above: none
      {1024, 150, 1.0f},  // beyond the far distance
      {128, 0, 0.0f},     // nearer than the fog starts, at any altitude
  };
  for (const Case& c : cases) {
    triangleAt(c.distance, c.altitude);
    int vary = -1;
    int shows = kModVertexFog(3, &vary);
    EXPECT_EQ(shows, c.amount > 0) << c.distance << ", " << c.altitude;
    if (shows) {
      EXPECT_FLOAT_EQ(kModShadeA[0], c.amount * 255.0f) << c.distance << ", " << c.altitude;
    }
    EXPECT_EQ(vary, 0);
    float amount = -1;
    EXPECT_EQ(kModPolygonFog(&amount), c.amount > 0.005f);
    EXPECT_FLOAT_EQ(amount, c.amount);
    int flags = KMOD_FOG_VARIES;
    EXPECT_EQ(kModVertexFogHW(3, &flags), c.amount > 0);
    if (c.amount > 0) {
      EXPECT_FLOAT_EQ(kModShadeC[0], c.amount);
    }
    EXPECT_EQ(flags, 0);
  }
}

TEST_F(FogTest, FogAtTheVisibilityThresholdCountsAsNone) {
  kModSetFogBottom(45);  // a band of 255: one unit of height is 1/255 of fog
  triangleAt(1024, 299);
  int vary = 0;
  EXPECT_EQ(kModVertexFog(3, &vary), 0);
  triangleAt(1024, 298);
  EXPECT_EQ(kModVertexFog(3, &vary), 1);
  EXPECT_FLOAT_EQ(kModShadeA[0], 2.0f);
  // A vertex in the polygon at or below the threshold shows no fog.
  kModPolyCamera[1] = {0, -299, 1024};
  EXPECT_EQ(kModVertexFog(3, &vary), 1);
  EXPECT_EQ(kModShadeA[1], 0.0f);
}

TEST_F(FogTest, AmountsWithinTheThresholdOfTheFirstVertexGiveOneShade) {
  triangleAt(1024, 250);  // 0.5 each
  kModPolyCamera[1].y = -250.3f;  // 0.003 more
  int vary = -1;
  ASSERT_EQ(kModVertexFog(3, &vary), 1);
  EXPECT_EQ(vary, 0);
  kModPolyCamera[2].y = -251;  // 0.01 more
  ASSERT_EQ(kModVertexFog(3, &vary), 1);
  EXPECT_EQ(vary, 1);
  int flags = 0;
  ASSERT_EQ(kModVertexFogHW(3, &flags), 1);
  EXPECT_EQ(flags, KMOD_FOG_VARIES);
}

TEST_F(FogTest, ASphereTakesTheFogOfItsNearestReachAndItsLowestPoint) {
  struct Case {
    float distance, altitude, radius, amount;
  } cases[] = {
      {512, 100, 0, 0.5f},
      {128, 100, 64, 0.0f},      // wholly nearer than the start
      {128, 100, 256, 0.25f},    // reaching 384: a quarter out
      {512, 250, 256, 1.0f},     // reaching the far distance, its foot below the band
      {512, 325, 25, 0.0f},      // its foot at the top of the band
      {1024, 290, 20, 0.3f},     // its foot at 270
  };
  for (const Case& c : cases) {
    Vec3 centre{0, -c.altitude, c.distance};
    EXPECT_NEAR(kModSphereFog(&centre, c.radius), c.amount, 1e-6f) << c.distance << ", " << c.altitude;
  }
}

// ---- Lights ----

TEST_F(LightTest, ARangedLightAttenuatesFromItsNearToItsFarRange) {
  Light& l = light({0, 0, 0});
  setRanges(l, 10, 20);
  EXPECT_EQ(kModRangeAttenuation(&l, 5), 1.0f);
  EXPECT_EQ(kModRangeAttenuation(&l, 10), 1.0f);
  EXPECT_FLOAT_EQ(kModRangeAttenuation(&l, 15), 0.5f);
  EXPECT_EQ(kModRangeAttenuation(&l, 20), 0.0f);
  EXPECT_EQ(kModRangeAttenuation(&l, 30), 0.0f);
}

TEST_F(LightTest, The65thActiveLightIsReportedAndIgnored) {
  for (int i = 0; i < 65; ++i) {
    Light& l = light({0, 0, 0}, 0.5f);
    l.range_limited = 0;
  }
  nodes_[3].flags = 0;  // an inactive node is not kept and takes no slot
  int before = qErrReportCount();
  setUpLights();
  EXPECT_EQ(qErrReportCount(), before);
  light({0, 0, 0}, 0.5f).range_limited = 0;
  light({0, 0, 0}, 0.5f).range_limited = 0;
  setUpLights();
  EXPECT_EQ(qErrReportCount(), before + 1);
  Vec3 centre{0, 0, 10};
  EXPECT_EQ(kModLightsForBounds(&centre, 1), KMOD_MAX_LIGHTS);
}

TEST_F(LightTest, AModelTakesTheLightsWhoseRangeReachesItsSphere) {
  Light& l = light({0, 0, 0}, 0.5f, 0.0f);
  setRanges(l, 10, 20);
  setUpLights();
  EXPECT_TRUE(kModLightsActive());
  struct Case {
    float distance, radius;
    int used;
    float intensity;
  } cases[] = {
      {30, 5, 0, 0},      // nearest reach 25: beyond the far range
      {16, 2, 1, 0.5f},   // reach 14: attenuation 0.6, held to diffuse + ambient
      {5, 1, 1, 0.5f},    // wholly within the near range: full, held to 0.5
  };
  for (const Case& c : cases) {
    Vec3 centre{0, 0, c.distance};
    EXPECT_EQ(kModLightsForBounds(&centre, c.radius), c.used) << c.distance;
    Vec3 colour;
    float sum = 0;
    EXPECT_EQ(kModSumSelectedLights(&colour, &sum), c.used > 0);
    EXPECT_FLOAT_EQ(sum, c.intensity) << c.distance;
  }
  l.diffuse = 1.0f;
  Vec3 centre{0, 0, 16};  // reach 14: attenuation 0.6
  kModLightsForBounds(&centre, 2);
  Vec3 colour;
  float sum = 0;
  kModSumSelectedLights(&colour, &sum);
  EXPECT_FLOAT_EQ(sum, 0.6f);
  // Switched off for the cell, or its node made inactive: no part.
  l.applies = 0;
  EXPECT_EQ(kModLightsForBounds(&centre, 1), 0);
  l.applies = 1;
  nodeOf(l).flags = 0;
  EXPECT_EQ(kModLightsForBounds(&centre, 1), 0);
}

TEST_F(LightTest, AFadingSunUnderPaletteShadingTakesTheModelAlone) {
  Light& s = sun(1.0f, 0.2f, {0.2f, 0.2f, 0.4f});
  s.range_limited = 1;
  setRanges(s, 100, 200);  // over the depth of the model
  light({0, 0, 0}, 0.5f).range_limited = 0;
  setUpLights();
  Vec3 near_model{0, 0, 10}, far_model{0, 0, 150};
  EXPECT_EQ(kModLightsForBounds(&near_model, 1), 2);
  EXPECT_EQ(kModLightsForBounds(&far_model, 1), 1);
  kModSetPaletteShading(0);
  EXPECT_EQ(kModLightsForBounds(&far_model, 1), 2);
}

TEST_F(LightTest, TheShadingRecordsFollowTheLastSunAndTheFogColour) {
  Vec3 fog{0.5f, 0.6f, 0.7f};
  kModSetFogColor(&fog);
  setUpLights();
  const QImgShadeSet& none = *kModLightShadeSet();
  EXPECT_EQ(none.second_weight, 1.0f);  // toward black
  EXPECT_EQ(none.second_r + none.second_g + none.second_b, 0.0f);
  EXPECT_EQ(kModFogShadeSet()->first_g, 0.6f);
  EXPECT_EQ(kModFogShadeSet()->first_weight, 0.0f);
  sun(1, 0.5f, {1, 0, 0});
  sun(1, 0.25f, {0, 0, 1});
  setUpLights();
  const QImgShadeSet& fs = *kModFogShadeSet();
  EXPECT_EQ(fs.first_b, 1.0f);
  EXPECT_EQ(fs.second_r, 0.5f);
  EXPECT_EQ(fs.first_weight, 0.75f);
  EXPECT_EQ(kModLightShadeSet()->second_b, 1.0f);
}

// ---- Per-vertex lighting ----

TEST_F(LightTest, AFlatColourBlendsTowardItsOneLightByTheStrongestVertex) {
  Light& l = light({0, 0, 0}, 0.5f, 0.0f);
  l.range_limited = 0;
  l.colour = {1, 0, 0};
  setUpLights();
  facingTriangle(10);
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 2), 1);
  uint16_t colour = 0;
  ASSERT_EQ(kModVertexLightingSW(&kTowardViewer, 3, &colour), 1);
  EXPECT_EQ(colour, 0x7800);  // black half way (127 / 256) toward red
}

TEST_F(LightTest, ALightWhoseTotalIsAtTheThresholdDoesNotCount) {
  Light& l = light({0, 0, 0}, 0.0013f, 0.0f);  // 0.0039 over three vertices
  l.range_limited = 0;
  setUpLights();
  facingTriangle(10);
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 2), 1);
  uint16_t colour = 0x1234;
  EXPECT_EQ(kModVertexLightingSW(&kTowardViewer, 3, &colour), 0);
  EXPECT_EQ(colour, 0x1234);
  l.diffuse = 0.002f;
  EXPECT_EQ(kModVertexLightingSW(&kTowardViewer, 3, &colour), 1);
}

TEST_F(LightTest, TheAmbientLightAloneTintsAFlatColour) {
  Vec3 green{0, 1, 0};
  kModSetAmbient(&green, 0.5f);
  facingTriangle(10);
  uint16_t colour = 0;
  ASSERT_EQ(kModVertexLightingSW(&kTowardViewer, 3, &colour), 1);
  EXPECT_EQ(colour, 0x03E0);  // half of green's 63 levels, rounded down
}

TEST_F(LightTest, TheSunDarkensFacesTurnedFromItAndLeavesThoseFacingIt) {
  sun(1.0f, 0.2f, {0, 0, 0});
  setUpLights();
  facingTriangle(10);
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 2), 1);
  uint16_t lit = 0xFFFF;
  EXPECT_EQ(kModVertexLightingSW(&kTowardViewer, 3, &lit), 0);  // fully lit: no shade
  EXPECT_EQ(lit, 0xFFFF);
  Vec3 away{0, 0, 1};
  uint16_t shaded = 0xFFFF;
  ASSERT_EQ(kModVertexLightingSW(&away, 3, &shaded), 1);
  // 1 - (0.2 + 0.004 x 1): 202 / 256 of the way to black; red 31 drops
  // by 24.5, the cut to its field rounding down.
  EXPECT_EQ(shaded >> 11, 6);
}

TEST_F(LightTest, PerVertexIntensitiesFollowTheRangeAndMayVaryOnlyWhenAllowed) {
  Light& l = light({0, 0, 0}, 1.0f, 0.0f);
  setRanges(l, 8, 24);
  setUpLights();
  kModPolyCamera[0] = {0, 0, 4};   // within the near range
  kModPolyCamera[1] = {0, 0, 16};  // half way
  kModPolyCamera[2] = {0, 0, 8};   // at the near range
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 8), 1);
  int state = 0, allowed = 1;
  ASSERT_NE(kModVertexLighting(&kTowardViewer, 3, &state, &allowed, nullptr), 0);
  EXPECT_FLOAT_EQ(kModShadeA[0], 255.0f);
  EXPECT_FLOAT_EQ(kModShadeA[1], 127.5f);
  EXPECT_FLOAT_EQ(kModShadeA[2], 255.0f);
  EXPECT_EQ(allowed, 1);
  allowed = 0;
  kModVertexLighting(&kTowardViewer, 3, &state, &allowed, nullptr);
  EXPECT_EQ(allowed, 0);
}

TEST_F(LightTest, ADirectionalLightWeighsEachVertexByItsOwnPlaceInTheBeam) {
  Light& l = light({0, 0, 0}, 1.0f, 0.0f);
  l.range_limited = 0;
  l.directional = 1;
  l.view_direction = {0, 0, -1};  // shining along the view
  setUpLights();
  kModPolyCamera[0] = {0, 0, 16};   // on the beam's axis
  kModPolyCamera[1] = {10, 0, 10};  // 45 degrees off it
  kModPolyCamera[2] = {-10, 0, -1};  // behind the light
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 12), 1);
  int state = 0, allowed = 1;
  ASSERT_NE(kModVertexLighting(&kTowardViewer, 3, &state, &allowed, nullptr), 0);
  EXPECT_NEAR(kModShadeA[0], 255.0f, 0.5f);
  EXPECT_NEAR(kModShadeA[1], 255.0f * 0.7071f, 10.0f);  // the quick root's length
  EXPECT_EQ(kModShadeA[2], 0.0f);
  // A face turned from it takes none.
  Vec3 away{0, 0, 1};
  EXPECT_EQ(kModVertexLighting(&away, 3, &state, &allowed, nullptr), 0);
}

TEST_F(LightTest, APaletteTextureTakesOneShadeOfTheLightSetOrTheSetItself) {
  Light& l = light({0, 0, 0}, 0.5f, 0.0f);
  l.range_limited = 0;
  setUpLights();
  facingTriangle(10);
  Vec3 centre{0, 0, 10};
  kModLightsForBounds(&centre, 2);
  const uint16_t palette[256] = {};
  int state = 0, allowed = 1;
  ASSERT_NE(kModVertexLighting(&kTowardViewer, 3, &state, &allowed, palette), 0);
  int set = qImgFindShadeSetExact(kModLightShadeSet());
  ASSERT_GE(set, 0);
  EXPECT_EQ(qRndrGetShadeIndex(), set * 32 + 15);  // 127.5 / 8
  setRanges(l, 10, 20);
  l.range_limited = 1;
  kModPolyCamera[2].z = 15;
  kModLightsForBounds(&centre, 6);
  allowed = 1;
  ASSERT_NE(kModVertexLighting(&kTowardViewer, 3, &state, &allowed, palette), 0);
  EXPECT_EQ(allowed, 1);
  EXPECT_EQ(qRndrGetShadeSet(), set);
}

TEST_F(LightTest, TheHardwarePathKeepsLightAndTheSunsDimmingApart) {
  qVidHardwareMode = 1;
  Light& l = light({0, 0, 0}, 0.5f, 0.0f);
  l.range_limited = 0;
  sun(1.0f, 0.2f, {0, 0, 0});
  setUpLights();
  facingTriangle(10);
  Vec3 centre{0, 0, 10};
  ASSERT_EQ(kModLightsForBounds(&centre, 2), 2);
  Vec3 away{0, 0, 1};
  int state = 0, allowed = 1;
  ASSERT_NE(kModVertexLighting(&away, 3, &state, &allowed, nullptr), 0);
  EXPECT_EQ(state, KMOD_STATE_LIGHT | KMOD_STATE_DIM);
  EXPECT_FLOAT_EQ(kModShadeA[0], 0.5f);
  EXPECT_NEAR(kModShadeB[0], 0.796f, 1e-3f);
  EXPECT_EQ(allowed, 0);
}

}  // namespace

// The software model draw routine: the back-face rule, depth scale and
// opacity into the renderer's lists, the small-polygon reject, the default
// texture for a material without an image, point lights and points models,
// the matrix by kind and morphing; and golden images of a lit, fogged,
// textured model at several poses in both pixel formats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "draw_fixture.h"
#include "test_golden.h"

namespace {

class Draw : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    cameraSpaceIsWorld();
  }
  // A triangle facing the camera at depth 8: on the screen (32, 24),
  // (32, 24 + 3b), (36, 24).
  static void facingTriangle(Model3D* m, Material* material, int priority = 0, float b = 1.0f) {
    polygon(m, {{0, 0, 8}, {0, b, 8}, {1, 0, 8}}, material, priority);
  }
};

struct Facing {
  const char* name;
  float plane_x;  // the polygon lies in the plane x = plane_x, seen edge-on
  int two_sided;
  int drawn, front;
};

class BackFaces : public Draw, public ::testing::WithParamInterface<Facing> {};

// The face normal of (P2 - P1) x (P0 - P1) here is (1, 0, 0), so N . P0 is
// the plane's x: the tolerance of 0.005 decides.
TEST_P(BackFaces, APolygonWithinTheToleranceOfEdgeOnIsNotDrawn) {
  const Facing& f = GetParam();
  kModSetSmallPolygonReject(0);  // a polygon seen edge-on has no area
  Model3D* m = model();
  float x = f.plane_x;
  polygon(m, {{x, 0, 11}, {x, 0, 10}, {x, 1, 10}}, flat(200, 0, 0, 200), 0, f.two_sided);
  draw(m);
  ASSERT_EQ(lists().transparent_count, f.drawn);
  if (f.drawn) {
    EXPECT_EQ(lists().transparent[0].front_facing, f.front);
  }
}

INSTANTIATE_TEST_SUITE_P(Tolerance, BackFaces,
                         ::testing::Values(Facing{"front_within", -0.004f, 0, 0, 0},
                                           Facing{"front_beyond", -0.006f, 0, 1, 1},
                                           Facing{"back_one_sided", 0.006f, 0, 0, 0},
                                           Facing{"back_two_sided_within", 0.004f, 1, 0, 0},
                                           Facing{"back_two_sided_beyond", 0.006f, 1, 1, 0},
                                           Facing{"front_two_sided", -0.006f, 1, 1, 1}),
                         [](const ::testing::TestParamInfo<Facing>& info) { return std::string(info.param.name); });


TEST_F(Draw, APolygonsPriorityScalesItsDepthByAHundredthAStep) {
  Model3D* m = model();
  facingTriangle(m, flat(0, 200, 0, 128), 2);
  draw(m);
  ASSERT_EQ(lists().transparent_count, 1);
  EXPECT_FLOAT_EQ(lists().transparent[0].depth_scale, 1.02f);
  EXPECT_EQ(lists().transparent[0].depth_offset, 0.0f);
}

TEST_F(Draw, AFlatPolygonIsDrawnAtOnceWhenOpaqueAndListedByItsScaledOpacity) {
  Model3D* m = model();
  facingTriangle(m, flat(0, 0, 250), 0, 2.0f);
  draw(m);
  EXPECT_EQ(lists().transparent_count, 0);
  EXPECT_EQ(target_.at(32, 24), pack(0, 0, 250));
  kModSetAlpha(0.5f);
  newFrame();
  draw(m);
  ASSERT_EQ(lists().transparent_count, 1);
  EXPECT_EQ(lists().transparent[0].alpha, 127.0f);
  EXPECT_EQ(target_.at(32, 24), kBackground);
}

// A lit flat polygon beyond the fog's far distance takes the fog colour,
// whatever colour its one light gave it, as the hardware path's fog does.
TEST_F(Draw, ALitFlatPolygonInFullFogTakesTheFogColour) {
  const Vec3 fog_colour{0.6f, 0.7f, 0.9f};
  kModSetFogColor(&fog_colour);
  kModApplyFogColor();
  kModSetFogEnable(1);
  kModSetFogNear(2);
  kModSetFogFar(4);
  kModSetFogBottom(900);  // the polygon below the band: fogged by distance alone
  kModSetFogTop(1000);
  addLight({0, 0, 0}, 0.5f, {1, 0, 0}).range_limited = 0;
  Model3D* m = model();
  facingTriangle(m, flat(40, 40, 40), 0, 2.0f);
  float box[6];
  kModModel3DBounds(m, box);
  draw(m);
  const uint16_t p = target_.at(32, 24);
  EXPECT_NEAR(p >> 11, 0.6 * 31, 1.5);
  EXPECT_NEAR((p >> 5) & 63, 0.7 * 63, 1.5);
  EXPECT_NEAR(p & 31, 0.9 * 31, 1.5);
}

TEST_F(Draw, APolygonUnderTheRejectAreaIsDropped) {
  // Screen (32, 24), (32, 25.95), (34, 24): 3.9 square pixels twice over.
  Model3D* tiny = model();
  polygon(tiny, {{0, 0, 8}, {0, 0.65f, 8}, {0.5f, 0, 8}}, flat(0, 200, 0, 128));
  draw(tiny);
  EXPECT_EQ(lists().transparent_count, 0);
  kModSetSmallPolygonReject(1);
  draw(tiny);
  EXPECT_EQ(lists().transparent_count, 1);
}

TEST_F(Draw, WithTheInsetViewOnAPolygonInItsBoxIsDrawnAgainMovedIntoItInFront) {
  kModInsetEnabled = 1;
  kModInset.clip = {KMOD_PLANES_SCREEN, {30, 20, 0}, {40, 30, 0}, 34, 26};
  kModInset.scale_x = kModInset.scale_y = 0.5f;
  kModInset.offset_x = 2;
  Model3D* m = model();
  facingTriangle(m, flat(0, 200, 0, 128), 0, 2.0f);  // (32, 24), (32, 30), (36, 24)
  draw(m);
  ASSERT_EQ(lists().transparent_count, 2);
  const QRndrPolyEntry& inset = lists().transparent[1];
  EXPECT_EQ(inset.depth_offset, 1.0f);  // the near distance
  EXPECT_EQ(inset.count, 4);            // cut at x = 34
  for (int i = 0; i < inset.count; ++i) {
    EXPECT_GE(inset.vertices[i].x, 18.0f);
    EXPECT_LE(inset.vertices[i].x, 19.0f);
  }
  EXPECT_FLOAT_EQ(inset.gradient[2].x, 20.0f);  // the gradient triangle moved whole
  kModResetView();
}

TEST_F(Draw, ATexturedMaterialWithoutAnImageDrawsTheDefaultTexture) {
  QImgTextureEntry unloaded{};  // registered, never loaded
  for (QImgTextureEntry* entry : {static_cast<QImgTextureEntry*>(nullptr), &unloaded}) {
    newFrame();
    Model3D* m = model();
    polygon(m, {{-1, -1, 2}, {-1, 1, 2}, {1, 1, 2}, {1, -1, 2}}, textured(entry), 0, 0,
            {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    draw(m);
    uint16_t centre = target_.at(32, 24);
    EXPECT_TRUE(centre == 0xF800 || centre == 0x03E0) << std::hex << centre;
    EXPECT_TRUE(target_.guardsIntact());
  }
}

TEST_F(Draw, ASequenceLightWrapsToItsFirstPlaceAndShowsTheOneBeforeInItsSecondColour) {
  Model3D* m = model();
  Model3DPointLight l{};
  l.kind = 1;
  l.period = 0.1f;
  l.position_word = 0x12340002;  // second colour 0x1234, at place 2
  l.color16 = 0xFFFF;
  l.positions = {{-2, 0, 10}, {-1, 0, 10}, {0, 0, 10}, {1, 0, 10}};
  m->point_lights.push_back(l);
  qutl_frame_time = 0.05f;  // not yet a period
  draw(m);
  ASSERT_EQ(qRndrGetLightPointCount(), 2);
  EXPECT_EQ(lists().points[0].colour, 0xFFFF);
  EXPECT_FLOAT_EQ(lists().points[0].x, 32.0f);
  EXPECT_EQ(lists().points[1].colour, 0x1234);
  qutl_frame_time = 0.06f;  // the period elapses: place 3
  draw(m);
  EXPECT_EQ(m->point_lights[0].position_word, 0x12340003u);
  EXPECT_EQ(qRndrGetLightPointCount(), 4);
  qutl_frame_time = 0.2f;  // past the last place: back to 0, shown alone
  draw(m);
  EXPECT_EQ(m->point_lights[0].position_word, 0x12340000u);
  EXPECT_EQ(qRndrGetLightPointCount(), 5);
  EXPECT_FLOAT_EQ(lists().points[4].x, 32.0f - 2 * 3.2f);
}

TEST_F(Draw, ABlinkingLightSwapsItsColoursOnceAPeriod) {
  Model3D* m = model();
  Model3DPointLight l{};
  l.kind = 0;
  l.blink = 1;
  l.period = 0.5f;
  l.priority = 3;
  l.position_word = 0x07E00000;
  l.color16 = 0xF800;
  l.positions = {{0, 0, 10}};
  m->point_lights.push_back(l);
  const uint16_t expected[] = {0xF800, 0x07E0, 0x07E0, 0xF800};
  const float times[] = {0.3f, 0.3f, 0.3f, 0.3f};
  for (int frame = 0; frame < 4; ++frame) {
    qutl_frame_time = times[frame];
    draw(m);
    ASSERT_EQ(qRndrGetLightPointCount(), frame + 1);
    EXPECT_EQ(lists().points[frame].colour, expected[frame]) << frame;
  }
  EXPECT_FLOAT_EQ(lists().points[0].depth, 0.1f * 1.03f);  // its priority's depth scale
}

TEST_F(Draw, APointsModelShowsEachVertexInFrontInItsFirstMaterialsColour) {
  Model3D* m = model();
  facingTriangle(m, flat(250, 250, 0));
  Vec3 behind{0, 0, -5}, outside{100, 0, 8};
  kModAddVertex(m, &behind);
  kModAddVertex(m, &outside);
  kModModel3DSetKind(m, KMOD_KIND_POINTS);
  draw(m);
  ASSERT_EQ(qRndrGetLightPointCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lists().points[i].colour, pack(250, 250, 0));
  EXPECT_EQ(target_.at(32, 24), kBackground);  // no polygon drawn
}

TEST_F(Draw, TheCockpitBitDrawsThroughTheFixedViewAndMorphingMovesTheVertices) {
  Model3D* m = model();
  polygon(m, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, flat(1, 2, 3));
  Matrix34 far_away = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {50, 50, 50}};
  draw(m, &far_away, 0, KMOD_DRAW_COCKPIT_VIEW);
  EXPECT_FLOAT_EQ(kModCameraVertices[0].y, 0.18602f);
  EXPECT_FLOAT_EQ(kModCameraVertices[0].z, -0.695349f);
  EXPECT_FLOAT_EQ(kModCameraVertices[1].y, 0.18602f - 0.996637f);
  kModModel3DSetMorph(m, nullptr, 2.0f, 0, 0);
  m->morph_factor = 0.25f;
  draw(m, &far_away);
  EXPECT_FLOAT_EQ(kModCameraVertices[1].x, 50.0f);
  EXPECT_FLOAT_EQ(kModCameraVertices[1].y, 51.5f);
  m->flags &= ~KMOD_MORPHING;
  draw(m, &far_away);
  EXPECT_FLOAT_EQ(kModCameraVertices[1].y, 51.0f);
}

// ---- Golden images ----

struct Pose {
  const char* name;
  Vec3 at;
  Angles turn;
};

class GoldenModel : public DrawTest, public ::testing::WithParamInterface<std::tuple<Pose, bool>> {
 protected:
  void SetUp() override { start(std::get<1>(GetParam())); }

  // A cube of half-size 1: three textured faces, two flat, one translucent.
  Model3D* cube() {
    Model3D* m = model();
    QImgTextureEntry* tex = checkerTexture();
    Material* t = textured(tex);
    std::initializer_list<QVidUV> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    polygon(m, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, t, 0, 0, uv);
    polygon(m, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}, t, 0, 0, uv);
    polygon(m, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, t, 0, 0, uv);
    polygon(m, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, flat(240, 140, 40));
    polygon(m, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, flat(40, 120, 230));
    polygon(m, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, flat(60, 230, 90, 140));
    float box[6];
    kModModel3DBounds(m, box);
    return m;
  }
};

TEST_P(GoldenModel, ALitFoggedTexturedCubeDrawsAsRecorded) {
  const Pose& pose = std::get<0>(GetParam());
  Vec3 fog_colour{0.7f, 0.75f, 0.85f};
  kModSetFogColor(&fog_colour);
  kModApplyFogColor();
  kModSetFogEnable(1);
  kModSetFogNear(5);
  kModSetFogFar(14);
  kModSetFogBottom(900);  // the whole scene below the band
  kModSetFogTop(1000);
  // A spot above, right of and behind the camera, aimed at the scene.
  Vec3 light_place{3, -4, -2};  // camera space
  Light& spot = addLight(light_place, 0.45f, {1.0f, 0.9f, 0.6f});
  spot.range_limited = 0;
  spot.directional = 1;
  spot.view_direction = {3, -4, -6};  // toward the light from the scene
  qMthNormalize(&spot.view_direction);
  Vec3 ambient{0.2f, 0.2f, 0.3f};
  kModSetAmbient(&ambient, 0.1f);

  Model3D* m = cube();
  Matrix34 world;
  qMthMatrixFromAngles(&world, pose.turn.x, pose.turn.y, pose.turn.z);
  world.t = pose.at;
  uint32_t flags = KMOD_PLANES_ALL;
  ASSERT_EQ(kModSphereInFrustum(&pose.at, &flags, m->radius), 0u);
  draw(m, &world, static_cast<int>(flags));
  qRndrFlushTransparent();
  EXPECT_TRUE(target_.guardsIntact());
  EXPECT_NE(target_.at(kWidth / 2, kHeight / 2), kBackground);
  std::string file = std::string(KELVO_GOLDEN_DIR) + "/cube_" + pose.name + (f555_ ? "_555" : "_565") + ".txt";
  goldenExpect(file, goldenDump(kWidth, kHeight, [&](int x, int y) { return target_.at(x, y); }));
}

INSTANTIATE_TEST_SUITE_P(
    Poses, GoldenModel,
    ::testing::Combine(::testing::Values(Pose{"near", {0, 0, -4}, {0.4f, 0.6f, 0}},
                                         Pose{"fogged", {0.6f, -0.3f, -11}, {-0.3f, 2.2f, 0.3f}},
                                         Pose{"clipped", {-1.2f, 0.4f, -2.2f}, {0.9f, -0.7f, 0.1f}}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Pose, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_555" : "_565");
    });

}  // namespace

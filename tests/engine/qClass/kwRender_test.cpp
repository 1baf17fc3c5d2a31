// The camera render traversal with a recording draw routine: the footprint
// by pitch, the ring limits, landmarks beyond the far plane, zones cutting
// subtrees, nested opacity, dynamic LOD, the virtual partition's shifted
// border cells, and the Direct3D view's sequence through the driver table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/qClass/kwModelCalls.h"
#include "kwSceneFixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwLOD.h"
#include "qClass/kwQuery.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModView.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlTimer.h"
#include "platform/plat_app.h"
#include "platform/plat_ddraw.h"
#include "platform/plat_window.h"
#include "qVideo/qVidInternal.h"
#include "qVideo/qVideo.h"

using namespace kwtest;

namespace {


struct Drawn {
  std::string name;
  float alpha;
  Vec3 eye;  // the camera's position as the model saw it
  int clip;
};

struct Recorder {
  std::vector<Drawn> drawn;
  std::vector<Vec3> footprint;  // the last polygon handed to the point test
  std::vector<std::string> table;
  float alpha = 1.0f;
  int hidden_zone = -1;
};
Recorder* g_rec = nullptr;

int recordDraw(Node* node, int clip) {
  const Camera* cam = kModView.camera;
  g_rec->drawn.push_back({node->desc, g_rec->alpha, cam ? cam->world_translate : Vec3{}, clip});
  return 0;
}

const KWModelLibrary kRecordingOps = [] {
  KWModelLibrary ops{};
  ops.draw = recordDraw;
  ops.sphere_in_frustum = kModSphereInFrustum;
  ops.set_view = kModSetView;
  ops.set_alpha = [](float a) { g_rec->alpha = a; };
  ops.point_in_polygon_init = [](const Vec3* p, int n) {
    g_rec->footprint.assign(p, p + n);
    return 1;
  };
  ops.region_visible = [](int zone) { return zone != g_rec->hidden_zone ? 1 : 0; };
  return ops;
}();

const KWModelLibrary kFrustumOps = [] {
  KWModelLibrary ops{};
  ops.set_frustum = kModSetFrustum;
  ops.transform_frustum = kModTransformFrustum;
  return ops;
}();

class Render : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    qVidHardwareMode = 0;
    qRndrInit();
    kModResetView();
    kwtest::installModelCalls(kFrustumOps);
    kwtest::installModelCalls(kRecordingOps);
    kwZoneMode = 1;
    g_rec = &rec_;
  }
  void TearDown() override {
    kwCameraSetDynamicLOD(0, 0);
    SceneTest::TearDown();
    kModResetView();
    qutl_frame_time = 0;
    g_rec = nullptr;
  }

  // Origin (0, 0), columns x rows cells of `size` toward smaller z.
  static Node* grid(int columns, int rows, float size, const char* name = "world1") {
    Node* w = kwWorldNew();
    kwNodeSetDescription(w, name);
    kwWorldSetOrigin(w, 0, 0);
    kwWorldSetExtents(w, columns * size, -rows * size);
    EXPECT_EQ(kwWorldSetPartition(w, size, -size), KW_OK);
    return w;
  }
  // A 2-unit box at (x, y, z), in the world (or under a parent).
  Node* prop(const char* name, float x, float y, float z, Node* parent, bool landmark = false) {
    Node* n = object(name);
    kwNodeSetLandmark(n, landmark);
    kwNodeSetGraphics(n, asModel(&fakeModel({-1, -1, -1, 1, 1, 1})));
    translate(n, x, y, z);
    kwListFlushUpdates();
    kwNodeAddChild(parent, n);
    kwListFlushUpdates();
    return n;
  }
  // At (x, y, z), looking along -z turned by pitch and heading (degrees), 90 degrees wide.
  Node* camera(Node* world, float x, float y, float z, float pitch = 0, float heading = 0, float far_clip = 1000) {
    Node* window = kwWindowNew();
    kwWindowSetResolution(window, 64, 48);
    Node* c = kwCameraNew();
    kwNodeSetDescription(c, "camera1");
    kwCameraSetWorld(c, world);
    kwCameraSetWindow(c, window);
    kwCameraSetNearFarClip(c, 1, far_clip);
    kwCameraSetFOV(c, 90 * kQMthDegree, 90 * kQMthDegree);
    kwCameraSetTranslate(c, x, y, z);
    kwCameraSetRotate(c, pitch * kQMthDegree, heading * kQMthDegree, 0);
    kwListFlushUpdates();
    return c;
  }
  // The video layer on the Direct3D driver of a headless 640 x 480 screen.
  static bool openDirect3D() {
    platShutdown();
    platDDResetConfig();
    PlatWindow* window = platWindowCreate("render test", 640, 480, platDefWindowProc, nullptr);
    if (!window) return false;
    testing::internal::CaptureStdout();
    qVidInitState();
    qVidSelectDevice(0);
    testing::internal::GetCapturedStdout();
    return qVidOpen(window, 1, 1, QVID_640x480x16) == 0;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Drawn& d : rec_.drawn) out.push_back(d.name);
    return out;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const Drawn& d : rec_.drawn) n += d.name == name;
    return n;
  }

  Recorder rec_;
};

struct Tilt {
  float pitch;
  size_t points;
};
class Footprints : public Render, public ::testing::WithParamInterface<Tilt> {};

// Up to 10 degrees the footprint is the camera and the two lower far
// corners; beyond, all four corners and the camera, reduced to their hull
// (here all five), which turns one way round.
TEST_P(Footprints, TheFootprintTakesThreePointsOrTheHullOfFiveByThePitch) {
  Node* w = grid(10, 10, 100);
  Node* c = camera(w, 500, 50, -500, -GetParam().pitch);
  kwCameraRender(c, 0);
  const std::vector<Vec3>& f = rec_.footprint;
  ASSERT_EQ(f.size(), GetParam().points);
  EXPECT_FLOAT_EQ(f[0].x, 500);  // the camera's own point
  float turn = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const Vec3 &a = f[i], &b = f[(i + 1) % f.size()], &d = f[(i + 2) % f.size()];
    float cross = (b.x - a.x) * (d.z - b.z) - (b.z - a.z) * (d.x - b.x);
    if (turn == 0) turn = cross;
    EXPECT_GT(cross * turn, 0) << "corner " << i;
  }
}
INSTANTIATE_TEST_SUITE_P(Pitch, Footprints, ::testing::Values(Tilt{5, 3}, Tilt{11, 5}));

TEST_F(Render, TheHullOfASquareAndItsCentreIsTheSquareFromItsFarthestPoint) {
  Vec3 p[6] = {{5, 0, 5}, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  ASSERT_EQ(find_convex_hull_xz(p, 5), 4);
  EXPECT_FLOAT_EQ(p[0].z, 10);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(p[i].x == 5 && p[i].z == 5) << i;
}

// One row of 60 cells with a prop in each, every cell inside: those 50 or
// more cells from the camera's are reported and not drawn.
TEST_F(Render, CellsFiftyRingsAwayAreReportedAndNotDrawn) {
  Node* w = grid(60, 1, 10);
  std::vector<std::string> props;
  for (int i = 0; i < 60; ++i) prop(("p" + std::to_string(i)).c_str(), i * 10 + 5.0f, 0, -5, w);
  // Looking along +x from the first cell, far enough for every cell.
  Node* c = camera(w, 5, 0, -5, 0, -90, 5000);
  int before = qErrReportCount();
  kwCameraRender(c, 0);
  EXPECT_EQ(qErrReportCount() - before, 10);
  EXPECT_EQ(count("p49"), 1);
  EXPECT_EQ(count("p50"), 0);
  EXPECT_EQ(count("p59"), 0);
}

// A 32 x 32 grid seen from above its centre: ring 8 holds 32 cells, of
// which 30 are drawn; ring 7's 28 all are.
TEST_F(Render, ARingKeepsThirtyCellsAndReportsTheRest) {
  Node* w = grid(32, 32, 10);
  for (int r = 0; r < 32; ++r)
    for (int col = 0; col < 32; ++col) {
      std::string name = std::to_string(col) + "," + std::to_string(r);
      prop(name.c_str(), col * 10 + 5.0f, 0, -(r * 10 + 5.0f), w);
    }
  Node* c = camera(w, 165, 2000, -165, -90, 0, 5000);
  kwCameraSetObjectHSETest(0);
  kwCameraRender(c, 0);
  kwCameraSetObjectHSETest(1);
  std::vector<int> per_ring(64, 0);
  for (const Drawn& d : rec_.drawn) {
    int col = std::stoi(d.name), row = std::stoi(d.name.substr(d.name.find(',') + 1));
    ++per_ring[std::abs(col - 16) + std::abs(row - 16)];
  }
  EXPECT_EQ(per_ring[7], 28);
  EXPECT_EQ(per_ring[8], 30);
  for (int n : per_ring) EXPECT_LE(n, 30);
}

TEST_F(Render, ALandmarkBeyondTheFarPlaneButInsideTheSidesIsDrawn) {
  Node* w = grid(10, 10, 100);
  prop("mountain", 500, 0, -900, w, true);
  prop("rock", 510, 0, -900, w);
  Node* c = camera(w, 500, 0, -50, 0, 0, 200);
  kwCameraRender(c, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"mountain"}));
}

TEST_F(Render, AnObjectWhoseZoneIsHiddenIsNotDrawnNorAreItsChildren) {
  Node* w = grid(10, 10, 100);
  Node* base = prop("base", 500, 0, -300, w);
  Node* hut = prop("hut", 0, 1, 0, base);
  prop("flag", 0, 1, 0, hut);
  prop("tree", 510, 0, -300, w);
  kwNodeSetZone(hut, 7);
  rec_.hidden_zone = 7;
  Node* c = camera(w, 500, 0, -50);
  kwCameraRender(c, 0);
  EXPECT_EQ(count("base"), 1);
  EXPECT_EQ(count("tree"), 1);
  EXPECT_EQ(count("hut"), 0);
  EXPECT_EQ(count("flag"), 0);
  kwZoneMode = 0;  // zones off: everything shows
  rec_.drawn.clear();
  kwCameraRender(c, 0);
  EXPECT_EQ(count("flag"), 1);
}

TEST_F(Render, LeavingAnInnerOpacityRestoresTheOuterAndLeavingTheOuterRestoresOne) {
  Node* w = grid(10, 10, 100);
  Node* outer = prop("outer", 500, 0, -300, w);
  Node* inner = prop("inner", 0, 0, 0, outer);
  prop("in_inner", 0, 0, 0, inner);
  prop("after_inner", 0, 0, 1, outer);
  prop("after_outer", 520, 0, -300, w);
  kwObject3DSetOpacity(outer, 0.5f);
  kwObject3DSetOpacityIsSet(outer, 1);
  kwObject3DSetOpacity(inner, 0.25f);
  kwObject3DSetOpacityIsSet(inner, 1);
  Node* c = camera(w, 500, 0, -50);
  kwCameraRender(c, 0);
  ASSERT_EQ(rec_.drawn.size(), 5u);
  for (const Drawn& d : rec_.drawn) {
    float want = d.name == "outer" || d.name == "after_inner" ? 0.5f : d.name == "after_outer" ? 1.0f : 0.25f;
    EXPECT_FLOAT_EQ(d.alpha, want) << d.name;
  }
  EXPECT_FLOAT_EQ(rec_.alpha, 1.0f);
}

TEST_F(Render, SlowFramesBringTheLodMultiplierDownByATwentiethAFrameToSixTenths) {
  Node* w = grid(10, 10, 100);
  Node* c = camera(w, 500, 0, -50);
  kwCameraSetDynamicLOD(1, 25);
  qutl_frame_time = 0.05f;
  std::vector<float> seen;
  for (int i = 0; i < 12; ++i) {
    kwCameraRender(c, 0);
    float m;
    kwCameraGetLODMultiplier(c, &m);
    seen.push_back(m);
  }
  EXPECT_NEAR(seen[0], 0.95f, 1e-5f);
  EXPECT_NEAR(seen[3], 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(seen[7], 0.6f);
  EXPECT_FLOAT_EQ(seen[11], 0.6f);
  qutl_frame_time = 0.01f;  // fast again: back up
  kwCameraRender(c, 0);
  float m;
  kwCameraGetLODMultiplier(c, &m);
  EXPECT_NEAR(m, 0.65f, 1e-5f);
}

// A 4 x 4 grid with a virtual partition, seen from its west edge looking
// west: the cells beyond the edge draw the border cells' "VAP_statics"
// groups with the camera shifted by whole cells, and nothing else.
TEST_F(Render, BeyondAVirtualPartitionsEdgeBorderCellsDrawOnlyTheirStaticsShifted) {
  Node* w = grid(4, 4, 100);
  prop("west", 50, 0, -150, w);
  kwListFlushUpdates();
  kwWorldSetVirtualPartition(w, 1);
  kwListFlushUpdates();
  Node* c = camera(w, 20, 10, -150, 0, 90, 400);
  kwCameraRender(c, 0);
  int shifted = 0, plain = 0;
  for (const Drawn& d : rec_.drawn) {
    EXPECT_EQ(d.name, "west");
    if (d.eye.x > 20.5f) {
      ++shifted;
      EXPECT_NEAR(std::fmod(d.eye.x - 20.0f, 100.0f), 0.0f, 1e-3f);
    } else {
      ++plain;
    }
  }
  EXPECT_GT(shifted, 0);
  EXPECT_GT(plain, 0);
}

// The Direct3D view through the driver table: the scene's translucent
// polygons, the effect layer, translucent and overwrite again, then (after
// the flares) the last flushes and the tint, all inside one scene.
TEST_F(Render, TheDirect3dViewFlushesThroughTheDriverTableInOrderInsideOneScene) {
  ASSERT_TRUE(openDirect3D());
  static std::vector<std::string>* calls;
  calls = &rec_.table;
  struct QVidDriverTable saved = QVidDriverTable;
  QVidDriverTable.flush_transparent = [] { calls->push_back("transparent"); };
  QVidDriverTable.flush_overwrite = [] { calls->push_back("overwrite"); };
  QVidDriverTable.draw_tint = [] { calls->push_back("tint"); };
  static const KWTwoDLibrary kEffects = {[](float) { calls->push_back("effects"); }};
  kwSetTwoDLibrary(&kEffects);
  KWModelLibrary ops = kRecordingOps;
  ops.draw = [](Node* node, int clip) {
    calls->push_back("draw");
    return recordDraw(node, clip);
  };
  kwtest::installModelCalls(ops);

  Node* w = grid(10, 10, 100);
  prop("tower", 500, 0, -300, w);
  Node* c = camera(w, 500, 0, -50);
  EXPECT_EQ(kwCameraRenderHardware(c, 1), KW_OK);
  EXPECT_EQ(rec_.table, (std::vector<std::string>{"draw", "transparent", "effects", "transparent", "overwrite",
                                                 "transparent", "overwrite", "tint"}));
  // The scene is closed: the next one opens.
  EXPECT_EQ(qVidBeginScene(), 0);
  EXPECT_EQ(qVidEndScene(), 0);

  QVidDriverTable = saved;
  kwSetTwoDLibrary(nullptr);
  qVidClose();
  platShutdown();
}

// A subtree drawn alone stands where its parent puts it: the parent's
// transform is under the node's own when its model is drawn.
TEST_F(Render, ASubtreeDrawnAloneIsPlacedByItsParentsTransform) {
  static Vec3 placed;
  KWModelLibrary ops = kRecordingOps;
  ops.draw = [](Node* node, int clip) {
    placed = qMthTopMatrix()->t;
    return recordDraw(node, clip);
  };
  kwtest::installModelCalls(ops);
  Node* w = grid(10, 10, 100);
  Node* jet = prop("pilotjet_00", 500, 20, -300, w);
  prop("cockpit1", 0, 1, -2, jet);
  Node* cockpit = jet->children[0];
  Node* c = camera(w, 500, 20, -250);
  EXPECT_EQ(kwCameraRenderSubtree(c, cockpit, 0), KW_OK);
  EXPECT_EQ(names(), (std::vector<std::string>{"cockpit1"}));
  expectVec(placed, 500, 21, -302);
  EXPECT_EQ(kwCameraRenderSubtree(c, nullptr, 0), KW_REFUSED);
}

TEST_F(Render, TheHorizonFollowsTheCameraAndTheFlatHorizonKeepsItsHeight) {
  Node* w = grid(10, 10, 100);
  Node* sky = prop("sky", 0, 0, 0, w);
  Node* sea = prop("sea", 0, -5, 0, w);
  Node* c = camera(w, 420, 30, -380);
  kwCameraSetHorizon(c, sky);
  kwCameraSetHorizonXZ(c, sea);
  kwCameraRender(c, 0);
  float x, y, z;
  kwObject3DGetTranslate(sky, &x, &y, &z);
  expectVec({x, y, z}, 420, 30, -380);
  kwObject3DGetTranslate(sea, &x, &y, &z);
  expectVec({x, y, z}, 420, -5, -380);
}

// Two levels of detail of one tower: the near one up to 100 units, the far
// one beyond; with a LOD multiplier of 2 the near one reaches twice as far.
TEST_F(Render, ALodDrawsTheLevelOfTheCamerasDistanceScaledByItsMultiplier) {
  Node* w = grid(10, 10, 100);
  Node* base = prop("tower", 500, 0, -500, w);
  const char* levels[2] = {"near", "far"};
  for (int i = 0; i < 2; ++i) {
    Node* lod = kwLODNew();
    kwNodeSetDescription(lod, levels[i]);
    kwLODSetRanges(lod, i ? 100.0f : 0.0f, i ? 1000.0f : 100.0f);
    kwNodeAddChild(base, lod);
    prop(levels[i], 0, 0, 0, lod);
  }
  kwListFlushUpdates();
  struct Case {
    float z, multiplier;
    const char* level;
  } cases[] = {{-440, 1, "near"}, {-350, 1, "far"}, {-350, 2, "near"}, {-250, 2, "far"}};
  for (const Case& k : cases) {
    Node* c = camera(w, 500, 0, k.z);
    kwCameraSetLODMultiplier(c, k.multiplier);
    rec_.drawn.clear();
    kwCameraRender(c, 0);
    EXPECT_EQ(count(k.level), 1) << k.z << " x" << k.multiplier;
    EXPECT_EQ(count(std::string(k.level) == "near" ? "far" : "near"), 0) << k.z << " x" << k.multiplier;
    kwNodeDelete(c);
  }
}

// With a second camera, the Direct3D view ends by clearing the depth under
// each of its window's clear polygons (their bounding rectangle), so the
// next view draws there afresh; elsewhere the depth stays.
TEST_F(Render, WithTwoCamerasTheDirect3dViewClearsTheDepthUnderItsClearPolygons) {
  ASSERT_TRUE(openDirect3D());
  ASSERT_NE(qVidState.depth, nullptr);
  PlatDDLocked depth = platDDSurfaceMemory(qVidState.depth);
  auto at = [&](int x, int y) -> uint16_t& { return depth.pixels[y * (depth.pitch / 2) + x]; };
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) at(x, y) = 0x1234;

  Node* w = grid(10, 10, 100);
  Node* c = camera(w, 500, 0, -50);
  camera(w, 500, 0, -60);
  Node* win = static_cast<Camera*>(c->class_data)->window;
  const Vec3 corners[4] = {{10, 10, 0}, {30, 10, 0}, {30, 20, 0}, {10, 20, 0}};
  for (const Vec3& v : corners) kwWindowAddClearPolygonVertex(win, &v);
  kwWindowCloseClearPolygon(win);
  EXPECT_EQ(kwCameraRenderHardware(c, 0), KW_OK);
  depth = platDDSurfaceMemory(qVidState.depth);
  EXPECT_EQ(at(15, 15), 0);
  EXPECT_EQ(at(10, 10), 0);
  EXPECT_EQ(at(40, 15), 0x1234);
  EXPECT_EQ(at(15, 30), 0x1234);
  qVidClose();
  platShutdown();
}

}  // namespace

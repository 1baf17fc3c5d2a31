// The map page: its file reader against whole, cut and hostile files, the
// two paths of a mission's map, the frame and scale, the close zoom, the
// markers and the arrow, what it draws without a map, and the outline's
// overlay in the 3D view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/app/GameLinks.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudMapPage.h"
#include "game/world/Vehicle.h"
#include "hud_fixture.h"
#include "qClass/kwNode.h"
#include "qClass/kwWorld.h"
#include "test_temp_dir.h"
#include "tools/qmap/qmap_format.h"

namespace {

// Checks the map page from its file to its pixels. Outlines written as text are parsed and encoded
// by the map tool, then read by CHudMapPage from memory or, in the load tests, from files in a
// directory of their own. The drawing tests set the frame, fit the map to it and call Draw, then
// look at the page's fields, its buffer of projected points or the screen's pixels. The world and
// the followed vehicle are globals that Draw needs; the fixture sets them and takes them back.
std::vector<uint8_t> mapTestFile(const char* outline) {
  QMapFile f;
  std::string error;
  EXPECT_TRUE(QMapParse(outline, &f, &error)) << error;
  return QMapEncode(f);
}

// Three records of 2, 3 and 2 points.
constexpr const char* kMapTestThree =
    "qmap 5\nheader 9\nextent 0 0 0 100 0 100\n"
    "line 1 1 1 10\n 0 0\n 50 50\nend\n"
    "line 2 2 2 20\n 0 0\n 100 0\n 100 100\nend\n"
    "line 3 3 3 30\n 10 10\n 20 20\nend\n";

// The first line of the list (the last record read) and how many lines.
int mapTestLineCount(const CHudMapPage& page) {
  int n = 0;
  for (const CMapLine* l = page.lines; l; l = l->next) ++n;
  return n;
}

TEST(HudMapReader, ReadsRecordsIntoTheListInReverseAndWidensTheExtent) {
  CHudMapPage page;
  const std::vector<uint8_t> b = mapTestFile(kMapTestThree);
  ASSERT_EQ(page.ReadMapFile(b.data(), b.size()), 1);
  EXPECT_EQ(page.loaded, 1);
  EXPECT_EQ(page.header_word, 9);
  ASSERT_EQ(mapTestLineCount(page), 3);
  EXPECT_EQ(page.lines->record_word, 30) << "the last record heads the list";
  EXPECT_EQ(page.lines->count, 2);
  // The list is the reverse of the file, so the second of three records is also second here.
  const CMapLine* second = page.lines->next;
  EXPECT_EQ(second->color[0], 2);
  // The bounds hold the lowest x, y and z and then the highest, so 3 is the greatest x and 5 the
  // greatest z.
  EXPECT_FLOAT_EQ(second->bounds[0], 0);
  EXPECT_FLOAT_EQ(second->bounds[3], 100);
  EXPECT_FLOAT_EQ(second->bounds[5], 100);
  // Two 16-bit colours share the field, one in the low half and one in the high half.
  EXPECT_EQ(second->colors & 0xffff, qVidPackColor(14, 196, 8) & 0xffff) << "whatever the record's colour says";
  EXPECT_EQ(second->colors >> 16, qVidPackColor(1, 36, 0) & 0xffff);
}

// What is left of the three-record file, and how many lines it gives.
struct MapCut {
  const char* name;
  size_t keep;  // bytes kept; 0: all of them, patched
  // Where the four bytes of the patch go, counted from the start of the file.
  size_t patch_at;
  int32_t patch;
  int result;
  int lines;
};

class HudMapReaderCuts : public ::testing::TestWithParam<MapCut> {};

// Byte offsets of the three records: 32, 32 + 11 + 24 = 67, 67 + 11 + 36 = 114.
TEST_P(HudMapReaderCuts, EndReadingAtTheFirstBadRecordKeepingTheLinesBefore) {
  const MapCut& c = GetParam();
  std::vector<uint8_t> b = mapTestFile(kMapTestThree);
  // A kept length of 0 means the file stays whole and has four bytes overwritten instead.
  if (c.keep) b.resize(c.keep);
  else std::memcpy(&b[c.patch_at], &c.patch, 4);
  CHudMapPage page;
  EXPECT_EQ(page.ReadMapFile(b.data(), b.size()), c.result);
  EXPECT_EQ(page.loaded, c.result);
  EXPECT_EQ(mapTestLineCount(page), c.lines);
  if (c.lines == 2) {
    EXPECT_EQ(page.lines->record_word, 20) << "the second record's line is drawn first";
  }
}

// A bad header fails the whole file, while a bad record ends the reading with success and the
// lines so far. A record takes 11 bytes and 12 for each point, its count starting at byte 3. The
// third has 149 - 114 = 35 bytes, enough for 2 points; a count of 3 would need 47. The huge count
// stands in the first record, so no line is left, and its size in bytes would not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, HudMapReaderCuts,
    ::testing::Values(MapCut{"header_only", 32, 0, 0, 1, 0}, MapCut{"header_cut_short", 31, 0, 0, 0, 0},
                      MapCut{"third_record_cut", 130, 0, 0, 1, 2}, MapCut{"third_word_missing", 135, 0, 0, 1, 2},
                      MapCut{"version_4", 0, 0, 4, 0, 0}, MapCut{"count_0", 0, 114 + 3, 0, 1, 2},
                      MapCut{"count_negative", 0, 114 + 3, -1, 1, 2},
                      MapCut{"count_past_the_buffer", 0, 114 + 3, 1024, 1, 2},
                      MapCut{"count_past_the_bytes", 0, 114 + 3, 3, 1, 2},
                      MapCut{"count_huge", 0, 32 + 3, 0x7fffffff, 1, 0}),
    [](const ::testing::TestParamInfo<MapCut>& i) { return std::string(i.param.name); });

// The mission's load in a directory of the test's own, as the run tree holds
// the two places.
class HudMapLoadTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.path() / "run" / "maps");
    std::filesystem::create_directories(dir_.path() / "data" / "common" / "maps");
    // Both places of a map are looked up from the working directory, so the test moves into its
    // own run directory.
    std::filesystem::current_path(dir_.path() / "run");
  }
  void TearDown() override {
    // The working directory belongs to the whole process, and later tests must not look up their
    // files from here.
    std::filesystem::current_path(old_dir_);
    HudTest::TearDown();
  }
  void Put(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a load reads it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  }
  TestTempDir dir_;
  std::filesystem::path old_dir_;
};

TEST_F(HudMapLoadTest, AWrongVersionFallsBackToTheCommonMapAndANewLoadKeepsNoOldLine) {
  // A sound file apart from its version, so the version alone makes the load turn to the common
  // directory.
  std::vector<uint8_t> v4 = mapTestFile("qmap 4\nline 1 1 1 0\n 0 0\nend\n");
  Put("maps/m7.qmap", v4);
  Put("../data/common/maps/m7.qmap", mapTestFile(kMapTestThree));
  CHudMapPage page;
  // Opened by hand, so that the load has something to close.
  page.open = 1;
  EXPECT_EQ(page.LoadMissionMap(7), 1);
  EXPECT_EQ(page.open, 0) << "a load closes the page";
  EXPECT_EQ(page.file_name, "..\\data\\common\\maps\\m7.qmap");
  EXPECT_EQ(mapTestLineCount(page), 3);

  Put("maps/m8.qmap", mapTestFile("qmap 5\nline 1 1 1 77\n -500 -500\n -400 -400\nend\n"));
  EXPECT_EQ(page.LoadMissionMap(8), 1);
  ASSERT_EQ(mapTestLineCount(page), 1) << "the theatre before is gone";
  EXPECT_EQ(page.lines->record_word, 77);
  // Both points of the new map lie below zero. An extent kept from the map before, which reached
  // 100, would show here as a greater maximum.
  EXPECT_FLOAT_EQ(page.extent[3], -400) << "the extent starts again from the new file";

  // Neither place holds a map for mission 9, and the lines of mission 8 must go all the same.
  EXPECT_EQ(page.LoadMissionMap(9), 0);
  EXPECT_EQ(page.loaded, 0);
  EXPECT_EQ(mapTestLineCount(page), 0) << "a failed load leaves no map of another theatre";
}

// A page fitted to a frame with a world and a followed vehicle.
class HudMapDrawTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The spans that draw into the test's screen.
    qRndrInit();
    const QVidRect screen{0, 0, 640, 480};
    // The last argument is the length of a row in bytes: 640 pixels of two bytes.
    qRndrSetTarget(pixels_.data(), &screen, 16, 640 * 2);
    qRndrSelectSpans();
    // The partition of the demo world: x -2000..2000, z 2000..-2000.
    world_record_.origin_x = -2000;
    world_record_.origin_z = 2000;
    world_record_.extent_x = 4000;
    world_record_.extent_z = -4000;
    world_node_.class_type = KW_CLASS_WORLD;
    world_node_.class_data = &world_record_;
    world_ = &world_node_;
    g_map_world = world_;
    std::memset(&vehicle_.matrix, 0, sizeof vehicle_.matrix);
    // An identity matrix, so the vehicle has a defined heading.
    vehicle_.matrix.r[0][0] = vehicle_.matrix.r[1][1] = vehicle_.matrix.r[2][2] = 1;
    CHudMapPage::FollowVehicle(&vehicle_);
    // The next draw counts as the twelfth, so the first Draw of a test already decides about the
    // zoom.
    g_map_zoom_check_counter = 11;
  }
  void TearDown() override {
    // World and vehicle are members of this fixture, so the globals that point at them are cleared
    // before it goes.
    g_map_world = nullptr;
    CHudMapPage::FollowVehicle(nullptr);
    InstallGameLinks(ProgramLinks());
    HudClearMarkers();
    HudTest::TearDown();
  }
  void Load(const char* outline) {
    const std::vector<uint8_t> b = mapTestFile(outline);
    ASSERT_EQ(page_.ReadMapFile(b.data(), b.size()), 1);
  }
  World world_record_ = {};
  Node world_node_ = {};
  Node* world_ = nullptr;
  CVehicle vehicle_;
  CHudMapPage page_;
};

TEST_F(HudMapDrawTest, ScaleFitsTheSmallerSideAndAZeroExtentDrawsAtScaleZero) {
  Load("qmap 5\nextent 0 0 0 10000 0 10000\nline 1 1 1 0\n 0 0\nend\n");
  page_.SetRect(0, 0, 200, 150);
  EXPECT_EQ(page_.FitBounds(), 1);
  page_.Draw(0.02f);
  // 150 / 10000 = 0.015 is the smaller of the two ratios, the other being 200 / 10000 = 0.02. Both
  // axes take it, so the map keeps its shape.
  EXPECT_FLOAT_EQ(page_.scale.x, 0.015f) << "the new scale applies from the first draw";
  EXPECT_FLOAT_EQ(page_.scale.z, 0.015f);
  const Vec3 before = page_.scale_to;
  // A new fit to this frame would give 400 / 10000 = 0.04, so an unchanged target scale shows that
  // the second call did nothing.
  page_.frame = {0, 0, 400, 400};
  EXPECT_EQ(page_.FitBounds(), 0) << "an open page is not fitted again";
  EXPECT_FLOAT_EQ(page_.scale_to.x, before.x);

  CHudMapPage flat;
  // Both points have x 5, so the width is 0 and a plain division by it would give infinity.
  const std::vector<uint8_t> b = mapTestFile("qmap 5\nline 1 1 1 0\n 5 0\n 5 100\nend\n");
  ASSERT_EQ(flat.ReadMapFile(b.data(), b.size()), 1);
  flat.SetRect(0, 0, 200, 150);
  flat.FitBounds();
  flat.Draw(0.02f);
  EXPECT_EQ(flat.scale.x, 0.0f) << "no width: no scale, never an infinite one";
  EXPECT_TRUE(std::isfinite(flat.scale.z));
}

TEST_F(HudMapDrawTest, EveryLineIsDrawnClosed) {
  Load("qmap 5\nextent 0 0 0 100 0 100\nline 1 1 1 0\n 0 0 0\n 100 0 0\n 100 0 100\nend\n");
  page_.SetRect(0, 0, 100, 100);
  page_.FitBounds();
  page_.Draw(0.02f);
  // Scale 1, the middle of the map at the frame's centre (50, 50).
  const QRndrPoint want[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
  // Three points take four places in the buffer, the last a copy of the first.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(page_.draw_buffer[i].x, want[i].x) << i;
    EXPECT_EQ(page_.draw_buffer[i].y, want[i].y) << i;
  }
}

TEST_F(HudMapDrawTest, TheatreTwoZoomsInsideItsRangeAtEveryTwelfthDraw) {
  Load("qmap 5\nextent 0 0 0 10000 0 10000\nline 1 1 1 0\n 0 0\nend\n");
  // Mission 201 belongs to theatre two, mission 101 further down to another.
  HudSetMissionId(201);
  page_.SetRect(0, 0, 200, 150);
  page_.FitBounds();
  // The zoom point is x 2885, z 7070 and its range 2400, so the vehicle is just inside it.
  vehicle_.position = {2885 + 2399.9f, 0, 7070};
  page_.Draw(0.02f);
  EXPECT_EQ(page_.zoom_on, 1);
  EXPECT_FLOAT_EQ(page_.zoom, 4.0f);
  EXPECT_FLOAT_EQ(page_.zoom_point.z, 7070);
  vehicle_.position = {2885, 0, 7070 - 2400.0f};
  // The draw above used up the check, so these eleven pass without one although the vehicle has
  // left the range.
  for (int i = 0; i < 11; ++i) page_.Draw(0.02f);
  EXPECT_EQ(page_.zoom_on, 1) << "between checks the zoom stays";
  page_.Draw(0.02f);
  EXPECT_EQ(page_.zoom_on, 0) << "at exactly 2400 the zoom is off";
  EXPECT_FLOAT_EQ(page_.zoom, 1.0f);
  HudSetMissionId(101);
  vehicle_.position = {2885, 0, 7070};
  // Set by hand with the vehicle right on the zoom point, so the theatre is the one reason left to
  // switch it off.
  page_.zoom_on = 1;
  page_.Draw(0.02f);
  EXPECT_EQ(page_.zoom_on, 0) << "other theatres never zoom";
}

struct MapTestMarkerCase {
  HudMapMarker marker;
  // When this is 0 the fields after it are not looked at.
  int drawn;
  int type, size;
  int x, y;
};
MapTestMarkerCase g_map_test_marker;

class HudMapMarkerLooks : public HudMapDrawTest, public ::testing::WithParamInterface<MapTestMarkerCase> {};

// At 200 / 4000 = 0.05 a z of 1000 lies 50 below the middle, so z grows down the page. A selected
// marker takes the filled shape and others the outline. An objective that is not live is left out,
// as is the unknown kind 4, even when live. Positions outside the world are pulled to its edge, so
// x 90000 is drawn as 2000, at 100 + 100 = 200.
TEST_P(HudMapMarkerLooks, TakeTheirShapeByKindAndSelectionAndStayOnThePage) {
  Load("qmap 5\nextent -2000 0 -2000 2000 0 2000\nline 1 1 1 0\n 0 0\nend\n");
  page_.SetRect(0, 0, 200, 200);
  page_.FitBounds();
  g_map_test_marker = GetParam();
  // One navigation marker of the case's kind; an objective's is live as the
  // case says.
  HudObjectiveFacts objective;
  objective.awake = g_map_test_marker.marker.live;
  objective.has_view = true;
  const HudMapMarker& want = g_map_test_marker.marker;
  HudClearMarkers();
  // Added as a waypoint and given its real kind afterwards, so that the unknown kind 4 gets into
  // the list too.
  HudAddMarker(MARKER_WAYPOINT, &want.position, 1, "");
  // Primary and secondary objectives are drawn by the state of their target; the other kinds go
  // without one.
  if (want.kind == MARKER_PRIMARY || want.kind == MARKER_SECONDARY) HudGetMarker(0)->target = &objective;
  HudGetMarker(0)->kind = want.kind;
  HudGetMarker(0)->selected = want.selected;
  // -1 is no shape, so a marker that is not drawn leaves it in place to be found below.
  page_.symbol.type = -1;
  page_.Draw(0.02f);
  const MapTestMarkerCase& c = GetParam();
  if (!c.drawn) {
    EXPECT_EQ(page_.symbol.type, -1);
    return;
  }
  EXPECT_EQ(page_.symbol.type, c.type);
  EXPECT_EQ(page_.symbol.size, c.size);
  EXPECT_EQ(page_.symbol.pos_x, c.x);
  EXPECT_EQ(page_.symbol.pos_y, c.y);
}

// Scale 0.05 with the map's middle at (100, 100): x 1000 lies at 150.
INSTANTIATE_TEST_SUITE_P(
    Markers, HudMapMarkerLooks,
    ::testing::Values(
        MapTestMarkerCase{{{1000, 0, 0}, HUD_MARKER_LZ, 1, 0}, 1, HUD_SYMBOL_SQUARE, 3, 150, 100},
        MapTestMarkerCase{{{0, 0, 1000}, HUD_MARKER_WP, 0, 0}, 1, HUD_SYMBOL_PLUS_OUTLINE, 1, 100, 150},
        MapTestMarkerCase{{{0, 0, 0}, HUD_MARKER_PRI, 1, 1}, 1, HUD_SYMBOL_OCTAGON, 2, 100, 100},
        MapTestMarkerCase{{{0, 0, 0}, HUD_MARKER_SEC, 0, 1}, 1, HUD_SYMBOL_OCTAGON_OUTLINE, 2, 100, 100},
        MapTestMarkerCase{{{0, 0, 0}, HUD_MARKER_PRI, 0, 0}, 0, 0, 0, 0, 0},
        MapTestMarkerCase{{{0, 0, 0}, 4, 0, 1}, 0, 0, 0, 0, 0},
        // Far outside the world: on its edge (x 2000 at 200).
        MapTestMarkerCase{{{90000, 0, 0}, HUD_MARKER_WP, 0, 0}, 1, HUD_SYMBOL_PLUS_OUTLINE, 1, 200, 100},
        MapTestMarkerCase{{{0, 0, -90000}, HUD_MARKER_WP, 0, 0}, 1, HUD_SYMBOL_PLUS_OUTLINE, 1, 100, 0}));

TEST_F(HudMapDrawTest, AMarkerOutsideTheFrameSitsOnItsBorder) {
  Load("qmap 5\nextent -2000 0 -2000 2000 0 2000\nline 1 1 1 0\n 0 0\nend\n");
  page_.SetRect(50, 50, 150, 150);
  page_.FitBounds();
  page_.Draw(0.02f);
  // Set after the draw so that it holds for the direct call below. The marker would lie 190 pixels
  // right of and above the middle at (100, 100), outside the frame of 50 to 150, and lands on its
  // top right corner.
  page_.scale = {0.1f, 0, 0.1f};
  page_.DrawMarker({1900, 0, -1900}, 0xff, 0, HUD_MARKER_WP);
  EXPECT_EQ(page_.symbol.pos_x, 150);
  EXPECT_EQ(page_.symbol.pos_y, 50);
}

TEST_F(HudMapDrawTest, WithoutTheWorldOrTheVehicleOnlyTheNoticeIsDrawn) {
  // The line runs along the diagonal, so at scale 1 it would cross the pixel at (50, 50) tested
  // below.
  Load("qmap 5\nextent 0 0 0 100 0 100\nline 1 1 1 0\n 0 0\n 100 100\nend\n");
  page_.SetRect(0, 0, 100, 100);
  page_.FitBounds();
  for (int missing = 0; missing < 2; ++missing) {
    SCOPED_TRACE(missing ? "no vehicle" : "no world");
    g_map_world = missing ? world_ : nullptr;
    CHudMapPage::FollowVehicle(missing ? nullptr : &vehicle_);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    page_.Draw(0.02f);
    EXPECT_EQ(pixels_[50 * 640 + 50], 0) << "no line";
    // The second point would stand at 100 here if the line had been projected, so the work stops
    // before that step.
    EXPECT_EQ(page_.draw_buffer[1].x, 0);
  }
}

TEST_F(HudMapDrawTest, TheArrowPointsAlongTheHeading) {
  Load("qmap 5\nextent -2000 0 -2000 2000 0 2000\nline 1 1 1 0\n 0 0\nend\n");
  page_.SetRect(0, 0, 200, 200);
  page_.FitBounds();
  vehicle_.position = {0, 0, 0};
  for (float heading : {0.0f, 1.5707964f}) {
    // The heading read from the third row: atan2(-r22, -r20).
    vehicle_.matrix.r[2][0] = -std::cos(heading);
    vehicle_.matrix.r[2][2] = -std::sin(heading);
    page_.Draw(0.02f);
    // At heading 0 the angle is minus a quarter turn, and the point lies 8 pixels to the right, at
    // (108, 100). At a quarter turn it lies 8 below the middle, at (100, 108).
    const float a = -heading - 1.570796326795f;
    EXPECT_NEAR(page_.arrow.points[1].x, 100 + static_cast<int>(-8 * std::sin(a)), 0.01) << heading;
    EXPECT_NEAR(page_.arrow.points[1].y, 100 + static_cast<int>(-8 * std::cos(a)), 0.01) << heading;
  }
  EXPECT_EQ(page_.arrow.count, 3);
}

// A camera at the origin looking along -z, the view 320 x 240 (its points
// doubled onto the 640 x 480 screen): a segment ahead lands where the
// projection puts it, one reaching behind the camera is cut at the near
// depth instead of folding back over the view.
TEST_F(HudMapDrawTest, TheOverlayDrawsTheOutlineIntoTheViewCutAtTheNearDepth) {
  Load("qmap 5\nline 1 1 1 0\n 0 -1 -10\n 1 -1 -10\n 0 -1 10\nend\n");
  // The frame covers the whole screen, so the near depth and the screen's edge are what cuts the
  // lines.
  page_.SetRect(0, 0, 639, 479);
  Matrix34 camera = {};
  camera.r[0][0] = camera.r[1][1] = camera.r[2][2] = 1;
  qMthSetCamera(&camera);
  // The view's centre is (160, 120), and a point 1 below the camera at depth 10 lies 120 / 10 = 12
  // under it: (160, 132), doubled to (320, 264).
  qMthSetProjection(0, 0, 160, 120, 1, 1, 1, 1000);
  std::fill(pixels_.begin(), pixels_.end(), 0);
  page_.lines->DrawOverlay(&page_);
  const uint16_t high = static_cast<uint16_t>(page_.lines->colors >> 16);
  auto at = [&](int x, int y) { return pixels_[static_cast<size_t>(y) * 640 + x]; };
  // The first segment runs from x 320 to 352 on row 264, and 336 is its middle.
  EXPECT_EQ(at(336, 264), high) << "the segment ahead, at twice its projected place";
  // The closing segment joins the point behind the camera to the first one along x 320. Cut at
  // depth 1 it reaches 120 + 120 = 240, doubled to 480, the bottom of the screen.
  EXPECT_EQ(at(320, 400), high) << "the segment towards the camera runs down to the frame's edge";
  // Row 240 is the middle of the view, where a point behind the camera projected without the cut
  // would draw the line upwards.
  EXPECT_EQ(at(320, 240), 0) << "and never up past the point ahead";
  EXPECT_EQ(page_.overlay, 0) << "nothing switches the overlay on";
}

}  // namespace

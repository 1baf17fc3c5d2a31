// The navigation markers: selection over the selectable rule, range and
// bearing, the primary/secondary conversion, the marker widgets at the clip
// rectangle's edges, the health bar, the ILS lamp rule, and the MFD's
// objective list.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudObjListPage.h"
#include "game/hud/CHudObjectives.h"
#include "game/hud/CHudTape.h"
#include "game/hud/HudLayout.h"
#include "game/world/Vehicle.h"
#include "hud_fixture.h"
#include "qClass/kwNode.h"

namespace {

// An objective as the mission keeps it for the markers.
struct MarkerTestObjective {
  // HudAddMarker is given this member's address, and HudUpdateMarkers acts on flags flipped here
  // after the marker was added. The objective must therefore outlive each update made with its
  // marker.
  HudObjectiveFacts facts;
};

// Sets the flags that the selectable rule and the list page want, so that a test can spoil just
// one of them (completed, awake or invisible) and blame the result on it.
MarkerTestObjective markerTestViewed(const char* name, bool primary) {
  MarkerTestObjective o;
  o.facts.lines[0] = name;
  o.facts.primary = primary;
  o.facts.awake = true;
  o.facts.has_view = true;
  return o;
}

// What markerTestHealth reports for a node. They are globals because that function has no other
// way to reach a test's values, so set both before calling place().
float g_marker_test_health = 0, g_marker_test_maximum = 0;
// False for a null node, with both outputs left untouched. place() stores the result as
// health_known, which is how a marker without a node comes to show no bar.
bool markerTestHealth(Node* node, float* health, float* maximum) {
  if (!node) return false;
  *health = g_marker_test_health;
  *maximum = g_marker_test_maximum;
  return true;
}

// The marker list and the player pointer are globals, so the list is emptied on both sides of each
// test and the pointer is dropped before player_ is destroyed.
class MarkerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HudClearMarkers();
    player_.position = {0, 0, 0};
    g_player_vehicle = &player_;
  }
  void TearDown() override {
    HudClearMarkers();
    g_player_vehicle = nullptr;
  }
  // The index must lie below HudMarkerCount(), as the pointer is used unchecked. Fetch the marker
  // again after a sort or an update, because a marker that changes kind also changes its place.
  CHudMarker& marker(int i) { return *HudGetMarker(i); }
  // The ids in list order, so comparing the result checks the numbering and the sorting at once.
  std::vector<int> ids() {
    std::vector<int> out;
    for (int i = 0; i < HudMarkerCount(); ++i) out.push_back(marker(i).id);
    return out;
  }

  CVehicle player_{};
  Vec3 point_{0, 0, 0};
};

// PRI 0 completed (not selectable), SEC 100 and LZ 200; selection 0.
struct MarkerStepCase {
  const char* name;
  void (*step)();
  // Marker ids, not indexes: the one expected after each successive step.
  std::vector<int> selected_ids;
};

class MarkerStepTest : public MarkerListTest, public ::testing::WithParamInterface<MarkerStepCase> {};

// The start is id 0, which is completed. Next goes to 100, then 200, then wraps past 0 to 100
// again; Prev wraps at once to 200, then 100, then passes 0 back to 200.
TEST_P(MarkerStepTest, StepsSkipTheUnselectableObjectiveAndWrap) {
  MarkerTestObjective done = markerTestViewed("Bridge", true);
  done.facts.completed = true;
  MarkerTestObjective other = markerTestViewed("Depot", false);
  HudAddMarker(MARKER_PRIMARY, &done.facts, 0, nullptr);
  HudAddMarker(MARKER_SECONDARY, &other.facts, 1, nullptr);
  HudAddMarker(MARKER_LANDING, nullptr, 1, "Deck");
  HudSortMarkers();
  HudSelectMarker(0);
  for (int expected : GetParam().selected_ids) {
    GetParam().step();
    const int i = HudSelectedMarker();
    // Fatal on purpose, since the lines below use i as an index and a negative one would read
    // outside the list.
    ASSERT_GE(i, 0);
    EXPECT_EQ(marker(i).id, expected);
    // The selection can be read through the function or from the stored index, and the two must
    // agree after every step.
    EXPECT_EQ(HudMarkers().selection, i);
    // Each step starts the caption's time again at 8, also when the wrap returns to a marker
    // already shown.
    EXPECT_FLOAT_EQ(marker(i).caption_time, 8.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, MarkerStepTest,
                         ::testing::Values(MarkerStepCase{"Next", HudSelectNextMarker, {100, 200, 100}},
                                           MarkerStepCase{"Prev", HudSelectPrevMarker, {200, 100, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

// HudSelectMarker takes an id while the selection is kept as an index. The ids here are 0, 100 and
// 300, so 100 becomes index 1 and the next step lands on index 2, id 300.
TEST_F(MarkerListTest, SelectingById100TakesThatMarkersIndexAndNextGoesOnFromThere) {
  MarkerTestObjective a = markerTestViewed("Bridge", true), b = markerTestViewed("Depot", false);
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &b.facts, 1, nullptr);
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home");
  HudSelectMarker(100);
  EXPECT_EQ(HudSelectedMarker(), 1);
  EXPECT_EQ(HudMarkers().selection, 1);
  HudSelectNextMarker();
  EXPECT_EQ(marker(HudSelectedMarker()).id, 300);
}

// With no candidate in the whole list, both steps must still come to an end and leave the
// selection where it was.
TEST_F(MarkerListTest, NothingSelectableChangesNothing) {
  MarkerTestObjective asleep = markerTestViewed("Bridge", true);
  asleep.facts.awake = false;
  HudAddMarker(MARKER_PRIMARY, &asleep.facts, 0, nullptr);
  HudSelectMarker(0);
  HudSelectNextMarker();
  HudSelectPrevMarker();
  EXPECT_EQ(HudSelectedMarker(), 0);
  EXPECT_EQ(HudMarkers().selection, 0);
}

struct MarkerRangeCase {
  const char* name;
  // An offset from the player, not a world position; the test adds the player's own position to
  // it.
  Vec3 point;
  float range, bearing;
};
class MarkerRangeTest : public MarkerListTest, public ::testing::WithParamInterface<MarkerRangeCase> {};

TEST_P(MarkerRangeTest, RangeIsInNauticalMilesAndBearingFromNorthClockwise) {
  // The player stands away from the origin so that a range or bearing worked out from the point
  // alone would fail.
  player_.position = {1000, 50, 2000};
  const Vec3 p = GetParam().point;
  point_ = {1000 + p.x, 50 + p.y, 2000 + p.z};
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home");
  HudUpdateMarkers(-1);
  EXPECT_NEAR(marker(0).range, GetParam().range, 1e-4);
  EXPECT_NEAR(marker(0).bearing, GetParam().bearing, 1e-3);
}

// East is +x and north is -z. 185.2 units make one nautical mile of 1852 metres, so a unit is ten
// metres. A point right on the player counts as 0.1 units away, about 0.00054 miles, which the
// 1e-4 tolerance still tells from zero, and its bearing is 90.
INSTANTIATE_TEST_SUITE_P(Points, MarkerRangeTest,
                         ::testing::Values(MarkerRangeCase{"East", {185.2f, 0, 0}, 1.0f, 90},
                                           MarkerRangeCase{"North", {0, 0, -185.2f}, 1.0f, 0},
                                           MarkerRangeCase{"West", {-370.4f, 0, 0}, 2.0f, 270},
                                           MarkerRangeCase{"South", {0, 0, 185.2f}, 1.0f, 180},
                                           MarkerRangeCase{"HeightDoesNotCount", {0, 900, -185.2f}, 1.0f, 0},
                                           MarkerRangeCase{"OnTop", {0, 0, 0}, 0.1f * 0.005399568f, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name is text and never a format, so its percent sign must come through unchanged. Only the
// landing zone is tried without a name, and it falls back to "Runway".
TEST_F(MarkerListTest, LabelsTakeTheirKindsPrefixAndKeepAPercentAsItIs) {
  EXPECT_EQ(HudMarkerLabel(MARKER_PRIMARY, "Bridge"), "PRI Bridge");
  EXPECT_EQ(HudMarkerLabel(MARKER_SECONDARY, "100% done"), "SEC 100% done");
  EXPECT_EQ(HudMarkerLabel(MARKER_LANDING, "Deck"), "LZ Deck");
  EXPECT_EQ(HudMarkerLabel(MARKER_LANDING, nullptr), "LZ Runway");
  EXPECT_EQ(HudMarkerLabel(MARKER_WAYPOINT, "Home"), "WP Home");
  // The waypoint's record is the marker's own copy.
  {
    // Both sources are overwritten after the call and then go out of scope, so the checks below
    // pass only if the position and the name were copied.
    Vec3 gone{5, 6, 7};
    std::string name = "Alpha";
    HudAddMarker(MARKER_WAYPOINT, &gone, 1, name.c_str());
    gone = {0, 0, 0};
    name = "Beta";
  }
  EXPECT_EQ(marker(0).waypoint.label, "Alpha");
  EXPECT_FLOAT_EQ(marker(0).position.z, 7);
  // The target points into the marker itself. A marker copied elsewhere would still aim at the old
  // record unless the target is set again.
  EXPECT_EQ(marker(0).target, &marker(0).waypoint);
}

// The ids start as 0, 100 and 101. Losing its primary status gives the first marker 102, the next
// free secondary id, which moves it from index 0 to index 2. The selection has to follow the
// marker and not the index.
TEST_F(MarkerListTest, APrimaryLosingItsStatusTakesAFreshSecondaryIdAndStaysSelected) {
  MarkerTestObjective a = markerTestViewed("Bridge", true);
  MarkerTestObjective b = markerTestViewed("Depot", false), c = markerTestViewed("Radar", false);
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &b.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &c.facts, 1, nullptr);
  HudSelectMarker(0);
  a.facts.primary = false;
  HudUpdateMarkers(-1);
  EXPECT_EQ(ids(), (std::vector<int>{100, 101, 102}));
  const int i = HudSelectedMarker();
  // Fatal, because the lines below look the marker up by this index.
  ASSERT_EQ(i, 2);
  EXPECT_EQ(HudMarkers().selection, 2);
  EXPECT_EQ(marker(i).label, "SEC Bridge");
  EXPECT_EQ(marker(i).kind, MARKER_SECONDARY);
  // Back to primary, and another secondary promoted in the same pass: no id
  // is handed out twice.
  a.facts.primary = true;
  b.facts.primary = true;
  HudUpdateMarkers(-1);
  // The primary series goes on from where it stood: id 0, given up earlier, is not used again, so
  // the two new primaries get 1 and 2. The untouched secondary keeps 101.
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 101}));
  EXPECT_EQ(marker(HudSelectedMarker()).label, "PRI Bridge");
  EXPECT_EQ(HudMarkers().selection, HudSelectedMarker());
}

// The update itself moves the selection when the selected objective stops being selectable; no
// step call is needed. Here index 0 is completed and index 1 takes over.
TEST_F(MarkerListTest, AnUnselectableSelectedObjectiveHandsTheSelectionOn) {
  MarkerTestObjective a = markerTestViewed("Bridge", true), b = markerTestViewed("Depot", false);
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &b.facts, 1, nullptr);
  HudSelectMarker(0);
  a.facts.completed = true;
  HudUpdateMarkers(-1);
  EXPECT_EQ(HudSelectedMarker(), 1);
}

TEST_F(MarkerListTest, TheNearestLandingRangeIsTheSmallestOfTheLandingZones) {
  // Without a landing zone the answer is the largest float, so a caller's "closer than" test fails
  // by itself.
  EXPECT_EQ(HudNearestLandingRange(), 3.4028235e38f);
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home");
  HudAddMarker(MARKER_LANDING, nullptr, 1, "Deck");
  HudAddMarker(MARKER_LANDING, nullptr, 1, nullptr);
  // The ranges are written by hand, and no update runs that would replace them. The waypoint is
  // the nearest of all at 0.5 and must be passed over, which leaves 1.5 as the smaller of the two
  // landing ranges.
  marker(0).range = 0.5f;
  marker(1).range = 3.0f;
  marker(2).range = 1.5f;
  EXPECT_FLOAT_EQ(HudNearestLandingRange(), 1.5f);
  HudClearMarkers();
  EXPECT_EQ(HudNearestLandingRange(), FLT_MAX);
  // The series start again.
  HudAddMarker(MARKER_LANDING, nullptr, 1, nullptr);
  // Two landing zones came before the clear, so a series that simply went on would give 202 here.
  EXPECT_EQ(marker(0).id, 200);
}

// The tape takes the bare name, without the "PRI" or "WP" that the marker's label carries. With an
// empty list the call returns false.
TEST_F(MarkerListTest, TheTapeShowsTheSelectedMarkersNameRangeAndBearing) {
  HudTapeMarker shown;
  EXPECT_FALSE(HudTapeSelectedMarker(&shown));
  MarkerTestObjective a = markerTestViewed("50% of the convoy", true);
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home");
  HudSelectMarker(0);
  marker(0).range = 2.5f;
  marker(0).bearing = 45;
  ASSERT_TRUE(HudTapeSelectedMarker(&shown));
  EXPECT_EQ(shown.name, "50% of the convoy");
  EXPECT_FLOAT_EQ(shown.range, 2.5f);
  EXPECT_FLOAT_EQ(shown.bearing, 45);
  HudSelectMarker(300);
  ASSERT_TRUE(HudTapeSelectedMarker(&shown));
  EXPECT_EQ(shown.name, "Home");
}

// Only the last index is remembered, not a count for each index. Coming back to 3 after 5
// therefore starts at slot 0 again and d replaces a, with node_count back at 1.
TEST(HudObjectiveNodesTest, ARepeatedIndexFillsTheNextSlotAndAnotherRestartsAtSlotZero) {
  g_hud_objective_nodes = {};
  Node a{}, b{}, c{}, d{};
  HudAddObjectiveNode(3, &a);
  HudAddObjectiveNode(3, &b);
  EXPECT_EQ(g_hud_objective_nodes.slots[3][0], &a);
  EXPECT_EQ(g_hud_objective_nodes.slots[3][1], &b);
  HudAddObjectiveNode(5, &c);
  EXPECT_EQ(g_hud_objective_nodes.slots[5][0], &c);
  HudAddObjectiveNode(3, &d);
  EXPECT_EQ(g_hud_objective_nodes.slots[3][0], &d);
  EXPECT_EQ(g_hud_objective_nodes.last_objective, 3);
  EXPECT_EQ(g_hud_objective_nodes.node_count, 1);
  // Past ten nodes, and out of the table, nothing is written.
  for (int i = 0; i < 12; ++i) HudAddObjectiveNode(3, &a);
  // One node was counted before the loop and twelve more are offered, so the count has to stop at
  // the limit.
  EXPECT_EQ(g_hud_objective_nodes.node_count, HUD_OBJECTIVE_NODE_SLOTS);
  HudAddObjectiveNode(-1, &a);
  HudAddObjectiveNode(HUD_OBJECTIVE_INDICES, &a);
  // The table holds the addresses of this test's local nodes, so it is emptied before they go.
  g_hud_objective_nodes = {};
}

// ---- the ILS lamp: the approach its owner tells, under the HUD's own
// radar altitude

class MarkerIlsLampShownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The radar altitude is a global that other HUD code reads too, so the value found here is put
    // back in TearDown.
    saved_altitude_ = g_hud_altitude.last_radar_alt;
    g_hud_ils_lamp = {};
    objectives_.active = 1;
  }
  void TearDown() override {
    g_hud_altitude.last_radar_alt = saved_altitude_;
    g_hud_ils_lamp = {};
  }
  // One frame in its proper order: the approach is told and the altitude set before Update reads
  // them. The result is the lamp's value, or -1 when the update left no run to take, which keeps
  // "did not run" apart from "ran dark", 0.
  int run(int told, float radar_altitude) {
    HudSetIlsApproach(told);
    g_hud_altitude.last_radar_alt = radar_altitude;
    objectives_.Update(0);
    int lit = -1;
    return HudTakeIlsLampRun(&lit) ? lit : -1;
  }
  CHudObjectives objectives_;
  float saved_altitude_ = 0;
};

TEST_F(MarkerIlsLampShownTest, AToldApproachLightsAboveTheFloorForOneUpdateAndAHiddenLampDoesNotRun) {
  // The floor belongs to the lit side: 150 is dark and 200 already lights. Height without a told
  // approach lights nothing.
  struct {
    int told;
    float radar_altitude;
    int lit;
  } const cases[] = {{1, 450, 2}, {1, 150, 0}, {1, 200, 2}, {0, 450, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radar_altitude);
    EXPECT_EQ(run(c.told, c.radar_altitude), c.lit);
  }
  // A frame whose owner told nothing lights nothing.
  EXPECT_EQ(run(1, 450), 2);
  // No approach is told before this update. The earlier one was used up by its own update, so the
  // lamp still runs but shows 0.
  objectives_.Update(0);
  int lit = -1;
  ASSERT_TRUE(HudTakeIlsLampRun(&lit));
  EXPECT_EQ(lit, 0);
  // Taken once; a hidden element neither runs nor changes what it showed.
  EXPECT_EQ(run(1, 450), 2);
  // run() has already taken this update's run, so a second take finds none.
  EXPECT_FALSE(HudTakeIlsLampRun(nullptr));
  objectives_.Hide();
  EXPECT_EQ(run(0, 450), -1);
  // The 2 is left from the last update made while the element was shown; the hidden update did not
  // write its 0 over it.
  EXPECT_EQ(g_hud_ils_lamp.lit, 2);
}

// ---- the marker widgets

Vec3 g_marker_test_screen;
int g_marker_test_code = 0;
// Ignores the world point and answers with what place() stored, so a test picks the screen
// position and the projection code directly.
int markerTestProject(const Vec3*, Vec3* screen) {
  *screen = g_marker_test_screen;
  return g_marker_test_code;
}

// Fills in only the size fields, which are what the placement tests compare.
QImgImage markerTestImage(int w, int h) {
  QImgImage i{};
  i.width = static_cast<int16_t>(w);
  i.height = static_cast<int16_t>(h);
  i.pixel_count = w * h;
  return i;
}

class MarkerWidgetTest : public MarkerListTest {
 protected:
  void SetUp() override {
    MarkerListTest::SetUp();
    HudMarkerDisplay& d = HudMarkers().display;
    for (int i = 0; i < HudMarkerDisplay::IMAGES; ++i) {
      // Each image gets its own size, 8x6, 10x7, 12x8 and so on, so that measuring with the wrong
      // image shifts the expected coordinates. The odd heights also exercise the rounding down of
      // a half.
      images_[i] = markerTestImage(8 + 2 * i, 6 + i);
      d.images[i] = &images_[i];
    }
    objectives_.project = markerTestProject;
    // The right and bottom edges of clip_rect are still inside it: a right arrow of width w is
    // expected at 629 - w + 1, which puts its last column on 629. The ends of draw_clip lie one
    // further.
    objectives_.clip_rect = {10, 10, 629, 469};
    objectives_.draw_clip = {10, 10, 630, 470};
    g_marker_test_code = 0;
  }
  void TearDown() override {
    // These pointers lead into the fixture's images_, so they must be cleared before the fixture
    // is destroyed.
    for (QImgImage*& i : HudMarkers().display.images) i = nullptr;
    MarkerListTest::TearDown();
  }
  // Works on the marker at the end of the list, so at least one must have been added. Projection
  // and health are set first because PlaceMarker reads them.
  CHudMarker& place(float x, float y, int code = 0) {
    g_marker_test_screen = {x, y, 1};
    g_marker_test_code = code;
    CHudMarker& m = marker(HudMarkerCount() - 1);
    // The health as the frame tells it before the HUD ticks.
    m.health_known = markerTestHealth(m.HealthNode(), &m.health, &m.health_maximum);
    objectives_.PlaceMarker(m, false);
    return m;
  }
  bool shown(const CTwoDElement& e) { return !(e.display_flags & QTWOD_HIDDEN); }
  QImgImage images_[HudMarkerDisplay::IMAGES];
  CHudObjectives objectives_;
};

struct MarkerEdgeCase {
  const char* name;
  float x, y;
  int projected_code;
  // An index into the display's images. It also decides which coordinate below is read: at_y for
  // LEFT and RIGHT, at_x for UP and DOWN. The other one is unused.
  int image;
  int at_x, at_y;  // -1: the arrow's size is taken off as the rule says
};
class MarkerEdgeTest : public MarkerWidgetTest, public ::testing::WithParamInterface<MarkerEdgeCase> {};

TEST_P(MarkerEdgeTest, AMarkerOffTheClipRectangleShowsItsArrowAtTheEdge) {
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home");
  const MarkerEdgeCase& c = GetParam();
  CHudMarker& m = place(c.x, c.y, c.projected_code);
  const QImgImage* arrow = HudMarkers().display.images[c.image];
  EXPECT_EQ(m.image.image, arrow);
  EXPECT_TRUE(shown(m.image));
  EXPECT_FALSE(shown(m.label_text));
  EXPECT_FALSE(shown(m.bar));
  const int w = arrow->width, h = arrow->height;
  // The arrow lies flush with its own edge and is centred on the marker's position along that
  // edge.
  const int expect_x = c.image == HudMarkerDisplay::LEFT    ? 10
                       : c.image == HudMarkerDisplay::RIGHT ? 629 - w + 1
                                                            : c.at_x - w / 2;
  const int expect_y = c.image == HudMarkerDisplay::UP     ? 10
                       : c.image == HudMarkerDisplay::DOWN ? 469 - h + 1
                                                           : c.at_y - h / 2;
  EXPECT_EQ(m.image.x, expect_x);
  EXPECT_EQ(m.image.y, expect_y);
}

// Above or below wins over the sides, so 700, 600 gives DOWN. The clamp applies to the arrow's
// centre, not its border: x -80 becomes 10 and the arrow starts at 10 - w / 2. Code 2 forces an
// arrow even for 300, 200, which lies inside; it is the right one unless y is off the rectangle,
// as with 2000000000.
INSTANTIATE_TEST_SUITE_P(
    Edges, MarkerEdgeTest,
    ::testing::Values(MarkerEdgeCase{"JustRight", 630, 200, 0, HudMarkerDisplay::RIGHT, 0, 200},
                      MarkerEdgeCase{"Left", -50, 100, 0, HudMarkerDisplay::LEFT, 0, 100},
                      MarkerEdgeCase{"Above", 300, -40, 0, HudMarkerDisplay::UP, 300, 0},
                      MarkerEdgeCase{"AboveLeftClampsX", -80, -40, 0, HudMarkerDisplay::UP, 10, 0},
                      MarkerEdgeCase{"RightAndBelowGivesDown", 700, 600, 0, HudMarkerDisplay::DOWN, 629, 0},
                      MarkerEdgeCase{"BehindTheCameraToTheRight", 300, 2000000000.0f, 2, HudMarkerDisplay::DOWN, 300, 0},
                      MarkerEdgeCase{"ProjectedRightInside", 300, 200, 2, HudMarkerDisplay::RIGHT, 0, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkerWidgetTest, InsideWithoutAHealthNodeOnlyTheLabelShows) {
  HudAddMarker(MARKER_WAYPOINT, &point_, 1, "Home 100%");
  CHudMarker& m = place(320, 240);
  EXPECT_TRUE(shown(m.label_text));
  EXPECT_FALSE(shown(m.image));
  EXPECT_FALSE(shown(m.frame));
  EXPECT_FALSE(shown(m.bar));
  EXPECT_STREQ(m.label_text.Text(), "WP Home 100%");
  const QImgImage& symbol = images_[HudMarkerDisplay::ON_SCREEN];
  // The label keeps its place above the symbol although the symbol is hidden: its bottom is 2
  // above where the symbol's top would be.
  EXPECT_EQ(m.label_text.y, 240 - symbol.height / 2 - m.label_text.GetHeight() - 2);
}

struct MarkerBarCase {
  const char* name;
  float health, maximum;
  // The index of the expected bar image; the fraction after it is the share of the width that
  // should remain.
  int bar;
  float fraction;
};
class MarkerBarTest : public MarkerWidgetTest, public ::testing::WithParamInterface<MarkerBarCase> {};

TEST_P(MarkerBarTest, TheBarTakesTheHealthsColourAndIsCutToItsShare) {
  MarkerTestObjective a = markerTestViewed("Bridge", true);
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  Node node{};
  // Having a nearest node is what brings out the symbol, frame and bar; without one only the label
  // shows. The node is a local and has to live through place().
  marker(0).nearest_node = &node;
  g_marker_test_health = GetParam().health;
  g_marker_test_maximum = GetParam().maximum;
  CHudMarker& m = place(320, 240);
  const QImgImage& symbol = images_[HudMarkerDisplay::ON_SCREEN];
  const QImgImage* bar = HudMarkers().display.images[GetParam().bar];
  EXPECT_EQ(m.bar.image, bar);
  for (const CTwoDElement* e : {static_cast<const CTwoDElement*>(&m.image), static_cast<const CTwoDElement*>(&m.frame),
                                static_cast<const CTwoDElement*>(&m.bar), static_cast<const CTwoDElement*>(&m.label_text)})
    EXPECT_TRUE(shown(*e));
  EXPECT_EQ(m.image.x, 320 - symbol.width / 2);
  // The symbol's last row is at y + height - 1, so this leaves one empty row between symbol and
  // frame.
  EXPECT_EQ(m.frame.y, m.image.y + symbol.height + 1);
  EXPECT_EQ(m.bar.x, m.frame.x + 1);
  // The share is taken of the symbol's width less one and rounded to the nearest pixel. A symbol
  // 20 wide at 0.45 would give 19 * 0.45 + 0.5 = 9.05, so 9.
  EXPECT_EQ(m.bar_source.right, static_cast<int>((symbol.width - 1) * GetParam().fraction + 0.5f));
  EXPECT_EQ(m.bar_source.bottom, bar->height);
}

// The last three cases hold the share within 0 and 1: a maximum of 0 counts as whole instead of
// being divided by, 150 of 100 stays at 1, and -5 gives 0, an empty bar.
INSTANTIATE_TEST_SUITE_P(Health, MarkerBarTest,
                         ::testing::Values(MarkerBarCase{"FortyFivePercent", 45, 100, HudMarkerDisplay::WARN_BAR, 0.45f},
                                           MarkerBarCase{"Healthy", 80, 100, HudMarkerDisplay::GOOD_BAR, 0.8f},
                                           MarkerBarCase{"Failing", 10, 100, HudMarkerDisplay::DANGER_BAR, 0.1f},
                                           MarkerBarCase{"NoPointsCountsWhole", 5, 0, HudMarkerDisplay::GOOD_BAR, 1},
                                           MarkerBarCase{"OverFullIsWhole", 150, 100, HudMarkerDisplay::GOOD_BAR, 1},
                                           MarkerBarCase{"BelowNothingIsEmpty", -5, 100, HudMarkerDisplay::DANGER_BAR, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the objective list

class MarkerObjListTest : public HudTest {
 protected:
  // This fixture builds on HudTest and not on MarkerListTest, so it has to empty the global marker
  // list itself.
  void SetUp() override {
    HudTest::SetUp();
    HudClearMarkers();
    page_.font = {"verdana", 10, 500, 0};
    page_.AttachAt(470, 340);
  }
  void TearDown() override {
    HudClearMarkers();
    HudTest::TearDown();
  }
  bool shown(const CTwoDElement& e) { return !(e.display_flags & QTWOD_HIDDEN); }
  // Collects the visible names from top to bottom and leaves out hidden rows, so stale text in a
  // hidden row does not count.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int j = 0; j < HUD_OBJLIST_SHOWN; ++j)
      if (shown(page_.rows[j].name_text)) out.push_back(page_.rows[j].name_text.Text());
    return out;
  }
  std::vector<Vec3> points_ = std::vector<Vec3>(9, Vec3{0, 0, 0});
  CHudObjListPage page_;
};

TEST_F(MarkerObjListTest, NineMarkersFillSevenRowsAndTheEighthSelectedDrawsNoBox) {
  // The ids run from 300 to 308. The temporary string lasts only for this call, which is enough
  // because the marker keeps its own copy of the name.
  for (int i = 0; i < 9; ++i) HudAddMarker(MARKER_WAYPOINT, &points_[i], 1, ("W" + std::to_string(i + 1)).c_str());
  HudSelectMarker(302);
  page_.Fill();
  EXPECT_EQ(names(), (std::vector<std::string>{"W1", "W2", "W3", "W4", "W5", "W6", "W7"}));
  EXPECT_TRUE(shown(page_.highlight));
  // Id 302 is the third marker, so the box starts level with row 2. Id 307 is the eighth, one past
  // the seven rows, and no box may be drawn for it.
  EXPECT_EQ(page_.highlight.points[0].y, page_.rows[2].kind_text.y);
  HudSelectMarker(307);
  page_.Fill();
  EXPECT_FALSE(shown(page_.highlight));
  // A shorter list leaves no stale rows behind.
  HudClearMarkers();
  HudAddMarker(MARKER_WAYPOINT, &points_[0], 1, "Home");
  page_.Fill();
  EXPECT_EQ(names(), (std::vector<std::string>{"Home"}));
  // Row 0 holds "Home", so the check starts at 1. It looks at the range texts because names() sees
  // only the name texts.
  for (int j = 1; j < HUD_OBJLIST_SHOWN; ++j) EXPECT_FALSE(shown(page_.rows[j].range_text)) << j;
}

// Rows are filled without gaps, so a row's number need not be the marker's index: "Radar" is at
// index 2 in the list but sits in row 1.
TEST_F(MarkerObjListTest, AnObjectiveThatFailsTheVisibilityTestGivesItsRowToTheNext) {
  MarkerTestObjective a = markerTestViewed("Bridge", true), hidden = markerTestViewed("Depot", false),
                      c = markerTestViewed("Radar", false);
  hidden.facts.invisible = true;
  HudAddMarker(MARKER_PRIMARY, &a.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &hidden.facts, 1, nullptr);
  HudAddMarker(MARKER_SECONDARY, &c.facts, 1, nullptr);
  page_.Fill();
  EXPECT_EQ(names(), (std::vector<std::string>{"Bridge", "Radar"}));
  EXPECT_STREQ(page_.rows[1].kind_text.Text(), "SEC");
}

struct MarkerRowCase {
  const char* name;
  int kind;
  const char* kind_text;
  const char* name_text;
  uint32_t colour;
};
class MarkerObjListRowTest : public MarkerObjListTest, public ::testing::WithParamInterface<MarkerRowCase> {};

TEST_P(MarkerObjListRowTest, ARowReadsKindNameRangeAndHeadingInItsKindsColour) {
  MarkerTestObjective o = markerTestViewed("Bridge 50%", GetParam().kind == MARKER_PRIMARY);
  const int kind = GetParam().kind;
  // The target's type depends on the kind: facts for the two objective kinds, a position for a
  // waypoint, none for a landing zone. It passes as a void pointer, so the compiler cannot catch a
  // wrong pairing. The comparison relies on the objective kinds being numbered before the others.
  const void* target = kind <= MARKER_SECONDARY ? static_cast<const void*>(&o.facts)
                       : kind == MARKER_WAYPOINT ? static_cast<const void*>(&points_[0])
                                                 : nullptr;
  // The name is passed for every kind, but an objective's row shows the first line of its facts,
  // "Bridge 50%", instead.
  HudAddMarker(kind, target, 1, "Deck 50%");
  // Set after adding and with no update before Fill, so the values stand. They show the rounding:
  // 12.345 to two decimals gives 12.35, and 87.6 to a whole degree gives 88.
  HudGetMarker(0)->range = 12.345f;
  HudGetMarker(0)->bearing = 87.6f;
  page_.Fill();
  const CHudObjListPage::Row& r = page_.rows[0];
  EXPECT_STREQ(r.kind_text.Text(), GetParam().kind_text);
  EXPECT_STREQ(r.name_text.Text(), GetParam().name_text);
  EXPECT_STREQ(r.range_text.Text(), "RNG 12.35");
  EXPECT_STREQ(r.heading_text.Text(), "HDG 88");
  for (const CTwoDText* t : {&r.kind_text, &r.name_text, &r.range_text, &r.heading_text})
    EXPECT_EQ(t->top_color, GetParam().colour);
}

// The landing row repeats its kind within the name, "LZ Deck 50%", while the waypoint's name
// stands bare. Both share the same blue.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MarkerObjListRowTest,
    ::testing::Values(MarkerRowCase{"Primary", MARKER_PRIMARY, "PRI", "Bridge 50%", HudRgb(255, 0, 0)},
                      MarkerRowCase{"Secondary", MARKER_SECONDARY, "SEC", "Bridge 50%", HudRgb(255, 255, 0)},
                      MarkerRowCase{"Landing", MARKER_LANDING, "LZ", "LZ Deck 50%", HudRgb(0, 0, 255)},
                      MarkerRowCase{"Waypoint", MARKER_WAYPOINT, "WP", "Deck 50%", HudRgb(0, 0, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

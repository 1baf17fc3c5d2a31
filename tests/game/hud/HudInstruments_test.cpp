// The speed box, the heading tape, the lives counter, the background
// polylines and the debug lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/world/Vehicle.h"
#include "hud_fixture.h"
#include "qError/qError.h"

namespace {

// ---- speed box ----

class HudSpeedTest : public HudTest {
 protected:
  // Fills the box by hand in place of a layout block. Show comes last and is needed by the tests,
  // since a hidden box ignores SetSpeed.
  void SetUp() override {
    HudTest::SetUp();
    // Marks the block as read; a box without it gets no widgets from Attach, as the bare box below
    // shows.
    speed_.laid_out = 1;
    speed_.speed_font = {"verdana", 14, 700, 0};
    speed_.throttle_font = {"verdana", 10, 500, 0};
    speed_.position[0] = 40;
    speed_.position[1] = 200;
    speed_.Attach();
    // The first colour, 1, is the one the frame takes.
    speed_.RefreshColors({1, 2, 0x00ff00, 0xffffff});
    speed_.Show();
  }
  CHudSpeed speed_;
};

TEST_F(HudSpeedTest, ShowsKnotsInFourPlacesAndFlashesAfterburnerAboveFullThrottle) {
  // 1000 km/h is 539.96 knots and 539 is shown, so the fraction is dropped and not rounded up. The
  // leading blank fills the fourth place.
  speed_.SetSpeed(1000, 101);
  EXPECT_STREQ(speed_.speed_text.Text(), " 539");
  EXPECT_STREQ(speed_.throttle_text.Text(), "THR: AB");
  EXPECT_EQ(speed_.throttle_text.mode, QTWOD_FLASH_COLOURS);
  speed_.SetSpeed(1000, 100);
  EXPECT_STREQ(speed_.throttle_text.Text(), "THR:100");
  EXPECT_EQ(speed_.throttle_text.flashing, 0) << "full throttle is no afterburner";
  // 2.25 is an exact tie between two decimals, and the text settles on 2.2.
  speed_.SetG(2.25f);
  EXPECT_STREQ(speed_.g_text.Text(), "G  2.2");
  speed_.Hide();
  // A shown box would change to a figure near 108 here, so the old 539 proves that the call was
  // ignored.
  speed_.SetSpeed(200, 50);
  EXPECT_STREQ(speed_.speed_text.Text(), " 539") << "a hidden box keeps its figures";
}

TEST_F(HudSpeedTest, TheFrameEnclosesFourFiguresLeftOfTheSpeedsRightEdge) {
  // The right edge of the speed figures, from which the frame's width is measured to the left.
  const int r = speed_.position[0] + speed_.speed_offset[0];
  // Four corners and the first one again, which closes the outline.
  EXPECT_EQ(speed_.frame.count, 5);
  EXPECT_EQ(speed_.frame.points[1].x, r);
  EXPECT_LT(speed_.frame.points[0].x, r - 20) << "four figures wide";
  EXPECT_EQ(speed_.frame.points[0].x, speed_.frame.points[4].x);
  EXPECT_EQ(speed_.frame.points[0].y, speed_.frame.points[4].y) << "closed";
  EXPECT_EQ(speed_.frame.colour, 1u);
}

TEST_F(HudSpeedTest, WithoutABlockTheBoxHasNoWidgets) {
  CHudSpeed bare;
  bare.Attach();
  EXPECT_EQ(bare.group.first, nullptr);
}

// ---- heading tape ----

// A current vehicle whose tape heading is h degrees.
void headVehicle(CVehicle* v, double h) {
  // The tape's heading is 90 degrees more than the angle atan2(-r22, -r20) of the matrix's third
  // row, so 90 is taken off first. A heading of 93 gives an angle of 3 degrees; 57.29578 is the
  // degrees in one radian.
  const double a = (h - 90) / 57.29578;
  v->matrix = {};
  v->matrix.r[2][0] = static_cast<float>(-std::cos(a));
  v->matrix.r[2][2] = static_cast<float>(-std::sin(a));
}

// The selected navigation marker: a waypoint at that bearing and range.
void selectWaypoint(float bearing, float range, const char* name) {
  // Emptying the list first makes the new marker number 0, the index used below.
  HudClearMarkers();
  const Vec3 point = {0, 0, 0};
  HudAddMarker(MARKER_WAYPOINT, &point, 1, name);
  // Select takes the marker's id, not its index in the list.
  HudMarkers().Select(HudGetMarker(0)->id);
  // Bearing and range are written straight into the marker, so the tests need no positions that
  // would produce them.
  HudGetMarker(0)->bearing = bearing;
  HudGetMarker(0)->range = range;
}

class HudTapeTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The tape's Update takes its heading from the current vehicle.
    g_current_vehicle = &vehicle_;
    HudClearMarkers();
    tape_.laid_out = 1;
    tape_.position[0] = 320;
    tape_.position[1] = 40;
    // With 2 pixels a degree the tape reaches 60 pixels, or 30 degrees, to either side of its
    // middle at x 320.
    tape_.width = 60;
    tape_.pix_per_deg = 2;
    tape_.major_tick = 10;
    tape_.major_height = 8;
    tape_.label_font = {"verdana", 10, 500, 0};
    tape_.waymarker_w = 4;
  }
  void TearDown() override {
    // The vehicle is a member of the fixture, so the global must let go of it before the fixture
    // is destroyed.
    g_current_vehicle = nullptr;
    HudClearMarkers();
    HudTest::TearDown();
  }
  // A frame flown at that heading (the matrix's heading is a float).
  void frame(double heading) {
    headVehicle(&vehicle_, heading);
    tape_.Update(0.01f);
  }
  // The layout and the marker at exactly that heading.
  void exact(double heading) {
    // Going past the matrix keeps a heading of 0 exactly 0. A small rounding error could bring the
    // tick at 330 or 030, which lies right on the end, inside the tape.
    tape_.LayOut(heading);
    HudTapeMarker m;
    // Without a selected marker m holds nothing to place, so the waymarker is left as it was.
    if (HudTapeSelectedMarker(&m)) tape_.PlaceMarker(m);
  }
  std::vector<std::string> shownLabels() const {
    std::vector<std::string> out;
    for (const auto& t : tape_.labels)
      if (!(t->display_flags & QTWOD_HIDDEN)) out.push_back(t->Text());
    return out;
  }
  int shownLines() const {
    int n = 0;
    for (const auto& l : tape_.lines) n += (l->display_flags & QTWOD_HIDDEN) ? 0 : 1;
    return n;
  }
  // Kept out of SetUp because the tests change the tape's settings first, and Attach is where bad
  // ones are reported.
  void attach() {
    tape_.Attach();
    tape_.Show();
  }
  CVehicle vehicle_;
  CHudTape tape_;
};

TEST_F(HudTapeTest, AtNorthTheTicksLieStrictlyInsideTheWidthWithCardinalLabels) {
  attach();
  exact(0);
  // 330 and 030 lie exactly 60 pixels from the middle and are left out. Five multiples of ten
  // remain.
  EXPECT_EQ(shownLabels(), (std::vector<std::string>{"340", "350", "N", "010", "020"}));
  EXPECT_EQ(shownLines(), 5);
  EXPECT_EQ(tape_.labels[2]->x, 320);
  // 340 is 20 degrees left of north: 320 - 20 * 2 = 280.
  EXPECT_EQ(tape_.labels[0]->x, 280);
  EXPECT_EQ(tape_.polylines[0].display_flags & QTWOD_HIDDEN, 0u) << "the caret shows";
  // The tape now spans 63 to 123 degrees, which holds six multiples of ten.
  frame(93);
  EXPECT_EQ(shownLabels(), (std::vector<std::string>{"070", "080", "E", "100", "110", "120"}))
      << "the current vehicle's heading";
}

TEST_F(HudTapeTest, MinorTicksFillTheGapsAndASubPixelTurnKeepsTheLayout) {
  tape_.minor_tick = 5;
  tape_.minor_height = 4;
  attach();
  exact(0);
  // The minor ticks stand at 5, 15 and 25 degrees to either side; the multiples of ten belong to
  // the major ones.
  EXPECT_EQ(shownLines(), 11) << "five major and six minor ticks";
  frame(3);
  const int x = tape_.labels[2]->x;
  frame(3.4);  // 0.8 pixels
  EXPECT_EQ(tape_.labels[2]->x, x);
  EXPECT_NEAR(tape_.tape_heading, 3, 1e-3);
  // The turn is measured from the heading last laid out, 3, and not from the frame before: 0.6
  // degrees are 1.2 pixels, while the step from 3.4 alone would be just 0.8 / 2 = 0.4.
  frame(3.6);
  EXPECT_NEAR(tape_.tape_heading, 3.6, 1e-3);
}

struct MarkerCase {
  const char* name;
  double heading;
  float bearing;
  int x;
};

class HudTapeMarkerTest : public HudTapeTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(HudTapeMarkerTest, TheWaymarkerSitsAtItsBearingOrBeyondTheNearerEnd) {
  const MarkerCase& c = GetParam();
  attach();
  selectWaypoint(c.bearing, 1.5f, "CARRIER");
  // The marker has to be selected before this, since its place on the tape is worked out here.
  exact(c.heading);
  EXPECT_EQ(tape_.waymarker.x, c.x);
  EXPECT_EQ(tape_.waymarker.y, 40);
  EXPECT_STREQ(tape_.range_text.Text(), "1.50 WPNT");
  EXPECT_STREQ(tape_.name_text.Text(), "CARRIER");
  EXPECT_EQ(tape_.waymarker.display_flags & QTWOD_HIDDEN, 0u);
}

// The place is 320 plus twice the difference between bearing and heading, taken the short way
// round. Bearing 355 at heading 10 is 15 degrees to the left, so 320 - 30 = 290. From 30 degrees
// on the marker stands 3 pixels past the end, at 383 or 257, and one straight behind goes to the
// right.
INSTANTIATE_TEST_SUITE_P(Bearings, HudTapeMarkerTest,
                         ::testing::Values(MarkerCase{"on_the_tape", 0, 10, 340},
                                           MarkerCase{"half_the_width_right", 0, 30, 383},
                                           MarkerCase{"half_the_width_left", 0, -30, 257},
                                           MarkerCase{"across_north", -5, 10, 350},
                                           MarkerCase{"across_north_the_other_way", 10, 355, 290},
                                           MarkerCase{"behind", 0, 180, 383}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTapeTest, WithoutAMarkerTheTapeStillDrawsAndOnlyTheMarkerHides) {
  attach();
  selectWaypoint(10, 2, "X");
  frame(3);
  EXPECT_EQ(tape_.waymarker.display_flags & QTWOD_HIDDEN, 0u);
  HudClearMarkers();
  // The heading is the same as in the frame before, so the ticks keep their layout, yet the lost
  // marker must still be noticed and its two texts hidden with it.
  frame(3);
  EXPECT_NE(tape_.waymarker.display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_NE(tape_.range_text.display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_NE(tape_.name_text.display_flags & QTWOD_HIDDEN, 0u);
  // Heading 3 spans -27 to 33 degrees, which holds the six labels from 340 to 030.
  EXPECT_EQ(shownLabels().size(), 6u);
}

struct BadTapeCase {
  const char* name;
  int width, major, minor;
  float pix_per_deg;
};

class HudBadTapeTest : public HudTapeTest, public ::testing::WithParamInterface<BadTapeCase> {};

TEST_P(HudBadTapeTest, IsReportedOnceAndStaysEmpty) {
  const BadTapeCase& c = GetParam();
  tape_.width = c.width;
  tape_.major_tick = c.major;
  tape_.minor_tick = c.minor;
  tape_.pix_per_deg = c.pix_per_deg;
  // The report count runs on across tests, so the difference is what matters.
  const int before = qErrReportCount();
  attach();
  frame(0);
  tape_.Detach();
  // A second attach with the same bad setting must not add another report.
  attach();
  EXPECT_EQ(qErrReportCount(), before + 1);
  EXPECT_TRUE(tape_.lines.empty());
  EXPECT_TRUE(tape_.labels.empty());
  EXPECT_EQ(tape_.group.first, nullptr);
}

// Each case spoils one setting and leaves the others usable. A minor tick of 0 is no error: it
// means a tape without minor ticks.
INSTANTIATE_TEST_SUITE_P(Settings, HudBadTapeTest,
                         ::testing::Values(BadTapeCase{"major_tick_zero", 60, 0, 0, 2},
                                           BadTapeCase{"major_tick_negative", 60, -10, 0, 2},
                                           BadTapeCase{"minor_tick_negative", 60, 10, -5, 2},
                                           BadTapeCase{"width_zero", 0, 10, 0, 2},
                                           BadTapeCase{"pixels_per_degree_zero", 60, 10, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTapeTest, DetachFreesTheTicksAndTheNextAttachLaysOutAgain) {
  attach();
  frame(3);
  tape_.Detach();
  EXPECT_TRUE(tape_.lines.empty());
  EXPECT_EQ(tape_.group.first, nullptr);
  attach();
  // Same heading as before the detach. If the old one were still remembered, the rule about turns
  // below a pixel would keep the now empty layout.
  frame(3);
  EXPECT_EQ(shownLabels().size(), 6u) << "laid out again though the heading did not change";
}

// ---- lives, background ----

TEST_F(HudTest, TheLivesCounterShowsACountPastItsIconsAndIsNeverInADrawnGroup) {
  ASSERT_NO_FATAL_FAILURE(Layout("{ }"));
  hud_->Init(nullptr, nullptr, nullptr);
  CHudLives& lives = hud_->lives;
  lives.SetCount(3);
  EXPECT_EQ(lives.lives, 3);
  // The text is one more than the count given, 3 + 1, while the field keeps the 3 itself.
  EXPECT_STREQ(lives.count_text.Text(), "4");
  EXPECT_EQ(lives.count_text.display_flags & QTWOD_HIDDEN, 0u);
  lives.SetCount(0);
  EXPECT_NE(lives.count_text.display_flags & QTWOD_HIDDEN, 0u);
  EXPECT_EQ(lives.parent, nullptr);
}

TEST_F(HudTest, BackgroundPolylinesTakeEveryPairButTheLastAsPointsAndTheLastAsColour) {
  // Five entries give two polylines. The BITMAP and the LINE are passed over, and the last
  // POLYLINE is dropped whole because one of its coordinates is a text.
  ASSERT_NO_FATAL_FAILURE(Layout(R"({
    BACKGROUND_GRAPHICS {
      { POLYLINE { { 10 20 } { 30 20 } { 30 40 } { 255 0 0 } } }
      { BITMAP { "frame" 1 2 } }
      { LINE { { 1 1 } { 2 2 } } }
      { POLYLINE { { 5 5 } { 6 6 } { 0 255 0 } } }
      { POLYLINE { { 5 5 } { "bad" 6 } { 0 255 0 } } }
    }
  })"));
  hud_->Init(nullptr, nullptr, nullptr);
  const CHudBackground& b = hud_->background;
  ASSERT_EQ(b.polylines.size(), 2u);
  const CTwoDPolyline& first = *b.polylines[0];
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.points[2].x, 30);
  EXPECT_EQ(first.points[2].y, 40);
  EXPECT_EQ(first.colour, qVidPackColor(255, 0, 0));
  // The polylines point at the background's own rectangle, so the background must stay where it is
  // while they exist.
  EXPECT_EQ(first.clip_rect, &b.screen_rect);
  EXPECT_EQ(b.screen_rect.right, GetWindowWidth());
  // This is the fourth entry of the block: two points, then its colour.
  EXPECT_EQ(b.polylines[1]->count, 2);
}

// ---- debug text ----

TEST_F(HudTest, DebugLinesIgnoreIndicesOutsideTheirRangeAndTheUpdateRunsOnlyWhileOn) {
  CHudDebugText& d = hud_->debug;
  for (int index : {-1, -100, 25, 1000}) d.Line(2, index, "x");
  for (const CTwoDText& t : d.lines) EXPECT_STREQ(t.Text(), "");
  // The last valid line takes a text of 400 characters and keeps the first 255.
  d.Line(2, 24, std::string(400, 'a').c_str());
  EXPECT_EQ(std::string(d.lines[24].Text()).size(), 255u);
  d.UpdateLines(2);
  EXPECT_STREQ(d.lines[0].Text(), "") << "off by default";
  // 1 switches the lines on, 2 fills them if they are on, and 0 switches them off and empties
  // them.
  d.UpdateLines(1);
  d.UpdateLines(2);
  // A find from the end that may start no later than 0 tests for a prefix; what follows it on the
  // line is left open.
  EXPECT_EQ(std::string(d.lines[0].Text()).rfind("Last Camera zones  ", 0), 0u);
  EXPECT_STREQ(d.lines[1].Text(), "AI: 0/0");
  d.UpdateLines(0);
  EXPECT_STREQ(d.lines[0].Text(), "");
}

}  // namespace

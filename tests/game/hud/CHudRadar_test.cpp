// The symbol shapes and the radar scope's state: shapes and their turn, the
// dirty rebuild and blink, contact gathering, the range wrap, the texts and
// the layout's fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hud/CHudRadar.h"
#include "game/hud/CHudSymbols.h"
#include "game/hud/Hud.h"
#include "game/world/Vehicle.h"
#include "hud_fixture.h"
#include "qMath/qMath.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlList.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// A 16-bit target for the symbols to render into.
class SymbolTest : public ::testing::Test {
 protected:
  // Symbols are checked by their points and not by their pixels, but Render still draws, so it
  // needs a pixel format and a target. The last argument is the row's length in bytes, two for
  // each pixel.
  void SetUp() override {
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    const QVidRect r{0, 0, kSize, kSize};
    qRndrSetTarget(pixels_.data(), &r, 16, kSize * 2);
  }
  // Reads the points that the last Render worked with, from the polygon for filled shapes and from
  // the outline otherwise. The casts cut toward zero, so a filled point that was not rounded
  // beforehand could come out one pixel off.
  static Points screenPoints(CHudSymbol& s) {
    Points out;
    if (s.polygon_count)
      for (int i = 0; i < s.count; ++i)
        out.emplace_back(static_cast<int>(s.points[i].x), static_cast<int>(s.points[i].y));
    else
      for (int i = 0; i < s.outline.count; ++i) out.emplace_back(s.outline.points[i].x, s.outline.points[i].y);
    return out;
  }
  static constexpr int kSize = 200;
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(kSize * kSize);
};

struct ShapeCase {
  const char* name;
  int type, size;
  bool filled;
  Points points;  // relative to the origin, placed at (100, 100)
};

class SymbolShapeTest : public SymbolTest, public ::testing::WithParamInterface<ShapeCase> {};

// The position is set after type and size, and Render has to run before the points are read, as it
// brings them to their place on the screen.
TEST_P(SymbolShapeTest, BuildsTheTypesPointsInItsSize) {
  const ShapeCase& c = GetParam();
  CHudSymbol s;
  s.SetSize(c.size);
  s.SetType(c.type);
  s.SetPosition(100, 100);
  s.Render();
  EXPECT_EQ(s.polygon_count != 0, c.filled);
  Points expected = c.points;
  for (auto& [px, py] : expected) px += 100, py += 100;
  EXPECT_EQ(screenPoints(s), expected);
}

// Points scale with the size: the square outline's unit corners become 4 at size 4. A closed
// outline repeats its first point at the end, so the square has five points and the plus thirteen,
// while the chevron and the cross end where their last stroke does.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SymbolShapeTest,
    ::testing::Values(
        ShapeCase{"SquareOutlineClosed", 3, 4, false, {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}, {-4, -4}}},
        ShapeCase{"FilledOctagon", 0, 1, true, {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}}},
        ShapeCase{"PlusOutlineRepeatsItsFirstPoint", 4, 1, false,
                  {{1, 4}, {1, 1}, {4, 1}, {4, -1}, {1, -1}, {1, -4}, {-1, -4}, {-1, -1}, {-4, -1}, {-4, 1}, {-1, 1},
                   {-1, 4}, {1, 4}}},
        ShapeCase{"ChevronStaysOpen", 9, 2, false, {{-2, 2}, {0, -4}, {2, 2}}},
        ShapeCase{"CrossStaysOpen", 11, 1, false, {{-1, 0}, {0, 0}, {0, -1}, {0, 0}, {1, 0}, {0, 0}, {0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SymbolTest, ATurnedTriangleIsRoundedOntoThePixels) {
  CHudSymbol s;
  s.SetType(HUD_SYMBOL_TRIANGLE);
  s.SetSize(2);
  s.SetPosition(100, 100);
  // In float the cosine of a quarter turn is not quite 0, so the turned points lie slightly off
  // whole numbers. The exact values expected below hold only if they are rounded before
  // screenPoints cuts them.
  s.SetAngle(kQMthPi / 2);
  s.Render();
  EXPECT_EQ(screenPoints(s), (Points{{94, 100}, {102, 98}, {102, 102}}));
}

TEST_F(SymbolTest, ShapesUpToTheSquareDoNotTurn) {
  CHudSymbol s;
  s.SetType(HUD_SYMBOL_SQUARE);
  s.SetSize(1);
  s.SetPosition(50, 60);
  // A whole radian would visibly move the corners, yet they stay 1 pixel from (50, 60) on both
  // axes.
  s.SetAngle(1.0f);
  s.Render();
  EXPECT_EQ(screenPoints(s), (Points{{49, 59}, {51, 59}, {51, 61}, {49, 61}}));
}

TEST_F(SymbolTest, OnlyAChangedPositionOrAngleMakesItDirty) {
  CHudSymbol s;
  s.SetPosition(10, 20);
  s.SetAngle(0.5f);
  // Cleared by hand, so that the setters alone can raise it again. Setting equal values must leave
  // it at 0, which spares a rebuild for symbols that stand still.
  s.dirty = 0;
  s.SetPosition(10, 20);
  s.SetAngle(0.5f);
  EXPECT_EQ(s.dirty, 0);
  s.SetPosition(10, 21);
  EXPECT_EQ(s.dirty, 1);
  s.dirty = 0;
  s.SetAngle(0.6f);
  EXPECT_EQ(s.dirty, 1);
}

TEST_F(SymbolTest, ATypeOutOfRangeKeepsTheShapeItHad) {
  CHudSymbol s;
  s.SetType(HUD_SYMBOL_SQUARE_OUTLINE);
  s.SetSize(2);
  // Types run from 0 to 11, so these lie on both sides. The new size 5 and the angle have no
  // effect while the type is bad: the points stay those of size 2, and no Render was needed
  // beforehand to have them.
  for (int bad : {-1, 12, 1000}) {
    s.SetType(bad);
    s.SetSize(5);
    s.SetAngle(1.0f);
    s.Render();
    EXPECT_EQ(screenPoints(s), (Points{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}})) << bad;
  }
}

TEST_F(SymbolTest, StopBlinkOnAStillSymbolChangesNothingAndEndsABlink) {
  CHudSymbol s;
  // Odd values on a symbol that is not blinking, so that a StopBlink which reset them regardless
  // would be noticed.
  s.blink_time = 0.25f;
  s.blink_phase = -1;
  s.StopBlink();
  EXPECT_EQ(s.blinking, 0);
  EXPECT_EQ(s.blink_mode, 0);
  EXPECT_EQ(s.blink_time, 0.25f);
  EXPECT_EQ(s.blink_phase, -1);
  s.StartBlink(0.5f, 1);
  EXPECT_EQ(s.blinking, 1);
  s.StopBlink();
  EXPECT_EQ(s.blinking, 0);
  EXPECT_EQ(s.blink_mode, 0);
}

TEST_F(SymbolTest, ABlinkWhoseTimeRanOutChangesPhaseEveryUpdate) {
  CHudSymbol s;
  s.StartBlink(0.1f, 1);
  s.Update(0.05f);
  EXPECT_EQ(s.blink_phase, 1);
  // Of the 0.1 seconds 0.05 are left, so this step runs them out and turns the phase. The time is
  // not wound up again, which is why a step of only 0.01 turns it once more.
  s.Update(0.1f);
  EXPECT_EQ(s.blink_phase, -1);
  s.Update(0.01f);
  EXPECT_EQ(s.blink_phase, 1);
}

// ---- the radar ----

// Vehicles in the lists the scope reads; the own aircraft at the origin
// heading along +z.
class RadarTest : public ::testing::Test {
 protected:
  // The list pool has to exist before the first list is made, and the lists before spawn appends
  // to them. The own aircraft is in the lists like the others, so the tests' counts also show that
  // it is not its own contact.
  void SetUp() override {
    qListPoolInit(256);
    g_vehicle_refs = qListNew();
    radar_.table = &table_;
    own_ = spawn({0, 0, 0}, DOMAIN_AIR, TEAM_ALLIED);
    table_.own_vehicle = own_;
  }
  void TearDown() override {
    // Each vehicle is unlinked before it is deleted, so that the list's first entry is always a
    // live one.
    while (CVehicle* v = g_vehicle_list.first) {
      VehicleListRemove(v);
      delete v;
    }
    g_vehicle_refs = FreeTargetRefs(g_vehicle_refs);
    g_player_vehicle = nullptr;
  }

  // Puts a living, visible vehicle into both the vehicle list and the target references; TearDown
  // frees it through these. The -1 in the matrix's third row turns its nose to +z, which the
  // heading-up placement depends on.
  static CVehicle* spawn(Vec3 at, int domain, int team) {
    auto* v = new CVehicle;
    v->position = at;
    v->target_point = at;
    v->domain = domain;
    v->team = team;
    v->state = VEHICLE_AI;
    v->hidden_from_sensors = false;
    v->matrix = {};
    v->matrix.r[0][0] = v->matrix.r[1][1] = 1;
    v->matrix.r[2][2] = -1;
    VehicleListAppend(v);
    qListAppend(g_vehicle_refs, new TargetRef{TARGET_VEHICLE, v});
    return v;
  }

  RadarContactTable table_;
  CHudRadar radar_;
  CVehicle* own_ = nullptr;
};

TEST_F(RadarTest, OnlyTheFirstHundredVehiclesInRangeAreContacts) {
  // The vehicles differ in x, so the contacts show which were kept: x = 0 to 99 in list order,
  // with the 101st left out.
  for (int i = 0; i < 101; ++i) spawn({static_cast<float>(i), 0, 10}, DOMAIN_GROUND, TEAM_ENEMY);
  radar_.GatherContacts();
  ASSERT_EQ(table_.contact_count, HUD_RADAR_CONTACTS);
  EXPECT_EQ(table_.contacts[0].position.x, 0);
  EXPECT_EQ(table_.contacts[99].position.x, 99);
}

TEST_F(RadarTest, AVehicleExactlyAtTheRangeIsNoContact) {
  const float r = table_.ranges[0];
  spawn({0, 500, r}, DOMAIN_AIR, TEAM_ENEMY);
  // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so this one is at the range
  // diagonally. The vehicle one unit nearer is the only one at sea, which tells it apart.
  spawn({r * 0.6f, 0, -r * 0.8f}, DOMAIN_AIR, TEAM_ENEMY);  // also at the range
  spawn({0, 0, r - 1}, DOMAIN_SEA, TEAM_ENEMY);
  radar_.GatherContacts();
  ASSERT_EQ(table_.contact_count, 1);
  EXPECT_EQ(table_.contacts[0].domain, DOMAIN_SEA);
}

TEST_F(RadarTest, SkipsThePlayerTheDeadAndTheHidden) {
  // The player's vehicle is a different one from the table's own_vehicle here, so its being
  // skipped is tested separately from that of the scope's centre.
  g_player_vehicle = spawn({0, 0, 10}, DOMAIN_AIR, TEAM_ALLIED);
  spawn({0, 0, 20}, DOMAIN_AIR, TEAM_ENEMY)->state = VEHICLE_DEAD;
  spawn({0, 0, 30}, DOMAIN_AIR, TEAM_ENEMY)->hidden_from_sensors = true;
  CVehicle* seen = spawn({0, 0, 40}, DOMAIN_AIR, TEAM_ENEMY);
  table_.locked_vehicle = seen;
  radar_.GatherContacts();
  ASSERT_EQ(table_.contact_count, 1);
  EXPECT_EQ(table_.contacts[0].position.z, 40);
  EXPECT_TRUE(table_.contacts[0].locked);
  EXPECT_EQ(table_.contacts[0].team, TEAM_ENEMY);
}

TEST_F(RadarTest, ARemovedVehicleIsForgottenAndTheScopeThenShowsNothing) {
  spawn({0, 0, 40}, DOMAIN_AIR, TEAM_ENEMY);
  table_.locked_vehicle = own_;
  // References are dropped while the vehicle still exists, then it is unlinked and deleted. Place
  // afterwards finds no own aircraft and lists no contacts, although the enemy at 40 is still
  // near.
  VehicleForgetReferences(own_);
  VehicleListRemove(own_);
  delete own_;
  radar_.Place();
  EXPECT_EQ(table_.own_vehicle, nullptr);
  EXPECT_EQ(table_.locked_vehicle, nullptr);
  EXPECT_EQ(table_.contact_count, 0);
}

// The scope's 60 pixels stand for the whole range, so half the range ahead is 30 pixels up, a
// negative y, and a quarter behind is 15 down. The side contact is compared by its size alone,
// which leaves open whether +x is left or right.
TEST_F(RadarTest, ContactsAreShapedAndPlacedHeadingUp) {
  radar_.pixel_radius = 60;
  const float r = table_.ranges[0];
  spawn({0, 0, r / 2}, DOMAIN_AIR, TEAM_ENEMY);         // ahead
  spawn({r / 2, 0, 0}, DOMAIN_GROUND, TEAM_ALLIED);     // to one side
  spawn({0, 0, -r / 4}, DOMAIN_SEA, TEAM_ENEMY);        // behind
  radar_.Place();
  ASSERT_EQ(table_.contact_count, 3);
  const CHudSymbol* s = radar_.contact_symbols;
  EXPECT_EQ(s[0].type, HUD_SYMBOL_CHEVRON);
  EXPECT_EQ(s[1].type, HUD_SYMBOL_SQUARE);
  EXPECT_EQ(s[2].type, HUD_SYMBOL_KITE);
  EXPECT_EQ(std::make_pair(s[0].pos_x, s[0].pos_y), std::make_pair(0, -30));
  EXPECT_EQ(std::abs(s[1].pos_x), 30);
  EXPECT_EQ(s[1].pos_y, 0);
  EXPECT_EQ(std::make_pair(s[2].pos_x, s[2].pos_y), std::make_pair(0, 15));
  // The aircraft shows its altitude label and the ground vehicle does not. At the scope's own
  // height the label reads "+0".
  EXPECT_FALSE(s[0].label.display_flags & QTWOD_HIDDEN);
  EXPECT_TRUE(s[1].label.display_flags & QTWOD_HIDDEN);
  EXPECT_EQ(s[0].colour, qVidPackColor(255, 40, 40));
  EXPECT_EQ(s[1].colour, qVidPackColor(40, 120, 255));
  EXPECT_EQ(std::string(s[0].label.Text()), "+0");
}

struct WrapCase {
  const char* name;
  int min_index, start;
  bool up;
  int after;
};
class RadarWrapTest : public RadarTest, public ::testing::WithParamInterface<WrapCase> {};

// There are three ranges, with indices 0 to 2. A step past either end comes out at the other, and
// the lower end is min_range_index: with a minimum of 1, down from 1 gives 2 and up from 2 gives
// 1.
TEST_P(RadarWrapTest, RangeStepsWrapBetweenTheSmallestSelectableAndTheLast) {
  const WrapCase& c = GetParam();
  table_.min_range_index = c.min_index;
  table_.range_index = c.start;
  if (c.up) radar_.RangeUp();
  else radar_.RangeDown();
  EXPECT_EQ(table_.range_index, c.after);
}

INSTANTIATE_TEST_SUITE_P(Wrap, RadarWrapTest,
                         ::testing::Values(WrapCase{"DownAtTheMinimumWrapsToTheLast", 1, 1, false, 2},
                                           WrapCase{"UpAtTheLastWrapsToTheMinimum", 1, 2, true, 1},
                                           WrapCase{"UpFromZero", 0, 0, true, 1},
                                           WrapCase{"DownFromTheLast", 0, 2, false, 1},
                                           WrapCase{"DownAtZeroWraps", 0, 0, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadarTest, TheSmallestRangeIsClampedAndRaisesTheSelection) {
  // 7 is held to the last index, 2, and lifts the selection with it. Lowering the minimum
  // afterwards does not bring the selection back down.
  radar_.SetMinRange(7);
  EXPECT_EQ(table_.min_range_index, 2);
  EXPECT_EQ(table_.range_index, 2);
  radar_.SetMinRange(-3);
  EXPECT_EQ(table_.min_range_index, 0);
  EXPECT_EQ(table_.range_index, 2);
  table_.range_index = 99;  // never indexed past the three
  spawn({0, 0, 10}, DOMAIN_AIR, TEAM_ENEMY);
  radar_.Place();
  EXPECT_EQ(table_.contact_count, 1);
}

struct TextCase {
  float value;
  const char* text;
};

TEST(RadarTexts, RangeTextsTakeOneDecimalBelowThreeMilesAndRoundAbove) {
  for (const TextCase& c : {TextCase{2.37f, "2.3"}, TextCase{1.0f, "0.9"}, TextCase{20.4f, "20"},
                            TextCase{20.5f, "21"}, TextCase{5.0f, "5"}})
    EXPECT_EQ(HudRadarRangeText(c.value * kHudRadarUnitsPerMile), c.text) << c.value;
}

// Dividing by 32.8084 turns feet into world units of ten metres. The expected texts follow from
// adding a half and cutting toward zero: -1.4 becomes -0.9 and reads +0, -1.6 becomes -1.1 and
// reads -1. Huge heights stop at 999999, which bounds the label's length.
TEST(RadarTexts, AltitudeLabelsAreThousandsOfFeetRounded) {
  for (const TextCase& c : {TextCase{-1400, "+0"}, TextCase{-1600, "-1"}, TextCase{600, "+1"},
                            TextCase{0, "+0"}, TextCase{1e30f, "+999999"}})
    EXPECT_EQ(HudRadarAltitudeLabel(c.value / 32.8084f), c.text) << c.value;
}

// ---- the layout ----

struct LayoutCase {
  const char* name;
  const char* block;
  float ranges[3];
  int pixel_radius;
};
class RadarLayoutTest : public HudTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RadarLayoutTest, BadRangesAndPixelRadiusKeepTheDefaults) {
  const LayoutCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Layout(std::string("{ COMMON { RADAR { ") + c.block + " } } }"));
  hud_->Init(nullptr, nullptr, nullptr);
  const CHudRadar& radar = hud_->third_person_view.radar;
  EXPECT_EQ(radar.pixel_radius, c.pixel_radius);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(hud_->radar_table.ranges[i], c.ranges[i] * kHudRadarUnitsPerMile) << i;
}

// One bad range discards all three: after -1 10 30 the last is the default 20 and not 30. Ranges
// and pixel radius are judged apart, so a radius of 40 is taken beside bad ranges, and good ranges
// beside a radius of 0. The radius may stand bare or in braces.
INSTANTIATE_TEST_SUITE_P(
    Layout, RadarLayoutTest,
    ::testing::Values(LayoutCase{"Taken", "RANGES { 2 4.5 8 } PIXEL_RAD 50", {2, 4.5f, 8}, 50},
                      LayoutCase{"AZeroRange", "RANGES { 5 0 20 } PIXEL_RAD { 40 }", {5, 10, 20}, 40},
                      LayoutCase{"ANegativeRange", "RANGES { -1 10 30 }", {5, 10, 20}, 60},
                      LayoutCase{"TwoRanges", "RANGES { 3 6 }", {5, 10, 20}, 60},
                      LayoutCase{"PixelRadiusZero", "RANGES { 1 2 3 } PIXEL_RAD 0", {1, 2, 3}, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, RadarRangeDownStepsTheCurrentViewsScopeAndRefreshesTheText) {
  ASSERT_NO_FATAL_FAILURE(Layout("{ COMMON { RADAR { RANGES { 2.37 10 20 } PIXEL_RAD 40 } } }"));
  hud_->Init(nullptr, nullptr, nullptr);
  CHudRadar& radar = *hud_->current_view->GetRadar();
  EXPECT_EQ(std::string(radar.range_text.Text()), "2.3");
  EXPECT_EQ(radar.rings[1].radius, 168);  // trunc(10 / 2.37 x 40)
  // The selection starts at the smallest range, so one step down wraps to the last, and the text
  // goes from 2.3 to 20 without a further update.
  radar.RangeDown();
  EXPECT_EQ(hud_->radar_table.range_index, 2);
  EXPECT_EQ(std::string(radar.range_text.Text()), "20");
  EXPECT_TRUE(radar.rings[1].display_flags & QTWOD_HIDDEN);
  EXPECT_FALSE(radar.rings[0].display_flags & QTWOD_HIDDEN);
}

}  // namespace

// The stores page: rounds split across a pylon pair, the pylon that fires
// next, the names, and what the weapon layer's calls ignore.
#include <gtest/gtest.h>

#include <string>

#include "game/hud/Hud.h"
#include "hud_fixture.h"
#include "qError/qError.h"

namespace {

// Feeds the stores page through the calls that set a station's names, its round count and the
// selection, and checks what reaches the page and the weapon readout beside it. The calls keep
// their data in the shared g_hud_stores, from which the tests also read cut names and the selected
// gun. A missile station's count is split over a left and a right pylon, while guns and decoys go
// to labels of their own. The last two tests cover the timed switch to this page and the limits
// put on the layout's lists. Layout must be set before HudInit, which reads it.
constexpr const char* kStoresLayout = R"({
  THIRD_PERSON {
    MFD {
      POSITION { 470 340 } DIMS { 160 130 }
      WEAPON2 {
        POSITION { 0 0 }
        LINES { { { 80 10 } { 70 60 } { 10 80 } { 0 0 } { 99 99 } } { { 80 10 } { 90 60 } } }
        MISSILE_LG { { 0 0 } { 2 0 } { 2 10 } { 1 12 } { 0 10 } { 0 0 } { 0 0 } }
        MISSILE_SM { { 0 0 } { 1 0 } { 1 6 } { 0 7 } { 0 6 } { 0 0 } { 0 0 } }
        MISSILE_POS { { 20 70 } { 35 65 } { 50 60 } { 65 55 } { 95 55 } { 110 60 } { 125 65 } { 140 70 } }
        LINES_COLOR { 24 240 16 } SEL_COLOR { 255 255 0 }
        STATION_TEXT_POS { { 20 90 } { 35 85 } { 50 80 } { 65 75 } { 80 70 } { 95 75 } { 110 80 } { 125 85 } { 140 90 } }
        GUN_AMMO_POS { 80 100 } CHAFF_POS { 10 110 } FLARE_POS { 120 110 }
        ARM_FONT { "verdana" 10 600 } ARM_POS { 80 4 } ARM_COLOR { 24 240 16 }
        CUR_GUN_POS { 40 120 } CUR_MIS_POS { 120 120 }
      }
    }
  }
})";

class StoresTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Layout(kStoresLayout));
    // This state is global and would carry counts and names over from the test before.
    g_hud_stores = {};
    HudInit(nullptr, nullptr, nullptr);
    HudSelectView(1);
    HudSetStationNames(3, "Short-range missile", "SRM", "AAM-S", 1);
  }
  CHudStoresPage& page() { return HudInstance().third_person_view.mfd.stores_page; }
  static bool storesShown(const CTwoDElement& e) { return !(e.display_flags & QTWOD_HIDDEN); }
  // Station 3's pylons: 1 left, 7 right; count labels 1 and 6.
  CTwoDLabel& leftCount() { return page().pylon_counts[1]; }
  CTwoDLabel& rightCount() { return page().pylon_counts[6]; }
};

TEST_F(StoresTest, FiveRoundsSplitTwoLeftThreeRightAndTheRightFiresNext) {
  // The station is selected before its count arrives, so the count call itself has to place the
  // highlight on the pylon that fires next.
  HudSelectStation(3);
  // The left pylon gets half the rounds, rounded down, and the right one the rest: 5 gives 2 and
  // 3. An odd count therefore fires from the right, the fuller side, and leaves the two level.
  HudSetStationCount(3, 5);
  EXPECT_STREQ(leftCount().text, "2");
  EXPECT_STREQ(rightCount().text, "3");
  EXPECT_TRUE(storesShown(leftCount()));
  EXPECT_EQ(page().tags[7].font_number, CHudStoresPage::kHighlightFont);
  EXPECT_EQ(page().tags[1].font_number, CHudStoresPage::kNormalFont);
  // The right pylon is entry 7 among the tags but 6 among the silhouettes. The layout gives nine
  // tag positions and eight missile positions, which lack the middle one at x 80, so x 125 falls
  // on different indices.
  EXPECT_EQ(page().silhouettes[6].colour, page().select_pixel);
  EXPECT_STREQ(page().tags[1].text, "SRM");
  EXPECT_STREQ(page().current_weapon.Text(), "Short-range missile");
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.missile_count.Text(), "5");
  HudSetStationCount(3, 4);
  EXPECT_EQ(page().tags[1].font_number, CHudStoresPage::kHighlightFont) << "an even count fires from the left";
  EXPECT_EQ(page().tags[7].font_number, CHudStoresPage::kNormalFont);
}

TEST_F(StoresTest, ThreeRoundsHideTheLeftCountAndOneToNoneHidesTheRightPylon) {
  // Three rounds split into 1 and 2. A pylon with a single round shows no number, so the left
  // label is hidden while its pylon stays loaded.
  HudSetStationCount(3, 3);
  EXPECT_FALSE(storesShown(leftCount()));
  EXPECT_STREQ(rightCount().text, "2");
  // One round splits into 0 and 1: the left pylon is empty and loses its tag, the right one keeps
  // it.
  HudSetStationCount(3, 1);
  EXPECT_FALSE(storesShown(page().tags[1]));
  EXPECT_TRUE(storesShown(page().tags[7]));
  HudSetStationCount(3, 0);
  EXPECT_FALSE(storesShown(page().tags[7]));
  EXPECT_FALSE(storesShown(rightCount()));
  EXPECT_FALSE(storesShown(page().silhouettes[6]));
}

TEST_F(StoresTest, ARepeatedCountAndStationsOutsideTheRangeChangeNothing) {
  HudSetStationCount(3, 5);
  // The label is overwritten behind the page's back. If the repeated count were printed again, "2"
  // would replace the mark.
  leftCount().Printf("%s", "mark");
  HudSetStationCount(3, 5);
  EXPECT_STREQ(leftCount().text, "mark");
  // A copy by value, taken before the refused calls, so that the later comparison is with the old
  // state and not with itself.
  const HudStoresState before = g_hud_stores;
  for (int station : {9, -1, 1000}) {
    HudSetStationCount(station, 4);
    HudSelectStation(station);
    HudSetStationNames(station, "x", "x", "x", 1);
  }
  EXPECT_EQ(g_hud_stores.selected_station, before.selected_station);
  for (int s = 0; s < HUD_STATIONS; ++s) EXPECT_EQ(g_hud_stores.counts[s], before.counts[s]);
}

TEST_F(StoresTest, NamesAreCutAndShownAsTheyAre) {
  // Each name has its own limit: 28 characters for the long one, 7 for the tag and 11 for the
  // short one. The percent signs check that a name is passed as text; used as a format, %s and %n
  // would read and write through arguments that were not given.
  HudSetStationNames(4, "A long description of forty characters..", "TAGTAGTAG", "%s%n%s short x", 0);
  EXPECT_EQ(g_hud_stores.long_names[4].size(), 28u);
  EXPECT_EQ(g_hud_stores.tags[4], "TAGTAGT");
  EXPECT_EQ(g_hud_stores.short_names[4], "%s%n%s shor");
  HudSelectStation(4);
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.missile_name.Text(), "%s%n%s shor");
  // Station 4 is still selected, so new names must reach the labels at once, without another
  // HudSelectStation.
  HudSetStationNames(4, "%n%n", "%d", "%s", 0);
  EXPECT_STREQ(page().current_weapon.Text(), "%n%n");
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.missile_name.Text(), "%s");
  EXPECT_EQ(HudInstance().lamp_states[HUD_LAMP_WEPS_MODE], 2) << "a station without the flag lights WEPS_MODE";
}

TEST_F(StoresTest, GunsAndDecoysHaveTheirOwnLabels) {
  HudSetStationNames(1, "Cannon", "GUN", "M61", 0);
  HudSelectStation(1);
  // Stations 0 and 1 are the guns, and the station number is also the index into gun_ammo.
  // Stations 7 and 8 are the decoys; the chaff label puts its letter before the number.
  HudSetStationCount(1, 480);
  HudSetStationCount(7, 12);
  HudSetStationCount(8, 0);
  EXPECT_STREQ(page().gun_ammo[1].text, "480");
  EXPECT_EQ(page().gun_ammo[1].font_number, CHudStoresPage::kHighlightFont);
  EXPECT_EQ(page().gun_ammo[0].font_number, CHudStoresPage::kNormalFont);
  EXPECT_STREQ(page().chaff.text, "C 12");
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.gun_count.Text(), "480");
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.gun_name.Text(), "M61");
  EXPECT_STREQ(page().current_gun.Text(), "Cannon");
}

TEST_F(StoresTest, WithTwoGunsAndNoStationChosenACountForOneGunLeavesTheOtherSelected) {
  HudSetStationNames(0, "Cannon", "GUN", "GN-20", 0);
  HudSetStationNames(1, "Pod", "POD", "GP-1", 0);
  HudSelectStation(1);
  // The count for gun 0 comes while gun 1 is selected. It may fill its own label but must not move
  // the selection, or the readout would show 300 and "Cannon".
  HudSetStationCount(0, 300);
  HudSetStationCount(1, 200);
  EXPECT_EQ(g_hud_stores.selected_gun, 1);
  EXPECT_EQ(page().gun_ammo[1].font_number, CHudStoresPage::kHighlightFont);
  EXPECT_EQ(page().gun_ammo[0].font_number, CHudStoresPage::kNormalFont);
  EXPECT_STREQ(HudInstance().third_person_view.current_weapons.gun_count.Text(), "200");
  EXPECT_STREQ(page().current_gun.Text(), "Pod");
}

TEST_F(StoresTest, ATimedShowGoesBackToThePageBefore) {
  ASSERT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
  HudShowStoresPage(1.0f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_STORES);
  HudShowStoresPage(1.0f);  // the fire key again
  CHudMfd& mfd = HudInstance().third_person_view.mfd;
  // 0.6 seconds fall short of the one second asked for, and 1.2 pass it.
  mfd.Update(0.6f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_STORES);
  mfd.Update(0.6f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP) << "a second call while shown does not make the stores the page before";
}

TEST_F(StoresTest, TheOutlineKeepsSevenLinesOfSixPointsAndRefusesOtherShapes) {
  // The layout's first line has five points, but its fourth is (0 0), so three are kept and (99
  // 99) is dropped. The points are stored in screen coordinates, with the MFD's 470 already added.
  EXPECT_EQ(page().line_count, 2);
  EXPECT_EQ(page().line_points[0], 3) << "the point (0 0) ends a line";
  EXPECT_EQ(page().outline[0].count, 3);
  EXPECT_EQ(page().outline[0].points[0].x, 470 + 80);
  std::string lines = "LINES {";
  // Nine lines of eight points exceed both limits, so the lists have to be cut to fit the fixed
  // arrays.
  for (int i = 0; i < 9; ++i) lines += " { { 1 1 } { 2 2 } { 3 3 } { 4 4 } { 5 5 } { 6 6 } { 7 7 } { 8 8 } }";
  lines += " }";
  const std::string bad = "{ THIRD_PERSON { MFD { WEAPON2 { " + lines +
                          " MISSILE_POS { { 1 1 } { 2 2 } } MISSILE_LG { { 1 } { 2 2 } { 3 3 } { 4 4 } { 5 5 } "
                          "{ 6 6 } { 7 7 } } } } } }";
  // The HUD is shut down before the layout is replaced, so that the next HudInit reads the new
  // text.
  HudShutdown();
  ASSERT_NO_FATAL_FAILURE(Layout(bad));
  // Taken after Layout and before HudInit, so only reports made by HudInit are counted.
  const int reports = qErrReportCount();
  HudInit(nullptr, nullptr, nullptr);
  EXPECT_EQ(page().line_count, HUD_STORES_LINES);
  for (int i = 0; i < HUD_STORES_LINES; ++i) EXPECT_EQ(page().line_points[i], HUD_STORES_LINE_POINTS);
  // 35 is the value from the first layout: a refused list leaves the old positions standing, even
  // across the shutdown. The same goes for the large missile below, whose first point has one
  // number instead of two.
  EXPECT_EQ(page().missile_pos[1].x, 35) << "a list of two positions is refused";
  EXPECT_EQ(page().missile_large[2].y, 10);
  EXPECT_GE(qErrReportCount(), reports + 3);
}

}  // namespace

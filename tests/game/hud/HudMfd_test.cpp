// The MFD's page pair and the damage page: the overall health, the parts
// marked in the mission's order, the SYSDMG lamp and the automatic switch to
// the damage page and back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/hud/Hud.h"
#include "hud_fixture.h"
#include "qImage/qImage.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlRandom.h"

namespace {

// Drives the multi-function display through the public Hud calls and through the damage page's own
// SetHealth, then reads the page pair, the labels, the part pictures and one lamp back. New damage
// adds up in the shared g_hud_damage; enough of it turns the display to the damage page, which
// remembers the page it replaced and counts down to it during mfd().Update. The order in which
// parts are marked also lives in g_hud_damage, so expected values are worked out from that order
// and not written down. Layout, HudInit and HudSelectView have to run in that order before
// anything is checked.
constexpr uint32_t kMfdGood = 0x00ff00, kMfdWarn = 0x00ffff, kMfdDanger = 0x0000ff;

// Positions nest: a part's place is added to the page's, and that to the MFD's. FONT_COLORS holds
// three red-green-blue triples, while the constants above carry red in the low byte, so 255 255 0
// is matched by 0x00ffff.
constexpr const char* kMfdLayout = R"({
  THIRD_PERSON {
    MFD {
      POSITION { 470 340 } DIMS { 160 130 }
      DAMAGE_DISPLAY {
        POSITION { 4 6 } IDIOT_LEVEL 50
        NOSE { "dmg_a" "dmg_b" 70 10 } BODY { "dmg_a" "dmg_b" 70 40 }
        LEFT_WING { "dmg_a" "dmg_b" 40 50 } RIGHT_WING { "dmg_a" "dmg_b" 100 50 }
        LEFT_TAIL { "dmg_a" "dmg_b" 55 90 } RIGHT_TAIL { "dmg_a" "dmg_b" 85 90 }
        LEFT_ENGINE { "dmg_a" "dmg_b" 62 70 } RIGHT_ENGINE { "dmg_a" "dmg_b" 78 70 }
        LEFT_ELEVATOR { "dmg_a" "dmg_b" 50 100 } RIGHT_ELEVATOR { "dmg_a" "dmg_b" 90 100 }
        TEXT_FONT { "verdana" 9 500 } FONT_COLORS { 0 255 0 255 255 0 255 0 0 }
        T_STRUCTURE { 2 10 } T_COMPRESSOR { 2 22 } T_AVIONICS { 2 34 } T_ENGINE { 2 46 }
        T_SURFACES { 150 10 } T_WEAPONS { 150 22 } T_HYDRAULICS { 150 34 } T_OIL { 150 46 }
        T_OVERALL { 60 112 }
      }
    }
  }
})";

class MfdTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // A fatal failure inside Layout would only leave Layout; the wrapper makes SetUp stop too, so
    // HudInit does not run on a missing layout.
    ASSERT_NO_FATAL_FAILURE(Layout(kMfdLayout));
    g_hud_damage = {};
    // The seed is fixed before HudInit, so that a random draw made there comes out the same on
    // every run.
    qUtlSRand(7);
    HudInit(nullptr, nullptr, nullptr);
    HudSelectView(1);
    ASSERT_EQ(HudGetViewId(), 1);
    // The layout's bitmaps are not in the test's libraries: records of the
    // test's own tell the two looks apart (the page releases them).
    for (auto& p : page().parts) {
      // Only empty slots are filled. The two pointers must differ, because destroyed() tells the
      // looks apart by comparing pointers: with both null, a part that is merely damaged would
      // count as destroyed.
      if (!p.damaged) p.damaged = qImgNew();
      if (!p.destroyed) p.destroyed = qImgNew();
    }
  }
  CHudMfd& mfd() { return HudInstance().third_person_view.mfd; }
  CHudDamagePage& page() { return mfd().damage_page; }
  // The parts shown, and those of them destroyed.
  int shown() {
    int n = 0;
    for (auto& p : page().parts) n += p.control.display_flags & QTWOD_HIDDEN ? 0 : 1;
    return n;
  }
  int destroyed() {
    int n = 0;
    // A hidden part does not count, whichever picture it still holds.
    for (auto& p : page().parts) n += !(p.control.display_flags & QTWOD_HIDDEN) && p.control.image == p.destroyed;
    return n;
  }
};

TEST_F(MfdTest, ThePagePairStartsAtTheMapAndTakesOnlyTheFourPages) {
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
  EXPECT_EQ(g_hud_mfd.prev_page, HUD_MFD_STORES);
  // 4 and -1 lie one step outside the range 0 to 3. A refused page must leave both halves of the
  // pair as they were.
  HudSetMfdPage(4);
  HudSetMfdPage(-1);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
  EXPECT_EQ(g_hud_mfd.prev_page, HUD_MFD_STORES);
  HudNextMfdPage();
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_STORES) << "the page after the map is the stores";
  EXPECT_EQ(g_hud_mfd.prev_page, HUD_MFD_MAP);
  // The pair goes from (stores, map) to (2, stores); one swap gives (stores, 2) and the second
  // restores (2, stores).
  HudSetMfdPage(2);
  HudSwapMfdPage();
  HudSwapMfdPage();
  EXPECT_EQ(HudGetMfdPage(), 2);
  EXPECT_EQ(g_hud_mfd.prev_page, HUD_MFD_STORES);
}

TEST_F(MfdTest, OnlyTheCurrentPageRunsAndTheFrameFitsTheMap) {
  const int damage = page().ticks, stores = mfd().stores_page.ticks;
  HudSetMfdPage(HUD_MFD_DAMAGE);
  mfd().Update(0.1f);
  EXPECT_EQ(page().ticks, damage + 1);
  EXPECT_EQ(mfd().stores_page.ticks, stores);
  mfd().Hide();
  mfd().Update(0.1f);
  EXPECT_EQ(page().ticks, damage + 1) << "a hidden MFD runs nothing";
  // The map frame is the MFD's rectangle drawn in by 5 pixels on each side: 470 + 5 = 475 on the
  // left and 470 + 160 - 5 = 625 on the right.
  mfd().FitMap();
  const QVidRect& f = HudInstance().map_page.frame;
  EXPECT_EQ(f.left, 475);
  EXPECT_EQ(f.top, 345);
  EXPECT_EQ(f.right, 625);
  EXPECT_EQ(f.bottom, 465);
}

TEST_F(MfdTest, TenPointsOfNewDamageSwitchToTheDamagePage) {
  // Five points leave the sum below the ten that switch the page. The next five reach it, and the
  // switch sets the sum back to zero.
  HudSetHealth(0.95f);
  EXPECT_EQ(g_hud_damage.last_damage, 5);
  EXPECT_EQ(g_hud_damage.new_damage_sum, 5);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
  HudSetHealth(0.90f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_DAMAGE);
  EXPECT_EQ(g_hud_damage.new_damage_sum, 0);
  EXPECT_EQ(page().saved_page, HUD_MFD_MAP);
  // last_damage is measured from full health, not from the previous call. Health is rounded up to
  // whole percent, so a value just above 97 counts as 98 and leaves 2.
  HudSetHealth(0.97f);
  EXPECT_EQ(g_hud_damage.last_damage, 2) << "0.97 lies just above 97 %";
}

TEST_F(MfdTest, TheDamagePageGoesBackAfterFourSecondsOfItsOwnTime) {
  HudSetHealth(0.80f);
  ASSERT_EQ(HudGetMfdPage(), HUD_MFD_DAMAGE);
  HudSetMfdPage(HUD_MFD_STORES);  // the player looks at the stores
  // Six seconds pass here, more than the four of the countdown, yet it must not run out while the
  // stores are shown.
  for (int i = 0; i < 60; ++i) mfd().Update(0.1f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_STORES);
  EXPECT_EQ(page().return_pending, 1) << "the countdown stood while another page was shown";
  HudSetMfdPage(HUD_MFD_DAMAGE);
  // 39 steps make 3.9 seconds and the next 0.2 passes 4, so the test does not hang on rounding at
  // exactly 4.0. The way back leads to the saved map, although the stores were the page shown just
  // before.
  for (int i = 0; i < 39; ++i) mfd().Update(0.1f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_DAMAGE);
  mfd().Update(0.2f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
  EXPECT_EQ(page().return_pending, 0);
}

TEST_F(MfdTest, ASecondHitWhileTheDamagePageIsUpStillReturnsToThePageBefore) {
  HudSetHealth(0.80f);
  mfd().Update(2.0f);
  // The second hit restarts the countdown at the full four seconds but must not save the damage
  // page as the page to return to, or the display would stay there.
  HudSetHealth(0.60f);
  EXPECT_EQ(page().saved_page, HUD_MFD_MAP);
  EXPECT_FLOAT_EQ(page().return_time, 4.0f);
  mfd().Update(4.1f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_MAP);
}

TEST_F(MfdTest, ARepairDoesNotHoldTheNextSwitchBack) {
  HudSetHealth(0.5f);
  HudSetMfdPage(HUD_MFD_MAP);
  // Ends the countdown left by the first hit, so that the switch checked below comes from the new
  // damage alone.
  page().return_pending = 0;
  // If the repair were booked as 50 negative points, the ten points that follow would leave the
  // sum at -40 and the page would not switch.
  HudSetHealth(1.0f);  // repaired or respawned
  EXPECT_EQ(g_hud_damage.new_damage_sum, 0);
  HudSetHealth(0.9f);
  EXPECT_EQ(HudGetMfdPage(), HUD_MFD_DAMAGE);
}

struct HealthRow {
  const char* name;
  float health;
  const char* overall;
  uint32_t colour;
  int entries;  // of the damage order applied
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one MfdTest already has.
class DamageRowTest : public MfdTest, public ::testing::WithParamInterface<HealthRow> {};

TEST_P(DamageRowTest, ThePercentAndThePartsFollowTheDamage) {
  const HealthRow& r = GetParam();
  page().SetHealth(r.health);
  EXPECT_STREQ(page().overall.Text(), r.overall);
  EXPECT_EQ(page().overall.top_color, r.colour);
  std::set<int> once, twice;
  for (int k = 0; k < r.entries; ++k) {
    // The first time a part turns up in the order it is damaged, the second time destroyed. An
    // order beginning a, b, a gives once {a, b} and twice {a}: two parts shown, one of them
    // destroyed.
    const int p = g_hud_damage.damage_order[k];
    (once.count(p) ? twice : once).insert(p);
  }
  EXPECT_EQ(shown(), static_cast<int>(once.size()));
  EXPECT_EQ(destroyed(), static_cast<int>(twice.size()));
  // The system lines have one common colour at the two ends of the range, so the half row leaves
  // them unchecked.
  if (r.entries == 0 || r.entries == HUD_DAMAGE_ORDER) {
    const uint32_t all = r.entries ? kMfdDanger : kMfdGood;
    for (auto& s : page().systems) EXPECT_EQ(s.text.top_color, all);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamageRowTest,
                         ::testing::Values(HealthRow{"intact", 1.0f, "100 %", kMfdGood, 0},
                                           HealthRow{"half", 0.45f, "45 %", kMfdWarn, 12},
                                           HealthRow{"wrecked", 0.0f, "0 %", kMfdDanger, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MfdTest, TheOrderHoldsEachPartTwice) {
  int count[HUD_DAMAGE_PARTS] = {};
  for (int p : g_hud_damage.damage_order) ++count[p];
  for (int c : count) EXPECT_EQ(c, 2);
  // The text is compared with the message table's entry and not with a literal, so the check holds
  // in whatever language is loaded.
  EXPECT_STREQ(page().systems[0].text.Text(), QLocMessage(4100));
  EXPECT_EQ(page().systems[4].text.alignment, QTWOD_ALIGN_RIGHT);
  EXPECT_EQ(page().parts[0].control.x, 470 + 4 + 70) << "parts are placed from the page, the page from the MFD";
}

TEST_F(MfdTest, ARestoredHealthShowsTheAircraftWholeAgain) {
  page().SetHealth(0.0f);
  ASSERT_EQ(destroyed(), HUD_DAMAGE_PARTS);
  // SetHealth has to rebuild the page from the health it is given; a page that only added marks
  // would keep all the parts destroyed.
  page().SetHealth(1.0f);
  EXPECT_EQ(shown(), 0);
  for (auto& s : page().systems) EXPECT_EQ(s.text.top_color, kMfdGood);
}

TEST_F(MfdTest, TheSystemsLampFlashesBelowTheIdiotLevel) {
  // The whole percent, rounded up, is compared with IDIOT_LEVEL 50, and 50 itself does not light
  // the lamp. Comparing the raw 49.5 would light it in the second case.
  page().SetHealth(0.485f);  // 49 %
  EXPECT_EQ(HudInstance().lamp_states[HUD_LAMP_SYSDMG], 1);
  page().SetHealth(0.495f);  // 50 %
  EXPECT_EQ(HudInstance().lamp_states[HUD_LAMP_SYSDMG], 0);
}

}  // namespace

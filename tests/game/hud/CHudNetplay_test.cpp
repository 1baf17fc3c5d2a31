// The kills scoreboard: its layout from the NETPLAY block and the blend, the
// rows sorted by kills, the first eight shown, and the calls of the network
// game on the program's scoreboard.
#include <gtest/gtest.h>

#include "game/hud/CHudNetplay.h"
#include "game/hud/hud_fixture.h"

namespace {

bool netplayShown(CTwoDElement& e) { return (e.display_flags & QTWOD_HIDDEN) == 0; }

// The first triple holds the starting x, y and row step, and the second the same three at the
// other end. The later triples each hold one quantity's two ends: KILLS offset 40 to 80 gives 60
// at a blend of 0.5, and font width 6 to 10 gives 8. Before any blend the current values are the
// starting ones.
TEST_F(HudTest, TheScoreboardReadsItsSixTriplesAndBlendsBetweenThem) {
  ASSERT_NO_FATAL_FAILURE(
      Layout("{ NETPLAY { { 100 40 12 } { 300 120 24 } { 40 80 0 } { 50 50 0 } { 10 18 0 } { 6 10 0 } } }"));
  ASSERT_EQ(hud_->ReadLayout("hud_v2.qrd"), 0);
  CHudNetplay& s = hud_->scoreboard;
  EXPECT_EQ(s.x.current, 100);
  EXPECT_EQ(s.row_step.current, 12);
  EXPECT_EQ(s.kills_dx.current, 40);
  EXPECT_EQ(s.font_height.current, 10);
  s.SetBlend(0.5f);
  EXPECT_EQ(s.x.current, 200);
  EXPECT_EQ(s.y.current, 80);
  EXPECT_EQ(s.kills_dx.current, 60);
  EXPECT_EQ(s.font_width.current, 8);
  s.SetBlend(1);
  EXPECT_EQ(s.row_step.current, 24);
}

// Ends as far apart as a layout's numbers go blend without overflowing.
TEST_F(HudTest, TheScoreboardBlendsEndsAtTheIntsLimits) {
  // From 80 to -2147483608 the difference is -2147483688, which is 40 past what an int holds, and
  // for y it is nearly twice an int's range.
  ASSERT_NO_FATAL_FAILURE(Layout(
      "{ NETPLAY { { 80 2147483647 0 } { -2147483608 -2147483648 0 } { 40 80 0 } { 50 50 0 } { 10 18 0 } { 6 10 0 } } }"));
  ASSERT_EQ(hud_->ReadLayout("hud_v2.qrd"), 0);
  CHudNetplay& s = hud_->scoreboard;
  s.SetBlend(1);
  // Floats just under 2^31 are 128 apart, and this bound is the nearest of them, so a blend worked
  // out in float passes too.
  EXPECT_LE(s.x.current, -2147483520);
  EXPECT_EQ(s.y.current, INT32_MIN);
  s.SetBlend(0.5f);
  // The exact middle is -1073741764. A difference wrapped in an int would turn positive and push x
  // the other way.
  EXPECT_LT(s.x.current, 0);
  EXPECT_GT(s.x.current, -1073741900);
}

// Entries are judged one by one: the first has two numbers and is dropped, the second still sets
// the far end to 300, and the 7 and the missing entries leave their defaults.
TEST_F(HudTest, AScoreboardEntryOfTheWrongShapeKeepsItsDefaults) {
  ASSERT_NO_FATAL_FAILURE(Layout("{ NETPLAY { { 100 40 } { 300 120 24 } 7 } }"));
  ASSERT_EQ(hud_->ReadLayout("hud_v2.qrd"), 0);
  const CHudNetplay& s = hud_->scoreboard;
  EXPECT_EQ(s.x.current, 0);
  EXPECT_EQ(s.x.to, 300);
  EXPECT_EQ(s.kills_dx.current, 20);
  EXPECT_EQ(s.font_height.current, 8);
}

TEST_F(HudTest, RowsGoByKillsThenTheHigherIdAndShowAtMostEight) {
  CHudNetplay& s = hud_->scoreboard;
  // The first two values are the ends of the blend and the third is the current one; with all
  // three equal, the positions below do not depend on the blend.
  s.x = {100, 100, 100};
  s.y = {40, 40, 40};
  s.row_step = {12, 12, 12};
  s.kills_dx = {30, 30, 30};
  // No entries: every row hidden, the headers untouched.
  s.Relayout();
  for (auto& r : s.rows) EXPECT_FALSE(netplayShown(r.name_text));
  EXPECT_FALSE(netplayShown(s.player_header));

  s.AddPlayer({3, "three", 0, 0x0000ff});
  s.AddPlayer({7, "seven", 0, 0x00ff00});
  s.AddPlayer({1, "one", 0, 0xff0000});
  // An update with an empty name changes the kills and keeps the name, as the first row still
  // reads "one" below.
  s.UpdatePlayer({3, "", 5, 0x0000ff});
  s.UpdatePlayer({7, "", 5, 0x00ff00});
  s.UpdatePlayer({1, "", 9, 0xff0000});
  ASSERT_EQ(s.entries.size(), 3u);
  EXPECT_EQ(s.entries[0].id, 1);
  EXPECT_EQ(s.entries[1].id, 7);
  EXPECT_EQ(s.entries[2].id, 3);
  EXPECT_STREQ(s.rows[0].name_text.Text(), "one");
  EXPECT_STREQ(s.rows[0].kills_text.Text(), "9");
  EXPECT_EQ(s.rows[1].name_text.top_color, 0x00ff00u);
  // Row i stands i + 1 steps below y, so the third row is at 40 + 36 = 76.
  EXPECT_EQ(s.rows[2].name_text.y, 40 + 3 * 12);
  EXPECT_EQ(s.rows[2].kills_text.x, 130);
  EXPECT_TRUE(netplayShown(s.player_header));
  EXPECT_STREQ(s.player_header.Text(), "Player");
  EXPECT_FALSE(netplayShown(s.rows[3].name_text));
  EXPECT_EQ(s.Leads(1), 1);
  EXPECT_EQ(s.Leads(7), 0);

  for (int id = 10; id < 17; ++id) s.AddPlayer({id, "more", 0, 0});
  ASSERT_EQ(s.entries.size(), 10u);
  for (auto& r : s.rows) EXPECT_TRUE(netplayShown(r.name_text));
  // Entries past the first eight are neither updated nor removed.
  const int32_t ninth = s.entries[8].id;
  s.UpdatePlayer({ninth, "", 50, 0});
  EXPECT_EQ(s.entries[8].id, ninth);
  EXPECT_EQ(s.entries[8].kills, 0);
  s.RemovePlayer(ninth);
  EXPECT_EQ(s.entries.size(), 10u);
  s.RemovePlayer(7);
  EXPECT_EQ(s.entries.size(), 9u);
  EXPECT_EQ(s.entries[1].id, 3);
}

TEST_F(HudTest, ANameIsCutToSixtyThreeCharactersAndShownAsItIs) {
  CHudNetplay& s = hud_->scoreboard;
  // The first 63 characters are all n, so the cut also removes the percent signs. The second
  // player's short name keeps its own, to show that a name is not taken as a format.
  const std::string name = std::string(70, 'n') + "%s%n";
  s.AddPlayer({4, name.c_str(), 0, 0});
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].name, std::string(63, 'n'));
  s.RemovePlayer(4);
  s.AddPlayer({5, "%s%n%d", 0, 0});
  EXPECT_STREQ(s.rows[0].name_text.Text(), "%s%n%d");
}

TEST_F(HudTest, TheProgramsScoreboardCallsReachTheHudRoot) {
  CHudNetplay& s = HudInstance().scoreboard;
  // This is the program's one scoreboard and not the fixture's, so entries left by other tests are
  // cleared first.
  s.entries.clear();
  s.x = {100, 300, 100};
  HudScoreboardSetBlend(0.5f);
  EXPECT_EQ(s.x.current, 200);
  EXPECT_EQ(HudScoreboardLocalLeads(), 0);
  HudScoreboardAdd({2, "two", 0, 0});
  HudScoreboardUpdate({2, "two", 4, 0});
  EXPECT_EQ(s.entries[0].kills, 4);
  HudScoreboardTick(0.1f);
  HudScoreboardRemove(2);
  EXPECT_TRUE(s.entries.empty());
}

}  // namespace

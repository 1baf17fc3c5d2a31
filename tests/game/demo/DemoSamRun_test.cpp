// The demo mission's SAM site against the player's jet, run frame by frame
// over the demo world as the program runs its node actions: the site finds
// the jet in its range, glows and fires heat seekers, each sounding the
// missile warning through the program's voices, and a flare released at
// each warning draws that missile off, so the warning stops and the jet
// flies on unhurt.
#include <algorithm>

#include "game/game_links.h"
#include "game/ai/Ai.h"
#include "game/ai/RouteGraph.h"
#include "game/ai/RouteRecords.h"
#include "game/demo/demo_player.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/weapons/Weapons.h"
#include "game/world/PlayerTuning.h"
#include "qClass/kwList.h"
#include "qUtil/qUtlTimer.h"
#include "qSound/qSound.h"
#include "qWeapon/qWeapon.h"
#include "missile_warning.h"

namespace {

class DemoSamRun : public DemoPlayerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoPlayerTest::SetUp());
    ASSERT_EQ(qRdrOpenArchive("qbd\\c1\\m01\\qrdr.qbd", 1), 1);
    ASSERT_NO_FATAL_FAILURE(LoadDemoAnimations());
    // The sounds as the flight loads them: the jet's set-up finds its warning among them.
    qSndInit(nullptr);
    ASSERT_EQ(qSndLoadConfig(nullptr, "sounds.qrd"), 1);
    ASSERT_EQ(qSndLoadSet("COMMON"), 1);
    qWepInit();
    LoadWeapons(demo_.world, "weapons.qrd", 0);
    ASSERT_NE(SetUpJetOnDeck(), nullptr);
    ResetTurrets();
    ReadTurrets("ai.qrd");
    StartDecoys();
    ResetVoices();
    g_vehicle_clock = 0;
  }
  void TearDown() override {
    FlushVoices();
    ResetVoices();
    g_player_tuning = PlayerTuning{};  // its sounds go with the device
    FreeDecoys();
    FreeTurrets();
    qWepUnload();
    ai_calls = ProgramLinks().ai;
    qutl_frame_time = 0;
    g_vehicle_clock = 0;
    DemoPlayerTest::TearDown();
  }
};

TEST_F(DemoSamRun, TheSiteFiresAtTheJetAndEachFlareDrawsTheMissileOff) {
  CVehicle* jet = g_player_vehicle;
  jet->team = TEAM_ALLIED;  // as the mission's placement makes it
  ASSERT_EQ(TurretCount(), 2);
  const Turret* sam = TurretAt(1);
  ASSERT_STREQ(sam->node->desc, "sam_01");
  ASSERT_NE(g_player_tuning.locked_on_us_sg, nullptr);
  // Level at 150, from above the site eastward at 60 units a second: each
  // missile chases the jet from behind, where its flares fall.
  const Vec3 from = {-1700, 150, -1650};
  const Vec3 velocity = {60, 0, 0};
  const float health = jet->health;
  constexpr float kDt = 1.0f / 30;
  qutl_frame_time = kDt;
  // The pilot answers each new warning with a flare; a warning lasts as long
  // as a missile homes on the jet.
  int flares = 0, longest = 0, run = 0;
  for (int frame = 0; frame < 20 * 30; ++frame) {
    // The test flies the jet: every frame starts it on its line.
    const float t = frame * kDt;
    jet->position = {from.x + velocity.x * t, from.y, from.z};
    jet->target_point = jet->position;
    jet->velocity = velocity;
    jet->matrix.t = jet->position;
    kwListRunFrame();
    // As the in-game frame ends.
    AdvanceVoiceClock(kDt);
    ExpireDecoys();
    if (!MissileWarningSounds()) {
      run = 0;
      continue;
    }
    if (run++ == 0) {
      ReleaseCountermeasure(jet, 1, 4.0f, 250000);
      ++flares;
    }
    longest = std::max(longest, run);
  }
  EXPECT_GE(sam->shots, 2) << "the site fires every 4 s while the jet is in range";
  EXPECT_GE(flares, 2);
  EXPECT_LE(longest, 2) << "a missile kept homing on the jet after a flare";
  EXPECT_EQ(jet->health, health);
}

}  // namespace

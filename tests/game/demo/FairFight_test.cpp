// The first mission as a fair fight, in the whole program: each case a
// child process in a mirror of the run tree on the manual clock. The gun
// site's burst is the same at any frame rate; the patrol, left alone,
// never flies into itself or the sea; a crash is one loss; the HUD the
// player had flies on after the launch however the loadout page and the
// catapult meet; one key at the briefing's prompt starts the mission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "game/app/Vantir2Calls.h"
#include "game/frontend/Briefing.h"
#include "game/frontend/Debrief.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "program_child.h"
#include "qTwoD/CTwoDElement.h"
#include "qUtil/qUtlTimer.h"
#include "recorded_flight.h"
#include "test_pilot.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace fair_fight_test {

namespace fs = std::filesystem;

// The child's exit codes: 0, no flight, or the check's failed step.
constexpr int kOk = 0, kNoFlight = 2;

// The program in a child in its own mirror; what the child wrote to
// "record.txt" ("name value" lines) and the output log's mission lines.
struct ChildRun {
  std::map<std::string, std::string> values;
  std::string events;
  std::string Value(const std::string& name) const {
    const auto at = values.find(name);
    return at == values.end() ? "(none)" : at->second;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (size_t at = events.find(event); at != std::string::npos; at = events.find(event, at + 1)) ++n;
    return n;
  }
};

ChildRun runChild(const std::function<int(const fs::path&)>& child,
                  const std::function<void(const fs::path&)>& prepare = {}) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  if (prepare) prepare(mirror.path());
  EXPECT_EXIT(std::_Exit(child(mirror.path())), ::testing::ExitedWithCode(kOk), "");
  ChildRun run;
  std::ifstream record(mirror.path() / "record.txt");
  for (std::string line; std::getline(record, line);)
    if (const size_t space = line.find(' '); space != std::string::npos)
      run.values[line.substr(0, space)] = line.substr(space + 1);
  std::ifstream out(mirror.path() / "game" / "kelvo.out");
  for (std::string line; std::getline(out, line);)
    if (line.rfind("mission ", 0) == 0) run.events += line + '\n';
  return run;
}

void writeRecord(const fs::path& mirror, const std::map<std::string, std::string>& values) {
  std::ofstream out(mirror / "record.txt");
  for (const auto& [name, value] : values) out << name << ' ' << value << '\n';
}

bool hudShown() {
  CHud& hud = HudInstance();
  return HudGetViewId() != HUD_VIEW_NONE && hud.active && hud.current_view && hud.current_view->active;
}

// ---- The gun site's burst at a frame rate ----

// The frame of the case's rate, on the manual clock (as the repeatable run
// moves it at 30 frames a second).
uint64_t g_frame_us = kRunFrameMicros;
float frameAtTheRate() {
  platClockAdvance(g_frame_us);
  ::qUtlTimerUpdate();
  qutl_frame_time = static_cast<float>(g_frame_us) / 1e6f;
  return qutl_frame_time;
}

Turret* gunSite() {
  for (int i = 0; i < TurretCount(); ++i)
    if (Turret* t = TurretAt(i); t && t->node && std::string(t->node->desc) == "aaa_01") return t;
  return nullptr;
}

// The jet held still in the air beside the gun site, its health made whole
// before each frame: the site's first burst at it, its shots and the damage
// they did.
int gunSiteBurst(const fs::path& mirror, int fps) {
  ProgramChildStart(mirror);
  g_frame_us = 1000000 / static_cast<uint64_t>(fps);
  vantir2_calls.qUtlTimerUpdate = frameAtTheRate;
  Vantir2App app;
  if (!ProgramFastStartToDeck(app) || !g_player_vehicle) return kNoFlight;
  Turret* site = gunSite();
  if (!site || !site->alive || site->burst <= 0) return 10;
  CVehicle* jet = g_player_vehicle;
  const Vec3 beside = {site->position.x + 60, site->position.y + 40, site->position.z + 60};
  int shots_at_start = -1;
  float burst_start = 0, damage = 0;
  const int frames = 8 * fps;
  for (int i = 0; i < frames; ++i) {
    jet->position = beside;
    jet->velocity = {0, 0, 0};
    jet->health = jet->health_max;
    const int shots = site->shots;
    if (!ProgramFrames(app, 1)) return 11;
    if (jet->state == VEHICLE_DEAD) return 12;
    if (shots_at_start < 0 && site->shots > shots) {
      shots_at_start = shots;
      burst_start = g_vehicle_clock - g_vehicle_dt;
    }
    if (shots_at_start < 0) continue;
    if (g_vehicle_clock - burst_start > site->burst - 1e-3f) break;
    damage += jet->health_max - jet->health;
  }
  if (shots_at_start < 0) return 13;
  writeRecord(mirror, {{"shots", std::to_string(site->shots - shots_at_start)},
                       {"damage", std::to_string(static_cast<int>(damage + 0.5f))},
                       {"burst", std::to_string(site->burst)},
                       {"interval", std::to_string(site->fire_interval)},
                       {"shell", std::to_string(site->weapon ? site->weapon->damage : 0.0f)}});
  return kOk;
}

TEST(FairFight, TheGunSitesBurstFiresTheSameShotsAndDamageAt30And120FramesASecond) {
  const ChildRun slow = runChild([](const fs::path& m) { return gunSiteBurst(m, 30); });
  const ChildRun fast = runChild([](const fs::path& m) { return gunSiteBurst(m, 120); });
  const int shots = std::atoi(slow.Value("shots").c_str());
  // The burst's length over the fire interval, the first shot included.
  const float burst = std::strtof(slow.Value("burst").c_str(), nullptr);
  const float interval = std::strtof(slow.Value("interval").c_str(), nullptr);
  ASSERT_GT(interval, 0.0f);
  EXPECT_NEAR(shots, burst / interval, 1.0) << slow.events;
  EXPECT_EQ(fast.Value("shots"), slow.Value("shots")) << fast.events;
  // The damage a burst does stays within its shots' worth at either rate.
  const float most = static_cast<float>(shots) * std::strtof(slow.Value("shell").c_str(), nullptr);
  for (const ChildRun* run : {&slow, &fast}) {
    const float damage = std::strtof(run->Value("damage").c_str(), nullptr);
    EXPECT_GT(damage, 0.0f) << run->events;
    EXPECT_LE(damage, most + 0.5f) << run->events;
  }
}

// ---- The patrol left alone ----

// Before the program is made: the child's run with the generator from
// `seed`, a stick for the test pilot attached.
void childForThePilot(const fs::path& mirror, uint32_t seed) {
  ProgramChildStart(mirror);
  InstallRepeatableHooks(seed);
  std::ofstream(mirror / "keys.txt", std::ios::app) << InputScript().Stick(0).Text();
}

// The fast start by the software renderer; false when it did not start.
bool fastStart(Vantir2App& app) {
  app.options.start = CMD_FAST_START;
  app.options.commands.push_back({CMD_SOFTWARE});
  return app.InitInstance();
}

// The test pilot off the catapult, circling the carrier under the patrol's
// corner for 90 s and firing nothing; the enemy aircraft that came down
// unhurt by any weapon, a "name health" line each.
int orbitNearThePatrol(const fs::path& mirror, uint32_t seed) {
  childForThePilot(mirror, seed);
  Vantir2App app;
  if (!fastStart(app)) return kNoFlight;
  ProgramTakeoff takeoff;
  auto pass = [&] { return ProgramFrames(app, 1); };
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i) {
    takeoff.BeforePass();
    if (!pass()) return kNoFlight;
  }
  TestPilot pilot(PilotPlan::Orbit);
  std::string fell;
  std::map<CVehicle*, bool> hurt;
  float launched_at = -1;
  for (int i = 0; i < 200 * 30; ++i) {
    if (!takeoff.BeforePass() && app.GetCurrentState() == &app.in_game_state) pilot.Fly();
    if (!pass()) return 10;
    const CVehicle* jet = g_player_vehicle;
    if (!jet) return 11;
    if (launched_at < 0 && jet->catapult_launched && jet->surface_class == SURFACE_NONE) launched_at = g_vehicle_clock;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
      if (v == jet || v->team <= TEAM_ALLIED || (v->mode != MODE_JET && v->mode != MODE_HELI)) continue;
      if (v->state != VEHICLE_DEAD) {
        hurt[v] = hurt[v] || v->health < v->health_max;
      } else if (!hurt[v] && fell.find(v->node_name) == std::string::npos) {
        fell += v->node_name + " ";
        hurt[v] = true;
      }
    }
    if (launched_at >= 0 && g_vehicle_clock - launched_at >= 90) break;
  }
  writeRecord(mirror, {{"launched", launched_at >= 0 ? "1" : "0"},
                       {"fell", fell.empty() ? "none" : fell},
                       {"jet_alive", g_player_vehicle->state != VEHICLE_DEAD ? "1" : "0"}});
  return kOk;
}

class FairFightPatrol : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FairFightPatrol, NoEnemyAircraftComesDownUnlessAWeaponHitIt) {
  const uint32_t seed = GetParam();
  const ChildRun run = runChild([seed](const fs::path& m) { return orbitNearThePatrol(m, seed); });
  EXPECT_EQ(run.Value("launched"), "1") << run.events;
  EXPECT_EQ(run.Value("fell"), "none") << run.events;
  EXPECT_EQ(run.Count("crash: fighter"), 0) << run.events;
  EXPECT_EQ(run.Count("crash: heli"), 0) << run.events;
}

INSTANTIATE_TEST_SUITE_P(FairFight, FairFightPatrol, ::testing::Range(1u, 11u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

// ---- One crash, one loss ----

// The test pilot off the catapult and nosed into the sea; the frames run
// on until the debrief has shown: its allied aircraft lost, in all and by
// the player.
int diveIntoTheSea(const fs::path& mirror) {
  childForThePilot(mirror, kRunRandomStart);
  Vantir2App app;
  if (!fastStart(app)) return kNoFlight;
  ProgramTakeoff takeoff;
  TestPilot pilot(PilotPlan::Dive);
  int debrief_frames = 0;
  for (int i = 0; i < 120 * 30 && debrief_frames < 30; ++i) {
    if (!takeoff.BeforePass() && app.GetCurrentState() == &app.in_game_state) pilot.Fly();
    if (!ProgramFrames(app, 1)) return 10;
    if (app.GetCurrentState() == &g_debrief_state) ++debrief_frames;
  }
  CDebriefScreen* page = g_debrief_state.Page();
  if (!debrief_frames || !page) return 11;
  writeRecord(mirror, {{"allied_aircraft_lost", page->counts[8].Text()},
                       {"lost_by_the_player", page->counts[9].Text()}});
  return kOk;
}

TEST(FairFight, ACrashIntoTheSeaIsOneLossAndOneCrashLine) {
  const ChildRun run = runChild(diveIntoTheSea);
  EXPECT_EQ(run.Count("crash: the player"), 1) << run.events;
  EXPECT_EQ(run.Count("the debrief: mission lost, the jet crashed"), 1) << run.events;
  EXPECT_EQ(run.Value("allied_aircraft_lost"), "1");
  EXPECT_EQ(run.Value("lost_by_the_player"), "1");
}

// ---- The HUD after the launch ----

// The README's input-script example, made by its own shell loop into the
// mirror's key script.
void readmeKeys(const fs::path& mirror) {
  std::ifstream readme(fs::path(KELVO_SOURCE_DIR) / "README.md");
  std::string loop, line;
  bool inside = false;
  while (std::getline(readme, line)) {
    if (line.rfind("      for ms in ", 0) == 0) inside = true;
    if (!inside) continue;
    loop += line.substr(std::min<size_t>(6, line.size())) + '\n';
    if (line.find("> /tmp/keys.txt") != std::string::npos) break;
  }
  ASSERT_NE(loop.find("> /tmp/keys.txt"), std::string::npos) << "no input-script example in the README";
  loop.replace(loop.find("/tmp/keys.txt"), 13, (mirror / "keys.txt").string());
  ASSERT_EQ(std::system(loop.c_str()), 0) << loop;
}

// The README's flight: 20 s of the fast start on its keys, as its command
// line runs it.
int readmeFlight(const fs::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  app.options.start = CMD_FAST_START;
  if (!app.InitInstance()) return kNoFlight;
  const uint64_t end = 20000 * 1000;
  while (platTimeMicros() < end)
    if (!ProgramFrames(app, 1)) return 10;
  if (!g_player_vehicle || !g_player_vehicle->catapult_launched) return 11;
  writeRecord(mirror, {{"hud", hudShown() ? "1" : "0"}, {"view", std::to_string(HudGetViewId())}});
  return kOk;
}

TEST(FairFight, TheReadmesInputScriptFliesOffTheCatapultWithTheHudShown) {
  const ChildRun run = runChild(readmeFlight, readmeKeys);
  EXPECT_NE(run.Count("launch: the player leaves the catapult"), 0) << run.events;
  EXPECT_EQ(run.Value("hud"), "1") << "HUD view " << run.Value("view");
}

// Space held from the flight's start until the loadout page has opened
// over it, then Takeoff; the flight after the launch.
int spaceThroughTheLoadout(const fs::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  auto frames = [&](int n) { return ProgramFrames(app, n); };
  app.options.start = CMD_FAST_START;
  app.options.commands.push_back({CMD_SOFTWARE});
  if (!ProgramFlightStart(app, frames)) return kNoFlight;
  platDIScriptKey(kSpace, true);
  int open_for = -1;
  for (int i = 0; i < 120 && open_for < 5; ++i) {
    if (!frames(1)) return 10;
    CLoadoutScreen* page = g_loadout_state.Page();
    if (page && page->active) ++open_for;
  }
  platDIScriptKey(kSpace, false);
  if (open_for < 0) return 11;
  ProgramTakeoff takeoff;
  for (int i = 0; i < 300; ++i) {
    takeoff.BeforePass();
    if (!frames(1)) return 12;
  }
  const CVehicle* jet = g_player_vehicle;
  if (!jet || !jet->catapult_launched || jet->surface_class != SURFACE_NONE) return 13;
  writeRecord(mirror, {{"hud", hudShown() ? "1" : "0"}, {"view", std::to_string(HudGetViewId())}});
  return kOk;
}

TEST(FairFight, SpaceHeldThroughTheLoadoutsOpeningFliesWithTheHudShown) {
  const ChildRun run = runChild(spaceThroughTheLoadout);
  EXPECT_NE(run.Count("launch: the player leaves the catapult"), 0) << run.events;
  EXPECT_EQ(run.Value("hud"), "1") << "HUD view " << run.Value("view");
}

// ---- The briefing's prompt ----

// No keys but one: a press when the briefing's "Press any key" has shown
// for a third of a second, watched at each of the briefing's frames (their
// time step). The clock at the press and at the flight's start.
uint64_t g_pressed_us = 0;
int g_prompt_frames = 0;
float (*g_frame_step)() = nullptr;
float promptFrame() {
  CBriefingScreen* screen = BriefingScreen();
  const bool prompting = screen && !screen->commands.empty() && screen->current + 1 == screen->commands.size() &&
                         !(screen->prompt.display_flags & QTWOD_HIDDEN);
  if (prompting) ++g_prompt_frames;
  if (prompting && g_prompt_frames == 10) {
    platDIScriptKey(kSpace, true);
    g_pressed_us = platTimeMicros();
  }
  if (g_prompt_frames == 13) platDIScriptKey(kSpace, false);
  return g_frame_step();
}

int oneKeyAtThePrompt(const fs::path& mirror) {
  ProgramChildStart(mirror);
  // The window closes a minute on: a key wait left waiting ends there.
  setenv("KELVO_QUIT_AFTER_MS", "60000", 1);
  std::ofstream(mirror / "keys.txt", std::ios::trunc) << "";
  g_frame_step = vantir2_calls.qUtlTimerUpdate;
  vantir2_calls.qUtlTimerUpdate = promptFrame;
  Vantir2App app;
  if (!fastStart(app)) return kNoFlight;
  for (int i = 0; i < 100000 && app.in_game_state.flight_seconds <= 0; ++i)
    if (!ProgramFrames(app, 1)) break;
  writeRecord(mirror, {{"pressed", g_pressed_us ? "1" : "0"},
                       {"flying", app.in_game_state.flight_seconds > 0 && platMainWindow() ? "1" : "0"},
                       {"wait_ms", std::to_string((platTimeMicros() - g_pressed_us) / 1000)}});
  return kOk;
}

TEST(FairFight, OneKeyAtTheBriefingsPromptStartsTheMission) {
  const ChildRun run = runChild(oneKeyAtThePrompt);
  ASSERT_EQ(run.Value("pressed"), "1");
  EXPECT_EQ(run.Value("flying"), "1");
  // The flight begins within a second of the key, not at the window's end.
  EXPECT_LT(std::atoi(run.Value("wait_ms").c_str()), 1000) << run.events;
}

}  // namespace fair_fight_test

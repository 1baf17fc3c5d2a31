// What happens in a flight, in the whole program: a child process in a
// mirror of the run tree, started by the fast start and flown on the manual
// clock with keys pressed on the platform's scripted input; the game's state
// is read between the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "game/flight/FlightModel.h"
#include "game/flight/GroundContact.h"
#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudAimpoint.h"
#include "game/hud/CHudInset.h"
#include "game/hud/CHudSpeed.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/Commands.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/PlayerTuning.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionStats.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "program_child.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwQuery.h"
#include "qClass/kwTransform.h"
#include "qImage/qImage.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWeapon.h"
#include "missile_warning.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace flight_in_play_test {

// DIK codes.
constexpr int kLeftCtrl = 29, kKeyZ = 44, kKeyV = 47, kLeftShift = 42, kF8 = 66, kF9 = 67, kF10 = 68;

// The child's exit codes: 0 when the check held, 1 when it failed, 2 when
// the program never reached the flight.
enum : int { kHeld = 0, kFailed = 1, kNoFlight = 2 };

// Frames of the program; a page pushed over the flight (the loadout on the
// deck) is left at once. The pages read the clock themselves.
bool frames(Vantir2App& app, int count) {
  return ProgramFramesPastLoadout(app, count);
}

// A key pressed for a few frames, then let go for a few.
void press(Vantir2App& app, int dik, int with = 0) {
  ProgramPressKey([&](int n) { return frames(app, n); }, dik, with);
}

// The program from the fast start to the jet on the carrier's deck, then
// the check, whose result is the child's exit code.
int onTheDeck(const std::filesystem::path& mirror, const std::function<bool(Vantir2App&)>& check,
              bool joystick = false) {
  ProgramChildStart(mirror);
  Vantir2App app;
  if (joystick) {
    platDIScriptAttachJoystick({});
    app.options.commands.push_back({CMD_JOYSTICK, 1});
  }
  if (!ProgramFastStartFlight(app, [&](int n) { return frames(app, n); })) return kNoFlight;
  if (!frames(app, 30) || !g_player_vehicle) return kNoFlight;
  const bool held = check(app);
  app.ExitInstance();
  return held ? kHeld : kFailed;
}

void expectHeld(const std::function<bool(Vantir2App&)>& check, bool joystick = false) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(onTheDeck(mirror.path(), check, joystick)), ::testing::ExitedWithCode(kHeld), "");
}

Vec3 forwardOf(const CVehicle* v) { return {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]}; }

// A vehicle held at a point: its position, its matrix and its aim point.
void holdAt(CVehicle* v, const Vec3& p) {
  v->position = p;
  v->matrix.t = p;
  v->target_point = {p.x + v->target_offset.x, p.y + v->target_offset.y, p.z + v->target_offset.z};
  v->velocity = {0, 0, 0};
}

// The enemy aircraft of the mission, alive.
std::vector<CVehicle*> enemyAircraft() {
  std::vector<CVehicle*> found;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->team >= TEAM_ENEMY && v->state != VEHICLE_DEAD && v->domain == DOMAIN_AIR) found.push_back(v);
  return found;
}

// Z steps the player's target forward, Shift+Z back, among the enemies
// in front of the jet.
TEST(FlightInPlay, ZAndShiftZStepTheTarget) {
  expectHeld([](Vantir2App& app) {
    std::vector<CVehicle*> enemies = enemyAircraft();
    if (enemies.size() < 2) return false;
    CVehicle* jet = g_player_vehicle;
    const Vec3 f = forwardOf(jet);
    auto hold = [&] {
      for (size_t i = 0; i < 2; ++i) {
        const float side = i ? 20.0f : -20.0f;
        holdAt(enemies[i], {jet->position.x + f.x * 400 + f.z * side, jet->position.y + 30,
                            jet->position.z + f.z * 400 - f.x * side});
      }
    };
    auto step = [&](int with) {
      hold();
      press(app, kKeyZ, with);
      hold();
      frames(app, 1);
      return CurrentTarget();
    };
    for (int i = 0; i < 5; ++i) {
      hold();
      frames(app, 1);
    }
    TargetRef* first = CurrentTarget();
    if (!first) return false;
    TargetRef* next = step(0);
    TargetRef* back = step(kLeftShift);
    return next && next != first && back == first;
  });
}

// The nodes hanging under the player's pylons.
int storeNodes() {
  int n = 0;
  for (const Pylon& p : g_player_vehicle->pylons)
    for (Node* pylon : p.pylon_nodes)
      if (pylon) n += pylon->child_count;
  return n;
}

// Restart Mission on the mission menu hangs the jet's stores afresh, not
// beside the old ones.
TEST(FlightInPlay, ARestartHangsOneSetOfStores) {
  expectHeld([](Vantir2App& app) {
    const int before = storeNodes();
    if (before == 0) return false;
    for (int restart = 0; restart < 2; ++restart) {
      press(app, kEscape);
      if (!g_main_menu_state.Current()) return false;
      g_main_menu_state.Current()->restart_mission.OnClick();
      if (!frames(app, 90) || app.GetCurrentState() != &app.in_game_state || !g_player_vehicle) return false;
    }
    return storeNodes() == before;
  });
}

// The first vehicle that a generator releases, alive; null when none comes
// within a minute.
CVehicle* firstReleased(Vantir2App& app) {
  for (int i = 0; i < 60 * 30; ++i) {
    if (!frames(app, 1)) return nullptr;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->generator && v->state != VEHICLE_DEAD) return v;
  }
  return nullptr;
}

// A generator's vehicle freed while it still lives leaves the generator one
// vehicle fewer, so that it releases another.
TEST(FlightInPlay, AGeneratorsVehicleFreedAliveIsNoLongerCounted) {
  expectHeld([](Vantir2App& app) {
    CVehicle* released = firstReleased(app);
    if (!released) return false;
    CEnemyGenerator* g = released->generator;
    const int live = g->live;
    DestroyVehicle(released);
    return g->live == live - 1;
  });
}

// F9 or F10 puts the aim point away with the outside view; F8 back to the
// chase view brings it back.
TEST(FlightInPlay, BackFromAnOutsideViewTheAimPointShows) {
  expectHeld([](Vantir2App& app) {
    for (int i = 0; i < 3 && GetViewType() != VIEW_CHASE; ++i) press(app, kF8);
    if (GetViewType() != VIEW_CHASE) return false;
    for (const int outside : {kF9, kF10}) {
      press(app, outside);
      if (g_hud_aim.aimpoint_shown) return false;
      press(app, kF8);
      if (GetViewType() != VIEW_CHASE || !g_hud_aim.aimpoint_shown) return false;
    }
    return true;
  });
}

// Every voice that may sound at once has its own id: the missile warning,
// the lock tone, the set-up's warning, each type's cannon and shells.
TEST(FlightInPlay, EveryWarningAndGunSoundsUnderItsOwnVoice) {
  expectHeld([](Vantir2App&) {
    std::vector<int> ids = {g_player_tuning.locked_on_us_voice_id, g_player_tuning.locked_on_them_voice_id,
                            g_setup.warning_voice_id};
    for (const auto& type : g_vehicle_types) {
      if (type->cannon_sound) ids.push_back(type->cannon_voice_id);
      for (const WeaponSlot& slot : type->weapon_slots)
        if (slot.shell_sound) ids.push_back(slot.shell_voice_id);
    }
    std::sort(ids.begin(), ids.end());
    return ids.size() >= 3 && std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  });
}

// The objective view shows the objective's second line in the inset.
TEST(FlightInPlay, TheObjectiveViewWritesItsSecondLineInTheInset) {
  expectHeld([](Vantir2App& app) {
    // What the marker view wrote there goes first.
    HudSetInsetText("", 0);
    CycleObjectiveView();
    frames(app, 2);
    const CHud& hud = HudInstance();
    if (GetWindowCameraMode() != 5 || !hud.current_view) return false;
    const int viewed = g_mission.viewed_objective;
    return viewed >= 0 && std::string(hud.current_view->GetInset()->text_buffer) == g_mission.objectives[viewed].lines[1] &&
           !g_mission.objectives[viewed].lines[1].empty();
  });
}

// The generator that an objective wakes is found on the mission's first
// load, which reads the objectives before it loads the generators.
TEST(FlightInPlay, AnObjectiveFindsItsGeneratorOnTheFirstLoad) {
  expectHeld([](Vantir2App&) {
    for (int i = 0; i < g_mission.objective_count; ++i)
      if (g_mission.objectives[i].wakeup_generator == "hangar_01") return FindEnemyGenerator("hangar_01") != nullptr;
    return false;
  });
}

// The jet flown into the roof of the bunker: the jet is lost, and the
// bunker takes the crash's blow.
TEST(FlightInPlay, FlownIntoTheBunkerTheJetDamagesIt) {
  expectHeld([](Vantir2App& app) {
    Node* bunker = kwListFindNode(KW_LIST_ALL, "bam_healthy");
    if (!bunker) return false;
    const TargetRef ref{TARGET_GROUND, bunker};
    const float before = ref.HealthRatio();
    Vec3 roof;
    kwNodeGetWorldPosition(bunker, &roof);
    CVehicle* jet = g_player_vehicle;
    jet->catapult_launched = true;
    jet->surface_class = SURFACE_NONE;
    holdAt(jet, {roof.x, roof.y + 10, roof.z});
    for (Vec3& p : jet->contact_prev_points) p = jet->position;
    jet->velocity = {0, -60, 0};
    for (int i = 0; i < 10 && jet->state != VEHICLE_DEAD; ++i) frames(app, 1);
    return jet->state == VEHICLE_DEAD && before > 0 && ref.HealthRatio() < before;
  });
}

// Shot down while blacking out: the blackout and the redout go with the jet.
TEST(FlightInPlay, ShotDownTheBlackoutEnds) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    g_blackout_level = g_redout_level = 0.8f;
    KWHit hit{};
    hit.node = g_setup.player_healthy;
    hit.point = jet->position;
    qWepDispatchHit(qWepFind("wep_12"), nullptr, jet->position, &hit, 10 * jet->health_max);
    frames(app, 2);
    return jet->state == VEHICLE_DEAD && g_blackout_level == 0 && g_redout_level == 0;
  });
}

// A tank that drives into a vehicle parked inert (state 3, not destroyed)
// shoves it instead of passing through.
TEST(FlightInPlay, ATankShovesAVehicleParkedInItsWay) {
  expectHeld([](Vantir2App& app) {
    CVehicle* tank = firstReleased(app);
    if (!tank || tank->mode != MODE_TANK) return false;
    for (int i = 0; i < 60 * 30 && tank->on_path; ++i) frames(app, 1);
    std::vector<CVehicle*> parked = enemyAircraft();
    if (tank->on_path || parked.empty()) return false;
    // Awake wherever the jet is.
    tank->activation_zone = {1e9f, 1e4f, -1e4f};
    CVehicle* x = parked[0];
    x->state = VEHICLE_DEAD;
    x->side_speed = x->drive_speed = x->climb_speed = 0;
    for (int i = 0; i < 10 * 30; ++i) {
      // Kept just ahead of the tank's nose, wherever it turns.
      if (i < 2) {
        holdAt(x, {tank->position.x + tank->forward.x * 5, tank->position.y + 0.5f, tank->position.z + tank->forward.z * 5});
        kwObject3DSetMatrix(x->node, &x->matrix);
      }
      frames(app, 1);
      if (x->side_speed != 0 || x->drive_speed != 0) return true;
    }
    return false;
  });
}

// Every vehicle's node stands in the partition zone of its zone bytes.
TEST(FlightInPlay, EveryVehicleNodeIsInItsZone) {
  expectHeld([](Vantir2App&) {
    int n = 0;
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next, ++n) {
      int zone = -1;
      if (!v->node || kwNodeGetZone(v->node, &zone) != 0 || v->zone[0] != 1 || zone != v->zone[1]) return false;
    }
    return n > 1;
  });
}

// The jet in the air, nose 45 degrees down towards the ground by the bunker.
void diveAtTheGround(CVehicle* jet) {
  const float half = -0.39269908f;  // half of -45 degrees about the right axis
  jet->orientation = {std::cos(half), std::sin(half), 0, 0};
  qMthQuatToMatrix(&jet->orientation, &jet->matrix);
  jet->catapult_launched = true;
  jet->gear_down = false;
  jet->surface_class = SURFACE_NONE;
  holdAt(jet, {-700, 100, 0});
  for (Vec3& p : jet->contact_prev_points) p = jet->position;
  jet->velocity = {0, -50, -50};
}

// The cannon fired at the ground: the window camera follows the shells.
TEST(FlightInPlay, TheWindowCameraFollowsTheCannonsShells) {
  expectHeld([](Vantir2App& app) {
    if (GetWindowCameraMode() == WINDOW_OFF) return false;
    diveAtTheGround(g_player_vehicle);
    frames(app, 1);
    platDIScriptKey(kSpace, true);
    bool tracked = false;
    for (int i = 0; i < 6 && !tracked; ++i) {
      frames(app, 1);
      tracked = GetWindowCameraMode() == WINDOW_TRACKING;
    }
    platDIScriptKey(kSpace, false);
    return tracked;
  });
}

// In the air the mouse's left button is the trigger: the cannon fires.
TEST(FlightInPlay, TheLeftMouseButtonFiresTheCannon) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    diveAtTheGround(jet);
    frames(app, 1);
    const WeaponSlot& cannon = jet->weapon_slots[jet->loadout[0]];
    const int before = cannon.rounds;
    platDIScriptMouseButton(0, true);
    frames(app, 10);
    platDIScriptMouseButton(0, false);
    frames(app, 1);
    return cannon.rounds < before;
  });
}

// Joystick button 3 moves the throttle up, as button 4 moves it down; it
// leaves the target alone.
TEST(FlightInPlay, JoystickButtonThreeIsTheThrottles) {
  expectHeld(
      [](Vantir2App& app) {
        CVehicle* jet = g_player_vehicle;
        diveAtTheGround(jet);
        jet->throttle_command = 0.5f;
        frames(app, 1);
        TargetRef* target = CurrentTarget();
        platDIScriptJoyButton(0, 2, true);
        frames(app, 15);
        platDIScriptJoyButton(0, 2, false);
        frames(app, 1);
        return jet->throttle_command > 0.6f && CurrentTarget() == target;
      },
      true);
}

// A kill names what was destroyed, as its type's title has it: an enemy
// aircraft kept on the jet's nose inside the cannon's reach falls to the
// shells the trigger fires, and the HUD says so.
TEST(FlightInPlay, AKillMessageNamesTheTypeDestroyed) {
  expectHeld([](Vantir2App& app) {
    std::vector<CVehicle*> enemies = enemyAircraft();
    if (enemies.empty()) return false;
    CVehicle* enemy = enemies[0];
    CVehicle* jet = g_player_vehicle;
    // Level at 300 over the sea, heading -z.
    PlacePlayer({0, 300, -1500}, {0, 0, 0}, 20, 0.8f);
    auto onTheNose = [&] {
      const Vec3 f = forwardOf(jet);
      holdAt(enemy, {jet->position.x + f.x * 150, jet->position.y + f.y * 150, jet->position.z + f.z * 150});
    };
    onTheNose();
    frames(app, 1);
    const WeaponSlot& cannon = jet->weapon_slots[jet->loadout[0]];
    const int before = cannon.rounds;
    platDIScriptKey(kSpace, true);
    for (int i = 0; i < 5 * 30 && enemy->state != VEHICLE_DEAD; ++i) {
      onTheNose();
      frames(app, 1);
    }
    platDIScriptKey(kSpace, false);
    if (enemy->state != VEHICLE_DEAD || cannon.rounds >= before) return false;
    return std::string(HudGetFlightReadout().last_text) == enemy->title + " destroyed" && !enemy->title.empty();
  });
}

// Flown into the sea anywhere the jet can reach, on the tiles or past them,
// the jet meets the water and is lost there: it never sinks under it, and
// the crash goes on to the debrief as a mission not won.
TEST(FlightInPlay, FlownIntoTheSeaAnywhereTheJetCrashesOnItsSurface) {
  const struct {
    const char* where;
    Vec3 at;
  } kSites[] = {{"the sea tiles east of the grass", {1300, 20, -1200}},
                {"north past the tiles", {0, 20, -3500}},
                {"west past the tiles", {-6000, 20, 500}},
                {"near the far south-east corner", {13000, 20, 13000}}};
  for (const auto& site : kSites) {
    SCOPED_TRACE(site.where);
    const Vec3 at = site.at;
    expectHeld([at](Vantir2App& app) {
      PlacePlayer(at, {-0.6f, 0, 0}, 30, 1.0f);
      float lowest = at.y;
      for (int i = 0; i < 20 * 30 && g_player_vehicle->state != VEHICLE_DEAD; ++i) {
        frames(app, 1);
        lowest = std::min(lowest, g_player_vehicle->position.y);
      }
      if (g_player_vehicle->state != VEHICLE_DEAD || lowest < -1) return false;
      for (int i = 0; i < 20 * 30 && app.GetCurrentState() != &g_debrief_state; ++i) ProgramFrames(app, 1);
      return app.GetCurrentState() == &g_debrief_state && g_debrief_values.outcome == 0 && !g_mission.IsWon();
    });
  }
}

// The cloud layer is weather, not ground: climbing through it the jet flies
// on above it.
TEST(FlightInPlay, TheJetClimbsThroughTheCloudLayer) {
  expectHeld([](Vantir2App& app) {
    Node* clouds = kwListFindNode(KW_LIST_ALL, "cloud_floor");
    if (!clouds) return false;
    Vec3 at;
    if (kwNodeGetWorldPosition(clouds, &at) != 0) return false;
    const float floor = at.y;
    PlacePlayer({0, floor - 40, -500}, {0.5f, 0, 0}, 30, 1.0f);
    frames(app, 1);
    if (!(clouds->flags & KW_ACTIVE)) return false;
    for (int i = 0; i < 10 * 30 && g_player_vehicle->position.y < floor + 40; ++i) {
      frames(app, 1);
      if (g_player_vehicle->state == VEHICLE_DEAD) return false;
    }
    return g_player_vehicle->position.y >= floor + 40;
  });
}

// A voice that is sounding.
bool sounding(QSndVoice* voice) { return voice && qSndIsPlaying(voice) == 1; }

// Flown into the sea: the countdown stops, the view turns to the wreck and
// the jet is counted lost; when the loss animation takes over, every sound of
// the flight stops, held to be resumed.
TEST(FlightInPlay, TheJetsCrashStopsTheCountdownCountsTheLossAndPausesTheSounds) {
  expectHeld([](Vantir2App& app) {
    PlacePlayer({1300, 20, -1200}, {-0.6f, 0, 0}, 30, 1.0f);
    frames(app, 5);
    CVehicle* jet = g_player_vehicle;
    QSndVoice* engine = jet->voices[0];
    const int lost = GetKillCount(KILL_AIR, 0, 1);
    const int enemies_lost = GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1);
    if (!g_mission_timer.IsRunning() || !sounding(engine) || app.in_game_state.paused_sounds) return false;
    for (int i = 0; i < 20 * 30 && jet->state != VEHICLE_DEAD; ++i) frames(app, 1);
    if (jet->state != VEHICLE_DEAD || GetViewType() != VIEW_WATCH || g_mission_timer.IsRunning()) return false;
    if (GetKillCount(KILL_AIR, 0, 1) != lost + 1 ||
        GetKillCount(KILL_AIR, 1, 0) + GetKillCount(KILL_AIR, 1, 1) != enemies_lost)
      return false;
    const float left = g_mission_timer.GetRemaining();
    // Silenced by the crash, the engine still runs until the pause.
    if (!sounding(engine)) return false;
    for (int i = 0; i < 10 * 30 && !app.in_game_state.paused_sounds; ++i) frames(app, 1);
    return app.in_game_state.paused_sounds && g_player_mission.loss_run && !sounding(engine) &&
           g_mission_timer.GetRemaining() == left && GetKillCount(KILL_AIR, 0, 1) == lost + 1;
  });
}

// Flown over the SAM site, the jet is shot at: the missile warning sounds
// while the missile homes on it; a flare (V) draws the missile off, the
// warning stops and the jet flies on unhurt.
TEST(FlightInPlay, TheSamSitesMissileSoundsTheWarningUntilAFlareDrawsItOff) {
  expectHeld([](Vantir2App& app) {
    Node* site = kwListFindNode(KW_LIST_ALL, "sam_01");
    if (!site) return false;
    Vec3 at;
    kwNodeGetWorldPosition(site, &at);
    // Level and eastward from above the site: the missile comes from
    // behind, where the flares fall.
    PlacePlayer({at.x, at.y + 150, at.z + 50}, {0, -1.5707964f, 0}, 80, 1.0f);
    CVehicle* jet = g_player_vehicle;
    const float health = jet->health;
    for (int i = 0; i < 10 * 30 && !MissileWarningSounds(); ++i) frames(app, 1);
    for (int i = 0; i < 10; ++i) {
      if (!MissileWarningSounds()) return false;
      frames(app, 1);
    }
    const int flares = jet->flares;
    press(app, kKeyV);
    if (jet->flares != flares - 1) return false;
    // For a second the missile flies on after the flare, and the warning is quiet.
    for (int i = 0; i < 30; ++i) {
      bool drawn_off = false;
      for (const IncomingMissile* m = g_incoming_missiles; m; m = m->next) {
        if (m->target == &jet->position || m->target == &jet->target_point) return false;
        drawn_off = true;
      }
      if (!drawn_off || MissileWarningSounds()) return false;
      frames(app, 1);
    }
    return jet->state != VEHICLE_DEAD && jet->health == health;
  });
}

// Slowed far below its lift in the air, the jet stalls: the HUD's stall
// lamp lights and the stall warning sounds; with speed to spare neither
// shows, and both go out once the speed is back.
TEST(FlightInPlay, AStallLightsTheLampAndSoundsTheWarning) {
  expectHeld([](Vantir2App& app) {
    const CHud& hud = HudInstance();
    auto shows = [&](bool stalled) {
      const bool lamp = HudGetFlightReadout().stall_lamp == 2 && hud.lamp_states[HUD_LAMP_STALL] == 2;
      const bool dark = HudGetFlightReadout().stall_lamp == 0 && hud.lamp_states[HUD_LAMP_STALL] == 0;
      const bool voice = NamedWarningSounds("snd_stall_warning");
      return stalled ? lamp && voice : dark && !voice;
    };
    if (!qSndFind("snd_stall_warning")) return false;
    // Level at 600 over the sea, heading -z; a second for the warning's
    // last call to run out.
    auto flyAt = [&](float speed, float throttle) {
      PlacePlayer({0, 600, -1500}, {0, 0, 0}, speed, throttle);
      return frames(app, 30) && g_player_vehicle->state != VEHICLE_DEAD;
    };
    return flyAt(20, 0.8f) && shows(false) && flyAt(4, 0) && shows(true) && flyAt(20, 0.8f) && shows(false);
  });
}

// The tank run dry on the deck before the launch: the next frames open the
// loadout page over the flight, and the throttle holds where it was.
TEST(FlightInPlay, AnEmptyTankOnTheDeckOpensTheLoadout) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    if (jet->catapult_launched || jet->surface_class != SURFACE_DECK || app.GetCurrentState() != &app.in_game_state)
      return false;
    // Asked for full power from a part throttle, as before the launch.
    jet->throttle = 0.3f;
    jet->throttle_command = 1;
    const float throttle = jet->throttle;
    jet->fuel = 0;
    for (int i = 0; i < 10 && app.GetCurrentState() != &g_loadout_state; ++i) {
      if (!ProgramFramesPastLoadout(app, 1, false) || jet->throttle != throttle || jet->throttle_command != 1)
        return false;
    }
    const CLoadoutScreen* page = g_loadout_state.Page();
    return app.GetCurrentState() == &g_loadout_state && page && page->active && !jet->catapult_launched;
  });
}

// An enemy fighter flown into the grass by the bunker is lost there and
// counted as an enemy's loss, not as the player's kill; the player flies on.
TEST(FlightInPlay, AnEnemyFighterFlownIntoTheGroundIsCountedLost) {
  expectHeld([](Vantir2App& app) {
    CVehicle* enemy = nullptr;
    for (CVehicle* v : enemyAircraft())
      if (v->mode == MODE_JET && !enemy) enemy = v;
    if (!enemy) return false;
    const int lost = GetKillCount(KILL_AIR, 1, 0), killed = GetKillCount(KILL_AIR, 1, 1);
    const int players = GetKillCount(KILL_AIR, 0, 1);
    // Nose down 45 degrees, a few lengths above the grass, diving.
    const float half = -0.39269908f;
    enemy->orientation = {std::cos(half), std::sin(half), 0, 0};
    qMthQuatToMatrix(&enemy->orientation, &enemy->matrix);
    holdAt(enemy, {-700, 12, 0});
    for (Vec3& p : enemy->contact_prev_points) p = enemy->position;
    enemy->velocity = {0, -80, -40};
    for (int i = 0; i < 5 * 30 && enemy->state != VEHICLE_DEAD; ++i) frames(app, 1);
    return enemy->state == VEHICLE_DEAD && GetKillCount(KILL_AIR, 1, 0) == lost + 1 &&
           GetKillCount(KILL_AIR, 1, 1) == killed && GetKillCount(KILL_AIR, 0, 1) == players &&
           g_player_vehicle->state != VEHICLE_DEAD;
  });
}

// The jet let down at 9 units a second, gear down, level, heading north,
// sinking gently from just too high for the ground probe: it touches down
// within a few frames on whatever lies below.
void letDown(const Vec3& above) {
  PlacePlayer(above, {0, 0, 0}, 9, 0);
  g_player_vehicle->gear_down = true;
  g_player_vehicle->gear_position = 1;
  g_player_vehicle->velocity.y = -0.3f;
}

// Touched down on the fury strip in the jet: every sound stops for the
// handover, and when the fury's flight starts the held sounds go on.
TEST(FlightInPlay, TheFuryHandoverHoldsTheSoundsUntilTheFlightStarts) {
  expectHeld([](Vantir2App& app) {
    // The demo world has no fury strip: its airstrip is taken for one.
    g_ground.soil_fury_airstrip = g_ground.soil_airstrip;
    Node* strip = kwListFindNode(KW_LIST_ALL, "airstrip_01");
    if (!strip) return false;
    Vec3 at;
    kwNodeGetWorldPosition(strip, &at);
    letDown({at.x, at.y + 1.1f, at.z});
    QSndVoice* engine = g_player_vehicle->voices[0];
    const CInGameState& flight = app.in_game_state;
    for (int i = 0; i < 5 * 30 && !flight.paused_sounds; ++i) {
      if (!sounding(engine) || g_player_vehicle->is_fury) return false;
      ProgramFramesPastLoadout(app, 1, false);
    }
    if (!flight.paused_sounds || sounding(engine) || g_player_vehicle->is_fury) return false;
    // Handed over, swapped, then flown: held all the while.
    for (int i = 0; i < 5 * 30 && !(g_player_vehicle->is_fury && g_player_vehicle->state != VEHICLE_DEAD); ++i) {
      if (!flight.paused_sounds) return false;
      ProgramFramesPastLoadout(app, 1, false);
    }
    return g_player_vehicle->is_fury && g_player_vehicle->state != VEHICLE_DEAD && !flight.paused_sounds;
  });
}

// Hooked on the carrier's wires: the carrier's landing stops the jet on its
// spot and opens the loadout; the approach flown before it is forgotten.
TEST(FlightInPlay, LandedOnTheDeckTheJetRearmsAndTheApproachIsForgotten) {
  expectHeld([](Vantir2App& app) {
    Node* wires = kwListFindNode(KW_LIST_ALL, "arrester_wires");
    Node* spot = kwListFindNode(KW_LIST_ALL, "landing_vector1");
    Node* strip = kwListFindNode(KW_LIST_ALL, "airstrip_01");
    if (!wires || !spot || !strip) return false;
    Vec3 carrier;
    kwNodeGetWorldPosition(wires, &carrier);
    // The wires lie 12.02 up on the deck, 62 to 80 units astern.
    const Vec3 wire_at = {carrier.x - 4, carrier.y + 12.02f, carrier.z + 75};
    // What an approach to the airstrip left behind.
    g_approach_target = strip;
    letDown({wire_at.x, wire_at.y + 1.04f, wire_at.z});
    CVehicle* jet = g_player_vehicle;
    bool handed = false;
    for (int i = 0; i < 5 * 30; ++i) {
      ProgramFramesPastLoadout(app, 1, false);
      handed = handed || jet->state == VEHICLE_DEAD;
      CLoadoutScreen* loadout = g_loadout_state.Page();
      if (handed && loadout && loadout->active) break;
    }
    CLoadoutScreen* loadout = g_loadout_state.Page();
    Vec3 p;
    kwNodeGetWorldPosition(spot, &p);
    const Vec3& v = jet->velocity;
    return handed && loadout && loadout->active && jet->state != VEHICLE_DEAD && v.x == 0 && v.y == 0 && v.z == 0 &&
           std::fabs(jet->position.x - p.x) < 0.01f && std::fabs(jet->position.z - p.z) < 0.01f &&
           !g_approach_target && !g_approach_valid && std::string(g_approach_site_name) == "acarrier_01";
  });
}

// Keys of the player's own for the HUD's dark and light colours, kept with
// the settings: in flight the first turns the HUD and its elements dark, the
// second light again.
TEST(FlightInPlay, StoredKeysForTheHudColoursSwitchThemInFlight) {
  constexpr int kKeyY = 21, kKeyU = 22;
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  // A run before binds them, as a settings file from elsewhere would; its
  // exit stores them.
  EXPECT_EXIT(
      {
        ProgramChildStart(mirror.path());
        Vantir2App app;
        if (!app.InitInstance()) std::_Exit(kNoFlight);
        qInSetKey1(kKeyU, CMD_HUD_DARK);
        qInSetKey1(kKeyY, CMD_HUD_LIGHT);
        app.ExitInstance();
        std::_Exit(kHeld);
      },
      ::testing::ExitedWithCode(kHeld), "");
  EXPECT_EXIT(std::_Exit(onTheDeck(mirror.path(),
                                   [](Vantir2App& app) {
                                     CHud& hud = HudInstance();
                                     if (!hud.current_view || hud.dark_mode) return false;
                                     const HudColors light = hud.current;
                                     const CHudElement& speed = *hud.current_view->GetSpeed();
                                     press(app, kKeyU);
                                     if (hud.dark_mode != 1 || hud.current.rgb != hud.dark_norm.rgb ||
                                         hud.current.rgb == light.rgb || speed.colors.rgb != hud.current.rgb)
                                       return false;
                                     press(app, kKeyY);
                                     return hud.dark_mode == 0 && hud.current.rgb == light.rgb &&
                                            speed.colors.rgb == light.rgb;
                                   })),
              ::testing::ExitedWithCode(kHeld), "");
}

bool same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The station's missile fired unguided (Shift held) while diving at the
// ground: the newest of its projectiles, or null when none left within a
// few frames; `aim` is the gun aim point it was fired with.
Projectile* fireUnguided(Vantir2App& app, WeaponDef* w, Vec3* aim) {
  Projectile* before = w->active;
  platDIScriptKey(kLeftShift, true);
  platDIScriptKey(kLeftCtrl, true);
  for (int i = 0; i < 6 && w->active == before; ++i) {
    // The shot of the next frame takes the point the last frame found.
    *aim = g_aim_point;
    frames(app, 1);
  }
  platDIScriptKey(kLeftCtrl, false);
  platDIScriptKey(kLeftShift, false);
  return w->active != before ? w->active : nullptr;
}

// A homing missile fired without a lock homes on a copy of the gun aim
// point, its own for each shot, and flies its first step at the launcher's
// speed, not at its own from nought.
TEST(FlightInPlay, AnUnguidedHomingMissileHomesOnACopyOfTheGunAimPoint) {
  expectHeld([](Vantir2App& app) {
    CVehicle* jet = g_player_vehicle;
    WeaponDef* w = qWepFind("wep_04");
    if (!w || !(w->flags & QWEP_HOMING) || jet->pylons[0].weapon != w || jet->selected_station != 0) return false;
    diveAtTheGround(jet);
    frames(app, 2);
    if (!g_aim_hit || !jet->lock_target_position) return false;
    Vec3 aim;
    Projectile* p = fireUnguided(app, w, &aim);
    if (!p || !p->target_position || p->target_position == &g_aim_point || p->target_velocity ||
        !same(*p->target_position, aim))
      return false;
    const float launcher = qMthVecLength(jet->velocity);
    frames(app, 1);
    if (!(p->time > 0) || !(qMthVecLength(p->velocity) > 0.9f * launcher) || !(p->speed < 0.1f * launcher)) return false;
    // The aim point moves on with the jet; the copy stays where it was.
    if (same(g_aim_point, aim) || !same(*p->target_position, aim)) return false;
    // The next shot, once the station may fire again, from the same dive.
    const Vec3* first_copy = p->target_position;
    for (int i = 0; i < 60; ++i) {
      diveAtTheGround(jet);
      frames(app, 1);
    }
    Vec3 second_aim;
    Projectile* second = fireUnguided(app, w, &second_aim);
    return second && second->target_position && second->target_position != first_copy &&
           same(*second->target_position, second_aim) && same(*first_copy, aim);
  });
}

Vec3 rowOf(const Matrix34& m, int i) { return {m.r[i][0], m.r[i][1], m.r[i][2]}; }

// A shell of ten points fired at a vehicle of the mission from its right,
// 45 degrees down onto the top of its body: the hit pushes it along the
// shell's path, in its own frame, by the hit's damage; a tank on the ground
// slides that way.
TEST(FlightInPlay, AHitPushesTheVehicleAlongTheShellsPath) {
  for (const char* name : {"tank_a_01", "ship_a_01", "fighter_a_01"}) {
    SCOPED_TRACE(name);
    expectHeld([name](Vantir2App& app) {
      CVehicle* v = nullptr;
      for (CVehicle* x = g_vehicle_list.first; x; x = x->next)
        if (x->node_name == name) v = x;
      if (!v || v->state == VEHICLE_DEAD || !v->node) return false;
      // The top of its body, straight down onto it. The shell starts above
      // and beside it, outside the hull: a face stops only a shell that
      // reaches it from outside, and 8 units from the middle is inside.
      Vec3 ends[2] = {{v->position.x, v->position.y + 40, v->position.z}, {v->position.x, v->position.y - 5, v->position.z}};
      KWHitList down[1] = {};
      if (kwDISegmentMulti(g_setup.world, ends, 2, down) != 0 || down[0].count < 1) return false;
      const Vec3 top = down[0].hits[0].point;
      const Matrix34& frame = *kwObject3DGetMatrix(v->node);
      const Vec3 right = rowOf(frame, 0), back = rowOf(frame, 2);
      const Vec3 aim = {top.x, top.y - 0.5f, top.z};
      const Vec3 from = {aim.x + right.x * 8, aim.y + 8, aim.z + right.z * 8};
      Vec3 path = {aim.x - from.x, aim.y - from.y, aim.z - from.z};
      const float length = qMthVecLength(path);
      path = {path.x / length, path.y / length, path.z / length};
      const float side = v->side_speed, drive = v->drive_speed, health = v->health;
      const Vec3 at = v->position;
      WeaponDef* shell = qWepFind("wep_01");
      if (!shell) return false;
      qWepSetDamageScale(10 / shell->damage);
      if (!qWepFire(shell, g_player_vehicle->node, nullptr, from, path, {0, 0, 0}, g_player_vehicle)) return false;
      for (int i = 0; i < 10 && v->health == health; ++i) frames(app, 1);
      const float push = 10 * v->inv_mass * 0.025f;
      if (v->health != health - 10 || v->state == VEHICLE_DEAD) return false;
      if (std::fabs(v->side_speed - side - qMthVecDot(right, path) * push) > 0.02f * push ||
          std::fabs(v->drive_speed - drive - qMthVecDot(back, path) * push) > 0.02f * push || !(std::fabs(qMthVecDot(right, path)) > 0.5f))
        return false;
      if (v->mode != MODE_TANK) return true;
      // Awake wherever the jet is, it slides on the push, along the path.
      v->activation_zone = {1e9f, 1e4f, -1e4f};
      frames(app, 5);
      const Vec3 moved = {v->position.x - at.x, 0, v->position.z - at.z};
      const Vec3 across = {path.x, 0, path.z};
      return qMthVecLength(moved) > 0 && qMthVecDot(moved, across) > 0.9f * qMthVecLength(moved) * qMthVecLength(across);
    });
  }
}

// Shells fired at a tank on its road and at the patrol boat from outside
// their hulls hit them: level from the side at the hull's middle height,
// level from ahead, and straight down from above, each along the middle and
// over either half of the body (the tanks' road runs along a partition cell
// boundary, so each tank's hull overhangs the next cell).
TEST(FlightInPlay, ShellsFromEverySideHitAGroundVehicleOrAShip) {
  // The hulls the world scripts draw: the tank's from 2 to 9 above its
  // origin, the boat's from 0 to 6.
  struct Target {
    const char* name;
    float hull_middle;
  };
  for (const Target& target : {Target{"tank_a_01", 5.5f}, Target{"ship_a_01", 3.0f}}) {
    SCOPED_TRACE(target.name);
    expectHeld([target](Vantir2App& app) {
      CVehicle* v = nullptr;
      for (CVehicle* x = g_vehicle_list.first; x; x = x->next)
        if (x->node_name == target.name) v = x;
      WeaponDef* shell = qWepFind("wep_01");
      if (!v || v->state == VEHICLE_DEAD || !v->node || !shell) return false;
      qWepSetDamageScale(1 / shell->damage);
      // The body's reach from its origin, from its box: to the side, ahead, up.
      const float* box = v->node->bbox;
      const float wide = std::max(-box[0], box[3]), ahead = -box[2], high = box[4];
      enum From { kSide, kAhead, kAbove };
      for (const From from : {kSide, kAhead, kAbove})
        for (const float across : {-8.0f, 0.0f, 8.0f}) {
          const Matrix34& frame = *kwObject3DGetMatrix(v->node);
          const Vec3 right = rowOf(frame, 0), forward = {-frame.r[2][0], 0, -frame.r[2][2]};
          const Vec3 o = v->position;
          Vec3 start, path;
          if (from == kSide) {
            start = {o.x + right.x * (wide + 30) + forward.x * across, o.y + target.hull_middle,
                     o.z + right.z * (wide + 30) + forward.z * across};
            path = {-right.x, 0, -right.z};
          } else if (from == kAhead) {
            start = {o.x + forward.x * (ahead + 8) + right.x * across, o.y + target.hull_middle,
                     o.z + forward.z * (ahead + 8) + right.z * across};
            path = {-forward.x, 0, -forward.z};
          } else {
            start = {o.x + right.x * across, o.y + high + 30, o.z + right.z * across};
            path = {0, -1, 0};
          }
          const float health = v->health;
          if (!qWepFire(shell, g_player_vehicle->node, nullptr, start, path, {0, 0, 0}, g_player_vehicle)) return false;
          for (int i = 0; i < 30 && v->health == health; ++i) frames(app, 1);
          if (v->health == health) return false;
          v->health = health;
        }
      return true;
    });
  }
}

// The share of the screen, sampled every fourth pixel both ways, that shows
// the splash image; -1 when there is no screen to read.
double splashShown(const QImgImage* splash) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return -1;
  int same = 0, n = 0;
  for (int y = 0; y < std::min(shot->height, splash->height); y += 4)
    for (int x = 0; x < std::min(shot->width, splash->width); x += 4, ++n)
      same += static_cast<const uint16_t*>(shot->pixels)[y * shot->row_length + x] ==
              static_cast<const uint16_t*>(splash->pixels)[y * splash->row_length + x];
  qImgRelease(shot);
  return n ? static_cast<double>(same) / n : -1;
}

// Restart Mission, from the debrief after a crash or from the mission menu,
// puts the whole splash image on the screen while the mission loads again.
TEST(FlightInPlay, RestartMissionShowsTheSplash) {
  for (const bool from_debrief : {true, false}) {
    SCOPED_TRACE(from_debrief ? "the debrief" : "the mission menu");
    expectHeld([from_debrief](Vantir2App& app) {
      qImgAddPath("..\\data\\common\\images\\dialog\\shared");
      QImgImage* splash = qImgFind("vantir2d");
      if (!splash || splash->palette_size) return false;
      CTwoDActionButton* restart = nullptr;
      if (from_debrief) {
        PlacePlayer({1300, 20, -1200}, {-0.6f, 0, 0}, 30, 1.0f);
        for (int i = 0; i < 30 * 30 && app.GetCurrentState() != &g_debrief_state; ++i) ProgramFrames(app, 1);
        if (CDebriefScreen* page = g_debrief_state.Page()) restart = &page->restart_mission;
      } else {
        press(app, kEscape);
        if (CMainMenuScreen* page = g_main_menu_state.Current()) restart = &page->restart_mission;
      }
      if (!restart || !(splashShown(splash) < 0.9)) return false;
      restart->OnClick();
      const bool shown = splashShown(splash) == 1;
      qImgRelease(splash);
      return shown && frames(app, 2) && app.GetCurrentState() == &app.in_game_state && g_player_vehicle;
    });
  }
}

}  // namespace flight_in_play_test

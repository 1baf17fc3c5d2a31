// The head-up display in the whole program, each case in a child process in
// a mirror of the run tree on the manual clock, flown by the software
// renderer from the fast start: the timed draw list drawn and expired by the
// HUD's frame, a new lock switching the inset to the target, the engine's
// message lines and the lives counter set up with the HUD, and the layout's
// decorations read again at each start without piling up; the HUD shown
// after the catapult however often Space is pressed; the look modes ended
// by the HUD's start and end, and a new HUD's inset in the player's mode; no network count line in a flight alone; the
// heading tape's digits told apart at the screen's sizes; the radar's lock ring and an
// incoming missile on its scope; the countdown, the driver's counts and the
// markers' health told by each frame; the map page's theatre as the mission
// sets its id; a sleeping objective's marker; the
// padlocked target's lock symbol while the pilot looks around in the
// virtual cockpit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/Loadout.h"
#include "test_golden_png.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/mission/Objectives.h"
#include "game/mission/VehicleDriver.h"
#include "game/settings/Settings.h"
#include "game/app/Vantir2Options.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudInset.h"
#include "game/hud/CHudMapPage.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudMessages.h"
#include "game/hud/CHudRadar.h"
#include "game/hud/CHudTargets.h"
#include "game/hud/CHudTimer.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/World.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"
#include "program_child.h"
#include "game/net_line.h"
#include "game/vehicles/CameraViews.h"
#include "qImage/qImage.h"
#include "qEffect/qEffAnim.h"
#include "qModel/kModView.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDMessageLines.h"
#include "qTwoD/TwoDDrawItem.h"
#include "qVideo/qVideo.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace hud_in_play_test {

// The child's exit codes: 0, no flight, or the check's failed step.
constexpr int kOk = 0, kNoFlight = 2;

bool hudFrames(Vantir2App& app, int count) { return ProgramFramesPastLoadout(app, count); }

// One of the sound's voices plays.
bool soundPlays(QSndSound* s) {
  if (qSndIsPlaying(&s->voice) == 1) return true;
  for (int i = 0; i < s->dup_count; ++i)
    if (qSndIsPlaying(s->dups[i]) == 1) return true;
  return false;
}

// A pixel of the picture on the screen (the pages flip: the back buffer is
// the frame before).
uint16_t shownPixel(int x, int y) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot) return 0;
  const uint16_t p = static_cast<const uint16_t*>(shot->pixels)[y * shot->row_length + x];
  qImgRelease(shot);
  return p;
}

// The program started to the flight on the deck, then the case's check: its
// step that failed, 0 when none.
int flyThen(const std::filesystem::path& mirror, const std::function<int(Vantir2App&)>& check) {
  // The generator from one start (the child's repeatable run): whether and
  // when a fighter fires is the same every run.
  ProgramChildStart(mirror);
  Vantir2App app;
  if (!ProgramFastStartToDeck(app) || !g_player_vehicle || !HudInstance().initialised) return kNoFlight;
  const int failed = check(app);
  app.ExitInstance();
  return failed;
}

// The child run in its own mirror of the run tree, ending with kOk.
void expectChildOk(const std::function<int(const std::filesystem::path&)>& run) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(run(mirror.path())), ::testing::ExitedWithCode(kOk), "");
}

void expectFlies(const std::function<int(Vantir2App&)>& check) {
  expectChildOk([&](const std::filesystem::path& mirror) { return flyThen(mirror, check); });
}

TEST(HudInPlay, ATimedRecordIsDrawnEachFrameUntilItsTimeIsUpAndThenLeavesTheList) {
  expectFlies([](Vantir2App& app) {
    const uint16_t magenta = qVidPackColor(255, 0, 255);
    TwoDDrawItem dot;
    dot.kind = QTWOD_ITEM_PIXEL;
    dot.x = 600;
    dot.y = 400;
    dot.colour = magenta;
    dot.flags = QTWOD_TIMED;
    dot.timer = 0.5f;
    const int listed = TwoDDrawItem::Count();
    TwoDDrawItem::Add(&dot);
    // Fourteen frames of 1/30 s leave time; the fifteenth uses it up.
    for (int frame = 1; frame <= 14; ++frame) {
      if (!hudFrames(app, 1)) return 10;
      if (shownPixel(600, 400) != magenta) return 10 + frame;
      if (dot.kind != QTWOD_ITEM_PIXEL) return 30;
    }
    if (!hudFrames(app, 2)) return 31;
    if (dot.kind != QTWOD_ITEM_EXPIRED || TwoDDrawItem::Count() != listed) return 32;
    if (!hudFrames(app, 1) || shownPixel(600, 400) == magenta) return 33;
    return kOk;
  });
}

TEST(HudInPlay, ANewLockSwitchesTheInsetToTheTargetWithABeepAndANewStationMakesTheNextLockNew) {
  expectFlies([](Vantir2App& app) {
    if (g_hud_inset_mode == HUD_INSET_MODE_NONE || g_hud_inset_mode == HUD_INSET_TARGET) return 10;
    QSndSound* beep = qSndFind("snd_brief_beep");
    if (!beep) return 11;
    // An enemy held in front of the jet, in the missile's range: the target
    // list locks it.
    CVehicle* enemy = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
      if (v != g_player_vehicle && v->state == VEHICLE_AI && v->team > TEAM_ALLIED) enemy = v;
    if (!enemy) return 19;
    // The frames that end with the inset on the target (a lock new that frame).
    auto holdAhead = [&](int frames) {
      int on_target = 0;
      for (int i = 0; i < frames; ++i) {
        const CVehicle* jet = g_player_vehicle;
        const Vec3 ahead = {jet->position.x + jet->forward.x * 300, jet->position.y + 30 + jet->forward.y * 300,
                            jet->position.z + jet->forward.z * 300};
        enemy->position = enemy->target_point = ahead;
        hudFrames(app, 1);
        on_target += g_hud_inset_mode == HUD_INSET_TARGET;
      }
      return on_target;
    };
    CHud& hud = HudInstance();
    for (int i = 0; i < 60 && !hud.locked_given; ++i) holdAhead(1);
    if (!hud.locked_given) return 12;
    if (g_hud_inset_mode != HUD_INSET_TARGET) return 13;
    if (!hud.current_view || !hud.current_view->GetInset()->group.active) return 14;
    if (!soundPlays(beep)) return 15;
    // The same target again is no new lock: the inset keeps what it is given.
    HudSetInsetMode(HUD_INSET_MARKER);
    if (holdAhead(3) != 0) return 16;
    // Another station and back (F2, F1): the lock is forgotten, and the same
    // target's lock is new.
    const int station = g_player_vehicle->selected_station;
    int relocked = 0;
    for (int key : {kStation2, kStation2 - 1}) {
      HudSetInsetMode(HUD_INSET_MARKER);
      platDIScriptKey(key, true);
      relocked += holdAhead(2);
      platDIScriptKey(key, false);
      relocked += holdAhead(3);
    }
    if (g_player_vehicle->selected_station != station) return 20;
    if (relocked == 0) return 17;
    HudSetLockedTarget(nullptr);
    if (hud.locked_given || (hud.current_view && hud.current_view->GetTargets()->last_locked)) return 18;
    return kOk;
  });
}

TEST(HudInPlay, TheHudSetsUpTheEngineMessageLinesAndTheLivesAndClearsTheLinesWhenItEnds) {
  expectFlies([](Vantir2App&) {
    CTwoDMessageLines* lines = qTwoDGetMessageLines();
    CTwoDText probe;
    probe.shadow = lines->lines[0].shadow;
    probe.shadow_dx = lines->lines[0].shadow_dx;
    probe.shadow_dy = lines->lines[0].shadow_dy;
    probe.CreateFont("verdana", 14, 580, 10, 0, 0, 2);
    probe.SetText("WWW");
    lines->lines[0].SetText("WWW");
    if (lines->lines[0].GetHeight() != probe.GetHeight()) return 10;
    if (lines->lines[0].top_color != HudRgb(14, 196, 8) || lines->lines[3].bottom_color != HudRgb(14, 196, 8)) return 11;
    if (HudInstance().lives.lives != g_player_mission.lives) return 12;
    SetPlayerLives(2);
    if (HudInstance().lives.lives != 2) return 13;
    qTwoDShowMessage("engine line", 3.0f);
    CloseHud();
    for (const CTwoDText& l : lines->lines)
      if (l.Text()[0] || !(l.display_flags & QTWOD_HIDDEN)) return 14;
    return kOk;
  });
}

TEST(HudInPlay, EachStartReadsTheDecorationsAgainInPlaceOfTheLast) {
  expectFlies([](Vantir2App&) {
    CHud& hud = HudInstance();
    const size_t shipped = hud.background.polylines.size();
    if (shipped == 0) return 10;
    Node* world = hud.world;
    for (int start = 0; start < 3; ++start) {
      CloseHud();
      OpenHud(nullptr, nullptr, world);
    }
    int children = 0;
    for (CTwoDElement* e = hud.background.group.first; e; e = e->next) ++children;
    if (hud.background.polylines.size() != shipped || children != static_cast<int>(shipped)) return 11;
    return kOk;
  });
}

TEST(HudInPlay, AVehicleThatGoesLeavesNoPointerInTheRadarOrTheMapAndTheFlightGoesOn) {
  expectFlies([](Vantir2App& app) {
    CVehicle* enemy = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
      if (v != g_player_vehicle && v->state == VEHICLE_AI && v->team > TEAM_ALLIED) enemy = v;
    if (!enemy) return 10;
    RadarContactTable& table = HudInstance().radar_table;
    HudSetOwnVehicle(enemy);
    HudMapFollowVehicle(enemy);
    table.locked_vehicle = enemy;
    DestroyVehicle(enemy);
    if (table.own_vehicle || table.locked_vehicle || g_map_vehicle) return 11;
    // The cockpit feed gives the radar the player's jet again.
    if (!hudFrames(app, 5) || table.own_vehicle != g_player_vehicle) return 12;
    return kOk;
  });
}

// Space again during the stroke (it readies the jet on the deck once more),
// as it ends and on the take-off run: the HUD the stroke hid comes back
// with the flight and stays, as after one press.
TEST(HudInPlay, SpacePressedAgainAtTheLaunchLeavesTheHudShownForTheFlight) {
  // Frames after the first press; the stroke lets go after about 100.
  for (int again : {2, 20, 70, 99, 130}) {
    SCOPED_TRACE(again);
    expectFlies([again](Vantir2App& app) {
      CHud& hud = HudInstance();
      const int view = HudGetViewId();
      if (view == HUD_VIEW_NONE || !hud.active) return 10;
      auto frames = [&](int n) { return hudFrames(app, n); };
      platDIScriptKey(kSpace, true);
      if (!frames(1)) return 11;
      platDIScriptKey(kSpace, false);
      if (HudGetViewId() != HUD_VIEW_NONE) return 12;
      if (!frames(again - 1)) return 13;
      ProgramPressKey(frames, kSpace);
      if (!frames(150)) return 14;
      if (HudGetViewId() != view || !hud.active || !hud.current_view || !hud.current_view->active) return 15;
      if (!g_player_vehicle || !g_player_vehicle->catapult_launched) return 16;
      return kOk;
    });
  }
}

// The padlock ends when a HUD is built (no lock yet to follow), and both
// free look and the padlock when the HUD is torn down, through the
// program's own start and end of the HUD.
TEST(HudInPlay, TheHudsStartEndsThePadlockAndItsEndEndsFreeLookAndThePadlock) {
  expectFlies([](Vantir2App&) {
    CVehicle* jet = g_player_vehicle;
    CVehicle* enemy = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
      if (v != jet && v->team > TEAM_ALLIED) enemy = v;
    if (!enemy) return 10;
    auto lookAndLock = [&] {
      g_view.free_look = true;
      g_view.padlock = true;
      jet->padlock_target = {TARGET_VEHICLE, enemy};
    };
    lookAndLock();
    Node* world = HudInstance().world;
    CloseHud();
    if (g_view.free_look || g_view.padlock || jet->padlock_target.object) return 11;
    lookAndLock();
    OpenHud(nullptr, nullptr, world);
    if (g_view.padlock || jet->padlock_target.object) return 12;
    if (!g_view.free_look) return 13;
    return kOk;
  });
}

// A new HUD's inset starts in the window camera's mode the player last
// chose, through the program's own start of the HUD.
TEST(HudInPlay, ANewHudsInsetStartsInTheModeThePlayerLastChose) {
  expectFlies([](Vantir2App&) {
    for (int chosen : {static_cast<int>(HUD_INSET_TARGET), static_cast<int>(HUD_INSET_MARKER)}) {
      Node* world = HudInstance().world;
      CloseHud();
      SetWindowCameraMode(chosen);
      g_hud_inset_mode = HUD_INSET_MODE_NONE;
      OpenHud(nullptr, nullptr, world);
      if (!HudInstance().initialised || g_hud_inset_mode != chosen) return 11;
      if (GetWindowCameraMode() != chosen) return 12;
    }
    return kOk;
  });
}

TEST(HudInPlay, AFlightAloneShowsNoNetworkCountLine) {
  expectFlies([](Vantir2App& app) {
    if (!hudFrames(app, 10)) return 10;
    if (NetLineRecord()) return 11;
    for (const char* text : {"net:0", "net:1"})
      if (TextShown(text, 320, 450, 0)) return 12;
    return kOk;
  });
}

// Display mode 3 from the command line, on either renderer, and the renderer
// given after the mode: the flight shows the 2D cockpit, its dashboard drawn
// at its place in full size under the instruments, over the whole screen.
int flyMode3(const std::filesystem::path& mirror, bool software) {
  ProgramChildStart(mirror);
  Vantir2App app;
  std::vector<const char*> argv = {"kelvo", "--fast-start", "--video-mode", "3"};
  if (software) argv.push_back("--software");
  std::string error;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), &app.options, &error)) return 10;
  if (!ProgramFlyToDeck(app)) return kNoFlight;
  CHud& hud = HudInstance();
  if (GetVMode() != 3 || (GetD3DFlag() != 0) == software || !hud.cockpit_2d_built) return 11;
  if (HudGetViewId() != HUD_VIEW_COCKPIT_2D || app.GetCurrentState() != &app.in_game_state) return 12;
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot || shot->width != 640 || shot->height != 480) return 13;
  goldenWritePng((mirror / "mode3.png").string(), goldenRgba(static_cast<const uint16_t*>(shot->pixels), shot->row_length,
                                                              shot->width, shot->height));
  // Each dashboard panel's pixels where the radar, the MFD and the texts
  // leave it uncovered: most of its bottom row.
  int panels = 0;
  for (const CTwoDControl& panel : hud.cockpit_2d_view.dashboard) {
    const QImgImage* image = panel.image;
    if (!image || (panel.display_flags & QTWOD_HIDDEN)) continue;
    ++panels;
    const int row = image->height - 1;
    int same = 0;
    for (int x = 0; x < image->width; ++x) {
      const uint16_t want = static_cast<const uint16_t*>(image->pixels)[row * image->row_length + x];
      same += static_cast<const uint16_t*>(shot->pixels)[(panel.y + row) * shot->row_length + panel.x + x] == want;
    }
    if (same < image->width / 2) return 20 + panels;
  }
  qImgRelease(shot);
  if (panels != 3) return 14;
  app.ExitInstance();
  return kOk;
}

void expectMode3(bool software) {
  expectChildOk([&](const std::filesystem::path& mirror) { return flyMode3(mirror, software); });
}

// The inset's switches move the program's own window camera: each activation
// of the outside view gives it the stored mode, a hidden inset turns it off,
// and in the 2D cockpit (display mode 3) mode 0 is the target view, the
// cockpit's activation giving the stored mode again.
int insetMovesTheWindowCamera(const std::filesystem::path& mirror) {
  ProgramChildStart(mirror);
  Vantir2App app;
  const char* argv[] = {"kelvo", "--fast-start", "--video-mode", "3", "--software"};
  std::string error;
  if (!ParseOptions(5, argv, &app.options, &error)) return 10;
  if (!ProgramFlyToDeck(app) || !HudInstance().cockpit_2d_built) return kNoFlight;
  const int chosen = HudInsetMode();
  if (chosen != HUD_INSET_MARKER || GetWindowCameraMode() != chosen) return 11;
  HudSelectView(HUD_VIEW_THIRD_PERSON);
  if (GetWindowCameraMode() != chosen) return 12;
  HudSetInsetMode(HUD_INSET_TARGET);
  if (GetWindowCameraMode() != HUD_INSET_TARGET) return 13;
  HudSelectView(HUD_VIEW_VIRTUAL_COCKPIT);
  HudSelectView(HUD_VIEW_THIRD_PERSON);
  if (GetWindowCameraMode() != HUD_INSET_TARGET) return 14;  // the stored mode, not the first one
  HudShowInset();
  if (HudHideInset() != 1 || GetWindowCameraMode() != 0) return 15;
  HudShowInset();
  HudSetInsetMode(0);
  if (g_hud_inset_mode != 0 || GetWindowCameraMode() != 0) return 16;
  HudSelectView(HUD_VIEW_COCKPIT_2D);
  HudSetInsetMode(0);
  if (g_hud_inset_mode != HUD_INSET_TARGET || GetWindowCameraMode() != HUD_INSET_TARGET) return 17;
  HudSetInsetMode(HUD_INSET_MARKER);
  HudSelectView(HUD_VIEW_THIRD_PERSON);
  HudSelectView(HUD_VIEW_COCKPIT_2D);
  if (GetWindowCameraMode() != HUD_INSET_MARKER) return 18;
  if (!hudFrames(app, 3) || GetWindowCameraMode() != HUD_INSET_MARKER) return 19;
  app.ExitInstance();
  return kOk;
}

TEST(HudInPlay, TheInsetsSwitchesMoveTheProgramsWindowCamera) { expectChildOk(insetMovesTheWindowCamera); }

// The player put in the leading enemy fighter's path with a missile station
// chosen: the radar draws the lock-on ring of the station's reach, and once
// the fighter's missile is in the air, its symbol on the scope.
TEST(HudInPlay, TheRadarShowsTheLockRingAndAnIncomingMissile) {
  expectFlies([](Vantir2App& app) {
    CVehicle* leader = nullptr;
    for (CVehicle* v = g_vehicle_list.first; v && !leader; v = v->next)
      if (v->mode == MODE_JET && v != g_player_vehicle && v->team > TEAM_ALLIED) leader = v;
    if (!leader) return 10;
    auto frames = [&](int n) { return hudFrames(app, n); };
    const Vec3 nose = {-leader->matrix.r[2][0], 0, -leader->matrix.r[2][2]};
    const float flat = std::hypot(nose.x, nose.z);
    if (flat < 0.1f) return 10;
    PlacePlayer({leader->position.x + nose.x / flat * 300, leader->position.y, leader->position.z + nose.z / flat * 300},
                {0, std::atan2(-nose.x, -nose.z), 0}, 12, 0.4f);
    constexpr int kF1 = 59;
    ProgramPressKey(frames, kF1);
    CHudRadar* radar = HudInstance().current_view ? HudInstance().current_view->GetRadar() : nullptr;
    if (!radar || !frames(2)) return 11;
    if (radar->lock_ring.display_flags & QTWOD_HIDDEN) return 12;
    auto enemyMissile = [] {
      for (const IncomingMissile* m = g_incoming_missiles; m; m = m->next)
        if (m->launcher_kind == 0) return true;
      return false;
    };
    for (int i = 0; i < 60 * 30 && !enemyMissile(); ++i)
      if (!frames(1)) return 13;
    if (!enemyMissile()) return 14;
    if (!frames(1)) return 13;
    if (radar->missile_symbols[0].display_flags & QTWOD_HIDDEN) return 15;
    return kOk;
  });
}

// What the HUD shows of the rooms above it, each flying frame tells it: the
// countdown's time left on the timer, the driver's vehicle counts on the
// debug line, and each marker's health from its node's damage-triggered
// animation, a blow between two frames showing at the next.
TEST(HudInPlay, EachFrameTellsTheHudTheCountdownTheDriversCountsAndTheMarkersHealth) {
  expectFlies([](Vantir2App& app) {
    PlacePlayer({1300, 300, -1200}, {0, 0, 0}, 30, 0.8f);
    if (!hudFrames(app, 5)) return kNoFlight;
    CHudView* view = HudInstance().current_view;
    if (!view || !g_mission_timer.IsRunning() || !g_hud_timer_shown) return 10;
    for (int frame = 0; frame < 3; ++frame) {
      if (!hudFrames(app, 1)) return kNoFlight;
      const HudTimerReading shown = HudReadTimer(g_mission_timer.GetRemaining());
      if (std::string(view->GetTimer()->text.Text()) != shown.text) return 11;
    }
    HudInstance().debug.UpdateLines(1);
    if (!hudFrames(app, 1)) return kNoFlight;
    const std::string counts = "AI: " + std::to_string(g_active_vehicle_count) + "/" + std::to_string(g_visited_vehicle_count);
    if (g_active_vehicle_count <= 0 || HudInstance().debug.lines[1].Text() != counts) return 12;
    HudInstance().debug.UpdateLines(0);
    // A marker whose node has a damage-triggered animation, and the blow.
    CHudMarker* hurt = nullptr;
    Animation* anim = nullptr;
    for (int i = 0; i < HudMarkerCount() && !hurt; ++i) {
      Node* node = HudGetMarker(i)->HealthNode();
      for (int a = 0; node && a < qEffAnimCount() && !hurt; ++a)
        if (Animation& x = qEffAnimTable()[a]; x.trigger == node && x.trigger_kind <= QEFF_TRIGGER_DAMAGE) {
          hurt = HudGetMarker(i);
          anim = &x;
        }
    }
    if (!hurt || !hurt->health_known || hurt->health != anim->damage_left ||
        hurt->health_maximum != anim->damage_start || anim->damage_start <= 0)
      return 13;
    anim->damage_left = anim->damage_start * 0.25f;
    if (!hudFrames(app, 1)) return kNoFlight;
    if (hurt->health != anim->damage_left || !hurt->health_known) return 14;
    return kOk;
  });
}

// The map page draws the theatre of the mission's id as the mission last
// set it: over the second theatre's harbour the page zooms in, over the
// same place in the demo's first theatre it does not.
TEST(HudInPlay, TheMapPageFollowsTheMissionsIdAsTheMissionSetsIt) {
  expectFlies([](Vantir2App& app) {
    HudSetMfdPage(3);
    PlacePlayer({2885, 300, 7070}, {0, 0, 0}, 0, 0.5f);
    const CHudMapPage& map = HudInstance().map_page;
    // The page checks the zoom once in twelve draws.
    if (!hudFrames(app, 13)) return kNoFlight;
    if (g_mission.GetMissionId() / 100 != 1 || map.zoom_on) return 10;
    const int id = g_mission.GetMissionId();
    g_mission.SetMissionId(201);
    PlacePlayer({2885, 300, 7070}, {0, 0, 0}, 0, 0.5f);
    if (!hudFrames(app, 13)) return kNoFlight;
    if (!map.zoom_on) return 11;
    g_mission.SetMissionId(id);
    return kOk;
  });
}

// A navigation marker reads its objective as the mission keeps it: the
// objective put to sleep, its marker can no longer be selected, at once.
TEST(HudInPlay, AnObjectivePutToSleepLeavesItsMarkerUnselectableAtOnce) {
  expectFlies([](Vantir2App& app) {
    if (!hudFrames(app, 2)) return kNoFlight;
    for (int i = 0; i < HudMarkerCount(); ++i) {
      CHudMarker* m = HudGetMarker(i);
      if (m->kind != MARKER_PRIMARY && m->kind != MARKER_SECONDARY) continue;
      for (int k = 0; k < g_mission.objective_count; ++k) {
        if (static_cast<const HudObjectiveFacts*>(&g_mission.objectives[k]) != m->target) continue;
        if (!HudMarkers().Selectable(i)) continue;
        g_mission.SleepObjective(k, OBJ_DONE);
        if (HudMarkers().Selectable(i) || m->Facts().awake) return 11;
        return kOk;
      }
    }
    return 10;
  });
}

TEST(HudInPlay, DisplayModeThreeFliesWithTheTwoDCockpitAndItsDashboardOnTheHardwarePath) { expectMode3(false); }
TEST(HudInPlay, DisplayModeThreeFliesWithTheTwoDCockpitAndItsDashboardOnTheSoftwarePath) { expectMode3(true); }

// The ink of a text drawn in the font of another: its lit pixels.
std::vector<bool> inkOf(const CTwoDText& font_of, const char* text, int* width, int* height) {
  CTwoDText t(font_of);
  t.SetText(text);
  t.GetHeight();
  *width = t.rendered_width;
  *height = t.rendered_height;
  std::vector<bool> ink(static_cast<size_t>(*width) * *height, false);
  if (!t.image) return ink;
  const auto* p = static_cast<const uint16_t*>(t.image->pixels);
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) ink[static_cast<size_t>(y) * *width + x] = p[y * t.image->row_length + x] != 0;
  return ink;
}

// The share of two texts' ink that only one of them has, both drawn from
// the same corner: 0 for two texts that look the same.
double inkDifference(const CTwoDText& font_of, const char* a, const char* b) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  const std::vector<bool> ia = inkOf(font_of, a, &wa, &ha), ib = inkOf(font_of, b, &wb, &hb);
  int either = 0, one = 0;
  for (int y = 0; y < std::max(ha, hb); ++y)
    for (int x = 0; x < std::max(wa, wb); ++x) {
      const bool pa = x < wa && y < ha && ia[static_cast<size_t>(y) * wa + x];
      const bool pb = x < wb && y < hb && ib[static_cast<size_t>(y) * wb + x];
      either += pa || pb;
      one += pa != pb;
    }
  return either ? static_cast<double>(one) / either : 0;
}

// The heading tape's digits in its own label font, in the 640 x 480 mode
// (which the window scales up to a full screen) and the 1024 x 768 one: each
// pair that a thin small font blurs together ("3" and "8" read alike, so
// headings 320-350 looked like 820-850) differs in at least a fifth of its
// ink, on the outside and the cockpit views' tapes. The child's exit code
// is 20 + the first pair that does not.
int tapeDigits(const std::filesystem::path& mirror, const char* mode) {
  ProgramChildStart(mirror);
  Vantir2App app;
  std::vector<const char*> argv = {"kelvo", "--fast-start", "--software", "--video-mode", mode};
  std::string error;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), &app.options, &error)) return 10;
  if (!ProgramFlyToDeck(app)) return kNoFlight;
  CHud& hud = HudInstance();
  const std::pair<const char*, const char*> pairs[] = {{"3", "8"}, {"0", "8"}, {"5", "6"}};
  CHudView* const views[] = {&hud.third_person_view, &hud.virtual_cockpit_view};
  for (CHudView* view : views) {
    if (view->GetTape()->labels.empty()) return 11;
    const CTwoDText& label = *view->GetTape()->labels.front();
    for (int i = 0; i < 3; ++i)
      if (inkDifference(label, pairs[i].first, pairs[i].second) < 0.2) return 20 + i;
  }
  app.ExitInstance();
  return kOk;
}

TEST(HudInPlay, TheHeadingTapesDigitsKeepTheirShapesAtTheSizesTheScreenGives) {
  for (const char* mode : {"5", "7"}) {
    SCOPED_TRACE(mode);
    expectChildOk([&](const std::filesystem::path& mirror) { return tapeDigits(mirror, mode); });
  }
}

// The share of a symbol's lit pixels that the shown picture has, its centre
// at the screen point or within two pixels of it (the point comes from the
// camera of the frame before).
double symbolShownAt(const QImgImage* symbol, int sx, int sy) {
  QImgImage* shot = qVidCaptureBuffer(QVID_BUFFER_PRIMARY);
  if (!shot || !symbol) return 0;
  const auto* screen = static_cast<const uint16_t*>(shot->pixels);
  const auto* ink = static_cast<const uint16_t*>(symbol->pixels);
  double best = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int left = sx - symbol->width / 2 + dx, top = sy - symbol->height / 2 + dy;
      int lit = 0, same = 0;
      for (int y = 0; y < symbol->height; ++y)
        for (int x = 0; x < symbol->width; ++x) {
          const uint16_t want = ink[y * symbol->row_length + x];
          if (!want) continue;
          ++lit;
          const int px = left + x, py = top + y;
          const bool inside = px >= 0 && py >= 0 && px < shot->width && py < shot->height;
          same += inside && screen[py * shot->row_length + px] == want;
        }
      if (lit) best = std::max(best, static_cast<double>(same) / lit);
    }
  qImgRelease(shot);
  return best;
}

// The virtual cockpit, a locked enemy held ahead of the jet and above it:
// the padlock (L) turns the pilot's eye onto it, the HUD's forward view goes
// and the look-around box blinks the lock symbol on the target; the eye
// raised past it by free look (J, then keypad 8 for two frames) follows no
// target and shows none.
TEST(HudInPlay, ThePadlockedTargetKeepsItsBlinkingLockSymbolWhileThePilotLooksAround) {
  constexpr int kPadlockKey = 38, kFreeLookKey = 36, kKeypadUp = 72;
  const struct {
    const char* how;
    int key, raise_frames;
    bool boxed;
  } kCases[] = {{"padlock", kPadlockKey, 0, true}, {"free look", kFreeLookKey, 2, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    expectFlies([&c](Vantir2App& app) {
      CVehicle* enemy = nullptr;
      for (CVehicle* v = g_vehicle_list.first; v && !enemy; v = v->next)
        if (v != g_player_vehicle && v->state == VEHICLE_AI && v->team > TEAM_ALLIED) enemy = v;
      if (!enemy || g_view.type != VIEW_COCKPIT) return 10;
      CHud& hud = HudInstance();
      CHudTargets& targets = hud.virtual_cockpit_view.targets;
      const QImgImage* symbol = targets.images[CHudTargets::LOCKON_BITMAP];
      if (!symbol) return 11;
      // Each frame the enemy 300 ahead and 25 up; the frames whose picture
      // shows the lock symbol on it.
      auto hold = [&](int frames) {
        int shown = 0;
        for (int i = 0; i < frames; ++i) {
          const CVehicle* jet = g_player_vehicle;
          const Vec3 ahead = {jet->position.x + jet->forward.x * 300, jet->position.y + 25 + jet->forward.y * 300,
                              jet->position.z + jet->forward.z * 300};
          enemy->position = enemy->target_point = ahead;
          if (!hudFrames(app, 1)) return -1;
          // Where the target list saw it, after the frame's moves.
          Vec3 screen{};
          if (kModProjectToEdge(&enemy->target_point, &screen) != 0) continue;
          const bool replicate = GetReplicate() != 0;
          shown += symbolShownAt(symbol, HudScreenInt(screen.x, replicate), HudScreenInt(screen.y, replicate)) > 0.9;
        }
        return shown;
      };
      for (int i = 0; i < 60 && !CurrentTarget(); ++i) hold(1);
      if (!CurrentTarget() || CurrentTarget()->object != enemy) return 12;
      // Looking ahead, the forward view's lock symbol is on the target.
      if (hold(30) == 0) return 13;
      ProgramPressKey(hold, c.key);
      if (c.raise_frames) {
        platDIScriptKey(kKeypadUp, true);
        hold(c.raise_frames);
        platDIScriptKey(kKeypadUp, false);
      }
      if (g_view.padlock != c.boxed) return 14;
      if (hold(40) < 0) return 15;
      if (g_view.look_pitch < 0.06f || HudGetViewId() != HUD_VIEW_VIRTUAL_COCKPIT) return 16;
      if (hud.virtual_cockpit_view.forward || targets.forward) return 17;
      // Half a period shown and half hidden: a second shows it on about half
      // its frames.
      const int shown = hold(30);
      if (c.boxed ? shown < 10 || shown > 20 : shown != 0) return 18;
      return kOk;
    });
  }
}

}  // namespace hud_in_play_test

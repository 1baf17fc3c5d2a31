// The keys of the README's table, each pressed in flight in the whole
// program: a child process in a mirror of the run tree, the fast start flown
// on the manual clock, the key pressed on the platform's scripted input, and
// the game's state read after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/FrontendScreens.h"
#include "game/frontend/Loadout.h"
#include "game/hud/CHud.h"
#include "game/hud/CHudRadar.h"
#include "game/hud/CHudView.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/Commands.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "platform/plat_dinput.h"
#include "program_child.h"
#include "qClass/kwTransform.h"
#include "qUtil/qUtlTimer.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace key_table_test {

// DIK codes of the table's keys.
enum : int {
  kKey1 = 2, kKey6 = 7, kKey7 = 8, kKey8 = 9, kKey9 = 10, kKey0 = 11, kMinus = 12, kEquals = 13, kBackspace = 14,
  kTab = 15, kKeyQ = 16, kKeyW = 17, kKeyE = 18, kKeyR = 19, kKeyT = 20, kKeyI = 23, kKeyP = 25, kLeftCtrl = 29,
  kKeyA = 30, kKeyS = 31, kKeyD = 32, kKeyF = 33, kKeyG = 34, kKeyH = 35, kKeyJ = 36, kKeyK = 37, kKeyL = 38,
  kGrave = 41, kLeftShift = 42, kBackslash = 43, kKeyZ = 44, kKeyX = 45, kKeyC = 46, kKeyV = 47, kKeyB = 48,
  kKeyN = 49, kKeyM = 50, kComma = 51, kPeriod = 52, kF1 = 59, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
  kF10 = 68, kPad7 = 71, kPad8 = 72, kPad9 = 73, kPad4 = 75, kPad5 = 76, kPad6 = 77, kPad1 = 79, kPad2 = 80,
  kPad3 = 81, kPad0 = 82, kPadPoint = 83, kF11 = 87, kF12 = 88, kRightCtrl = 157, kUp = 200, kLeft = 203,
  kRight = 205, kDown = 208, kEnd = 207, kPageDown = 209, kDelete = 211
};

enum : int { kHeld = 0, kFailed = 1, kNoFlight = 2 };

// Called before every frame while a row runs: keeps what a row placed where
// it put it.
std::function<void()> g_each_frame;

// Frames of the program; a loadout page pushed over the flight is left at
// once. The pages read the clock themselves.
bool frames(Vantir2App& app, int count) {
  for (int i = 0; i < count; ++i) {
    if (g_each_frame) g_each_frame();
    if (!ProgramFramesPastLoadout(app, 1)) return false;
  }
  return true;
}

// What a row presses on the scripted input: a key (with another held around
// it), a button of the first joystick or a mouse button, each from 0.
struct Input {
  enum Kind { KEY, JOYSTICK, MOUSE } kind;
  int code, with;
};
Input key(int dik, int with = 0) { return {Input::KEY, dik, with}; }
Input joystickButton(int n) { return {Input::JOYSTICK, n, 0}; }
Input mouseButton(int n) { return {Input::MOUSE, n, 0}; }

void set(const Input& in, bool down) {
  switch (in.kind) {
    case Input::KEY:
      if (in.with && down) platDIScriptKey(in.with, true);
      platDIScriptKey(in.code, down);
      if (in.with && !down) platDIScriptKey(in.with, false);
      break;
    case Input::JOYSTICK: platDIScriptJoyButton(0, in.code, down); break;
    case Input::MOUSE: platDIScriptMouseButton(in.code, down); break;
  }
}

// Held for `hold` frames, then let go for a few.
void press(Vantir2App& app, const Input& in, int hold) {
  set(in, true);
  frames(app, hold);
  set(in, false);
  frames(app, 3);
}

// A key pressed for a few frames, then let go for a few.
void press(Vantir2App& app, int dik, int with = 0) { press(app, key(dik, with), 3); }

// A row's reading: one value, or two (the look's yaw and pitch, the gun's
// rounds and the stations').
struct Reading {
  Reading(double first, double second = 0) : a(first), b(second) {}
  operator double() const { return a; }
  double a, b;
};

Vec3 forwardOf(const CVehicle* v) { return {-v->matrix.r[2][0], -v->matrix.r[2][1], -v->matrix.r[2][2]}; }

void holdAt(CVehicle* v, const Vec3& p) {
  v->position = p;
  v->matrix.t = p;
  v->target_point = {p.x + v->target_offset.x, p.y + v->target_offset.y, p.z + v->target_offset.z};
  v->velocity = {0, 0, 0};
}

// The jet off the deck, level, high above the sea at flying speed.
void inTheAir(CVehicle* jet) {
  jet->orientation = {1, 0, 0, 0};
  qMthQuatToMatrix(&jet->orientation, &jet->matrix);
  jet->catapult_launched = true;
  jet->surface_class = SURFACE_NONE;
  holdAt(jet, {-700, 800, 0});
  for (Vec3& p : jet->contact_prev_points) p = jet->position;
  jet->velocity = {0, 0, -150};
}

std::vector<CVehicle*> enemyAircraft() {
  std::vector<CVehicle*> found;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->team >= TEAM_ENEMY && v->state != VEHICLE_DEAD && v->domain == DOMAIN_AIR) found.push_back(v);
  return found;
}

// Two enemy aircraft held in front of the jet, every frame, `left` and
// `right` to its sides.
std::vector<CVehicle*> g_held;
bool twoEnemiesAhead(float left = 20, float right = 20) {
  g_held = enemyAircraft();
  if (g_held.size() < 2) return false;
  g_held.resize(2);
  g_each_frame = [left, right] {
    CVehicle* jet = g_player_vehicle;
    const Vec3 f = forwardOf(jet);
    for (size_t i = 0; i < 2; ++i) {
      const float side = i ? right : -left;
      holdAt(g_held[i], {jet->position.x + f.x * 400 + f.z * side, jet->position.y + 30,
                         jet->position.z + f.z * 400 - f.x * side});
    }
  };
  return true;
}

// 1 while the current target is the first of the two held.
Reading targetIsFirstHeld(Vantir2App&) {
  const TargetRef* t = CurrentTarget();
  return t && !g_held.empty() && t->object == g_held[0];
}

// The first held ahead of the aim, the other far to its right and chosen
// by Z; N goes back to the first.
bool farTargetChosen(Vantir2App& app) {
  if (!twoEnemiesAhead(0, 150)) return false;
  frames(app, 30);
  for (int i = 0; i < 4 && !(CurrentTarget() && CurrentTarget()->object == g_held[1]); ++i) press(app, kKeyZ);
  return CurrentTarget() && CurrentTarget()->object == g_held[1];
}

CVehicle& jet() { return *g_player_vehicle; }

WeaponSlot* cannon() { return &jet().weapon_slots[jet().loadout[0]]; }
// The stores left on all the pylons.
int stationRounds() {
  int n = 0;
  for (const Pylon& p : jet().pylons) n += p.rounds;
  return n;
}

int radarRange() {
  CHud& hud = HudInstance();
  CHudRadar* radar = hud.current_view ? hud.current_view->GetRadar() : nullptr;
  return radar && radar->table ? radar->table->range_index : -1;
}

// Where a row's input is pressed: in the air, or on the deck before the
// catapult (where the enemies held ahead are found as targets).
enum Where { kInTheAir, kOnTheDeck };

// One input of the table: what is set up first (false when the flight
// lacks what the row needs), the state read before and after the input, and
// what the two readings must show.
struct Row {
  const char* name;
  Input input;
  std::function<bool(Vantir2App&)> prepare;
  std::function<Reading(Vantir2App&)> read;
  std::function<bool(Reading before, Reading after)> expect;
  Where where = kInTheAir;
  // Frames the input is held: the stick keys move the controls only while
  // they are down.
  int hold = 3;
  // Frames run after the input before the second reading: the catapult's
  // stroke takes its time.
  int after = 0;
};

bool ready(Vantir2App&) { return true; }
bool changed(double before, double after) { return before != after; }
bool fell(double before, double after) { return after < before; }
bool rose(double before, double after) { return after > before; }
// Moved by at least `by`, that way: more than the jet drifts by itself in
// the same frames.
std::function<bool(Reading, Reading)> moved(double by) {
  return [by](Reading before, Reading after) { return by > 0 ? after.a - before.a >= by : after.a - before.a <= by; };
}
std::function<bool(Reading, Reading)> is(double value) {
  return [value](Reading, Reading after) { return after.a == value; };
}

// The window camera turns to the targets by itself once they show: the
// keys are pressed after that.
bool settled(Vantir2App& app) { return frames(app, 60); }
Reading windowCamera(Vantir2App&) { return GetWindowCameraMode(); }
Reading throttle(Vantir2App&) { return jet().throttle_command; }
bool halfThrottle(Vantir2App&) {
  jet().throttle_command = 0.5f;
  jet().afterburner = false;
  return true;
}
std::function<bool(Reading, Reading)> preset(float value) { return is(value); }
Reading menuShown(Vantir2App& app) { return app.GetCurrentState() == &g_main_menu_state; }
Reading viewType(Vantir2App&) { return GetViewType(); }
bool chaseView(Vantir2App& app) {
  for (int i = 0; i < VIEW_TYPES && GetViewType() != VIEW_CHASE; ++i) press(app, kF8);
  return GetViewType() == VIEW_CHASE;
}

// The jet's axes: where the nose points up, where the right wing points up,
// where the nose points to the left (the jet starts heading along -z).
Reading noseUp(Vantir2App&) { return forwardOf(&jet()).y; }
Reading rightWingUp(Vantir2App&) { return jet().matrix.r[0][1]; }
Reading noseLeft(Vantir2App&) { return -forwardOf(&jet()).x; }
Reading wingsLevel(Vantir2App&) { return jet().matrix.r[1][1]; }

// The jet banked 30 degrees to the right.
bool banked(Vantir2App&) {
  const float half = -0.2617994f;
  jet().orientation = {std::cos(half), 0, 0, std::sin(half)};
  qMthQuatToMatrix(&jet().orientation, &jet().matrix);
  return jet().matrix.r[1][1] < 0.9f;
}

Reading cannonRounds(Vantir2App&) { return cannon()->rounds; }
Reading storesLeft(Vantir2App&) { return stationRounds(); }
Reading gunAndStores(Vantir2App&) {
  return {static_cast<double>(cannon()->rounds), static_cast<double>(stationRounds())};
}
bool storesHung(Vantir2App&) { return stationRounds() > 0; }
// Off the catapult's stroke and flying from the deck.
Reading launched(Vantir2App&) {
  return jet().catapult_launched && jet().state == VEHICLE_LIVE && jet().surface_class == SURFACE_NONE;
}

// The cockpit view looking ahead in its snap looks (free look off, as the
// flight starts): a keypad key turns the look its way while held; 8 and
// every diagonal raise it (a snap look never goes below the horizon), 2
// turns it behind.
bool cockpitLook(Vantir2App& app) {
  for (int i = 0; i < VIEW_TYPES && GetViewType() != VIEW_COCKPIT; ++i) press(app, kF8);
  return GetViewType() == VIEW_COCKPIT && !g_view.free_look && !g_view.padlock;
}
bool freeCockpitLook(Vantir2App& app) {
  if (!cockpitLook(app)) return false;
  press(app, kKeyJ);
  return g_view.free_look;
}
Reading look(Vantir2App&) { return {g_view.look_yaw, g_view.look_pitch}; }
int sign(double d) { return d > 1e-3 ? 1 : d < -1e-3 ? -1 : 0; }
std::function<bool(Reading, Reading)> looks(int yaw, int pitch) {
  return [yaw, pitch](Reading before, Reading after) {
    return sign(after.a - before.a) == yaw && sign(after.b - before.b) == pitch;
  };
}

// Free look (1), padlock (2). K and J set the free look off and on, L
// padlocks the target.
Reading lookMode(Vantir2App&) { return g_view.free_look + 2 * g_view.padlock; }
bool snapLook(Vantir2App& app) {
  press(app, kKeyK);
  return !g_view.free_look;
}
bool targetChosen(Vantir2App& app) {
  if (!twoEnemiesAhead()) return false;
  frames(app, 30);
  press(app, kKeyZ);
  return CurrentTarget() != nullptr;
}

// The stores and the flaps: Shift+F is not the flaps' F.
Reading storesAndFlaps(Vantir2App&) {
  return {static_cast<double>(stationRounds()), jet().flaps_down ? 1.0 : 0.0};
}
bool unchanged(Reading before, Reading after) { return before.a == after.a && before.b == after.b; }

Reading selectedStation(Vantir2App&) { return jet().selected_station; }
Reading currentGun(Vantir2App&) { return jet().current_gun; }
// 1 while the cannon's slot is the one the triggers fire.
Reading cannonCurrent(Vantir2App&) { return jet().current_slot == cannon(); }
Reading airToAir(Vantir2App&) { return PlayerStationClassAA(); }
// The first pylon station holding a weapon of the class, -1 for none.
int stationOf(bool air_to_air) {
  for (int station = 0; station < 5; ++station) {
    const int weapon = jet().loadout[station + 2];
    if (weapon < 0 || !jet().pylons[station].rounds) continue;
    const bool aam = (WeaponTraitFlags(jet().weapon_slots[weapon].weapon) & WEAPON_AAM) != 0;
    if (aam == air_to_air) return station;
  }
  return -1;
}
// Station `n` (0 to 4) chosen by its key when it holds a store.
std::function<bool(Vantir2App&)> stationFirst(int n) {
  return [n](Vantir2App& app) {
    press(app, kF1 + n);
    return jet().selected_station == n;
  };
}
// A station of the other class chosen first, so that the row's key has
// another to choose.
std::function<bool(Vantir2App&)> otherStationFirst(int n) {
  return [n](Vantir2App& app) {
    for (int station = 0; station < 5 && jet().selected_station == n; ++station)
      if (station != n) press(app, kF1 + station);
    return jet().selected_station != n;
  };
}
// The first station of the class chosen by its key.
bool stationChosen(Vantir2App& app, bool air_to_air) {
  const int station = stationOf(air_to_air);
  if (station < 0) return false;
  press(app, kF1 + station);
  return jet().selected_station == station && PlayerStationClassAA() == air_to_air;
}
// A station of each class chosen, the air-to-ground one last.
bool bothClassesChosen(Vantir2App& app) { return stationChosen(app, true) && stationChosen(app, false); }

// The jet on the carrier's approach corridor, astern and a little high,
// flying towards the bow below the landing lamp's speed with the gear and
// the flaps down, held there until the landing key's approach takes it;
// false when the HUD's lamp does not find the approach.
Vec3 g_approach_spot;
bool onTheApproach(Vantir2App& app) {
  if (!g_setup.landing_vector1 || !g_setup.landing_vector1b) return false;
  Vec3 bow;
  kwNodeGetWorldPosition(g_setup.landing_vector1, &g_approach_spot);
  kwNodeGetWorldPosition(g_setup.landing_vector1b, &bow);
  const Vec3& stern = g_approach_spot;
  const Vec3 along = {bow.x - stern.x, bow.y - stern.y, bow.z - stern.z};
  const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
  const Vec3 d = {along.x / length, along.y / length, along.z / length};
  const Vec3 at = {stern.x - d.x * 600, stern.y + 60, stern.z - d.z * 600};
  g_each_frame = [at, d] {
    if (jet().state == VEHICLE_DEAD) return;
    holdAt(&jet(), at);
    for (Vec3& p : jet().contact_prev_points) p = at;
    jet().velocity = {d.x * 12, d.y * 12 - 0.5f, d.z * 12};
  };
  frames(app, 2);
  if (!jet().gear_down) press(app, kKeyG);
  if (!jet().flaps_down) press(app, kKeyF);
  for (int i = 0; i < 60 && !g_approach_valid; ++i) frames(app, 1);
  return g_approach_valid != 0;
}
Reading fromTheApproachSpot(Vantir2App&) {
  Vec3 p;
  kwNodeGetWorldPosition(jet().node, &p);
  const float dx = p.x - g_approach_spot.x, dy = p.y - g_approach_spot.y, dz = p.z - g_approach_spot.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The wingman's last call: the demo's flight has no wingman, so none of its
// keys gets an answer.
Reading wingmanCalled(Vantir2App&) { return g_wingman_last_call != nullptr; }
bool noWingman(Vantir2App&) { return g_wingman_vehicle == nullptr; }

// W from the flight's first marker: Q goes back to it.
int g_first_marker = -1;
bool nextMarkerFirst(Vantir2App& app) {
  g_first_marker = HudSelectedMarker();
  press(app, kKeyW);
  return HudSelectedMarker() != g_first_marker;
}

const Row kRows[] = {
    {"Up", key(kUp), ready, noseUp, moved(-0.05), kInTheAir, 10},
    {"Down", key(kDown), ready, noseUp, moved(0.02), kInTheAir, 10},
    {"Left", key(kLeft), ready, rightWingUp, moved(0.1), kInTheAir, 10},
    {"Right", key(kRight), ready, rightWingUp, moved(-0.1), kInTheAir, 10},
    {"Comma", key(kComma), ready, noseLeft, moved(5e-4), kInTheAir, 30},
    {"Period", key(kPeriod), ready, noseLeft, moved(-5e-4), kInTheAir, 30},
    {"Keypad0", key(kPad0), ready, noseLeft, moved(5e-4), kInTheAir, 30},
    {"KeypadPoint", key(kPadPoint), ready, noseLeft, moved(-5e-4), kInTheAir, 30},
    {"G", key(kKeyG), ready, [](Vantir2App&) -> Reading { return jet().gear_down; }, changed},
    {"F", key(kKeyF), ready, [](Vantir2App&) -> Reading { return jet().flaps_down; }, changed},
    {"B", key(kKeyB), ready, [](Vantir2App&) -> Reading { return jet().speed_brake; }, changed},
    {"Delete", key(kDelete), ready, [](Vantir2App&) -> Reading { return jet().speed_brake; }, changed},
    {"M", key(kKeyM), banked, wingsLevel, moved(0.01)},
    {"D", key(kKeyD), halfThrottle, throttle, rose},
    {"Equals", key(kEquals), halfThrottle, throttle, rose},
    {"S", key(kKeyS), halfThrottle, throttle, fell},
    {"Minus", key(kMinus), halfThrottle, throttle, fell},
    {"Grave", key(kGrave), halfThrottle, throttle, is(0)},
    {"Key1", key(kKey1), halfThrottle, throttle, preset(0.3f)},
    {"Key2", key(kKey1 + 1), halfThrottle, throttle, preset(0.6f)},
    {"Key3", key(kKey1 + 2), halfThrottle, throttle, preset(0.7f)},
    {"Key4", key(kKey1 + 3), halfThrottle, throttle, preset(0.8f)},
    {"Key5", key(kKey1 + 4), halfThrottle, throttle, preset(0.9f)},
    {"Key6", key(kKey6), halfThrottle, throttle, preset(1.0f)},
    // On the deck the presets set the throttle; the keys that move it wait
    // for the catapult.
    {"GraveOnTheDeck", key(kGrave), halfThrottle, throttle, is(0), kOnTheDeck},
    {"Key6OnTheDeck", key(kKey6), halfThrottle, throttle, preset(1.0f), kOnTheDeck},
    {"DOnTheDeck", key(kKeyD), halfThrottle, throttle, is(0.5f), kOnTheDeck},
    {"A", key(kKeyA), halfThrottle, [](Vantir2App&) -> Reading { return jet().afterburner; }, is(1)},
    {"End", key(kEnd), halfThrottle, [](Vantir2App&) -> Reading { return jet().afterburner; }, is(1)},
    {"SpaceOnTheDeck", key(kSpace), ready, launched, is(1), kOnTheDeck, 3, 150},
    {"LeftMouseOnTheDeck", mouseButton(0), ready, launched, is(1), kOnTheDeck, 3, 150},
    {"Joystick1OnTheDeck", joystickButton(0), ready, launched, is(1), kOnTheDeck, 3, 150},
    {"Space", key(kSpace), ready, cannonRounds, fell},
    {"LeftMouse", mouseButton(0), ready, cannonRounds, fell},
    // A station chosen, the trigger still fires the gun, not the station.
    {"SpaceAfterAStation", key(kSpace), stationFirst(0), gunAndStores,
     [](Reading before, Reading after) { return after.a < before.a && after.b == before.b; }},
    {"Ctrl", key(kLeftCtrl), storesHung, storesLeft, fell},
    {"RightCtrl", key(kRightCtrl), storesHung, storesLeft, fell},
    {"CtrlWithTheBomb", key(kLeftCtrl), [](Vantir2App& app) { return stationChosen(app, false); }, storesLeft, fell},
    {"RightMouse", mouseButton(1), storesHung, storesLeft, fell},
    {"ShiftF", key(kKeyF, kLeftShift), storesHung, storesAndFlaps, unchanged},
    {"Joystick1", joystickButton(0), ready, cannonRounds, fell},
    {"Joystick2", joystickButton(1), storesHung, storesLeft, fell},
    {"Joystick3", joystickButton(2), halfThrottle, throttle, rose, kInTheAir, 10},
    {"Joystick4", joystickButton(3), halfThrottle, throttle, fell, kInTheAir, 10},
    {"F1", key(kF1), otherStationFirst(0), selectedStation, is(0)},
    {"F2", key(kF1 + 1), otherStationFirst(1), selectedStation, is(1)},
    // The demo's loadout leaves the third station empty: F3 keeps the one chosen.
    {"F3", key(kF1 + 2), otherStationFirst(2), selectedStation, is(0)},
    {"F4", key(kF1 + 3), otherStationFirst(3), selectedStation, is(3)},
    {"F5", key(kF5), otherStationFirst(4), selectedStation, is(4)},
    {"F6", key(kF6), stationFirst(0), cannonCurrent, is(1)},
    // Both guns fire the cannon's rounds: F7 from a station picks the second.
    {"F7", key(kF7), stationFirst(0), currentGun, is(1)},
    {"Tab", key(kTab), bothClassesChosen, airToAir, is(1)},
    {"X", key(kKeyX), [](Vantir2App& app) { return stationChosen(app, true); }, selectedStation, changed},
    {"C", key(kKeyC), [](Vantir2App&) { return jet().chaff > 0; }, [](Vantir2App&) -> Reading { return jet().chaff; },
     fell},
    {"V", key(kKeyV), [](Vantir2App&) { return jet().flares > 0; },
     [](Vantir2App&) -> Reading { return jet().flares; }, fell},
    {"PageDown", key(kPageDown), [](Vantir2App&) { return jet().chaff > 0 && jet().flares > 0; },
     [](Vantir2App&) -> Reading { return jet().chaff + jet().flares; },
     [](Reading before, Reading after) { return after.a <= before.a - 2; }},
    {"R", key(kKeyR), [](Vantir2App&) { return radarRange() >= 0; },
     [](Vantir2App&) -> Reading { return radarRange(); }, changed},
    {"T", key(kKeyT), ready, [](Vantir2App&) -> Reading { return HudGetMfdPage(); }, changed},
    {"W", key(kKeyW), ready, [](Vantir2App&) -> Reading { return HudSelectedMarker(); }, changed},
    {"Q", key(kKeyQ), nextMarkerFirst, [](Vantir2App&) -> Reading { return HudSelectedMarker(); },
     [](Reading, Reading after) { return after.a == g_first_marker; }},
    {"F8", key(kF8), ready, viewType, changed},
    {"F9", key(kF9), chaseView, viewType, changed},
    {"F10", key(kF10), chaseView, viewType, changed},
    {"F11", key(kF11), chaseView, viewType, changed},
    {"F12", key(kF12), chaseView, viewType, changed},
    {"Backslash", key(kBackslash), chaseView, viewType, is(VIEW_FLYBY)},
    {"E", key(kKeyE), settled, windowCamera, changed},
    // H acts in the outside views only.
    {"H", key(kKeyH), [](Vantir2App& app) { press(app, kF10); return settled(app); }, windowCamera, changed},
    {"K", key(kKeyK), [](Vantir2App& app) { press(app, kKeyJ); return g_view.free_look; }, lookMode, is(0)},
    {"J", key(kKeyJ), snapLook, lookMode, is(1)},
    {"L", key(kKeyL), targetChosen, lookMode, is(2), kOnTheDeck},
    {"Keypad1", key(kPad1), cockpitLook, look, looks(1, 1)},
    {"Keypad2", key(kPad2), cockpitLook, look, looks(-1, 0)},
    {"Keypad3", key(kPad3), cockpitLook, look, looks(-1, 1)},
    {"Keypad4", key(kPad4), cockpitLook, look, looks(1, 0)},
    {"Keypad5", key(kPad5), cockpitLook, look, looks(0, 0)},
    {"Keypad6", key(kPad6), cockpitLook, look, looks(-1, 0)},
    {"Keypad7", key(kPad7), cockpitLook, look, looks(1, 1)},
    {"Keypad8", key(kPad8), cockpitLook, look, looks(0, 1)},
    {"Keypad9", key(kPad9), cockpitLook, look, looks(-1, 1)},
    // After J the look stays where the keypad left it.
    {"Keypad8AfterJ", key(kPad8), freeCockpitLook, look, [](Reading, Reading after) { return after.b > 0.3; },
     kInTheAir, 10, 30},
    {"Z", key(kKeyZ), [](Vantir2App&) { return twoEnemiesAhead(); },
     [](Vantir2App&) -> Reading { return reinterpret_cast<uintptr_t>(CurrentTarget()); },
     [](Reading before, Reading after) { return after.a != 0 && after.a != before.a; }, kOnTheDeck},
    {"ShiftZ", key(kKeyZ, kLeftShift), [](Vantir2App&) { return twoEnemiesAhead(); },
     [](Vantir2App&) -> Reading { return reinterpret_cast<uintptr_t>(CurrentTarget()); },
     [](Reading before, Reading after) { return after.a != 0 && after.a != before.a; }, kOnTheDeck},
    {"N", key(kKeyN), farTargetChosen, targetIsFirstHeld,
     [](Reading before, Reading after) { return before.a == 0 && after.a == 1; }, kOnTheDeck},
    {"I", key(kKeyI), onTheApproach, fromTheApproachSpot, [](Reading before, Reading after) {
       return before.a > 100 && after.a < 5;
     }},
    {"Key7", key(kKey7), noWingman, wingmanCalled, is(0)},
    {"Key8", key(kKey8), noWingman, wingmanCalled, is(0)},
    {"Key9", key(kKey9), noWingman, wingmanCalled, is(0)},
    {"Key0", key(kKey0), noWingman, wingmanCalled, is(0)},
    {"Backspace", key(kBackspace), ready, [](Vantir2App&) -> Reading { return qutl_time_scale; }, is(2)},
    {"Escape", key(kEscape), ready, menuShown, is(1)},
    {"P", key(kKeyP), ready, menuShown, is(1)},
};

// The program from the fast start to the deck, the jet put in the air
// unless the row is pressed on the deck, the row's input pressed; the
// child's exit code.
int pressInFlight(const std::filesystem::path& mirror, const Row& row) {
  ProgramChildStart(mirror);
  Vantir2App app;
  if (row.input.kind == Input::JOYSTICK) {
    platDIScriptAttachJoystick({});
    app.options.commands.push_back({CMD_JOYSTICK, 1});
  }
  if (!ProgramFastStartFlight(app, [&](int n) { return frames(app, n); })) return kNoFlight;
  if (!frames(app, 30) || !g_player_vehicle) return kNoFlight;
  if (row.where == kInTheAir) inTheAir(g_player_vehicle);
  frames(app, 2);
  bool held = row.prepare(app);
  if (held) {
    frames(app, 30);
    const Reading before = row.read(app);
    press(app, row.input, row.hold);
    frames(app, row.after);
    const Reading after = row.read(app);
    held = row.expect(before, after);
  }
  g_each_frame = nullptr;
  app.ExitInstance();
  return held ? kHeld : kFailed;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class KeyTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyTable, TheKeyDoesWhatTheTableSays) {
  TestTempDir mirror;
  MirrorRunTree(mirror.path());
  EXPECT_EXIT(std::_Exit(pressInFlight(mirror.path(), GetParam())), ::testing::ExitedWithCode(kHeld), "");
}

INSTANTIATE_TEST_SUITE_P(InFlight, KeyTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace key_table_test

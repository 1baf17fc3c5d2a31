// The keys of the README's table, each pressed in flight in the whole
// program: a child process in a mirror of the run tree, the fast start flown
// on the manual clock, the key pressed on the platform's scripted input, and
// the game's state read after it.
#include <gtest/gtest.h>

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
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "platform/plat_dinput.h"
#include "program_child.h"
#include "qUtil/qUtlTimer.h"
#include "test_run_mirror.h"
#include "test_temp_dir.h"

namespace key_table_test {

// DIK codes of the table's keys.
enum : int {
  kKey1 = 2, kKey6 = 7, kMinus = 12, kEquals = 13, kBackspace = 14,
  kKeyQ = 16, kKeyW = 17, kKeyE = 18, kKeyR = 19, kKeyT = 20, kKeyP = 25, kLeftCtrl = 29, kKeyA = 30, kKeyS = 31,
  kKeyD = 32, kKeyF = 33, kKeyG = 34, kKeyH = 35, kGrave = 41, kLeftShift = 42, kKeyZ = 44, kKeyC = 46, kKeyV = 47,
  kKeyB = 48, kKeyN = 49, kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 87, kF12 = 88, kEnd = 207, kPageDown = 209,
  kDelete = 211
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

// A key pressed for a few frames, then let go for a few.
void press(Vantir2App& app, int dik, int with = 0) {
  ProgramPressKey([&](int n) { return frames(app, n); }, dik, with);
}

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
double targetIsFirstHeld(Vantir2App&) {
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

// One key of the table: what is set up first (false when the flight lacks
// what the row needs), the state read before and after the key, and what
// the two readings must show.
struct Row {
  const char* name;
  int dik, with;
  std::function<bool(Vantir2App&)> prepare;
  std::function<double(Vantir2App&)> read;
  std::function<bool(double before, double after)> expect;
  // The target keys are pressed with the jet still on the deck, where the
  // enemies held ahead of it are found as targets.
  bool in_the_air = true;
};

bool ready(Vantir2App&) { return true; }
bool changed(double before, double after) { return before != after; }
bool fell(double before, double after) { return after < before; }
bool rose(double before, double after) { return after > before; }
std::function<bool(double, double)> is(double value) {
  return [value](double, double after) { return after == value; };
}

// The window camera turns to the targets by itself once they show: the
// keys are pressed after that.
bool settled(Vantir2App& app) { return frames(app, 60); }
double windowCamera(Vantir2App&) { return GetWindowCameraMode(); }
double throttle(Vantir2App&) { return jet().throttle_command; }
bool halfThrottle(Vantir2App&) {
  jet().throttle_command = 0.5f;
  jet().afterburner = false;
  return true;
}
std::function<bool(double, double)> preset(float value) { return is(value); }
double menuShown(Vantir2App& app) { return app.GetCurrentState() == &g_main_menu_state; }
double viewType(Vantir2App&) { return GetViewType(); }
bool chaseView(Vantir2App& app) {
  for (int i = 0; i < VIEW_TYPES && GetViewType() != VIEW_CHASE; ++i) press(app, kF8);
  return GetViewType() == VIEW_CHASE;
}

const Row kRows[] = {
    {"G", kKeyG, 0, ready, [](Vantir2App&) -> double { return jet().gear_down; }, changed},
    {"F", kKeyF, 0, ready, [](Vantir2App&) -> double { return jet().flaps_down; }, changed},
    {"B", kKeyB, 0, ready, [](Vantir2App&) -> double { return jet().speed_brake; }, changed},
    {"Delete", kDelete, 0, ready, [](Vantir2App&) -> double { return jet().speed_brake; }, changed},
    {"D", kKeyD, 0, halfThrottle, throttle, rose},
    {"Equals", kEquals, 0, halfThrottle, throttle, rose},
    {"S", kKeyS, 0, halfThrottle, throttle, fell},
    {"Minus", kMinus, 0, halfThrottle, throttle, fell},
    {"Grave", kGrave, 0, halfThrottle, throttle, is(0)},
    {"Key1", kKey1, 0, halfThrottle, throttle, preset(0.3f)},
    {"Key2", kKey1 + 1, 0, halfThrottle, throttle, preset(0.6f)},
    {"Key3", kKey1 + 2, 0, halfThrottle, throttle, preset(0.7f)},
    {"Key4", kKey1 + 3, 0, halfThrottle, throttle, preset(0.8f)},
    {"Key5", kKey1 + 4, 0, halfThrottle, throttle, preset(0.9f)},
    {"Key6", kKey6, 0, halfThrottle, throttle, preset(1.0f)},
    {"A", kKeyA, 0, halfThrottle, [](Vantir2App&) -> double { return jet().afterburner; }, is(1)},
    {"End", kEnd, 0, halfThrottle, [](Vantir2App&) -> double { return jet().afterburner; }, is(1)},
    {"C", kKeyC, 0, [](Vantir2App&) { return jet().chaff > 0; }, [](Vantir2App&) -> double { return jet().chaff; },
     fell},
    {"V", kKeyV, 0, [](Vantir2App&) { return jet().flares > 0; }, [](Vantir2App&) -> double { return jet().flares; },
     fell},
    {"PageDown", kPageDown, 0, [](Vantir2App&) { return jet().chaff > 0 && jet().flares > 0; },
     [](Vantir2App&) -> double { return jet().chaff + jet().flares; },
     [](double before, double after) { return after <= before - 2; }},
    {"R", kKeyR, 0, [](Vantir2App&) { return radarRange() >= 0; }, [](Vantir2App&) -> double { return radarRange(); },
     changed},
    {"T", kKeyT, 0, ready, [](Vantir2App&) -> double { return HudGetMfdPage(); }, changed},
    {"W", kKeyW, 0, ready, [](Vantir2App&) -> double { return HudSelectedMarker(); }, changed},
    {"Q", kKeyQ, 0, ready, [](Vantir2App&) -> double { return HudSelectedMarker(); }, changed},
    {"F8", kF8, 0, ready, viewType, changed},
    {"F9", kF9, 0, chaseView, viewType, changed},
    {"F10", kF10, 0, chaseView, viewType, changed},
    {"F11", kF11, 0, chaseView, viewType, changed},
    {"F12", kF12, 0, chaseView, viewType, changed},
    {"E", kKeyE, 0, settled, windowCamera, changed},
    // H acts in the outside views only.
    {"H", kKeyH, 0, [](Vantir2App& app) { press(app, kF10); return settled(app); }, windowCamera, changed},
    {"Z", kKeyZ, 0, [](Vantir2App&) { return twoEnemiesAhead(); },
     [](Vantir2App&) -> double { return reinterpret_cast<uintptr_t>(CurrentTarget()); },
     [](double before, double after) { return after != 0 && after != before; }, false},
    {"ShiftZ", kKeyZ, kLeftShift, [](Vantir2App&) { return twoEnemiesAhead(); },
     [](Vantir2App&) -> double { return reinterpret_cast<uintptr_t>(CurrentTarget()); },
     [](double before, double after) { return after != 0 && after != before; }, false},
    {"N", kKeyN, 0, farTargetChosen, targetIsFirstHeld, [](double before, double after) { return before == 0 && after == 1; },
     false},
    {"Backspace", kBackspace, 0, ready, [](Vantir2App&) -> double { return qutl_time_scale; }, is(2)},
    {"Escape", kEscape, 0, ready, menuShown, is(1)},
    {"P", kKeyP, 0, ready, menuShown, is(1)},
    {"Space", kSpace, 0, ready, [](Vantir2App&) -> double { return cannon()->rounds; }, fell},
    {"Ctrl", kLeftCtrl, 0, [](Vantir2App&) { return stationRounds() > 0; },
     [](Vantir2App&) -> double { return stationRounds(); }, fell},
};

// The program from the fast start to the deck, the jet put in the air, the
// row's key pressed; the child's exit code.
int pressInFlight(const std::filesystem::path& mirror, const Row& row) {
  ProgramChildStart(mirror);
  Vantir2App app;
  if (!ProgramFastStartFlight(app, [&](int n) { return frames(app, n); })) return kNoFlight;
  if (!frames(app, 30) || !g_player_vehicle) return kNoFlight;
  if (row.in_the_air) inTheAir(g_player_vehicle);
  frames(app, 2);
  bool held = row.prepare(app);
  if (held) {
    frames(app, 30);
    const double before = row.read(app);
    press(app, row.dik, row.with);
    const double after = row.read(app);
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

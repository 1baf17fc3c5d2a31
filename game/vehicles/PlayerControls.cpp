// The player's stick and keys into control values, throttle, selections and
// the catapult launch; the fire keys into shots.
#include "game/vehicles/PlayerControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/flight/GroundContact.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qInput/qInput.h"
#include "platform/plat_dinput.h"
#include "qMath/qMath.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qWeapon/qWeapon.h"

int g_launch_saved_hud_view = 0;
float g_airborne_word_height = kNoAirborneWord;
bool g_launch_saved_window_active = true;
int32_t g_control_mode = 0;

namespace {

constexpr float kStickRate = 2.5f;      // per second of a held key
constexpr float kThrottleRate = 0.5f;   // per second of a held key
constexpr float kAxisHysteresis = 0.03f;
constexpr int kWeapon18 = 18;
constexpr int kLeftShift = 42, kRightShift = 54;

struct ControlState {
  float last_throttle_axis = 0;
  bool throttle_axis_read = false;
  bool double_speed = false;
  bool double_speed_latch = false;
  bool class_aa = false;  // which of the two station memories is in use
  QInMouseState mouse = {};  // the last read: its movement and its buttons
};
ControlState S;

bool down(int command) { return (qInCommandState(command) & 3) != 0; }
// Pressed since the last read, also when released again meanwhile.
bool pressed(int command) { return (qInCommandState(command) & 1) != 0; }

bool onDeckBeforeLaunch(const CVehicle* v) {
  return !v->fake_dynamics && v->surface_class == SURFACE_DECK && !v->catapult_launched;
}
bool airborne(const CVehicle* v) { return v->surface_class == SURFACE_NONE; }

// The key value of a pair of commands; the second wins when both are down.
float keyValue(int plus, int minus) {
  float k = 0;
  if (down(plus)) k = 1;
  if (down(minus)) k = -1;
  return k;
}

// A released or reversed key centres the input at once; a held one moves it.
void keyInput(float* input, float k, float dt) {
  if ((k <= 0 && *input > 0) || (k >= 0 && *input < 0)) *input = 0;
  if (k != 0) *input += kStickRate * k * dt;
}

// Which axes moved this frame.
struct StickMoved {
  bool roll = false, pitch = false, yaw = false, throttle = false;
};

StickMoved readStick(CVehicle* v) {
  StickMoved moved;
  if (!GetJoystick() || !qInJoyPresent()) return moved;
  const QInJoyState* s = qInJoyPoll(1);
  const QInJoyCalibration* c = qInGetJoyCalibration();
  if (!s || !c) return moved;  // unplugged: the keys are in charge
  if (static_cast<float>(s->x) != c->x.centre) {
    v->roll_input = -(static_cast<float>(s->x) - c->x.centre) * c->x.scale;
    moved.roll = true;
  }
  if (static_cast<float>(s->y) != c->y.centre) {
    v->pitch_input = (static_cast<float>(s->y) - c->y.centre) * c->y.scale;
    moved.pitch = true;
  }
  const int axes = qInJoyAxisCount();
  if (axes >= 3) {
    float t = 0.5f - (static_cast<float>(s->z) - c->z.centre) * c->z.scale * 0.5f;
    if (t <= 0.03f) t = 0;
    if (t >= 0.97f) t = 1;
    if (!S.throttle_axis_read) {
      S.last_throttle_axis = t;
      S.throttle_axis_read = true;
    } else if (std::fabs(t - S.last_throttle_axis) > kAxisHysteresis && !onDeckBeforeLaunch(v)) {
      v->throttle_command = t;
      S.last_throttle_axis = t;
      moved.throttle = true;
    }
  }
  if (axes >= 4 && static_cast<float>(s->rz) != c->rz.centre) {
    v->yaw_input = -(static_cast<float>(s->rz) - c->rz.centre) * c->rz.scale;
    moved.yaw = true;
  }
  return moved;
}

// Throttle keys, presets and the afterburner; true when anything changed.
// On the deck before the launch only the presets act: the idle one saves the
// tank while the pilot waits, and the catapult gives full throttle anyway.
bool throttleKeys(CVehicle* v, float dt) {
  const bool held = onDeckBeforeLaunch(v);
  bool changed = false;
  float step = 0;
  if (!held && down(CMD_THROTTLE_UP)) step += kThrottleRate * dt;
  if (!held && down(CMD_THROTTLE_DOWN)) step -= kThrottleRate * dt;
  if (step != 0) {
    const float limit_low = v->fake_dynamics ? -5.0f : 0.0f, limit_high = v->fake_dynamics ? 5.0f : 1.0f;
    v->throttle_command = std::clamp(v->throttle_command + step, limit_low, limit_high);
    v->afterburner = false;
    changed = true;
  }
  static const float kPresets[] = {0, 0.3f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  for (int i = 0; i < 7; ++i) {
    if (!down(CMD_THROTTLE_IDLE + i)) continue;
    v->throttle_command = kPresets[i];
    v->afterburner = false;
    changed = true;
  }
  if (!held && down(CMD_AFTERBURNER)) {
    v->throttle_command = 1.75f;
    v->afterburner = true;
    changed = true;
  }
  return changed;
}

// The class memory of the HUD's weapon mode after a station selection.
void rememberClass(CVehicle* v, int station) {
  const bool aam = v->current_slot && (WeaponTraitFlags(v->current_slot->weapon) & WEAPON_AAM);
  S.class_aa = aam;
  (aam ? v->selected_station_aa : v->selected_station_ag) = station;
}

}  // namespace

bool PlayerStationClassAA() { return S.class_aa; }
void SetPlayerStationClassAA(bool aa) { S.class_aa = aa; }

namespace {

void showStation(CVehicle* v, int station) {
  v->selected_station = station;
  HudShowStoresPage(2);
  HudSelectStation(station + 2);
  rememberClass(v, station);
}

void selections(CVehicle* v) {
  for (int gun : {0, 1}) {
    if (!down(CMD_GUN1 + gun) || v->loadout[gun] < 0 || !SelectWeaponSlot(v, v->loadout[gun])) continue;
    v->current_gun = gun;
    HudShowStoresPage(2);
    HudSelectStation(gun);
  }
  for (int station = 0; station < 5; ++station)
    if (down(CMD_STATION1 + station) && SelectStation(v, station, false)) showStation(v, station);
}

void catapultLaunch(CVehicle* v) {
  // A player-init state still to be restored keeps the aircraft on the deck.
  if (!onDeckBeforeLaunch(v) || g_player_mission.init.present || !down(CMD_TRIGGER)) return;
  v->catapult_launched = true;
  v->throttle_command = v->throttle = 1;
  v->afterburner = false;
  if (!g_ground.carrier_launch) return;
  g_launch_saved_hud_view = HudGetViewId();
  g_launch_saved_window_active = !g_window_camera.window || (g_window_camera.window->flags & KW_ACTIVE) != 0;
  HudSelectView(0);
  qEffAnimActivate(g_ground.carrier_launch, v->node, 0, 0, 0);
}

void doubleSpeed() {
  if (GetNetwork()) return;
  const bool key = down(CMD_DOUBLE_SPEED);
  if (key && !S.double_speed_latch) S.double_speed = !S.double_speed;
  S.double_speed_latch = key;
  if (S.double_speed) qUtlTimerSetScale(2);
  HudSetTimeLamp(S.double_speed ? 2 : 0);
}

// The slot's shot when its interval allows; true when it fired.
bool shoot(CVehicle* v, WeaponSlot* slot, bool at_once) {
  if (g_vehicle_clock < slot->next_fire_time) return false;
  v->fire_request = 1;
  if (at_once) {
    UpdateWeapons(v);
    v->fire_request = 0;
  }
  slot->next_fire_time = g_vehicle_clock + slot->fire_interval;
  return true;
}

// Fires station 0-4; false when refused.
bool fireStation(CVehicle* v, int station) {
  if (!v->fake_dynamics && !airborne(v)) return false;
  if (station < 0 || station > 4) return false;
  const int32_t slot_number = v->loadout[station + 2];
  if (slot_number < 0 || slot_number >= VEHICLE_WEAPON_SLOTS) return false;
  WeaponSlot* slot = &v->weapon_slots[slot_number];
  if (slot->rounds <= 0) return false;
  if (v->current_slot != slot) SelectWeaponSlot(v, slot_number);
  if (v->current_slot != slot) return false;
  if ((WeaponTraitFlags(slot->weapon) & WEAPON_GLIDE_BOMB) && v->up.y <= 0) return false;
  if ((qInKeyState(kLeftShift) & 3) || (qInKeyState(kRightShift) & 3)) {
    v->lock_target_position = nullptr;  // unguided
    v->lock_target_velocity = nullptr;
  }
  v->net_station_fired = static_cast<int16_t>(station + 1);
  shoot(v, slot, true);
  return true;
}

bool holds(const CVehicle* v, int station, int weapon) { return v->loadout[station + 2] == weapon; }

void guns(CVehicle* v) {
  v->net_gun_fired = 0;
  const int gun = v->current_gun;
  const bool may = (v->fake_dynamics || airborne(v)) && down(CMD_TRIGGER) && (gun == 0 || gun == 1) &&
                   v->loadout[gun] >= 0 && v->loadout[gun] < VEHICLE_WEAPON_SLOTS;
  if (may) {
    WeaponSlot* slot = &v->weapon_slots[v->loadout[gun]];
    if (v->current_slot != slot) SelectWeaponSlot(v, v->loadout[gun]);
    if (v->current_slot == slot) {
      v->net_gun_fired = static_cast<int16_t>(gun + 1);
      // Between rounds the request stays clear, or the update would fire every frame.
      if (!shoot(v, slot, false)) v->fire_request = 0;
      // The window camera follows the shells to where the gun ray meets something.
      else if (v == g_player_vehicle && slot->weapon) TrackLaunchedWeapon(v, slot->weapon->velocity);
      return;
    }
  }
  v->fire_request = 0;
}

}  // namespace

float ShapeControlInput(float value, float, float) { return value; }

void ResetPlayerControls() {
  S.throttle_axis_read = false;
  g_airborne_word_height = kNoAirborneWord;
}

void SetDoubleSpeed(int on) {
  S.double_speed = on != 0;
  HudSetTimeLamp(S.double_speed ? 2 : 0);
}

void PlayerControls(CVehicle* v) {
  // Read in flight too, so that the command table's mouse buttons (the
  // trigger, the missile) are commands like the keys.
  if (g_control_mode & 2) qInMouseRead(&S.mouse);
  if (!v || v->state == VEHICLE_DEAD) return;
  const float dt = qutl_frame_time;
  const float throttle_before = v->throttle_command;
  const bool afterburner_before = v->afterburner;

  const StickMoved moved = readStick(v);
  if (!moved.pitch) keyInput(&v->pitch_input, keyValue(CMD_NOSE_UP, CMD_NOSE_DOWN), dt);
  if (!moved.roll) keyInput(&v->roll_input, keyValue(CMD_ROLL_LEFT, CMD_ROLL_RIGHT), dt);
  if (!moved.yaw) keyInput(&v->yaw_input, keyValue(CMD_YAW_LEFT, CMD_YAW_RIGHT), dt);

  const bool keys_changed = throttleKeys(v, dt);
  const bool throttle_changed = moved.throttle || keys_changed ||
                                v->throttle_command != throttle_before || v->afterburner != afterburner_before;
  if (throttle_changed && (v->surface_class == SURFACE_AIRSTRIP || v->surface_class == SURFACE_GROUND)) {
    v->speed_brake = false;
    HudSetBrakeLamp(0);
  }

  for (float* input : {&v->roll_input, &v->pitch_input, &v->yaw_input}) *input = std::clamp(*input, -1.0f, 1.0f);
  v->roll_control = std::clamp(ShapeControlInput(v->roll_input), -1.0f, 1.0f);
  v->pitch_control = std::clamp(ShapeControlInput(v->pitch_input), -1.0f, 1.0f);
  v->yaw_control = std::clamp(ShapeControlInput(v->yaw_input), -1.0f, 1.0f);

  selections(v);
  catapultLaunch(v);
  if (GetAutoChaffFlares()) AutoCountermeasures(v);
  doubleSpeed();
  if (v->gun_mount_count > 0) qMthAddScaled(&v->position, &v->forward, 1, &v->gun_mounts[0].aim_point);
}

void AutoCountermeasures(CVehicle* v) {
  if ((v->chaff <= 0 && v->flares <= 0) || g_vehicle_clock < v->next_decoy_time) return;
  bool flare = false, chaff = false;
  const float own_speed = qMthVecLength(v->velocity);
  for (IncomingMissile* m = g_incoming_missiles; m && !(flare && chaff); m = m->next) {
    if (m->target != &v->position && m->target != &v->target_point) continue;
    const bool infrared = m->decoy_type == 1;
    if (infrared ? (flare || v->flares <= 0) : (chaff || v->chaff <= 0)) continue;
    const float d2 = qMthDistanceSquared(&v->position, &m->position);
    if (d2 > 90000) continue;
    const float closing = m->speed - own_speed;
    // The fast root is rough, but close enough for timing.
    if (closing <= 0 || !(qMthFastSqrt(d2) / closing < 2.5f)) continue;
    ReleaseCountermeasure(v, infrared ? 1 : 0, 4.0f, 250000);
    (infrared ? flare : chaff) = true;
  }
  if (flare || chaff) v->next_decoy_time = g_vehicle_clock + 1;
}

namespace {

// The catapult lets the jet go at the deck's height, still rolling: the word
// that it flies and may fire waits until it is off the deck and 20 m above.
constexpr float kClearOfTheDeck = 2;
constexpr int kAirborneMessage = 16420;

void airborneWord(const CVehicle* v) {
  if (g_airborne_word_height <= kNoAirborneWord || v->surface_class != SURFACE_NONE ||
      v->position.y < g_airborne_word_height + kClearOfTheDeck)
    return;
  g_airborne_word_height = kNoAirborneWord;
  HudAddMessage(QLocMessage(kAirborneMessage), 4);
  LogMissionEvent("airborne");
}

}  // namespace

void PlayerWeaponInput() {
  CVehicle* v = g_player_vehicle;
  if (!v || v->state == VEHICLE_DEAD) return;
  airborneWord(v);
  v->net_station_fired = 0;
  if (pressed(CMD_FIRE_DOGFIGHT_MISSILE)) {
    const int remembered = v->selected_station;
    int station = -1;
    for (int candidate : {4, 2})
      if (station < 0 && holds(v, candidate, kWeapon18) && SelectStation(v, candidate, false)) station = candidate;
    if (station >= 0) {
      v->selected_station = station;
      const bool fired = fireStation(v, station);
      v->selected_station = remembered;
      if (remembered >= 0 && remembered <= 4 && SelectStation(v, remembered, false) && fired) showStation(v, remembered);
    }
  } else if (pressed(CMD_FIRE_MISSILE)) {
    fireStation(v, v->selected_station);
  }
  guns(v);
}

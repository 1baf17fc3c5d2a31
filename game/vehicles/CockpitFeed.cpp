// The cockpit feed: every frame the viewed vehicle's health, speed, fuel
// with its warnings, radar and glide-bomb impact go to the HUD; the HUD's
// mode follows the camera view; the viewed vehicle.
#include "game/vehicles/CockpitFeed.h"

#include <cmath>
#include <cstdio>

#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "qMath/qMthBound.h"
#include "qWeapon/qWeapon.h"

// Turns the state of one vehicle into readings and choices first, and pushes them into the HUD
// second. UpdateCockpitInstruments gets its numbers from ReadCockpitInstruments, which also steps
// the counter in g_feed and keeps the last bingo verdict there for the frames between two
// estimates. ChooseHudMode only decides, from the values passed to it; SyncHudModeWithView applies
// that decision. MakeViewedVehicle changes the viewed vehicle, resets its camera and only then
// syncs the mode.
PlayerCockpitNodes g_player_cockpit = {};

namespace {

constexpr float kKmhPerUnit = 36.0f;           // world units per second to km/h
constexpr float kMachPerKmh = 0.00052273914f;  // the HUD's own Mach factor
constexpr float kLookingAway = 0.008726646f;   // half a degree
constexpr float kNoThrottleEndurance = 500000.0f;
constexpr float kStandingSpeed = 0.1f;
constexpr float kBingoReserve = 60.0f;  // seconds

// Shared by whichever vehicle is read, so count and verdict carry over a change of view until the
// next estimate.
struct FeedState {
  int32_t bingo_frames = 0;
  bool bingo = false;
};
FeedState g_feed;

// The selected station's weapon while it holds rounds, or null.
const WeaponDef* selectedStationWeapon(const CVehicle& v) {
  const int s = v.selected_station;
  if (s < 0 || s > 4) return nullptr;
  // The loadout index runs two ahead of the station: station 3 reads loadout[5].
  const int number = v.loadout[s + 2];
  if (number < 0 || number > 99) return nullptr;
  // Stations 0 to 3 are paired with the pylon five further on: station 1 is loaded when pylon 1 or
  // pylon 6 has rounds. Station 4 stands alone.
  const bool loaded = v.pylons[s].rounds > 0 || (s < 4 && v.pylons[s + 5].rounds > 0);
  if (!loaded) return nullptr;
  // The range check above keeps the number to two digits, so the name takes 7 bytes with its
  // terminator.
  char name[8];
  std::snprintf(name, sizeof name, "wep_%02d", number);
  return qWepFind(name);
}

}  // namespace

CockpitReadings ReadCockpitInstruments(const CVehicle& v, bool unlimited_fuel, float landing_range) {
  CockpitReadings r;
  r.health = v.health_max != 0 ? v.health / v.health_max : 0;
  const float s = std::sqrt(v.velocity.x * v.velocity.x + v.velocity.y * v.velocity.y + v.velocity.z * v.velocity.z);
  r.speed_kmh = qMthBoundedInt(s * kKmhPerUnit);
  r.throttle_percent = qMthBoundedInt(v.throttle * 100);
  r.mach = s * kKmhPerUnit * kMachPerKmh;
  r.unlimited_fuel = unlimited_fuel;
  // Returning here also leaves the bingo counter where it stood.
  if (unlimited_fuel) return r;
  r.fuel_fraction = v.fuel_max != 0 ? v.fuel / v.fuel_max : 0;
  r.low_fuel = v.fuel < kLowFuel;
  if (++g_feed.bingo_frames >= COCKPIT_BINGO_FRAMES) {
    g_feed.bingo_frames = 0;
    // Zero throttle would divide by zero, hence the fixed long endurance.
    const float endurance = v.throttle == 0 ? kNoThrottleEndurance : v.fuel / (v.throttle * 5);
    float home = 0;
    if (s > kStandingSpeed)
      home = v.throttle > 1 ? landing_range / 0.25f : landing_range / (0.0375f + 0.13583f * v.throttle);
    // At throttle 0.5, range 10.5 and fuel 300, home is about 99.6 and endurance 300 / 2.5 = 120;
    // 159.6 exceeds 120, so the warning comes on. When standing, home is 0 and only the reserve
    // counts.
    g_feed.bingo = home + kBingoReserve > endurance;
    r.bingo_due = true;
  }
  r.bingo = g_feed.bingo;
  return r;
}

void UpdateCockpitInstruments(CVehicle* v, int) {
  if (!v) return;
  const CockpitReadings r = ReadCockpitInstruments(*v, GetFuel() != 0, HudNearestLandingRange());
  HudSetHealth(r.health);
  HudSetSpeed(r.speed_kmh, r.throttle_percent, r.mach);
  if (r.unlimited_fuel) {
    HudSetLowFuelWarning(0);
    HudSetBingoFuelWarning(0);
  } else {
    HudSetFuelLevel(r.fuel_fraction);
    HudSetLowFuelWarning(r.low_fuel ? 1 : 0);
    HudSetBingoFuelWarning(r.bingo ? 1 : 0);
  }
  HudSetOwnVehicle(v);
  HudSetRadarJamming(JammingFactorAt(v->position));
  // Hidden on every update and shown again only after a successful prediction, so no old impact
  // point lingers.
  HudHideGbMarker();
  if (v != g_player_vehicle) return;
  const WeaponDef* w = selectedStationWeapon(*v);
  Vec3 impact;
  float path = 0;
  if (w && (WeaponTraitFlags(w) & WEAPON_GLIDE_BOMB) && PredictGlideBombImpact(v, w, &impact, &path)) {
    HudSetGbMarkerPoint(impact.x, impact.y, impact.z);
    HudShowGbMarker();
  }
}

HudModeChoice ChooseHudMode(int view, bool free_look, float yaw, float pitch, bool replicate) {
  HudModeChoice c;
  if (view != VIEW_COCKPIT && view != VIEW_COCKPIT_HUD) {
    c.mode = 1;
    // The chase view leaves the aim point as it is.
    if (view != VIEW_CHASE) c.aim_point = 0;
    return c;
  }
  // Looking away outranks the HUD view and the replicate setting: a yaw of 0.01 gives mode 3 in
  // either cockpit view.
  if (std::fabs(yaw) > kLookingAway || std::fabs(pitch) > kLookingAway) {
    c.forward_view = 0;
    c.aim_point = 0;
    c.mode = 3;
    return c;
  }
  c.forward_view = 1;
  if (free_look) {
    c.aim_point = 1;
    c.mode = view == VIEW_COCKPIT_HUD ? 1 : replicate ? 2 : 3;
  } else if (view == VIEW_COCKPIT_HUD) {
    c.mode = 1;
  } else if (replicate) {
    c.mode = 2;
  } else {
    c.aim_point = 1;
    c.mode = 3;
  }
  return c;
}

void SyncHudModeWithView() {
  const HudModeChoice c =
      ChooseHudMode(g_view.type, g_view.free_look || g_view.padlock, g_view.look_yaw, g_view.look_pitch, GetReplicate() != 0);
  if (c.forward_view >= 0) HudSetForwardView(c.forward_view);
  if (c.aim_point >= 0) HudSetAimpoint(c.aim_point, 0, nullptr, nullptr, nullptr);
  // Selecting only on a change spares the HUD a repeated selection each time this is called.
  if (c.mode != HudGetViewId()) HudSelectView(c.mode);
}

void MakeViewedVehicle(CVehicle* v) {
  if (!v) return;
  // The player's aircraft by identity: ids only grow, so the first
  // vehicle of a later mission is not id 0.
  if (v == g_player_vehicle) {
    v->state = VEHICLE_LIVE;
    g_current_vehicle = v;
  }
  g_viewed_vehicle = v;
  HudMapFollowVehicle(v);
  ResetViewCamera(v);
  if (HudGetViewId() != 0) SyncHudModeWithView();  // a HUD view is selected
}


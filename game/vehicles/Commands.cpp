// The default command table in its four sets, the texts of its commands,
// and the key callbacks of the commands that act once per press.
#include "game/vehicles/Commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/flight/VehicleParts.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/LandingApproach.h"
#include "game/vehicles/PlayerControls.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/weapons/Weapons.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qInput/qInput.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"

// Holds the default bindings, answers queries about them and carries out the commands that act on
// a key press. BuildDefaultCommands refills the set list and the name ids through AddCommandSet
// and AddCommand, and AddCommand also hands each binding to the input map; the Get functions read
// only what was stored. RegisterPlayerCommands points the input map at OnCommandKey, which first
// serves the commands that do not need a living player and then, for a living one, the rest.
// Wingman orders are written into the wingman's vehicle and answered through say.
const char* g_wingman_last_call = nullptr;

namespace {

struct CommandSet {
  std::string name;
  std::vector<int> commands;
};
// AddCommand appends to the last set, so the order of calls decides which set a command lands in.
std::vector<CommandSet> g_command_sets;
// Per command number, the message id of its name; 0 for none.
std::vector<int> g_command_text_ids;

// The last four fields go to qInSetCommand as they are, 0 meaning no default. Adding kShiftKey
// makes a separate binding of the same key: key 44 alone is command 36, with shift it is command
// 35.
struct Default {
  int command, name_id, key1, key2, joystick, mouse;
};
struct SetDefaults {
  int name_id;
  std::vector<Default> commands;
};

// Built on the first call and kept. The order of the rows is the order in which GetCommand later
// hands them out by index.
const std::vector<SetDefaults>& defaultTable() {
  static const std::vector<SetDefaults> kTable = {
      {2544,
       {{1, 2154, 200, 0, 0, 0},    {2, 2155, 208, 0, 0, 0},   {3, 2156, 203, 0, 0, 0},   {4, 2157, 205, 0, 0, 0},
        {5, 2191, 51, 82, 0, 0},    {6, 2192, 52, 83, 0, 0},   {38, 2187, 50, 0, 0, 0},   {7, 2158, 48, 211, 0, 0},
        {8, 2159, 32, 13, 3, 0},    {9, 2160, 31, 12, 4, 0},   {10, 2161, 41, 0, 0, 0},   {11, 2162, 2, 0, 0, 0},
        {12, 2163, 3, 0, 0, 0},     {13, 2164, 4, 0, 0, 0},    {14, 2165, 5, 0, 0, 0},    {15, 2166, 6, 0, 0, 0},
        {16, 2167, 7, 0, 0, 0},     {17, 2171, 30, 207, 0, 0}, {18, 2172, 33, 0, 0, 0},   {19, 2173, 34, 0, 0, 0},
        {20, 2193, 46, 0, 0, 0},    {21, 2194, 47, 0, 0, 0},   {22, 2241, 209, 0, 0, 0},  {64, 2218, 14, 0, 0, 0},
        {65, 2251, 25, 0, 0, 0},    {76, 2253, 23, 0, 0, 0}}},
      {2545,
       {{25, 2179, 59, 0, 0, 0},
        {26, 2180, 60, 0, 0, 0},
        {27, 2181, 61, 0, 0, 0},
        {28, 2182, 62, 0, 0, 0},
        {29, 2183, 63, 0, 0, 0},
        {23, 2177, 64, 0, 0, 0},
        {24, 2178, 65, 0, 0, 0},
        {31, 2212, 15, 0, 0, 0},
        {32, 2242, 45, 0, 0, 0},
        {33, 2184, 29, 157, 2, 2},
        {34, 2219, kShiftKey + 33, 0, 0, 0},
        {67, 2135, 57, 0, 1, 1},
        {35, 2185, kShiftKey + 44, 0, 0, 0},
        // Joystick button 3 stays throttle-up's, beside throttle-down's 4.
        {36, 2186, 44, 0, 0, 0},
        {37, 2243, 49, 0, 0, 0}}},
      {2546,
       {{68, 2196, 19, 0, 0, 0},  {72, 2211, 20, 0, 0, 0}, {73, 2244, 0, 0, 0, 0}, {74, 2245, 17, 0, 0, 0},
        {75, 2246, 16, 0, 0, 0},  {43, 2188, 18, 0, 0, 0}, {44, 2247, 35, 0, 0, 0}, {45, 2217, 66, 0, 0, 0},
        {46, 2213, 67, 0, 0, 0},  {47, 2214, 68, 0, 0, 0}, {48, 2215, 87, 0, 0, 0}, {49, 2216, 88, 0, 0, 0},
        {50, 28679, 43, 0, 0, 0}, {51, 2200, 37, 0, 0, 0}, {53, 2252, 36, 0, 0, 0}, {52, 2201, 38, 0, 0, 0},
        {54, 2202, 79, 0, 0, 0},  {55, 2203, 80, 0, 0, 0}, {56, 2204, 81, 0, 0, 0}, {57, 2205, 75, 0, 0, 0},
        {58, 2206, 76, 0, 0, 0},  {59, 2207, 77, 0, 0, 0}, {60, 2208, 71, 0, 0, 0}, {61, 2209, 72, 0, 0, 0},
        {62, 2210, 73, 0, 0, 0}}},
      {2547, {{39, 2220, 9, 0, 0, 0}, {40, 2221, 8, 0, 0, 0}, {41, 2222, 10, 0, 0, 0}, {42, 2223, 11, 0, 0, 0}}},
  };
  return kTable;
}

// A dive steeper than 60 degrees: the back axis points this much upward.
constexpr float kSteepDive = 0.866f;
constexpr float kBreakAhead = 400, kBreakSide = 300;
constexpr float kEngageRadius = 1000, kBreakRadius = 500;
constexpr float kFlapLimitMargin = 1.1f;
// Compared with a squared speed: 0.0001 stands for 0.01 world units per second.
constexpr float kStandingSpeedSq = 0.0001f;
// The radius is passed squared, 250000 being 500 times 500.
constexpr float kDecoyLifetime = 5.0f, kDecoyRadiusSq = 250000;
// Order 0 is not listed: it marks a wingman who takes no orders, see orderedWingman.
enum { WINGMAN_FOLLOW = 1, WINGMAN_ENGAGE = 2, WINGMAN_GO_TO_POINT = 3 };
// The wingman's calls, in the set-up's order of its sounds.
enum { CALL_KILO_MIKE_ALPHA = 4, CALL_WINCHESTER = 5, CALL_UNABLE = 6, CALL_RESPONSE = 7, CALL_DISENGAGE = 8,
       CALL_SHORT_RANGE = 10, CALL_LONG_RANGE = 11 };
// The same index picks the name here and the sound in g_setup.wingman, so both must keep one
// order.
const char* const kWingmanCallNames[12] = {
    "sg_wingman_greeting",  "sg_wingman_clean_clear", "sg_wingman_kill",       "sg_wingman_congrats",
    "sg_wingman_kilo_mike_alpha", "sg_wingman_winchester", "sg_wingman_unable", "sg_wingman_response",
    "sg_wingman_disengage", "sg_wingman_punchingout", "sg_wingman_shortrange", "sg_wingman_longrange"};

CVehicle* alivePlayer() {
  CVehicle* v = g_player_vehicle;
  return v && v->state != VEHICLE_DEAD ? v : nullptr;
}

bool hudViewSelected() { return HudGetViewId() != 0; }

void syncHud() {
  if (hudViewSelected()) SyncHudModeWithView();
}

float speedOf(const CVehicle* v) { return qMthVecLength(v->velocity); }

// At skill 1 the speed limit of flaps or gear just lowered rises above the
// present speed.
void raiseLimit(CVehicle* v, float* limit) {
  if (g_player_mission.skill != 1) return;
  const float speed = speedOf(v);
  // The limit only rises here: at speed 20 a limit of 15 becomes 22, while a limit of 25 stays.
  if (speed > *limit) *limit = kFlapLimitMargin * speed;
}

void toggleSpeedBrake(CVehicle* v) {
  if (v->surface_class == SURFACE_DECK) return;
  const bool on_ground = v->surface_class == SURFACE_AIRSTRIP || v->surface_class == SURFACE_GROUND;
  // On the ground the brake changes only at a standstill with no throttle commanded; in the air it
  // changes freely.
  if (on_ground && !(qMthVecDot(v->velocity, v->velocity) < kStandingSpeedSq && v->throttle_command == 0)) return;
  v->speed_brake = !v->speed_brake;
  HudSetBrakeLamp(v->speed_brake ? 2 : 0);
}

void toggleFlaps(CVehicle* v) {
  // Any airframe damage, however slight, locks the flaps in their present position.
  if (v->airframe_condition != 1.0f) return;
  ToggleFlaps(v);
  // Tested after the toggle, so the limit is raised on lowering and left alone on raising.
  if (v->flaps_down) raiseLimit(v, &v->flap_speed_limit);
}

// Ground within a unit below the wheels keeps the gear down.
bool groundBelow(CVehicle* v) {
  Node* world = g_setup.world ? g_setup.world : g_vehicle_world;
  if (!world) return false;
  // The segment starts at the vehicle's own position, so its surface is taken out of the test;
  // otherwise it could be hit in place of the ground. It must be put back before returning.
  if (v->node) kwNodeSetIntersectSurface(v->node, 0);
  // A setting of the query library, not of this call: it has to be cleared again after the
  // segment, or later queries would stop at their first hit too.
  kwDISetFirstHitOnly(1);
  KWHitList hits{};
  const Vec3& p = v->position;
  const int result = kwDISegment(world, &hits, p.x, p.y, p.z, p.x, p.y - 1, p.z);
  kwDISetFirstHitOnly(0);
  if (v->node) kwNodeSetIntersectSurface(v->node, 1);
  // A query that reports an error counts as no ground.
  return result == 0 && hits.count > 0;
}

void toggleGear(CVehicle* v) {
  // Only raising is refused near the ground; lowering goes through. Vehicles with fake dynamics
  // skip the test.
  if (!v->fake_dynamics && v->gear_down && groundBelow(v)) return;
  ToggleGear(v);
  if (v->gear_down) raiseLimit(v, &v->gear_speed_limit);
}

void decoy(CVehicle* v, int kind) {
  // Kind 0 is chaff, any other kind flares. With none left the key does nothing.
  if ((kind == 0 ? v->chaff : v->flares) > 0) ReleaseCountermeasure(v, kind, kDecoyLifetime, kDecoyRadiusSq);
}

void weaponClass(CVehicle* v) {
  HudShowStoresPage(2);
  const bool to_aa = !PlayerStationClassAA();
  const int station = to_aa ? v->selected_station_aa : v->selected_station_ag;
  // Without a remembered station in the other class the switch is dropped before anything but the
  // stores page has changed.
  if (station < 0) return;
  SetPlayerStationClassAA(to_aa);
  v->selected_station = station;
  // The HUD counts stations two higher, so station 0 is its 2. It follows only when SelectStation
  // accepted the station.
  if (SelectStation(v, station, false)) HudSelectStation(station + 2);
  HudSetWepsModeLamp(to_aa ? 0 : 2);
}

void say(const CVehicle* wingman, int call) {
  // An engaged wingman keeps silent, and the last call stays what it was.
  if (wingman->wingman_engaged) return;
  // Recorded even when the set-up holds no sound for the call.
  g_wingman_last_call = kWingmanCallNames[call];
  if (QSndSound* sound = g_setup.wingman[call]) qSndPlay(sound, 1.0f);
}

CVehicle* orderedWingman() {
  CVehicle* w = g_wingman_vehicle;
  return w && w->wingman_order != 0 ? w : nullptr;
}

void setZoneRadius(CVehicle* w, float radius) { w->attack_zone.radius_sq = radius * radius; }

void wingmanFormation(CVehicle* w) {
  // Any order but follow leads back to follow. After a break the first press therefore brings the
  // wingman back, and the second sends him to engage.
  if (w->wingman_order == WINGMAN_FOLLOW) {
    w->wingman_order = WINGMAN_ENGAGE;
    setZoneRadius(w, kEngageRadius);
    say(w, CALL_RESPONSE);
  } else {
    w->wingman_order = WINGMAN_FOLLOW;
    say(w, CALL_DISENGAGE);
  }
}

void wingmanAttack(CVehicle* player, CVehicle* w) {
  if (!player->current_target.object) {
    say(w, CALL_KILO_MIKE_ALPHA);
    return;
  }
  // Handed over before the weapon is chosen, so the wingman keeps the target even when he cannot
  // fire.
  w->current_target = player->current_target;
  const Vec3 at = player->current_target.Position();
  const Vec3 offset = {at.x - w->position.x, at.y - w->position.y, at.z - w->position.z};
  const Vec3 back = {w->matrix.r[2][0], w->matrix.r[2][1], w->matrix.r[2][2]};
  // Passes the squared distance and the offset along the wingman's back axis, which is negative
  // for a target ahead: one 300 units straight ahead gives 90000 and -300.
  const int slot = player_event_calls.WingmanFireWeapon(w, qMthVecDot(offset, offset), qMthVecDot(offset, back));
  // Slots 4 and 14 have calls of their own and other slots from 0 up get the general response. Of
  // the negative results, -1 means winchester and the rest mean unable.
  say(w, slot == 4 ? CALL_SHORT_RANGE : slot == 14 ? CALL_LONG_RANGE : slot >= 0 ? CALL_RESPONSE
         : slot == -1 ? CALL_WINCHESTER : CALL_UNABLE);
}

void wingmanBreak(CVehicle* player, CVehicle* w, bool left) {
  const Vec3 back = {player->matrix.r[2][0], player->matrix.r[2][1], player->matrix.r[2][2]};
  // Refused in a steep dive, with the wingman's present order left untouched.
  if (back.y > kSteepDive) {
    say(w, CALL_KILO_MIKE_ALPHA);
    return;
  }
  w->wingman_order = WINGMAN_GO_TO_POINT;
  setZoneRadius(w, kBreakRadius);
  Vec3 ahead = {back.x, 0, back.z};
  // In a vertical climb the back axis is (0, -1, 0): it passes the dive test but has no length on
  // the ground plane, so a fixed direction is used rather than dividing by zero.
  const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
  if (length > 0) ahead = {ahead.x / length, 0, ahead.z / length};
  else ahead = {0, 0, 1};
  // Left of the heading, on the ground plane.
  const Vec3 side = left ? Vec3{-ahead.z, 0, ahead.x} : Vec3{ahead.z, 0, -ahead.x};
  const Vec3& p = player->position;
  // 400 along and 300 across put the point 500 units from the player, at the player's height.
  w->wingman_point = {p.x + ahead.x * kBreakAhead + side.x * kBreakSide, p.y,
                      p.z + ahead.z * kBreakAhead + side.z * kBreakSide};
  say(w, CALL_RESPONSE);
}

void marker(int step) {
  if (step > 0) HudSelectNextMarker();
  else HudSelectPrevMarker();
  if (QSndSound* sound = qSndFind("snd_objective")) qSndPlay(sound, 1.0f);
  // Comes after the selection so that the window camera works from the new marker.
  UpdateWindowCameraTarget();
}

}  // namespace

void BuildDefaultCommands() {
  // All three stores are emptied together; otherwise a second build would list every set twice.
  g_command_sets.clear();
  g_command_text_ids.clear();
  qInClearCommandMap();
  for (const SetDefaults& set : defaultTable()) {
    AddCommandSet(QLocMessage(set.name_id));
    for (const Default& d : set.commands) AddCommand(d.command, d.name_id, d.key1, d.key2, d.joystick, d.mouse);
  }
  // No set lists these and they have no default key, but the map names them
  // all the same: the settings keep only bindings of named commands, and a
  // key stored for one of these is the player's only way to it.
  static const struct {
    int command;
    const char* name;
  } kUnlisted[] = {{CMD_NEXT_STATION, "NextStation"},
                   {CMD_EJECT, "Eject"},
                   {CMD_HUD_DARK, "HudDarkColours"},
                   {CMD_HUD_LIGHT, "HudLightColours"}};
  // These go to the input map alone, so GetCommandNameId returns 0 for them and their name and
  // description read as empty.
  for (const auto& u : kUnlisted) qInSetCommand(u.command, u.name, 0, 0, 0, 0);
}

int AddCommandSet(const char* name) {
  // The text of a set's name is copied now, whereas a command's name is looked up by id on each
  // call.
  g_command_sets.push_back({name ? name : "", {}});
  return static_cast<int>(g_command_sets.size()) - 1;
}

void AddCommand(int command, int name_id, int key1, int key2, int joystick, int mouse) {
  // A command needs a set to belong to, so AddCommandSet comes first. Refusing 0 and below keeps 0
  // free as GetCommand's answer for nothing found.
  if (command <= 0 || g_command_sets.empty()) return;
  qInSetCommand(command, QLocMessage(name_id), key1, key2, joystick, mouse);
  g_command_sets.back().commands.push_back(command);
  // The vector is indexed by command number and gaps are filled with 0: adding command 38 after
  // command 6 grows it from 7 entries to 39, and command 7 later fills its gap.
  if (g_command_text_ids.size() <= static_cast<size_t>(command)) g_command_text_ids.resize(command + 1, 0);
  g_command_text_ids[command] = name_id;
}

int GetCommandSetCount() { return static_cast<int>(g_command_sets.size()); }

const char* GetCommandSetName(int set) {
  // The pointer leads into the stored string, so it must not be kept across AddCommandSet or
  // BuildDefaultCommands.
  return set >= 0 && set < GetCommandSetCount() ? g_command_sets[set].name.c_str() : "";
}

int GetCommandCount(int set) {
  return set >= 0 && set < GetCommandSetCount() ? static_cast<int>(g_command_sets[set].commands.size()) : 0;
}

int GetCommand(int set, int index) {
  // An unknown set has a count of 0, so this one test covers a bad set as well as a bad index.
  if (index < 0 || index >= GetCommandCount(set)) return 0;
  return g_command_sets[set].commands[index];
}

int GetCommandNameId(int command) {
  return command > 0 && static_cast<size_t>(command) < g_command_text_ids.size() ? g_command_text_ids[command] : 0;
}

const char* GetCommandName(int command) {
  const int id = GetCommandNameId(command);
  return id ? QLocMessage(id) : "";
}

const char* GetCommandDescription(int command) {
  const int id = GetCommandNameId(command);
  // The description is a message of its own, at a fixed distance from the name's id.
  return id ? QLocMessage(id + kDescriptionOffset) : "";
}

void OnCommandKey(int command) {
  // Null for a dead player as well as for none. The first switch works without it, and the speed
  // brake, level-off and auto-land test g_player_vehicle themselves, so they still answer while
  // the player is dead.
  CVehicle* v = alivePlayer();
  const PlayerEventCalls& C = player_event_calls;
  switch (command) {
    case CMD_SPEED_BRAKE:
      if (g_player_vehicle) toggleSpeedBrake(g_player_vehicle);
      return;
    case CMD_LEVEL_OFF:
      if (g_player_vehicle) g_player_vehicle->level_off = !g_player_vehicle->level_off;
      return;
    case CMD_MISSION_MENU:
      C.GoToMainMenu(1);
      return;
    case CMD_AUTO_LAND:
      if (g_player_vehicle && g_player_vehicle->team != TEAM_ROGUE) StartAutoLanding();
      return;
    case CMD_RADAR_RANGE:
      RadarRangeDown();
      return;
    case CMD_NEXT_MFD_PAGE:
      // Pages run from 0 to 3 and wrap: after 3 comes 0.
      if (hudViewSelected()) HudSetMfdPage(HudGetMfdPage() >= 3 ? 0 : HudGetMfdPage() + 1);
      return;
    case CMD_MFD_FIRST_PAGE:
      if (hudViewSelected()) HudSetMfdPage(0);
      return;
    case CMD_HUD_DARK:
    case CMD_HUD_LIGHT:
      if (command == CMD_HUD_DARK) HudUseDarkColors();
      else HudUseLightColors();
      return;
    case CMD_PREV_TARGET:
    case CMD_NEXT_TARGET:
      SetCurrentTarget(CycleTarget(CurrentTarget(), command == CMD_NEXT_TARGET ? 1 : -1));
      return;
    case CMD_NEAREST_TARGET:
      SelectNearestTargetOnScreen();
      return;
    default:
      break;
  }
  // Everything below may rely on a living player. New commands that must work without one belong
  // in the switch above.
  if (!v) return;
  CVehicle* w = orderedWingman();
  switch (command) {
    case CMD_FLAPS: toggleFlaps(v); break;
    case CMD_GEAR: toggleGear(v); break;
    case CMD_CHAFF: decoy(v, 0); break;
    case CMD_FLARE: decoy(v, 1); break;
    case CMD_CHAFF_AND_FLARE:
      // Each kind checks its own stock, so one still goes out when the other is used up.
      decoy(v, 1);
      decoy(v, 0);
      break;
    case CMD_NEXT_STATION:
      HudShowStoresPage(1);
      NextStation(1, v);
      break;
    case CMD_WEAPON_CLASS: weaponClass(v); break;
    case CMD_NEXT_WEAPON_IN_CLASS:
      HudShowStoresPage(1);
      CycleWeaponInClass(v);
      break;
    case CMD_PREV_WINDOW_CAMERA: PrevWindowCameraMode(); break;
    case CMD_NEXT_WINDOW_CAMERA: NextWindowCameraMode(); break;
    case CMD_NEXT_MARKER: marker(1); break;
    case CMD_PREV_MARKER: marker(-1); break;
    case CMD_EJECT: HudAddMessage("Sorry, eject not implemented yet.", 1); break;
    case CMD_WINGMAN_FORMATION:
      if (w) wingmanFormation(w);
      break;
    case CMD_WINGMAN_ATTACK:
      if (w) wingmanAttack(v, w);
      break;
    case CMD_WINGMAN_BREAK_LEFT:
    case CMD_WINGMAN_BREAK_RIGHT:
      if (w) wingmanBreak(v, w, command == CMD_WINGMAN_BREAK_LEFT);
      break;
    default:
      // A range test on the command numbers: the view and look commands must stay contiguous. The
      // HUD is synced afterwards because its mode is chosen from the view just changed.
      if (command >= CMD_CYCLE_VIEW && command <= CMD_LOOK_FOLLOW) {
        OnViewKey(command);
        syncHud();
      }
      break;
  }
}

void RegisterPlayerCommands() {
  // A command handled in OnCommandKey needs an entry here too, or its key will not be routed to
  // it. All share one callback and are told apart by the number passed in.
  static const int kOnPress[] = {CMD_SPEED_BRAKE, CMD_LEVEL_OFF, CMD_FLAPS, CMD_GEAR, CMD_CHAFF, CMD_FLARE,
                                 CMD_CHAFF_AND_FLARE, CMD_NEXT_STATION, CMD_WEAPON_CLASS, CMD_NEXT_WEAPON_IN_CLASS,
                                 CMD_PREV_TARGET, CMD_NEXT_TARGET, CMD_NEAREST_TARGET, CMD_WINGMAN_FORMATION,
                                 CMD_WINGMAN_ATTACK, CMD_WINGMAN_BREAK_LEFT, CMD_WINGMAN_BREAK_RIGHT,
                                 CMD_PREV_WINDOW_CAMERA, CMD_NEXT_WINDOW_CAMERA, CMD_CYCLE_VIEW, 46, 47, 48, 49,
                                 CMD_VIEW10, CMD_LOOK_FREE, CMD_PADLOCK, CMD_LOOK_FOLLOW, CMD_MISSION_MENU,
                                 CMD_RADAR_RANGE, CMD_EJECT, CMD_NEXT_MFD_PAGE, CMD_MFD_FIRST_PAGE, CMD_NEXT_MARKER,
                                 CMD_PREV_MARKER, CMD_AUTO_LAND, CMD_HUD_DARK, CMD_HUD_LIGHT};
  for (int command : kOnPress) qInSetCommandCallback(command, OnCommandKey);
}

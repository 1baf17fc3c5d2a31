// The console's debug commands: spawn a wingman, switch the AI, turrets and
// generators, repair, damage or revive the player, end the mission, move the
// cockpit, print where nodes are; and the scene dump.
#include "game/app/DebugCommands.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/ai/Ai.h"
#include "game/app/Vantir2App.h"
#include "game/flight/FlightModel.h"
#include "game/hud/Hud.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/PlayerPlacement.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/Vehicles.h"
#include "game/frontend/Loadout.h"
#include "game/weapons/Weapons.h"
#include "game/world/MissionLog.h"
#include "game/world/World.h"
#include "qClass/kwCopy.h"
#include "qClass/kwLOD.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qInterp/CQInterp.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"
#include "qRender/qRender.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlString.h"

namespace {

// Reads debug commands typed at the console, applies them directly to the game's globals, and
// prints scene nodes as text. ExecuteDebugCommand compares the keyword with one word after
// another, and the small readers below take the arguments from the interpreter, so a
// fixed-argument command with a wrong argument list changes nothing. NextArg consumes what it
// returns, so a branch must read its words once and in order. The player's and the viewed vehicle
// may both be null, hence the tests before they are used. DumpNodeTree walks a subtree by
// recursion and has PrintNodeKind and PrintNodeGeometry describe each node.
constexpr float kWingmanDistance = 1000;
// A floor, not a fixed height: a player at height 20 gets the wingman at 50, one at 300 gets it at
// 300.
constexpr float kWingmanMinHeight = 50;
constexpr float kDamageStep = 10;
constexpr int kHealthMessage = 4096;
// Deeper trees are cut off: the dump recurses once a level.
constexpr int kMaxDumpDepth = 64;

// Goes up before the spawn is known to have worked, so a failed spawn leaves a gap in the numbers
// but no name is handed out twice.
int g_wingman_count = 0;

// The one argument of a command: exactly one more word, a whole number or a
// finite float as a whole; anything else leaves the command without effect.
bool oneWord(CQInterp* in, const char** out) {
  const char* word = in->NextArg();
  // The second NextArg must come back null: a surplus word fails the whole command, and the
  // caller's pointer is left untouched.
  if (!word || in->NextArg()) return false;
  *out = word;
  return true;
}

bool oneFloat(CQInterp* in, float* out) {
  const char* word;
  if (!oneWord(in, &word)) return false;
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  const float v = std::strtof(word, &end);
  // Each test catches a different input: "abc" converts nothing, "12x" leaves a tail, "1e50" is
  // out of range, and "nan" or "inf" parse but are not finite.
  if (end == word || *end || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool oneInt(CQInterp* in, int* out) {
  const char* word;
  if (!oneWord(in, &word)) return false;
  return qUtlParseInt(word, INT_MIN, INT_MAX, out) != 0;
}

// "on" or "off" as the only argument.
bool oneSwitch(CQInterp* in, int* out) {
  const char* word;
  if (!oneWord(in, &word)) return false;
  // The comma operator makes the result true whatever was stored, so "off" succeeds with 0 in the
  // output.
  if (std::strcmp(word, "on") == 0) return *out = 1, true;
  if (std::strcmp(word, "off") == 0) return *out = 0, true;
  return false;
}

bool noWord(CQInterp* in) { return in->NextArg() == nullptr; }

// A null vehicle counts as not alive, and every state other than VEHICLE_DEAD counts as alive.
bool alive(const CVehicle* v) { return v && v->state != VEHICLE_DEAD; }

void spawnWingman() {
  CVehicle* player = g_player_vehicle;
  if (!player || !player->node) return;
  Vec3 at;
  kwNodeGetWorldPosition(player->node, &at);
  Angles facing{};
  kwNodeGetWorldAngles(player->node, &facing);
  const float r = static_cast<float>(std::rand()) / RAND_MAX;
  // Spreads the bearing over the half circle ahead of the player: r = 0 gives the heading minus a
  // quarter turn, 0.5 the heading itself, 1 the heading plus a quarter turn.
  const float bearing = facing.y - (kQMthPi / 2 - r * kQMthPi);
  // With a bearing of 0 the place is 1000 further along z and x is unchanged; the distance is
  // horizontal, as height is chosen separately.
  const Vec3 place = {at.x + kWingmanDistance * std::sin(bearing), at.y < kWingmanMinHeight ? kWingmanMinHeight : at.y,
                      at.z + kWingmanDistance * std::cos(bearing)};
  // Facing back towards the player.
  const Angles rotation = {0, bearing + kQMthPi, 0};
  char name[32];
  std::snprintf(name, sizeof name, "wingman_cc%d", g_wingman_count++);
  CVehicle* w = SpawnVehicle("wingman", name, -1, place, rotation, 1, 0);
  if (!w) return;
  w->target = {TARGET_VEHICLE, player};
  w->pending_target_name = "pilotjet_00";
  // A wingman that still lives keeps its place in the global; the new one takes it over only when
  // there is none or the old one is dead.
  if (!alive(g_wingman_vehicle)) g_wingman_vehicle = w;
}

// Undoes a death step by step: state, running animation, textures, mission finish and lives, then
// the respawn. It leaves the health to DebugRestoreHealth, which calls it first.
void revivePlayer(CVehicle* p) {
  p->state = VEHICLE_LIVE;
  if (p->node_anim_run) {
    qEffAnimStop(p->node_anim_run, p->node);
    // Cleared with the stop, so that the vehicle does not go on pointing at a run that has ended.
    p->node_anim_run = nullptr;
  }
  if (p->node) kwNodeTreeLoadTextures(p->node);
  g_mission.Finish(0, 3.0f);
  // Costs a spare life when there is one, 3 becoming 2, but with none left the revival still goes
  // ahead and the count stays at 0.
  if (g_player_mission.lives > 0) SetPlayerLives(g_player_mission.lives - 1);
  LogMissionEvent("respawn: the player flies again, spare lives %d", g_player_mission.lives);
  RespawnPlayer(false, 0);
  // Changes the view only if it is on the revived aircraft and of type 5 or 7; other view types
  // stay as they are.
  if (g_viewed_vehicle == p && (g_view.type == 5 || g_view.type == 7)) SetViewType(6);
}

// The first word is looked up among all nodes, and each further word steps down to a direct child
// of the node found so far. With "whereis a b", b must hang directly under a.
void whereIs(CQInterp* in) {
  const char* name = in->NextArg();
  if (!name) return;
  Node* node = kwListFindNode(KW_LIST_ALL, name);
  if (!node) {
    in->Printf("%s: can't find node.\n", name);
    return;
  }
  while (const char* child_name = in->NextArg()) {
    Node* child = nullptr;
    // The loop ends at the first child whose name matches exactly, so among children of the same
    // name only the first can be reached.
    for (int i = 0; i < node->child_count && !child; ++i)
      if (std::strcmp(node->children[i]->desc, child_name) == 0) child = node->children[i];
    if (!child) {
      in->Printf("%s: can't find node.\n", child_name);
      return;
    }
    node = child;
  }
  kwNodeUpdate(node);
  // Only this class has a translation and rotation of its own to print; for other nodes the output
  // starts with the world values.
  if (node->class_type == KW_CLASS_OBJECT3D) {
    float x = 0, y = 0, z = 0, pitch = 0, heading = 0, roll = 0;
    kwObject3DGetTranslate(node, &x, &y, &z);
    kwObject3DGetRotate(node, &pitch, &heading, &roll);
    in->Printf("Translation   : %10.3f %10.3f %10.3f\n", x, y, z);
    in->Printf("Rotation      : %10.3f %10.3f %10.3f\n", pitch, heading, roll);
  }
  Vec3 position{}, centre{};
  Angles angles{};
  kwNodeGetWorldPosition(node, &position);
  kwNodeGetWorldAngles(node, &angles);
  kwNodeGetWorldCenter(node, &centre);
  in->Printf("World position: %10.3f %10.3f %10.3f\n", position.x, position.y, position.z);
  in->Printf("World rotation: %10.3f %10.3f %10.3f\n", angles.x, angles.y, angles.z);
  in->Printf("World centroid: %10.3f %10.3f %10.3f\n", centre.x, centre.y, centre.z);
}

void sink(int on) {
  Animation* animation = qEffAnimFind(on ? "mmcp_sink" : "mmcp_rise");
  if (!animation) return;
  char name[16];
  for (int k = 1; k <= 3; ++k) {
    std::snprintf(name, sizeof name, "mmcp_%02d", k);
    // The walk takes no cursor, so its position is kept outside this function, and another walk
    // started inside the loop would disturb it. There is no break: every vehicle whose node has
    // the name gets the animation.
    for (CVehicle* v = VehicleWalkFirst(); v; v = VehicleWalkNext())
      if (v->node && std::strcmp(v->node->desc, name) == 0) qEffAnimActivate(animation, v->node, 0, 0, 0);
  }
}

void indent(CQInterp* in, int depth) {
  for (int i = 0; i < depth; ++i) in->Printf("    ");
}

}  // namespace

void DebugRestoreHealth() {
  CVehicle* player = g_player_vehicle;
  if (!player) return;
  // The revival must come before the refill, so that the full health is set on the aircraft as it
  // flies again.
  if (player->state == VEHICLE_DEAD) revivePlayer(player);
  player->health = player->health_max;
  HudSetHealth(1.0f);
  HudAddMessage(QLocMessage(kHealthMessage), 1.0f);
}

int ExecuteDebugCommand(CQInterp* in, const char* keyword) {
  CVehicle* player = g_player_vehicle;
  CVehicle* viewed = g_viewed_vehicle;
  float v = 0;
  int n = 0;
  const auto is = [keyword](const char* word) { return std::strcmp(keyword, word) == 0; };
  if (is("wingman")) {
    if (noWord(in)) spawnWingman();
  } else if (is("fall_off") || is("bank_off")) {
    // The conditional picks the variable itself, not its value, so the assignment lands in
    // whichever one the keyword names.
    if (oneFloat(in, &v)) (is("fall_off") ? g_fall_off : g_bank_off) = v;
  } else if (is("pity") || is("pitz")) {
    if (oneFloat(in, &v) && g_setup.cockpit1) {
      float x = 0, y = 0, z = 0;
      // The translate call takes all three coordinates, so the current ones are read first and one
      // is replaced: "pity 2" turns (1, 0, 5) into (1, 2, 5).
      kwObject3DGetTranslate(g_setup.cockpit1, &x, &y, &z);
      (is("pity") ? y : z) = v;
      kwObject3DTranslate(g_setup.cockpit1, x, y, z);
    }
  } else if (is("cocky") || is("cockz")) {
    if (oneFloat(in, &v)) (is("cocky") ? g_setup.cockpit_eye.y : g_setup.cockpit_eye.z) = v;
  } else if (is("ai")) {
    const char* word;
    if (!oneWord(in, &word)) return 0;
    // Covers what "vehicle kill" and "turret kill" do separately and adds the enemy generators; a
    // word other than the two known ones does nothing.
    if (std::strcmp(word, "kill") == 0) {
      AIDisableAll();
      DisableTurrets();
      EnableEnemyGenerators(0);
    } else if (std::strcmp(word, "revive") == 0) {
      AIEnableAll();
      EnableTurrets();
      EnableEnemyGenerators(1);
    }
  } else if (is("ammo")) {
    if (noWord(in) && player) ApplyLoadout(player);
  } else if (is("fd") || is("fake_dynamics")) {
    // Acts on the viewed vehicle, which need not be the player's, whereas "invincible" and "ifon"
    // act on the player's.
    if (oneSwitch(in, &n) && viewed) viewed->fake_dynamics = n;
  } else if (is("ifon")) {
    if (noWord(in) && player) player->invincible = player->fake_dynamics = 1;
  } else if (is("die")) {
    if (noWord(in) && alive(viewed)) {
      // The mission's outcome flags are cleared only when the player's own aircraft is blown up,
      // and before the explosion; blowing up another vehicle leaves them alone.
      if (viewed == player) {
        g_mission.SetWon(0);
        g_mission.SetLost(0);
      }
      ExplodeVehicle(viewed);
    }
  } else if (is("fuel")) {
    if (noWord(in) && player) player->fuel = player->fuel_max;
  } else if (is("generator_reset")) {
    if (noWord(in)) ResetEnemyGenerators();
  } else if (is("damage")) {
    if (noWord(in) && alive(player)) {
      player->health -= kDamageStep;
      if (player->health < 0) player->health = 0;
      // The HUD takes a share from 0 to 1: 25 of 100 becomes 15 after one step and shows as 0.15.
      // A maximum of 0 is shown as 0 instead of being divided by.
      HudSetHealth(player->health_max > 0 ? player->health / player->health_max : 0);
      HudAddMessage("Damage", 1.0f);
    }
  } else if (is("health")) {
    if (noWord(in)) DebugRestoreHealth();
  } else if (is("invincible")) {
    if (oneSwitch(in, &n) && player) player->invincible = n;
  } else if (is("mission")) {
    if (oneInt(in, &n) && n >= 1 && n <= 10 && g_mission.loaded) g_mission.JumpToMission(n);
  } else if (is("objective")) {
    // The number is an index counted from 0, so with three objectives 0 to 2 are accepted, and
    // with none every number is refused.
    if (oneInt(in, &n) && n >= 0 && n < g_mission.objective_count) g_mission.ShowObjectiveNodes(n);
  } else if (is("persp_iz_tol")) {
    if (oneFloat(in, &v)) qRndrSetInverseZTolerance(v);
  } else if (is("turret")) {
    const char* word;
    if (oneWord(in, &word)) {
      if (std::strcmp(word, "kill") == 0) DisableTurrets();
      if (std::strcmp(word, "revive") == 0) EnableTurrets();
    }
  } else if (is("vehicle")) {
    const char* word;
    if (oneWord(in, &word)) {
      if (std::strcmp(word, "kill") == 0) AIDisableAll();
      if (std::strcmp(word, "revive") == 0) AIEnableAll();
    }
  } else if (is("weapons")) {
    if (noWord(in)) PushLoadoutState();
  } else if (is("win") || is("lose")) {
    // Sets just the one flag and leaves the other as it was; nothing in this branch ends the
    // mission itself.
    if (noWord(in) && g_mission.loaded) (is("win") ? g_mission.won : g_mission.lost) = 1;
  } else if (is("whereis")) {
    whereIs(in);
  } else if (is("sink")) {
    if (oneSwitch(in, &n)) sink(n);
  } else if (is("afteraction")) {
    if (noWord(in) && GetNetwork() && TheApp()) TheApp()->ReplaceState(&TheApp()->after_action_state, 0);
  } else {
    return 1;
  }
  return 0;
}

void PrintNodeKind(CQInterp* in, Node* node) {
  switch (node->class_type) {
    case KW_CLASS_CAMERA: in->Printf(" (camera)"); break;
    case KW_CLASS_WORLD: in->Printf(" (world)"); break;
    case KW_CLASS_OBJECT3D: {
      float x = 0, y = 0, z = 0, pitch = 0, heading = 0, roll = 0, sx = 1, sy = 1, sz = 1;
      kwObject3DGetTranslate(node, &x, &y, &z);
      kwObject3DGetRotate(node, &pitch, &heading, &roll);
      kwObject3DGetScale(node, &sx, &sy, &sz);
      // The comparison is exact, so a rotation of even 0.001 prints as "(mtx)" without the
      // position.
      const bool plain = pitch == 0 && heading == 0 && roll == 0 && sx == 1 && sy == 1 && sz == 1;
      if (plain)
        in->Printf(" (pos [%.2f %.2f %.2f])", x, y, z);
      else
        in->Printf(" (mtx)");
      break;
    }
    case KW_CLASS_LOD: {
      in->Printf(" (lod)");
      if (const LOD* lod = static_cast<const LOD*>(node->class_data)) {
        // The ranges are stored squared, so the root gives back the distance: a stored 2500 prints
        // as 50.00.
        in->Printf(" (near far [%.2f %.2f] )", std::sqrt(lod->near_sq), std::sqrt(lod->far_sq));
        if (lod->lod_mode) in->Printf(" (calculate_range)");
        if (lod->model_fade_on) in->Printf(" (morph)");
      }
      break;
    }
    case KW_CLASS_SEQ: in->Printf(" (seq)"); break;
    case KW_CLASS_ANIMATE: in->Printf(" (animate)"); break;
    case KW_CLASS_LIGHT: in->Printf(" (light)"); break;
    case KW_CLASS_SWITCH: in->Printf(" (switch)"); break;
    default:
      in->Printf(" (unknown)");
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Unrecognized node class type: %d\n", node->class_type);
      break;
  }
}

void PrintNodeGeometry(CQInterp* in, Node* node, int depth) {
  const Model3D* model = node->graphics_data;
  if (!model) return;
  // The node's heading line is still open here, so the details start by ending it; a node without
  // a model returns above and leaves the line end to the caller.
  in->Printf("\n");
  indent(in, depth + 1);
  // The sizes are cast because %d reads an int from the variable arguments, and a size_t may be
  // wider.
  in->Printf("(type, parents, polys, vertices, morph_vertices) = (%d, %d, %d, %d %d)\n", model->kind,
             node->parent_count, static_cast<int>(model->polygons.size()), static_cast<int>(model->vertices.size()),
             static_cast<int>(model->morph_offsets.size()));
  // Prints a title one level in and the points two levels in, and nothing for an empty list. A
  // format passed here must take an int and then three floating-point values, in that order.
  const auto list = [&](const char* title, const std::vector<Vec3>& points, const char* format) {
    if (points.empty()) return;
    indent(in, depth + 1);
    in->Printf("(%s: (%d)\n", title, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      indent(in, depth + 2);
      in->Printf(format, static_cast<int>(i), points[i].x, points[i].y, points[i].z);
    }
  };
  list("vertices", model->vertices, "%2d: %8.2f %8.2f %8.2f\n");
  list("morph vertices", model->morph_offsets, "%2d: %8.2f %8.2f %8.2f\n");
  list("vertex normals", model->normals, "%2d: %4.3f %4.3f %4.3f\n");
}

void DumpNodeTree(CQInterp* in, Node* node, int depth) {
  if (!node) return;
  indent(in, depth);
  kwNodeUpdate(node);
  in->Printf("%s%s", node->desc, (node->flags & KW_ACTIVE) ? " (active)" : " (inactive)");
  PrintNodeKind(in, node);
  PrintNodeGeometry(in, node, depth);
  in->Printf("\n");
  // Tested after the node is printed, so a dump started at depth 0 still shows the nodes at depth
  // 64 but not their children.
  if (depth >= kMaxDumpDepth) return;
  for (int i = 0; i < node->child_count; ++i) DumpNodeTree(in, node->children[i], depth + 1);
}

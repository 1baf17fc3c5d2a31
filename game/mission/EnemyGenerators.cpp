// The enemy generators of "egen.qrd": each releases vehicles of one type from
// its base's door along a path onto route nets, a group at a time.
#include <cstdio>
#include <cstring>

#include "game/ai/RouteRecords.h"
#include "game/flight/Flight.h"
#include "game/mission/EnemySpawns.h"
#include "game/mission/MissionContent.h"
#include "game/mission/MissionTags.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/VehicleRead.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwCopy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlTimer.h"


namespace {

// An entry: name, type, team, group, total, limit, group size, group
// interval, interval, pick mode, nets [, target].
constexpr int kEntryItems = 11;
// readEntry cuts the first two, first five, last three and last two characters out of a name; one
// shorter than three would make name + length - 3 point before its start.
constexpr int kMinNameLength = 5;
// The door closes only once it has stood open this long and the next spawn
// is further off than the second; it opens the third before a spawn.
constexpr float kDoorOpenAtLeast = 5.0f;
// With a wait of 20 seconds the door closes at 5 (15 to go) and opens again at 16 (4 to go). With
// a wait of 12 it stays open, for at 5 seconds there are just 7 to go. The gap between 8 and 4
// keeps the door from closing and opening in turn.
constexpr float kDoorCloseBefore = 8.0f;
constexpr float kDoorOpenBefore = 4.0f;
constexpr float kJetThrottleRise = 0.2f;
constexpr float kHeliThrottleRise = 0.4f;

// The generators are held by pointer so that their addresses stay the same when the vector grows:
// door callbacks, vehicles and the paths those vehicles follow refer to them by raw pointer.
struct GeneratorState {
  std::vector<std::unique_ptr<CEnemyGenerator>> generators;
  int32_t name_counter = 0;
};
GeneratorState g_gen;

// The one node of the all-nodes list of exactly that name, or null when
// there is none or more than one.
Node* uniqueNode(const char* name) {
  // One node met in two cells counts once; a second, different node of the name makes it ambiguous
  // and gives null.
  Node* found = nullptr;
  for (KWListCell* cell = kwListHead(KW_LIST_ALL); cell; cell = cell->next) {
    if (cell->deleted || !cell->node || std::strncmp(cell->node->desc, name, KW_NODE_DESC_SIZE) != 0) continue;
    if (found && found != cell->node) return nullptr;
    found = cell->node;
  }
  return found;
}

int32_t netByName(const char* name) {
  // The first entry of the name wins; -1 tells readEntry to skip the net.
  for (const auto& entry : g_nets.entries)
    if (entry.name == name) return entry.id;
  return -1;
}

std::string format(const char* fmt, const char* a, const char* b) {
  char out[KW_NODE_DESC_SIZE * 2];
  std::snprintf(out, sizeof out, fmt, a, b);
  return out;
}

bool isAircraft(const CVehicle* v) { return v->mode == MODE_JET || v->mode == MODE_WINGMAN; }

// An entry's generator, or null (reported) when the entry is dropped.
std::unique_ptr<CEnemyGenerator> readEntry(QRdrNode& entry, const char* file, int index) {
  // Returning the empty pointer also destroys a half-filled generator. The door callbacks are set
  // after the last drop, so no animation is left pointing to a discarded one.
  auto drop = [&](const char* why) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: generator entry %d dropped: %s.", file, index, why);
    return std::unique_ptr<CEnemyGenerator>();
  };
  if (entry.type != QRDR_LIST) return drop("not a list");
  const std::span<QRdrNode> s = RdrItems(&entry);
  if (s.size() < kEntryItems) return drop("fewer than 11 items");
  const char* name = RdrText(&s[0]);
  const char* type = RdrText(&s[1]);
  if (!name || !type) return drop("the name or the vehicle type is not a text");
  const size_t length = std::strlen(name);
  if (length < kMinNameLength) return drop("the name has fewer than 5 characters");
  // Items 2 to 6 are team, group, total, limit and group size; they are read straight from value.i
  // below, so their type must be settled here.
  for (int k = 2; k <= 6; ++k)
    if (s[k].type != QRDR_INT) return drop("a count is not a whole number");
  if (!RdrIsNumber(&s[7]) || !RdrIsNumber(&s[8])) return drop("an interval is not a number");
  const float group_interval = RdrNumber(&s[7]), interval = RdrNumber(&s[8]);
  auto g = std::make_unique<CEnemyGenerator>();
  g->name = name;
  g->vehicle_type = type;
  g->team = s[2].value.i;
  g->group = s[3].value.i;
  g->total = s[4].value.i;
  g->limit = s[5].value.i;
  g->group_size = s[6].value.i;
  // Tick relies on at least one vehicle per group: group_counter stays below group_size between
  // spawns, so the rest of a group is 1 or more.
  if (g->group_size < 1) return drop("the group size is below 1");
  if (g->total < 0 || g->limit < 0) return drop("the total or the limit is below 0");
  // Written as a negated >= so that a NaN, which fails every comparison, is refused too.
  if (!(group_interval >= 0) || !(interval >= 0)) return drop("an interval is negative");
  g->group_interval = group_interval;
  g->interval = interval;
  const char* mode = RdrText(&s[9]);
  // The first letter decides alone; a missing text or any other letter gives the cyclic order.
  g->pick_mode = mode && (mode[0] == 'R' || mode[0] == 'r') ? GENERATOR_PICK_RANDOM : GENERATOR_PICK_CYCLIC;
  if (s.size() > kEntryItems)
    if (const char* target = RdrText(&s[kEntryItems])) g->target_name = target;

  g->base_node = uniqueNode(name);
  if (!g->base_node) return drop("no single node has its name");
  // May be null; UpdateEnemyGenerators then has no destroyed state to test and the generator keeps
  // running.
  g->healthy_node = kwNodeFindSubNodeEx(g->base_node, "healthy", 0, 0);
  // The path node: the name's first two and last three characters.
  const std::string path_name = format("%.2s%.3s_aipath", name, name + length - 3);
  Node* path_node = kwNodeFindSubNodeEx(g->base_node, path_name.c_str(), 0, 0);
  if (!path_node) return drop("its path node is missing");
  // Two plus three characters and "_aip" make nine: the name "ab_cd_123" gives the path node
  // "ab123_aipath" and the points "ab123_aip0", "ab123_aip1" and so on.
  const std::string point_stem = path_name.substr(0, 9);
  // The points must be numbered from 0 without a gap, for the first number not found ends the
  // path.
  for (int k = 0; k < kGeneratorMaxPathPoints; ++k) {
    char point_name[KW_NODE_DESC_SIZE];
    std::snprintf(point_name, sizeof point_name, "%s%d", point_stem.c_str(), k);
    Node* point = kwNodeFindSubNodeEx(path_node, point_name, 0, 0);
    if (!point) break;
    Vec3 p = {0, 0, 0};
    kwNodeGetWorldPosition(point, &p);
    g->path.push_back(p);
  }
  if (g->path.size() < 2) return drop("its path has fewer than 2 points");
  for (QRdrNode& n : RdrItems(&s[10]))
    if (const char* net = RdrText(&n)) {
      // An unknown net is passed over without a report; a net listed twice is entered twice and
      // takes two places in the picking.
      const int32_t id = netByName(net);
      if (id >= 0) g->nets.push_back(id);
    }
  if (g->nets.empty()) return drop("none of its route nets is known");
  // The doors: the name's first five and last two characters.
  const std::string open_name = format("%.5s_open%.2s", name, name + length - 2);
  // The name "ab_cd_123" gives "ab_cd_open23" and "ab_cd_close23".
  const std::string close_name = format("%.5s_close%.2s", name, name + length - 2);
  // Either animation may be missing: the door then changes state at once, in OpenDoor or
  // CloseDoor.
  g->open_anim = qEffAnimFind(open_name.c_str());
  g->close_anim = qEffAnimFind(close_name.c_str());
  if (g->open_anim) qEffAnimSetCallback(g->open_anim, OnGeneratorDoorOpened, g.get());
  if (g->close_anim) qEffAnimSetCallback(g->close_anim, OnGeneratorDoorClosed, g.get());
  g->remaining = g->total;
  g->spawn_clock = 0;
  // The first vehicle waits as long as the first of any later group: with an interval of 5 and a
  // group interval of 30 it is due at 35 seconds, the next of its group 5 seconds after it.
  g->next_spawn_time = g->interval + g->group_interval;
  return g;
}

// Where the spawned vehicles head: a vehicle whose node has the name, else
// the first node whose name begins with it.
TargetRef findTarget(const std::string& name) {
  // A vehicle must match by its whole name, while the node search below takes a prefix, so the
  // exact match is tried first.
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v->node && std::strncmp(v->node->desc, name.c_str(), KW_NODE_DESC_SIZE) == 0) return {TARGET_VEHICLE, v};
  // The result of the call with the name is not used; the node is taken from the call that passes
  // null.
  kwListFindPrefix(name.c_str(), KW_LIST_ALL);
  Node* node = kwListFindPrefix(nullptr, KW_LIST_ALL);
  if (!node) return {};
  return {FindMissionTag(node) ? TARGET_TAGGED : TARGET_GROUND, node};
}

}  // namespace

// The vehicle's pointer is compared with the generators in the list and not followed, so null or a
// generator already freed does nothing. The test on live keeps a loss that comes after a reset
// from taking the count below 0.
void GeneratorLostVehicle(CVehicle* v) {
  for (const auto& g : g_gen.generators)
    if (g.get() == v->generator && g->live > 0) --g->live;
}

void OpenGeneratorDoorAbove(CVehicle*, Node* node) {
  if (CEnemyGenerator* g = FindEnemyGeneratorAbove(node)) g->OpenDoor();
}

// Acts on a shut door alone, so calls during the movement change nothing. With an animation that
// starts, the state stays DOOR_OPENING until OnGeneratorDoorOpened; without one the door is open
// at once.
void CEnemyGenerator::OpenDoor() {
  if (door_state != DOOR_CLOSED) return;
  door_state = open_anim && qEffAnimActivate(open_anim, nullptr, 0, 0, 0) ? DOOR_OPENING : DOOR_OPEN;
}

// The mirror of OpenDoor: DOOR_CLOSING lasts until OnGeneratorDoorClosed, and a door still opening
// is left alone.
void CEnemyGenerator::CloseDoor() {
  if (door_state != DOOR_OPEN) return;
  door_state = close_anim && qEffAnimActivate(close_anim, nullptr, 0, 0, 0) ? DOOR_CLOSING : DOOR_CLOSED;
}

void CEnemyGenerator::Tick(float dt) {
  // The clock halts once the spawn is due, so a generator held back by its limit or its door can
  // release as soon as the hindrance ends.
  if (spawn_clock < next_spawn_time) spawn_clock += dt;
  // A group goes on only while all the rest of it fits. With a group of 3, one released, a limit
  // of 4 and 3 live, 3 + 2 exceeds 4 and it waits for a loss. A total of 7 in groups of 3 gives
  // two groups; the seventh waits until AddGeneratorSpawn has brought remaining up to 3.
  const int32_t rest_of_group = group_size - group_counter;
  if (limit >= live + rest_of_group && remaining >= rest_of_group) {
    const float to_go = next_spawn_time - spawn_clock;
    // spawn_clock restarts at each attempt to spawn, so the 5 seconds count from the last attempt.
    if (door_state == DOOR_OPEN && spawn_clock >= kDoorOpenAtLeast && to_go > kDoorCloseBefore) CloseDoor();
    else if (door_state == DOOR_CLOSED && to_go <= kDoorOpenBefore) OpenDoor();
    // A door still moving holds the spawn back, even when the time has come.
    if (door_state != DOOR_OPEN || spawn_clock < next_spawn_time) return;
    spawn_clock = 0;
    // A spawn that fails takes no place: it is tried again after the next wait.
    if (!Spawn()) return;
    ++live;
    --remaining;
    // Counted after a success, so a failed attempt leaves its number for the next one. The counter
    // is shared, which keeps the names of two generators with the same vehicle type apart.
    ++g_gen.name_counter;
    if (++group_counter < group_size) {
      next_spawn_time = interval;
    } else {
      next_spawn_time = interval + group_interval;
      group_counter = 0;
    }
  } else if (door_state == DOOR_OPEN && spawn_clock >= kDoorOpenAtLeast) {
    // No room for the rest of the group: the door need not wait open for a spawn whose time is
    // unknown.
    CloseDoor();
  }
}

// Makes the vehicle and puts it on the path; live, remaining, the group and the name counter are
// left to Tick, which changes them after a success.
CVehicle* CEnemyGenerator::Spawn() {
  if (path.size() < 2 || nets.empty()) return nullptr;
  char vehicle_name[KW_NODE_DESC_SIZE];
  std::snprintf(vehicle_name, sizeof vehicle_name, "%s_eg%d", vehicle_type.c_str(), g_gen.name_counter);
  int32_t net;
  if (pick_mode == GENERATOR_PICK_RANDOM) {
    net = nets[static_cast<size_t>(qUtlRand()) % nets.size()];
  } else {
    // The index may stand one past the end after a pick and is wrapped here at the next: three
    // nets are taken as 0, 1, 2, 0.
    if (pick_index < 0 || pick_index >= static_cast<int32_t>(nets.size())) pick_index = 0;
    net = nets[static_cast<size_t>(pick_index++)];
  }
  Angles angles = {0, 0, 0};
  qMthAnglesTo(&path[0], &path[1], &angles);
  CVehicle* v = SpawnVehicle(vehicle_type.c_str(), vehicle_name, net, path[0], angles, team, group);
  if (!v) {
    // A failing spawn is tried again after each wait, so it is reported once per generator.
    if (!spawn_failure_reported)
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Generator %s cannot spawn a %s.", name.c_str(), vehicle_type.c_str());
    spawn_failure_reported = true;
    return nullptr;
  }
  std::printf("Generator %s spawned %s\n", name.c_str(), vehicle_name);
  // GeneratorLostVehicle finds the generator to count down through this.
  v->generator = this;
  if (v->node && kwNodeFindSubNodeEx(v->node, "ground_level", 0, 0)) SnapToGround(v);
  if (!target_name.empty()) {
    // The name is stored beside the target found now, so it stays with the vehicle even when
    // findTarget comes back empty.
    v->pending_target_name = target_name;
    v->target = findTarget(target_name);
  }
  if (isAircraft(v)) v->throttle += kJetThrottleRise;
  else if (v->mode == MODE_HELI) v->throttle += kHeliThrottleRise;
  // Of the direction from the first to the second point only angles.y is kept: the vehicle starts
  // level on a sloping path too.
  v->angles = {0, angles.y, 0};
  // Points into the generator's own vector: the path must not change, nor the generator go, while
  // a vehicle still follows it.
  v->path_points = path.data();
  v->path_point_count = static_cast<int32_t>(path.size());
  v->path_index = 0;
  v->on_path = true;
  return v;
}

void LoadEnemyGenerators(const char* file) {
  g_gen.name_counter = 0;
  QRdrNode* root = qRdrOpen(file, 0);
  if (!root) return;
  ReadEnemyGenerators(root, file);
  // The tree can go now, for the generators hold copies of its texts and numbers.
  qRdrFree(root);
}

void ReadEnemyGenerators(QRdrNode* root, const char* file) {
  // Zeroed here as well as in LoadEnemyGenerators, since this can be called directly. The new
  // generators are added to those in the list; FreeEnemyGenerators is what empties it.
  g_gen.name_counter = 0;
  const std::span<QRdrNode> top = RdrItems(root);
  if (top.empty() || top[0].type != QRDR_LIST) {
    if (root) qErrReport(QERR_DATA, __FILE__, __LINE__, "%s: no list of generator entries.", file);
    return;
  }
  // Dropped entries are counted too, so the number in a report is the entry's place in the file,
  // from 0.
  int index = 0;
  for (QRdrNode& entry : RdrItems(&top[0]))
    if (auto g = readEntry(entry, file, index++)) g_gen.generators.push_back(std::move(g));
}

void FreeEnemyGenerators() {
  // The animations go after the generators at unload; once they are gone
  // there is no callback left to take back.
  if (qEffAnimIsLoaded())
    for (const auto& g : g_gen.generators) {
      if (g->open_anim) qEffAnimSetCallback(g->open_anim, nullptr, nullptr);
      if (g->close_anim) qEffAnimSetCallback(g->close_anim, nullptr, nullptr);
    }
  // Vehicles still pointing to a generator or its path must be gone by now; CMission::Unload calls
  // FreeVehicles first.
  g_gen.generators.clear();
}

void UpdateEnemyGenerators() {
  for (const auto& g : g_gen.generators) {
    if (!g->enabled) continue;
    // A destroyed base releases nothing more.
    if (g->healthy_node && !(g->healthy_node->flags & KW_ACTIVE)) {
      // Stays off until EnableEnemyGenerators sets it, and GeneratorSpawnsLeft gives 0 meanwhile.
      g->enabled = false;
      continue;
    }
    g->Tick(qutl_frame_time);
  }
}

void ResetEnemyGenerators() {
  for (const auto& g : g_gen.generators) {
    // Going back to total also discards what AddGeneratorSpawn added. The enabled flag and the
    // name counter are left alone, so names count on through a restart.
    g->remaining = g->total;
    g->live = 0;
    g->group_counter = 0;
    g->spawn_clock = 0;
    g->next_spawn_time = g->interval + g->group_interval;
    // The restart put every animation back, the doors shut among them.
    g->door_state = DOOR_CLOSED;
  }
}

void EnableEnemyGenerators(int on) {
  for (const auto& g : g_gen.generators) g->enabled = on != 0;
}

const std::vector<std::unique_ptr<CEnemyGenerator>>& EnemyGenerators() { return g_gen.generators; }

CEnemyGenerator* FindEnemyGenerator(const char* name) {
  if (!name) return nullptr;
  for (const auto& g : g_gen.generators)
    if (g->name == name) return g.get();
  return nullptr;
}

CEnemyGenerator* FindEnemyGeneratorOfNode(Node* node) {
  if (!node) return nullptr;
  for (const auto& g : g_gen.generators)
    if (g->base_node == node) return g.get();
  return nullptr;
}

CEnemyGenerator* FindEnemyGeneratorAbove(Node* node) {
  // The node itself is tried first, then its first parent and so on up; other parents of a shared
  // node are not followed.
  for (Node* n = node; n; n = n->parent_count > 0 && n->parents ? n->parents[0] : nullptr)
    if (CEnemyGenerator* g = FindEnemyGeneratorOfNode(n)) return g;
  return nullptr;
}

void AddGeneratorSpawn(CEnemyGenerator* generator) {
  // Raises remaining and not total, so the addition lasts until the next reset. It does not lift
  // the limit on live vehicles.
  if (generator) ++generator->remaining;
}

int GeneratorSpawnsLeft(CEnemyGenerator* generator) { return generator && generator->enabled ? generator->remaining : 0; }

void OnGeneratorDoorOpened(Animation*, void* user, int value) {
  if (value == 0 && user) static_cast<CEnemyGenerator*>(user)->door_state = DOOR_OPEN;
}

void OnGeneratorDoorClosed(Animation*, void* user, int value) {
  if (value == 0 && user) static_cast<CEnemyGenerator*>(user)->door_state = DOOR_CLOSED;
}

int32_t GeneratorNameCounter() { return g_gen.name_counter; }

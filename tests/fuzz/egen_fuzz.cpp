// The enemy generators' reader on arbitrary node streams over a base with a
// path and two named nets, then frames of the generators spawning the
// vehicles' own way, their type unknown on every third frame: every kept generator has a path of 2 to 99 points,
// a known net, a group of at least one and counts of at least 0; frames keep
// the live count within the limit and the remaining count at 0 or more.
#include <cstdint>
#include <span>

#include "fuzz_files.h"
#include "game/ai/RouteRecords.h"
#include "game/mission/EnemySpawns.h"
#include "game/vehicles/PlayerSetup.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWorld.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlTimer.h"

namespace {

const auto check = fuzzCheck;
constexpr int kFrames = 64;

Node* makeNode(const char* name, Node* parent) {
  Node* n = kwObject3DNew();
  kwNodeSetDescription(n, name);
  if (parent) kwNodeAddChild(parent, n);
  return n;
}

void makeScene() {
  static bool made = false;
  if (made) return;
  made = true;
  qListPoolInit(64);
  kwSetSaveEnable(0);
  kwSetNodeArraySize(64);
  kwNodeArrayInit();
  // A world to build spawned vehicles into, and one tank type, "tank_a", for them.
  g_setup.world = kwWorldNew();
  CVehicle* type = GetVehicleType(1);
  type->type_name = "tank_a";
  type->node_name = "tank_a_model";
  type->mode = MODE_TANK;
  makeNode("tank_a_model", nullptr);
  Node* base = makeNode("hangar_01", nullptr);
  makeNode("healthy", base);
  Node* path = makeNode("ha_01_aipath", base);
  makeNode("ha_01_aip0", path);
  kwObject3DTranslate(makeNode("ha_01_aip1", path), 0, 0, -40);
  g_nets.entries.push_back({1, "fighter patrol", nullptr});
  g_nets.entries.push_back({2, "south road", nullptr});
}

bool knownNet(int32_t id) { return id == 1 || id == 2; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  makeScene();
  QRdrNode tree{};
  if (!qRdrRead(std::span<const uint8_t>(data, size), &tree)) return 0;
  ReadEnemyGenerators(&tree, "fuzz.qrd");
  qRdrFreeNode(&tree);
  for (const auto& g : EnemyGenerators()) {
    check(g->name.size() >= 5 && g->base_node && !g->enabled && g->door_state == DOOR_CLOSED);
    check(g->path.size() >= 2 && g->path.size() <= static_cast<size_t>(kGeneratorMaxPathPoints));
    check(!g->nets.empty());
    for (int32_t id : g->nets) check(knownNet(id));
    check(g->group_size >= 1 && g->total >= 0 && g->limit >= 0 && g->remaining == g->total);
    check(g->interval >= 0 && g->group_interval >= 0);
  }
  EnableEnemyGenerators(1);
  qutl_frame_time = 1.5f;
  for (int frame = 0; frame < kFrames; ++frame) {
    GetVehicleType(1)->type_name = frame % 3 == 2 ? "tank_unknown" : "tank_a";
    UpdateEnemyGenerators();
    for (const auto& g : EnemyGenerators()) {
      check(g->live >= 0 && g->live <= g->limit && g->remaining >= 0 && g->remaining <= g->total);
      check(g->group_counter >= 0 && g->group_counter < g->group_size);
      check(g->door_state >= DOOR_CLOSED && g->door_state <= DOOR_CLOSING);
    }
  }
  FreeEnemyGenerators();
  check(EnemyGenerators().empty());
  while (g_vehicle_list.first) DestroyVehicle(g_vehicle_list.first);
  return 0;
}

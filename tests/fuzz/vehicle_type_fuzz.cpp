// The vehicle file and player file readers on arbitrary node streams: every
// type kept has a usable name and tables within their sizes, nothing read
// divides by zero later, and vehicles copied from the types, then freed with
// them, leave nothing behind.
#include <algorithm>
#include <cstdint>
#include <span>

#include "fuzz_files.h"
#include "game/vehicles/VehicleTypes.h"
#include "game/vehicles/Vehicles.h"
#include "game/world/Vehicle.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"

namespace {

const auto check = fuzzCheck;

void checkType(const CVehicle& v) {
  check(!v.type_name.empty() && v.type_name.size() <= VEHICLE_TYPE_NAME_MAX);
  check(v.platform_point_count >= 0 && v.platform_point_count <= VEHICLE_PLATFORM_POINTS);
  check(v.collision_point_count >= 0 && v.collision_point_count <= VEHICLE_COLLISION_POINTS);
  check(v.start_anim_count >= 0 && v.start_anim_count <= VEHICLE_START_ANIMS);
  check(v.injure_anim_count >= 0 && v.injure_anim_count <= VEHICLE_INJURE_ANIMS);
  check(v.guns.size() <= VEHICLE_GUNS);
  for (const WeaponSlot& slot : v.weapon_slots)
    check(slot.gun_index >= 0 && slot.gun_index < static_cast<int>(std::max<size_t>(v.guns.size(), 1)));
  check(v.mass != 0);
  check(!(v.friction[0] >= 0 && v.friction[1] > v.friction[0]));
  check(!(v.pursuit_range_min_sq > v.pursuit_range_max_sq));
  check(v.mode >= MODE_JET && v.mode <= MODE_PLANE);
  check(v.domain == (v.mode == MODE_TANK ? DOMAIN_GROUND : v.mode == MODE_SHIP ? DOMAIN_SEA : DOMAIN_AIR));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pool = qListPoolInit(64) != nullptr;
  check(pool);
  QRdrNode* tree = qRdrNodeNew(QRDR_LIST, 1);
  if (!qRdrRead(std::span<const uint8_t>(data, size), tree)) {
    qRdrFree(tree);
    return 0;
  }
  VehicleSetupOptions options;
  options.skill = static_cast<int>(size % 5);
  options.durability = static_cast<int>(size % 3);
  options.performance = size % 2;
  // The same tree as a player file, then as a vehicle file.
  ReadPlayerTuning(tree, options);
  const PlayerTuning& p = g_player_tuning;
  check(p.turn_fade_in != p.turn_fade_out);
  check(p.lift_aoa_cos[0] != p.lift_aoa_cos[1]);
  check(p.blackout_onset_rate != 0 && p.blackout_recovery_rate != 0);
  check(p.redout_onset_rate != 0 && p.redout_recovery_rate != 0);

  const int count = ReadVehicleTypes(tree, options);
  check(count >= 0 && static_cast<size_t>(count) == g_vehicle_types.size());
  for (const auto& type : g_vehicle_types) {
    checkType(*type);
    check(FindVehicleType(type->type_name.c_str()) != nullptr);
    auto* v = new CVehicle;
    CopyVehicleType(v, type.get());
    check(v->type_name.empty() && v->group_next == v);
    VehicleListAppend(v);
  }
  check(g_vehicle_list.count == count);
  qRdrFree(tree);
  FreeVehicles();
  check(!g_vehicle_list.first && !g_vehicle_list.last && g_vehicle_list.count == 0 && g_vehicle_types.empty());
  return 0;
}

// The vehicle list with its walk cursor, the global vehicle pointers, the
// target references to vehicles, and the one place that forgets a vehicle.
#include "game/world/Vehicle.h"

#include "qClass/kwNode.h"
#include "qUtil/qUtlList.h"

// Keeps the vehicles in a singly linked list threaded through their own next pointers, with one
// shared cursor for walks. Appending, removing and setting a team each raise a version counter, so
// a result worked out from the sides can be recognised as stale by comparing numbers. Removal
// merely unlinks a vehicle; clearing the pointers that other vehicles and the globals hold to it
// is the separate job of VehicleForgetReferences. FindVehicleReferences and MoveVehicleReferences
// work as a pair: the first collects the places that name a vehicle, the second points them at
// another.
VehicleList g_vehicle_list;
CVehicle* g_player_vehicle = nullptr;
CVehicle* g_current_vehicle = nullptr;
CVehicle* g_viewed_vehicle = nullptr;
CVehicle* g_wingman_vehicle = nullptr;
QList* g_vehicle_refs = nullptr;
QList* g_jammer_refs = nullptr;
QList* g_jammers = nullptr;

namespace {
uint64_t g_sides_version = 0;
}  // namespace

uint64_t VehicleSidesVersion() { return g_sides_version; }
void VehicleSidesMayHaveChanged() { ++g_sides_version; }
// The version rises even when the team stays the same, so a new number means the sides may differ,
// not that they do.
void SetVehicleTeam(CVehicle* vehicle, int32_t team) {
  vehicle->team = team;
  ++g_sides_version;
}

void CopyVehicleType(CVehicle* vehicle, const CVehicle* prototype) {
  static_cast<CVehicleFields&>(*vehicle) = static_cast<const CVehicleFields&>(*prototype);
  // A plain copy would leave the pointer inside the prototype's array, so its index is applied to
  // this vehicle's own slots.
  if (prototype->current_slot) vehicle->current_slot = &vehicle->weapon_slots[prototype->current_slot - prototype->weapon_slots];
}

void VehicleListAppend(CVehicle* vehicle) {
  vehicle->next = nullptr;
  if (g_vehicle_list.last) g_vehicle_list.last->next = vehicle;
  else g_vehicle_list.first = vehicle;
  g_vehicle_list.last = vehicle;
  ++g_vehicle_list.count;
  ++g_sides_version;
}

int VehicleListRemove(CVehicle* vehicle) {
  CVehicle* before = nullptr;
  CVehicle* at = g_vehicle_list.first;
  while (at && at != vehicle) {
    before = at;
    at = at->next;
  }
  if (!at) return 0;
  if (before) before->next = vehicle->next;
  else g_vehicle_list.first = vehicle->next;
  if (g_vehicle_list.last == vehicle) g_vehicle_list.last = before;
  // A walk about to visit this vehicle goes on with its successor; this must happen before next is
  // cleared below.
  if (g_vehicle_list.cursor == vehicle) g_vehicle_list.cursor = vehicle->next;
  vehicle->next = nullptr;
  --g_vehicle_list.count;
  ++g_sides_version;
  return 1;
}

CVehicle* VehicleWalkFirst() {
  g_vehicle_list.cursor = g_vehicle_list.first;
  return VehicleWalkNext();
}

CVehicle* VehicleWalkNext() {
  CVehicle* visited = g_vehicle_list.cursor;
  // The cursor moves on before the vehicle is returned, so the caller may remove that vehicle.
  // There is one cursor, so a nested walk would disturb the outer one.
  if (visited) g_vehicle_list.cursor = visited->next;
  return visited;
}

CVehicle* FindVehicleByNode(Node* node) {
  for (Node* n = node; n; n = n->parent_count > 0 ? n->parents[0] : nullptr)
    for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
      if (v->node == n) return v;
  return nullptr;
}

namespace {

void forget(TargetRef* ref, const CVehicle* vehicle) {
  if (ref->kind == TARGET_VEHICLE && ref->object == vehicle) *ref = TargetRef{};
}

// Which member of the vehicle the pointer names, or -1.
int memberOf(const Vec3* p, const CVehicle* vehicle) {
  // MoveVehicleReferences uses the index into this array, so both arrays must keep the same order.
  const Vec3* members[] = {&vehicle->position, &vehicle->target_point, &vehicle->velocity, &vehicle->net_aim_point};
  for (int i = 0; i < 4; ++i)
    if (p == members[i]) return i;
  return -1;
}

bool pointsInto(const Vec3* p, const CVehicle* vehicle) { return memberOf(p, vehicle) >= 0; }

}  // namespace

void VehicleForgetReferences(CVehicle* vehicle) {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    forget(&v->target, vehicle);
    forget(&v->current_target, vehicle);
    forget(&v->padlock_target, vehicle);
    if (pointsInto(v->lock_target_position, vehicle)) v->lock_target_position = nullptr;
    if (pointsInto(v->lock_target_velocity, vehicle)) v->lock_target_velocity = nullptr;
    if (v->locked_target == vehicle) v->locked_target = nullptr;
    // Closes the group ring around the vehicle: in A, B, C, forgetting B makes A point to C; in a
    // pair, A ends up pointing to itself.
    if (v != vehicle && v->group_next == vehicle) v->group_next = vehicle->group_next == vehicle ? v : vehicle->group_next;
  }
  vehicle->group_next = vehicle;
  for (CVehicle** global : {&g_player_vehicle, &g_current_vehicle, &g_viewed_vehicle, &g_wingman_vehicle})
    if (*global == vehicle) *global = nullptr;
  if (!g_vehicle_refs) return;
  QListNode* n = g_vehicle_refs->head;
  for (int k = 0; k < g_vehicle_refs->count; ++k, n = n->next) {
    auto* ref = static_cast<TargetRef*>(n->item);
    if (ref->kind == TARGET_VEHICLE && ref->object == vehicle) {
      qListRemove(g_vehicle_refs, ref);
      delete ref;
      // Leaves at once, because n stands on the node just removed.
      return;
    }
  }
}

// The result holds addresses inside the listed vehicles, so it is usable only while those vehicles
// exist.
VehicleReferenceSlots FindVehicleReferences(const CVehicle* vehicle) {
  VehicleReferenceSlots slots;
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next) {
    if (v == vehicle) continue;
    for (TargetRef* ref : {&v->target, &v->current_target, &v->padlock_target})
      if (ref->kind == TARGET_VEHICLE && ref->object == vehicle) slots.refs.push_back(ref);
    for (const Vec3** p : {&v->lock_target_position, &v->lock_target_velocity})
      if (int m = memberOf(*p, vehicle); m >= 0) slots.points.emplace_back(p, m);
    if (v->locked_target == vehicle) slots.vehicles.push_back(&v->locked_target);
  }
  return slots;
}

void MoveVehicleReferences(const VehicleReferenceSlots& slots, CVehicle* to) {
  const Vec3* members[] = {&to->position, &to->target_point, &to->velocity, &to->net_aim_point};
  for (TargetRef* ref : slots.refs) *ref = {TARGET_VEHICLE, to};
  for (const auto& [p, m] : slots.points) *p = members[m];
  for (CVehicle** v : slots.vehicles) *v = to;
}

QList* FreeTargetRefs(QList* refs) {
  if (!refs) return nullptr;
  while (void* ref = qListPopHead(refs)) delete static_cast<TargetRef*>(ref);
  return qListFree(refs);
}

// The target accessors over vehicles and ground-object nodes.
#include "game/world/Vehicle.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qUtil/qLoc.h"
#include "qWeapon/qWeapon.h"

namespace {

// Null tells the accessors to read the object as a scene node instead, so kind and object must
// always be set together.
const CVehicle* vehicleOf(const TargetRef& t) {
  return t.kind == TARGET_VEHICLE ? static_cast<const CVehicle*>(t.object) : nullptr;
}

// A ground object is whole while its "healthy" part (or, without one, the
// node itself) is active.
::Node* healthyPart(::Node* node) {
  ::Node* healthy = kwNodeFindDescendant(node, "healthy");
  return healthy ? healthy : node;
}
bool groundObjectWhole(::Node* node) { return (healthyPart(node)->flags & KW_ACTIVE) != 0; }

// Clears the tag before the lookup, so no field is left uninitialised when the call finds nothing.
bool missionTag(::Node* node, MissionTagInfo* tag) {
  *tag = {};
  return g_weapon_calls.mission_tag(node, tag);
}

// The floor of 0.001 keeps a target that is not destroyed from reading exactly 0: health 0 of 100
// gives 0.00001. A zero maximum is replaced to avoid dividing by zero.
float ratio(float value, float max) {
  const float v = value > 0 ? value : 0.001f;
  return v / (max != 0 ? max : 0.01f);
}

}  // namespace

Vec3 TargetRef::Position() const {
  if (!object) return {0, 0, 0};
  if (const CVehicle* v = vehicleOf(*this)) return v->target_point;
  auto* node = static_cast<::Node*>(object);
  MissionTagInfo tag;
  // A position carried by the mission tag wins over the node's world centre.
  if (missionTag(node, &tag) && tag.has_position) return tag.position;
  Vec3 p = {0, 0, 0};
  kwNodeGetWorldCenter(node, &p);
  return p;
}

Vec3 TargetRef::Velocity() const {
  const CVehicle* v = object ? vehicleOf(*this) : nullptr;
  return v ? v->velocity : Vec3{0, 0, 0};
}

Matrix34 TargetRef::Orientation() const {
  if (const CVehicle* v = object ? vehicleOf(*this) : nullptr) return v->matrix;
  // The identity at the origin is what an empty reference returns.
  Matrix34 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  if (object) kwNodeGetWorldMatrix(static_cast<::Node*>(object), &m);
  return m;
}

bool TargetRef::IsDestroyed() const {
  // An empty reference does not count as destroyed, although HealthRatio gives 0 for it.
  if (!object) return false;
  if (const CVehicle* v = vehicleOf(*this)) return v->state == VEHICLE_DEAD;
  return !groundObjectWhole(static_cast<::Node*>(object));
}

::Node* TargetRef::Node() const {
  if (!object) return nullptr;
  if (const CVehicle* v = vehicleOf(*this)) return v->node;
  return static_cast<::Node*>(object);
}

int32_t TargetRef::Team() const {
  if (const CVehicle* v = object ? vehicleOf(*this) : nullptr) return v->team;
  MissionTagInfo tag;
  // Only tagged objects take their side from the mission tag; other ground objects, failed lookups
  // and empty references fall through to the enemy team.
  if (kind == TARGET_TAGGED && object && missionTag(static_cast<::Node*>(object), &tag)) return tag.code;
  return TEAM_ENEMY;
}

float TargetRef::HealthRatio() const {
  if (!object || IsDestroyed()) return 0;
  if (const CVehicle* v = vehicleOf(*this)) return ratio(v->health, v->health_max);
  // A ground object's damage points are those of the animation whose
  // handler the part (or the object) carries.
  auto* node = static_cast<::Node*>(object);
  for (::Node* n : {healthyPart(node), node}) {
    const DamageHandler* h = n->damage_handler;
    // The cast below needs an Animation as owner, so the projectile marker, handlers without an
    // owner and nodes belonging to a vehicle are passed over. The healthy part is tried before the
    // object itself.
    if (!h || h == QWEP_SHOOTABLE_PROJECTILE || !h->owner || FindVehicleByNode(n)) continue;
    auto* animation = static_cast<Animation*>(h->owner);
    return ratio(qEffAnimGetHealth(animation), qEffAnimGetMaxHealth(animation));
  }
  // Still whole, but with no damage points to read, so it counts as full health.
  return 1;
}

const char* TargetRef::DisplayName() const {
  if (!object) return "";
  // The pointer is into the vehicle's own string: it must not be kept past the vehicle's removal
  // or a change of title.
  if (const CVehicle* v = vehicleOf(*this)) return v->title.c_str();
  switch (kind) {
    case TARGET_TAGGED: return static_cast<::Node*>(object)->desc;
    case TARGET_SAM: return QLocMessage(36986);
    case TARGET_JAMMER: return QLocMessage(36987);
    default: return QLocMessage(20581);
  }
}

// The target accessors over vehicles and ground-object nodes.
#include "game/world/Vehicle.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwNode.h"
#include "qClass/kwTransform.h"
#include "qUtil/qLoc.h"

namespace {

const CVehicle* vehicleOf(const TargetRef& t) {
  return t.kind == TARGET_VEHICLE ? static_cast<const CVehicle*>(t.object) : nullptr;
}

// A ground object is whole while its "healthy" part (or, without one, the
// node itself) is active.
bool groundObjectWhole(::Node* node) {
  ::Node* healthy = kwNodeFindDescendant(node, "healthy");
  return ((healthy ? healthy : node)->flags & KW_ACTIVE) != 0;
}

}  // namespace

Vec3 TargetRef::Position() const {
  if (!object) return {0, 0, 0};
  if (const CVehicle* v = vehicleOf(*this)) return v->target_point;
  Vec3 p = {0, 0, 0};
  kwNodeGetWorldPosition(static_cast<::Node*>(object), &p);
  return p;
}

Vec3 TargetRef::Velocity() const {
  const CVehicle* v = object ? vehicleOf(*this) : nullptr;
  return v ? v->velocity : Vec3{0, 0, 0};
}

Matrix34 TargetRef::Orientation() const {
  if (const CVehicle* v = object ? vehicleOf(*this) : nullptr) return v->matrix;
  Matrix34 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  if (object) kwNodeGetWorldMatrix(static_cast<::Node*>(object), &m);
  return m;
}

bool TargetRef::IsDestroyed() const {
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
  return TEAM_ENEMY;
}

float TargetRef::HealthRatio() const {
  if (!object || IsDestroyed()) return 0;
  if (const CVehicle* v = vehicleOf(*this)) {
    const float h = v->health > 0 ? v->health : 0.001f;
    return h / (v->health_max > 0 ? v->health_max : 0.01f);
  }
  return 1;
}

const char* TargetRef::DisplayName() const {
  if (!object) return "";
  if (const CVehicle* v = vehicleOf(*this)) return v->title.c_str();
  switch (kind) {
    case TARGET_TAGGED: return static_cast<::Node*>(object)->desc;
    case TARGET_SAM: return QLocMessage(36986);
    case TARGET_JAMMER: return QLocMessage(36987);
    default: return QLocMessage(20581);
  }
}

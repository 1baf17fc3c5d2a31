// What keeps tanks and ships out of walls, overhangs and one another: a
// few collision points swept from last frame to this one, their hits sorted
// by the surface's direction and answered by kind.
#include <algorithm>
#include <cmath>

#include "game/flight/GroundContact.h"
#include "game/flight/VehicleParts.h"
#include "game/vehicles/VehicleMove.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/world/Vehicle.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qMath/qMath.h"

namespace {

constexpr float kCeilingNormal = -0.9f;
constexpr float kFloorNormal = 0.71f;
constexpr float kWallGap = 0.001f;

void pushContact(CVehicle* v, Contact** list, const KWHit& hit, const Vec3& start, const Vec3& end) {
  *list = new Contact{hit, start, end, v->position, *list};
}

void freeList(Contact** list) {
  while (Contact* c = *list) {
    *list = c->next;
    delete c;
  }
}

bool hasPoint(const CVehicle* v, int i) { return i < std::clamp(v->collision_point_count, 0, 15); }

void raiseAll(CVehicle* v, const Vec3& offset) {
  auto add = [&](Vec3* p) { *p = {p->x + offset.x, p->y + offset.y, p->z + offset.z}; };
  add(&v->position);
  add(&v->matrix.t);
  for (int i = 0; hasPoint(v, i); ++i) add(&v->contact_points[i]);
}

// State 3 is also a vehicle parked inert: only one shot down or crashed
// (its death animation started) is a wreck.
bool isWrecked(const CVehicle* v) { return v->health <= 0 || (v->state == VEHICLE_DEAD && v->node_anim_run); }

}  // namespace

void FreeContacts(CVehicle* v) {
  freeList(&v->contact_vehicles);
  freeList(&v->contact_ceilings);
  freeList(&v->contact_walls);
  freeList(&v->contact_unused);
}

void ClassifyContact(CVehicle* v, const KWHitList& hits, const Vec3& start, const Vec3& end) {
  const int n = std::clamp(hits.count, 0, static_cast<int32_t>(KW_MAX_HITS));
  for (int i = 0; i < n; ++i) {
    const KWHit& hit = hits.hits[i];
    if (CVehicle* other = hit.node ? FindVehicleByNode(hit.node) : nullptr; other && other != v) {
      // A wreck still stands in the way; it is only never shoved.
      pushContact(v, &v->contact_vehicles, hit, start, end);
      continue;
    }
    if (hit.normal.y < kCeilingNormal) pushContact(v, &v->contact_ceilings, hit, start, end);
    else if (hit.normal.y < kFloorNormal) pushContact(v, &v->contact_walls, hit, start, end);
  }
}

bool ProbeContacts(CVehicle* v, const Vec3* segments, int count) {
  count = std::clamp(count, 0, static_cast<int>(KW_MAX_QUERY_SEGMENTS));
  if (!g_ground.world || count == 0) return true;
  static KWHitList lists[KW_MAX_QUERY_SEGMENTS];
  for (KWHitList& l : lists) l.count = 0;
  // Each segment reaches a hair past both of its ends, so that a point that
  // stopped on a surface last frame still meets it.
  Vec3 ends[2 * KW_MAX_QUERY_SEGMENTS];
  for (int k = 0; k < count; ++k) {
    const Vec3& a = segments[2 * k];
    const Vec3& b = segments[2 * k + 1];
    Vec3 d = qMthVecSub(b, a);
    if (qMthNormalize(&d) > 0) d = qMthVecScale(d, kWallGap);
    ends[2 * k] = qMthVecSub(a, d);
    ends[2 * k + 1] = qMthVecAdd(b, d);
  }
  const bool own_on = v->node && (v->node->flags & KW_INTERSECT_SURFACE);
  if (own_on) kwNodeSetIntersectSurface(v->node, 0);
  const int found = kwDISegmentMulti(g_ground.world, ends, 2 * count, lists);
  if (own_on) kwNodeSetIntersectSurface(v->node, 1);
  if (found == 0)
    for (int k = 0; k < count; ++k) ClassifyContact(v, lists[k], segments[2 * k], segments[2 * k + 1]);
  return !v->contact_vehicles && !v->contact_ceilings && !v->contact_walls && !v->contact_unused;
}

void ProbeVehicleContacts(CVehicle* v) {
  int chosen[15], n = 0;
  auto choose = [&](int i) {
    if (!hasPoint(v, i)) return;
    for (int k = 0; k < n; ++k)
      if (chosen[k] == i) return;
    chosen[n++] = i;
  };
  if (std::fabs(v->drive_speed) < std::fabs(v->turn_rate * 3.3f))
    for (int i : {0, 2, 3, 4, 5}) choose(i);
  const float speed_sq = v->drive_speed * v->drive_speed + v->side_speed * v->side_speed + v->climb_speed * v->climb_speed;
  if (speed_sq > 0.01f) {
    if (v->drive_speed >= 0) {
      choose(3);
      choose(5);
    } else {
      for (int i : {0, 1, 2}) choose(i);
    }
    choose(4);
    const int side_first = v->side_speed > 1 ? 6 : (v->side_speed < -1 ? 9 : -1);
    if (side_first >= 0)
      for (int i = side_first; i < side_first + 3 && hasPoint(v, i); ++i) {
        v->contact_points[i] = qMthTransformPoint(v->matrix, v->collision_points[i]);
        v->contact_prev_points[i] = qMthTransformPoint(v->prev_matrix, v->collision_points[i]);
        choose(i);
      }
  }
  if (n == 0) return;
  Vec3 segments[2 * KW_MAX_QUERY_SEGMENTS];
  n = std::min(n, static_cast<int>(KW_MAX_QUERY_SEGMENTS));
  for (int k = 0; k < n; ++k) {
    segments[2 * k] = v->contact_prev_points[chosen[k]];
    segments[2 * k + 1] = v->contact_points[chosen[k]];
  }
  v->contact_clear = ProbeContacts(v, segments, n) ? 1 : 0;
}

void PushVehicle(CVehicle* v, const Contact& c) {
  CVehicle* other = c.hit.node ? FindVehicleByNode(c.hit.node) : nullptr;
  if (other && other != v && !isWrecked(other)) {
    const float k = other->inv_mass * v->mass;
    const float ch = std::cos(-other->angles.y), sh = std::sin(-other->angles.y);
    const Vec3 push = {v->velocity.x * k, v->velocity.y * k, v->velocity.z * k};
    // Rotated by -heading into the other's frame; the drive axis points back.
    other->side_speed += push.x * ch + push.z * sh;
    other->drive_speed += -push.x * sh + push.z * ch;
    other->climb_speed += push.y;
  }
  SlideAlongWall(v, c);
}

void StopUnderCeiling(CVehicle* v, const Contact& c) {
  (void)c;
  if (v->velocity.y > 0) v->velocity.y = -v->velocity.y;
  for (float& s : v->platform_speed)
    if (s > 0) s = -s;
  const float back = v->prev_matrix.t.y - v->position.y;
  v->position.y = v->prev_matrix.t.y;
  v->matrix.t.y = v->position.y;
  for (int i = 0; hasPoint(v, i); ++i) v->contact_points[i].y += back;
  if (v->state == VEHICLE_LIVE) PlayVehicleSound(v, 2, 1);
}

void SlideAlongWall(CVehicle* v, const Contact& c) {
  Vec3 n = {c.hit.normal.x, 0, c.hit.normal.z};
  const float length = std::hypot(n.x, n.z);
  if (length < 1e-6f) return;
  n = {n.x / length, 0, n.z / length};
  const Vec3 d = {c.end.x - c.start.x, 0, c.end.z - c.start.z};
  // Either face of a wall stops it: the normal is taken against the sweep.
  if (d.x * n.x + d.z * n.z > 0) n = {-n.x, 0, -n.z};
  // The part of the sweep that crossed the wall, along the normal, is
  // undone; what earlier answers moved the vehicle counts as moved.
  const float end_x = c.end.x + v->position.x - c.position.x, end_z = c.end.z + v->position.z - c.position.z;
  const float crossed = (end_x - c.hit.point.x) * n.x + (end_z - c.hit.point.z) * n.z;
  // A point left exactly on the wall would start next frame's sweep on it
  // and slip through: it stops a little short.
  if (crossed < kWallGap) raiseAll(v, {(kWallGap - crossed) * n.x, 0, (kWallGap - crossed) * n.z});
  const float into = v->velocity.x * n.x + v->velocity.z * n.z;
  const float speed = std::hypot(v->velocity.x, v->velocity.z);
  if (into < 0) {
    // The normal part reflected and weakened, the tangential part kept.
    const float k = -(1 + v->collision_d[0]) * into;
    v->velocity.x += k * n.x;
    v->velocity.z += k * n.z;
  }
  FrameSpeedsFromVelocity(v);
  // Turned away from the wall, toward the side the sweep ran along it.
  const float side = d.x * n.z - d.z * n.x;
  v->turn_rate += (side >= 0 ? -1.0f : 1.0f) * speed * v->collision_d[1];
  if (v->state == VEHICLE_LIVE) {
    const float volume = v->rates[1] != 0 ? std::clamp(speed / v->rates[1], 0.0f, 1.0f) : 0.0f;
    PlayVehicleSound(v, 2, volume);
  }
}

void ProbeAndRespond(CVehicle* v) {
  ProbeVehicleContacts(v);
  if (!v->contact_clear) {
    for (const Contact* c = v->contact_vehicles; c; c = c->next) PushVehicle(v, *c);
    for (const Contact* c = v->contact_ceilings; c; c = c->next) StopUnderCeiling(v, *c);
    for (const Contact* c = v->contact_walls; c; c = c->next) SlideAlongWall(v, *c);
  }
  FreeContacts(v);
}

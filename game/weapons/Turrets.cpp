// Guns, missile sites and mines standing in the world, made from the
// "TURRET" list of the mission's "ai.qrd". A turret keeps no pointer into
// its target between frames: the target is found again every frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "game/weapons/WeaponMath.h"
#include "game/weapons/WeaponsInternal.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffAnim.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModDecal.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qWeapon/qWeapon.h"

namespace {


// Keeps one table of guns, missile sites and mines and steps the live ones each frame from a
// process node's callback. ReadTurretList matches name prefixes against the scene's nodes and has
// ReadTurret turn each match into nodes, limits and a weapon. After that TickTurrets drives
// UpdateTurret, which looks for an enemy, lets AimTurret swing the parts and then fires. The
// shared T holds the table and the process node, while g_sam_refs lists the non-cannon turrets for
// targeting. ResetTurrets should come before a read, because it empties the table and reserves its
// full size.
struct Turrets {
  std::vector<Turret> table;
  bool full_reported = false;
  Node* process = nullptr;
};
Turrets T;

bool nodeActive(const Node* n) { return n && (n->flags & KW_ACTIVE); }

// The list's elements after its count; empty for anything else.
int elements(const QRdrNode* n) { return n && n->type == QRDR_LIST ? n->value.list[0].value.i - 1 : 0; }
// Skips the count in element 0, so the node must be a list and i must be below elements().
const QRdrNode* at(const QRdrNode* n, int i) { return &n->value.list[i + 1]; }
bool number(const QRdrNode* n, float* out) {
  if (n->type == QRDR_INT) return *out = static_cast<float>(n->value.i), true;
  if (n->type == QRDR_FLOAT) return *out = n->value.f, true;
  return false;
}
const char* text(const QRdrNode* n) { return n->type == QRDR_STRING ? n->value.text : nullptr; }

// Two numbers of a key, or false.
bool pair(QRdrNode* section, const char* key, float* a, float* b) {
  // A missing key counts as zero elements, so at() is not reached on null. When only the second
  // value is not a number, *a has already been written, so callers may use the outputs only on
  // true.
  const QRdrNode* v = qRdrFindKey(section, key);
  return elements(v) == 2 && number(at(v, 0), a) && number(at(v, 1), b);
}

// "healthy" itself, or a part named for its site ("sam_healthy").
Node* findHealthy(Node* node) {
  // The exact name anywhere below the node wins over a suffixed one; only when it is absent does
  // the depth-first search for a suffix decide.
  if (Node* h = kwNodeFindDescendant(node, "healthy")) return h;
  for (int i = 0; i < node->child_count; ++i) {
    Node* c = node->children[i];
    const size_t n = std::strlen(c->desc);
    // The length check keeps n - 8 from wrapping below zero. For "sam_healthy", n is 11 and the
    // comparison starts at index 3.
    if (n >= 8 && std::strcmp(c->desc + n - 8, "_healthy") == 0) return c;
    if (Node* h = findHealthy(c)) return h;
  }
  return nullptr;
}

// A null node or one without a matrix yields the identity, so callers can chain the result without
// checking.
Matrix34 localOf(Node* n) {
  const Matrix34* m = n ? kwObject3DGetMatrix(n) : nullptr;
  return m ? *m : Matrix34{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
}

// Applies the child first, then the parent: the child's rows are turned by the parent and its
// origin is carried through the parent's full transform.
Matrix34 times(const Matrix34& child, const Matrix34& parent) {
  Matrix34 out{};
  for (int i = 0; i < 3; ++i) {
    const Vec3 row = qMthRotateVector(parent, {child.r[i][0], child.r[i][1], child.r[i][2]});
    out.r[i][0] = row.x, out.r[i][1] = row.y, out.r[i][2] = row.z;
  }
  out.t = qMthTransformPoint(parent, child.t);
  return out;
}

// Sets alive only at its very end, so each early return leaves the turret dead. The steps of
// ReadTurret that follow can clear the flag but do not set it.
void readParts(Turret* t, QRdrNode* section) {
  const QRdrNode* parts = qRdrFindKey(section, "PARTS");
  const int n = elements(parts);
  if (n != 2 && n != 3) return;
  const char* names[3] = {};
  // Right-aligns the names: two of them fill slots 1 and 2 (pitch, tip) and leave yaw null, while
  // three fill slots 0 to 2.
  for (int i = 0; i < n; ++i) names[i + 3 - n] = text(at(parts, i));
  if (!names[1] || !names[2] || (n == 3 && !names[0])) return;
  t->yaw = names[0] ? kwNodeFindDescendant(t->node, names[0]) : nullptr;
  t->pitch = kwNodeFindDescendant(t->node, names[1]);
  Node* tip = kwNodeFindDescendant(t->node, names[2]);
  t->healthy = findHealthy(t->node);
  if ((names[0] && !t->yaw) || !t->pitch || !tip) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Turret %s: a part of PARTS is missing: never live", t->node->desc);
    return;
  }
  // These are the poses before any aiming. The tip is kept only as an offset in the pitch part's
  // frame, which is how AimTurret carries it out to the muzzle.
  t->yaw_local = localOf(t->yaw);
  t->pitch_local = localOf(t->pitch);
  t->tip = localOf(tip).t;
  t->alive = t->healthy != nullptr;
}

void readDeactivate(Turret* t, QRdrNode* section) {
  const QRdrNode* path = qRdrFindKey(section, "DEACTIVATE");
  if (!path) return;
  // A plain string is looked up in the whole scene. A list is a path: its first name is looked up
  // in the scene and each later one below the node found before it.
  if (const char* one = text(path)) {
    t->deactivate = kwListFindNode(KW_LIST_ALL, one);
    return;
  }
  Node* n = nullptr;
  for (int i = 0; i < elements(path); ++i) {
    const char* name = text(at(path, i));
    if (!name) return;
    n = i == 0 ? kwListFindNode(KW_LIST_ALL, name) : kwNodeFindDescendant(n, name);
    if (!n) break;
  }
  if (!n) qErrReport(QERR_DATA, __FILE__, __LINE__, "Turret %s: DEACTIVATE names no node", t->node->desc);
  // Null here means that no outside node can switch the turret off, since UpdateTurret checks the
  // node only when there is one.
  t->deactivate = n;
}

void readWeapon(Turret* t, QRdrNode* section) {
  QRdrNode* w = qRdrFindKey(section, "WEAPON");
  if (!w) return;
  const char* name = qRdrGetString(w, "NAME");
  t->weapon = name ? qWepFind(name) : nullptr;
  if (!t->weapon) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Turret %s: weapon \"%s\" is not defined: never live", t->node->desc,
               name ? name : "");
    t->alive = false;
  }
  qRdrGetInt(w, "AMMO", &t->ammo);
  qRdrGetFloat(w, "DETECTION_RANGE", &t->detection_range);
  float rate = 1.0f;
  // The value is used as seconds between shots, not shots per second: 0.1 gives ten shots a
  // second. Zero or less keeps the default interval.
  if (qRdrGetFloat(w, "FIRE_RATE", &rate) && rate > 0) t->fire_interval = rate;
  float burst = 0, pause = 0;
  // The burst starts full, so the first one has its whole length.
  if (pair(w, "FIRE_LIMITS", &burst, &pause) && burst > 0) t->burst = t->burst_left = burst, t->pause = pause;
}

bool isCannon(const Turret& t) { return t.weapon && (WeaponTraitFlags(t.weapon) & WEAPON_CANNON); }

// The direction from the point to the target, for a cannon leading it.
Vec3 aimFrom(const Turret& t, const Vec3& from, const Vec3& target, const Vec3& target_velocity) {
  const Vec3 d = qMthVecSub(target, from);
  float time = 0;
  // A shot of speed 400 at a target 300 ahead and receding at 100 meets it after 1 second, so the
  // aim goes to a point 400 ahead. Other weapons, and cannons with no meeting point, aim straight
  // at the target.
  if (isCannon(t) && wm::InterceptTime(d, target_velocity, t.weapon->velocity, &time))
    return qMthVecNormalized(qMthVecAdd(d, qMthVecScale(target_velocity, time)));
  return qMthVecNormalized(d);
}

// Takes the turret out of TickTurrets for good: nothing in the frame step sets alive again, only a
// new read does.
void knockOut(Turret* t) {
  t->alive = false;
  t->aimed = false;
  t->target = {};
  if (t->effect) kwNodeSetActive(t->effect, 0);
}

}  // namespace

int ResetTurrets() {
  T.table.clear();
  // With the whole capacity reserved, adding up to TURRET_MAX entries moves none of them, so
  // pointers from TurretAt hold until the table is cleared.
  T.table.reserve(TURRET_MAX);
  T.full_reported = false;
  return 0;
}

// The order matters: readParts decides alive, and readWeapon and the weapon check after it may
// only take it away. Run the other way round, a turret without a weapon could come alive, and
// UpdateTurret uses the weapon without a null check.
void ReadTurret(Turret* t, Node* node, QRdrNode* section) {
  *t = Turret{};
  t->node = node;
  kwNodeGetWorldMatrix(node, &t->world);
  readParts(t, section);
  readDeactivate(t, section);
  if (const QRdrNode* e = qRdrFindKey(section, "EFFECT"); elements(e) == 2 && text(at(e, 0))) {
    t->effect = kwNodeFindDescendant(node, text(at(e, 0)));
    number(at(e, 1), &t->effect_duration);
    if (t->effect) {
      Model3D* model = nullptr;
      if (kwNodeGetGraphics(t->effect, &model) == KW_OK && model) kModSetTextureScroll(model, 1, 10.0f, 10.0f);
      // The effect starts hidden, because UpdateTurret takes an active effect to mean that the
      // warm-up before a shot has begun.
      kwNodeSetActive(t->effect, 0);
    }
  }
  readWeapon(t, section);
  if (!t->weapon) t->alive = false;
  qRdrGetInt(section, "TEAM", &t->team);
  float lo = 0, hi = 0;
  // Limits are given in degrees and kept in radians. The lower one must come first, since
  // std::clamp needs ordered bounds; equal values mean no limit.
  if (pair(section, "PITCH", &lo, &hi)) t->pitch_min = lo * kQMthDegree, t->pitch_max = hi * kQMthDegree;
  if (pair(section, "YAW", &lo, &hi)) t->yaw_min = lo * kQMthDegree, t->yaw_max = hi * kQMthDegree;
  int up = 0;
  if (qRdrGetInt(section, "SHOOT_UP_ONLY", &up)) t->shoot_up_only = up != 0;
  kwNodeGetWorldPosition(node, &t->position);
  // The node's forward direction is its negative Z axis, the same convention as the heading angles
  // in AimTurret.
  t->aim = qMthRotateVector(t->world, {0, 0, -1});
  t->fire_point = t->position;
  // Only the heights of the parts are added up; their sideways offsets are left out of this point.
  t->fire_point.y += (t->yaw ? t->yaw_local.t.y : 0) + t->pitch_local.t.y + t->tip.y;
  t->fire_position = t->fire_point;
  t->fire_direction = t->aim;
  if (t->healthy) {
    kwNodeSetAltitudeSurface(t->healthy, 0);
    kwNodeSetIntersectBBox(t->healthy, 1);
  }
  if (t->weapon && (t->weapon->flags & QWEP_MINE)) t->mine = qEffAnimFind(node->desc);
}

void ReadTurrets(const char* file) {
  if (g_weapon_options.no_ground_defences) return;
  QRdrNode* root = qRdrOpen(file, 0);
  if (!root) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Turrets: cannot open %s", file);
    return;
  }
  ReadTurretList(root);
  // The parsed file can go now because a turret keeps nodes, numbers and a weapon, not pointers
  // into the file's text.
  qRdrFree(root);
}

void ReadTurretList(QRdrNode* root) {
  const QRdrNode* list = qRdrFindKey(root, "TURRET");
  // The list alternates prefix and section; a last prefix without a section is ignored.
  for (int i = 0; i + 1 < elements(list); i += 2) {
    const char* prefix = text(at(list, i));
    QRdrNode* section = const_cast<QRdrNode*>(at(list, i + 1));
    if (!prefix || section->type != QRDR_LIST) continue;
    const size_t n = std::strlen(prefix);
    for (KWListCell* c = kwListHead(KW_LIST_ALL); c; c = c->next) {
      // One section can make many turrets: the prefix "sam" takes both "sam_01" and "sam_02". A
      // node that matches two prefixes gets an entry for each.
      if (c->deleted || !c->node || std::strncmp(c->node->desc, prefix, n) != 0) continue;
      if (T.table.size() >= TURRET_MAX) {
        if (!T.full_reported)
          qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Turrets: more than %d: %s and the rest are ignored",
                     TURRET_MAX, c->node->desc);
        T.full_reported = true;
        continue;
      }
      T.table.emplace_back();
      ReadTurret(&T.table.back(), c->node, section);
    }
  }
  if (!T.process && (T.process = kwNodeNew())) {
    kwNodeSetDescription(T.process, "turret_tick");
    kwNodeSetActionPriority(T.process, 4);
  }
  EnableTurrets();
  if (!g_sam_refs) g_sam_refs = qListNew();
  // Mines are included unless they are cannons, and so are turrets that are not alive. Each
  // reference holds the node, not the table entry, and belongs to the list until FreeTurrets
  // deletes it.
  for (Turret& t : T.table)
    if (t.weapon && !isCannon(t)) qListAppend(g_sam_refs, new TargetRef{TARGET_SAM, t.node});
}

// The references are deleted one by one before the list, which holds only bare pointers. The
// callback is detached before its node is deleted.
void FreeTurrets() {
  if (g_sam_refs) {
    while (void* ref = qListPopHead(g_sam_refs)) delete static_cast<TargetRef*>(ref);
    qListFree(g_sam_refs);
    g_sam_refs = nullptr;
  }
  if (T.process) {
    kwNodeSetActionCallback(T.process, nullptr);
    kwNodeDeleteGeneric(T.process);
    T.process = nullptr;
  }
  ResetTurrets();
}

void DisableTurrets() {
  if (T.process) kwNodeSetActionCallback(T.process, nullptr);
}
void EnableTurrets() {
  // The callback itself is the on/off state that TurretsEnabled reads, so enabling twice changes
  // nothing and the table survives a disable.
  if (T.process && !T.process->action_callback) kwNodeSetActionCallback(T.process, TickTurrets);
}
bool TurretsEnabled() { return T.process && T.process->action_callback; }

int TurretCount() { return static_cast<int>(T.table.size()); }
Turret* TurretAt(int i) { return i >= 0 && i < TurretCount() ? &T.table[i] : nullptr; }

void TickTurrets(Node*) {
  VehicleSidesMayHaveChanged();
  for (Turret& t : T.table)
    if (t.alive) UpdateTurret(&t);
}

void AimTurret(Turret* t) {
  const Vec3 target = t->target.Position(), velocity = t->target.Velocity();
  const Matrix34 node_now = localOf(t->node);
  const Vec3 origin = qMthTransformPoint(t->world, qMthTransformPoint(node_now, t->pitch_local.t));
  // From here on the work is in the turret's own frame as it stood at reading, where the yaw and
  // pitch limits apply.
  Vec3 desired = qMthRotateVectorInverse(t->world, aimFrom(*t, origin, target, velocity));
  auto limited = [](float lo, float hi) { return lo != hi; };
  float pitch = std::asin(std::clamp(desired.y, -1.0f, 1.0f));
  // Heading 0 looks along negative Z, and a target along negative X gives +90 degrees. The rebuilt
  // vector below uses the same signs, so both must change together.
  float heading = std::atan2(-desired.x, -desired.z);
  if (limited(t->pitch_min, t->pitch_max) || limited(t->yaw_min, t->yaw_max)) {
    if (limited(t->pitch_min, t->pitch_max)) pitch = std::clamp(pitch, t->pitch_min, t->pitch_max);
    if (limited(t->yaw_min, t->yaw_max)) heading = std::clamp(heading, t->yaw_min, t->yaw_max);
    desired = {-std::sin(heading) * std::cos(pitch), std::sin(pitch), -std::cos(heading) * std::cos(pitch)};
  }
  const Vec3 local_aim = qMthRotateVectorInverse(t->world, t->aim);
  // The share of the old aim that remains falls exponentially with time, so the swing hardly
  // depends on the frame rate. At a frame of 1/30 second k is about 0.905, closing some 10% of the
  // gap.
  const float k = std::exp(-3 * g_vehicle_dt);
  const Vec3 aim = qMthVecNormalized(qMthVecAdd(qMthVecScale(local_aim, k), qMthVecScale(desired, 1 - k)));
  // The threshold is the cosine of 15 degrees, measured against the limited direction.
  t->aimed = qMthVecDot(aim, desired) > 0.965926f;
  t->aim = qMthRotateVector(t->world, aim);
  const float aim_pitch = std::asin(std::clamp(aim.y, -1.0f, 1.0f));
  const float aim_heading = std::atan2(-aim.x, -aim.z);
  Matrix34 yaw = t->yaw_local, pitch_m = t->pitch_local;
  if (t->yaw) {
    kwObject3DRotate(t->yaw, 0, aim_heading, 0);
    kwObject3DRotate(t->pitch, aim_pitch, 0, 0);
    yaw = localOf(t->yaw);
  } else {
    // Without a yaw part the pitch part takes both angles.
    kwObject3DRotate(t->pitch, aim_pitch, aim_heading, 0);
  }
  pitch_m = localOf(t->pitch);
  Matrix34 chain = times(pitch_m, t->yaw ? times(yaw, t->world) : t->world);
  t->fire_position = qMthTransformPoint(chain, t->tip);
  // The shot's direction is worked out afresh from the muzzle and does not follow the barrel,
  // which may still lag by up to 15 degrees.
  t->fire_direction = aimFrom(*t, t->fire_position, target, velocity);
}

void UpdateTurret(Turret* t) {
  // An inactive "healthy" node, turret node or DEACTIVATE node each end the turret. A null
  // "healthy" counts as inactive.
  if (!nodeActive(t->healthy) || !nodeActive(t->node) || (t->deactivate && !nodeActive(t->deactivate))) {
    knockOut(t);
    return;
  }
  const float now = g_vehicle_clock, dt = g_vehicle_dt;
  auto find = [&] {
    t->target = g_weapon_calls.find_nearest_enemy(t->position, t->team, t->shoot_up_only, false);
    const Vec3 at = t->target.Position();
    return t->target.object && qMthDistance(&t->position, &at) <= t->detection_range;
  };
  // Mines come before the PlayerLives test, so they go off without a living player too, and they
  // need neither aim nor fire interval.
  if (t->weapon->flags & QWEP_MINE) {
    if (find()) {
      if (t->mine) qEffAnimActivate(t->mine, t->node, 0, 0, 0);
      qWepDetonateAt(t->weapon, &t->position, t->node);
    } else {
      t->aimed = false;
    }
    t->target = {};
    return;
  }
  if (!PlayerLives()) return;
  if (t->effect && nodeActive(t->effect) && now < t->next_fire_time) {
    Model3D* model = nullptr;
    if (kwNodeGetGraphics(t->effect, &model) == KW_OK && model) kModScrollTextures(model);
  }
  if (!find()) {
    t->aimed = false;
  } else {
    AimTurret(t);
    if (t->aimed && now >= t->next_fire_time) {
      // With an effect, a shot takes two passes: the first shows the effect and puts the shot off
      // by its duration, the second hides it and fires. The target is cleared by hand because this
      // return skips the end of the function.
      if (t->effect && !nodeActive(t->effect)) {
        kwNodeSetActive(t->effect, 1);
        t->next_fire_time = now + t->effect_duration;
        t->target = {};
        return;
      }
      if (t->effect) kwNodeSetActive(t->effect, 0);
      if (t->weapon->gravity > 0) {
        const Vec3 to = t->target.Position();
        float distance = 0;
        const float up = qWepAimElevation(t->weapon, t->fire_position, to, &distance);
        // On -1 the aimed direction stays as it is. Otherwise the result becomes the vertical part
        // and the horizontal part is rescaled to keep unit length: 0.6 up leaves 0.8 across.
        if (up != -1) {
          const float h = std::sqrt(t->fire_direction.x * t->fire_direction.x + t->fire_direction.z * t->fire_direction.z);
          const float keep = std::sqrt(std::max(0.0f, 1 - up * up));
          if (h > 0) t->fire_direction.x *= keep / h, t->fire_direction.z *= keep / h;
          t->fire_direction.y = up;
        }
      }
      CVehicle* v = t->target.kind == TARGET_VEHICLE ? static_cast<CVehicle*>(t->target.object) : nullptr;
      int launch_count = 1;
      QWepLockPair lock = {v ? &v->position : nullptr, v ? &v->velocity : nullptr};
      qWepSetLockTarget(&launch_count, &lock);
      t->weapon->fire.fire_sound = -1;
      if (Projectile* p = qWepFire(t->weapon, t->node, nullptr, t->fire_position, t->fire_direction, {0, 0, 0},
                                   nullptr))
        AssignSeekerCallback(0, t->weapon, p);
      // The lock must be withdrawn before this block ends, because both pointers lead to local
      // variables.
      qWepSetLockTarget(nullptr, nullptr);
      ++t->shots;
      // Inside a burst the shots keep the fire interval on the schedule the
      // first one set, so that the frame's length changes neither the rate
      // nor the damage; one a frame at most, and a schedule more than an
      // interval behind starts again from now.
      const float due = t->next_fire_time + t->fire_interval;
      // With an interval of 0.1, a shot due at 5.00 but fired at 5.03 puts the next at 5.10 inside
      // a burst, and at 5.13 otherwise.
      t->next_fire_time = t->in_burst && due > now - t->fire_interval ? due : now + t->fire_interval;
      t->in_burst = t->burst > 0;
    }
    // A burst lasts its length of aimed time from its first shot: it ends
    // on the frame nearest that, whatever the float sum of the frames says.
    if (t->in_burst && t->aimed) {
      t->burst_left -= dt;
      if (t->burst_left < 0.5f * dt) {
        t->burst_left = t->burst;
        t->next_fire_time = now + t->pause;
        t->aimed = false;
        t->in_burst = false;
      }
    }
  }
  // While off target the burst refills at the rate it was spent, up to full: 0.5 left of 2 becomes
  // 1.5 after a second.
  if (t->burst > 0 && !t->aimed) t->burst_left = std::min(t->burst, t->burst_left + dt);
  t->target = {};
}

// The player's target list: rebuilt every frame from the vehicles (and, for
// weapons that lock on to them, the SAM sites and jammers), one line-of-sight
// test a frame in turn, matched to the selected station and cycled by key.
#include <cmath>

#include "game/hud/CHudAimpoint.h"
#include "game/hud/CHudTargets.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/weapons/WeaponMath.h"
#include "game/weapons/WeaponsInternal.h"
#include "game/world/WeaponShared.h"
#include "qClass/kwNode.h"
#include "qClass/kwQuery.h"
#include "qMath/qMath.h"
#include "qUtil/qUtlList.h"
#include "qWeapon/qWeapon.h"

// Collects what the player could aim at, chooses one target and writes the lock into the player's
// vehicle. BuildTargetList drives it: AddTargetIfCandidate filters references into a table, the
// HUD gets the visible ones, and CycleTarget keeps or replaces the current target before setLock
// publishes it. The table and the current target are pointers to references kept elsewhere, and
// the lock may point into the target vehicle itself. WeaponsForgetVehicle therefore has to clear
// them before a vehicle goes away.
QList* g_sam_refs = nullptr;

namespace {

constexpr float kMaxRangeSq = 2000.0f * 2000.0f;  // in the ground plane
// About 45.6 degrees to either side of the player's forward direction.
constexpr float kConeCosine = 0.7f;

TargetRef* g_targets[TARGET_LIST_MAX];
int g_target_count = 0;
int g_round_robin = 0;
TargetRef* g_current = nullptr;
// Has to outlive the call that fills it, because the target table stores its address.
TargetRef g_bam_ref;
// A ground target's position as the lock pair points to it.
Vec3 g_ground_lock_position;
const Vec3 kZero = {0, 0, 0};

// Compares addresses only, so a reference that has left the list is not read.
int indexOf(const TargetRef* t) {
  for (int i = 0; i < g_target_count; ++i)
    if (g_targets[i] == t) return i;
  return -1;
}

void walk(QList* refs) {
  if (!refs) return;
  QListNode* n = refs->head;
  for (int k = 0; k < refs->count && n; ++k, n = n->next) AddTargetIfCandidate(static_cast<TargetRef*>(n->item));
}

// Null for any other kind as well, which lets callers use it as the test for a vehicle.
CVehicle* vehicleOf(const TargetRef* t) {
  return t && t->kind == TARGET_VEHICLE ? static_cast<CVehicle*>(t->object) : nullptr;
}

// Copies the reference into the player and sets the position and velocity pointers. For a vehicle
// they point to its live fields and follow its movement; a ground target gets a stored position
// and zero velocity.
void setLock(CVehicle* player, TargetRef* t) {
  if (!t) {
    player->current_target = {};
    player->lock_target_position = player->lock_target_velocity = nullptr;
    player->locked_target = nullptr;
    return;
  }
  player->current_target = *t;
  if (CVehicle* v = vehicleOf(t)) {
    player->lock_target_position = &v->target_point;
    player->lock_target_velocity = &v->velocity;
  } else {
    g_ground_lock_position = t->Position();
    player->lock_target_position = &g_ground_lock_position;
    player->lock_target_velocity = &kZero;
  }
  const bool network = GetNetwork() != 0;
  // Set only in a network game, and only for vehicles.
  player->locked_target = network ? vehicleOf(t) : nullptr;
}

}  // namespace

// Finds the nearest hit between two points while ignoring up to two nodes. It does so by clearing
// their surface flag for the query, so no return may come between the clearing and the restoring.
bool SegmentHit(const Vec3& from, const Vec3& to, Node* skip_a, Node* skip_b, Vec3* point) {
  if (!g_weapon_world) return false;
  Node* skip[2] = {skip_a, skip_b};
  uint32_t kept[2] = {};
  for (int i = 0; i < 2; ++i)
    if (skip[i]) {
      // Only a bit that was set is put back. If both arguments are the same node, the second entry
      // saves 0 and the first still restores the flag.
      kept[i] = skip[i]->flags & KW_INTERSECT_SURFACE;
      skip[i]->flags &= ~KW_INTERSECT_SURFACE;
    }
  KWHitList hits{};
  const int result = kwDISegmentNearest(g_weapon_world, &from, &to, &hits);
  for (int i = 0; i < 2; ++i)
    if (skip[i]) skip[i]->flags |= kept[i];
  if (result != 0 || hits.count < 0 || hits.count >= KW_MAX_HITS) return false;
  // hits.count serves as the index of the hit here, which is why it was checked against
  // KW_MAX_HITS.
  if (point) *point = hits.hits[hits.count].point;
  return true;
}

// Both end nodes are skipped, or the player's or the target's own body would block the view.
// Without a weapon world nothing blocks it.
bool PlayerCanSee(Node* target_node, const Vec3& point) {
  CVehicle* player = g_player_vehicle;
  if (!player) return false;
  return !SegmentHit(player->position, point, player->node, target_node, nullptr);
}

// Returns 1 whether or not the target was added, so the result does not tell if it is in the
// table.
int AddTargetIfCandidate(TargetRef* t) {
  CVehicle* player = g_player_vehicle;
  if (!t || !t->object || !player || t->object == player || t->IsDestroyed()) return 1;
  if (CVehicle* v = vehicleOf(t))
    if (v->hidden_from_sensors || v->team < TEAM_ENEMY) return 1;
  const Vec3 at = t->Position();
  if (qMthDistanceSquaredXZ(&at, &player->position) > kMaxRangeSq) return 1;
  // A full table drops the rest: it holds exactly what it counts.
  if (g_target_count < TARGET_LIST_MAX) g_targets[g_target_count++] = t;
  return 1;
}

int TargetCount() { return g_target_count; }
TargetRef* TargetAt(int index) { return index >= 0 && index < g_target_count ? g_targets[index] : nullptr; }
TargetRef* CurrentTarget() { return g_current; }

void BuildTargetList() {
  g_target_count = 0;
  CVehicle* player = g_player_vehicle;
  if (!player) {
    g_current = nullptr;
    return;
  }
  // The station's weapon decides which ground lists are walked, so a station change alters the
  // table at the next build.
  const uint32_t flags = WeaponTraitFlags(StationWeapon(player));
  walk(g_vehicle_refs);
  if (flags & WEAPON_LOCKS_SAM) walk(g_sam_refs);
  if (flags & WEAPON_LOCKS_JAMMER) walk(g_jammer_refs);
  if (g_bam_healthy) {
    g_bam_ref = {TARGET_GROUND, g_bam_healthy};
    AddTargetIfCandidate(&g_bam_ref);
  }
  if (g_target_count > 0) {
    // With 12 targets a vehicle's sight test comes round about every 12 frames, and its last
    // result stands in between. Other kinds use up a turn without a test.
    if (++g_round_robin >= g_target_count) g_round_robin = 0;
    if (CVehicle* v = vehicleOf(g_targets[g_round_robin]))
      v->visible_to_player = v == player || PlayerCanSee(v->node, v->target_point);
  }
  for (int i = 0; i < g_target_count; ++i) {
    CVehicle* v = vehicleOf(g_targets[i]);
    if (!v || v->visible_to_player) HudAddTarget(g_targets[i]);
  }
  // Step 0 keeps the current target while it is valid and otherwise takes the first valid one in
  // the table.
  g_current = CycleTarget(g_current, 0);
  HudSetLockedTarget(g_current);
  setLock(player, g_current);
  HudScaleLockedTarget();
}

bool IsValidForSelectedWeapon(const TargetRef* t) {
  CVehicle* player = g_player_vehicle;
  WeaponDef* w = StationWeapon(player);
  // StationWeapon gives null for a null player, so this return also protects the uses of player
  // below.
  if (!t || !w) return false;
  const uint32_t flags = WeaponTraitFlags(w);
  const Vec3 to = qMthVecSub(t->Position(), player->position);
  const float d2 = qMthVecDot(to, to);
  // Compares squares to spare a root; a target exactly at the range is already out.
  if (!w->traits || d2 >= w->traits->lock_on_range_sq) return false;
  if (const CVehicle* v = vehicleOf(t))
    if ((flags & WEAPON_AGM) && v->mode != MODE_TANK && v->mode != MODE_SHIP) return false;
  if (t->kind == TARGET_SAM && !(flags & WEAPON_LOCKS_SAM)) return false;
  if (t->kind == TARGET_JAMMER && !(flags & WEAPON_LOCKS_JAMMER)) return false;
  // The d2 test prevents a division by zero. With forward (0, 0, 1), an offset of (300, 0, 400)
  // gives 400 / 500 = 0.8 and passes, while (400, 0, 300) gives 0.6 and fails.
  return d2 > 0 && qMthVecDot(to, player->forward) / std::sqrt(d2) > kConeCosine;
}

// Gives null when the selected station has no rounds or holds a glide bomb, which drops the lock
// at the next build.
TargetRef* CycleTarget(TargetRef* current, int step) {
  CVehicle* player = g_player_vehicle;
  if (!player) return nullptr;
  const int s = player->selected_station;
  if (s < 0 || s > 4 || player->loadout[s + 2] < 0) return nullptr;
  const WeaponDef* w = player->pylons[s].weapon ? player->pylons[s].weapon : s < 4 ? player->pylons[s + 5].weapon : nullptr;
  if (!w || (WeaponTraitFlags(w) & WEAPON_GLIDE_BOMB)) return nullptr;
  if (StationRounds(player, s + 2) <= 0) return nullptr;
  const int at = indexOf(current);
  if (at >= 0) {
    if (step == 0) {
      if (IsValidForSelectedWeapon(current)) return current;
    } else {
      const int dir = step < 0 ? -1 : 1;
      for (int k = 1; k <= g_target_count; ++k) {
        // The second modulo keeps the index from going negative: from 0 backwards among 5 targets,
        // -1 becomes 4. The last k returns to the starting target, so a lone valid one stays.
        TargetRef* t = g_targets[((at + dir * k) % g_target_count + g_target_count) % g_target_count];
        if (IsValidForSelectedWeapon(t)) return t;
      }
    }
  }
  for (int i = 0; i < g_target_count; ++i)
    if (IsValidForSelectedWeapon(g_targets[i])) return g_targets[i];
  return nullptr;
}

// The lock itself follows at the next BuildTargetList, which replaces the target if it is not in
// the table or not valid. Null is ignored.
void SetCurrentTarget(TargetRef* target) {
  if (target) g_current = target;
}

TargetRef* NearestTargetOnScreen() {
  if (!g_player_vehicle) return nullptr;
  const HudScreenTargets& boxes = g_hud_screen_targets;
  // A target the selected weapon can take first: the next target list keeps
  // only such a one, so another would fall back at once.
  for (const bool valid_only : {true, false}) {
    TargetRef* best = nullptr;
    int64_t best_d2 = 0;
    for (int k = 0; k < boxes.count && k < HUD_TARGET_BOXES; ++k) {
      const HudScreenTarget& box = boxes.entries[k];
      TargetRef* t = nullptr;
      // Matched by object and kind, since the box carries its own reference and not the table's
      // pointer.
      for (int i = 0; i < g_target_count && !t; ++i)
        if (g_targets[i]->object == box.target.object && g_targets[i]->kind == box.target.kind) t = g_targets[i];
      if (!t || (valid_only && !IsValidForSelectedWeapon(t))) continue;
      const int64_t dx = box.x - g_hud_aim.aim_screen_x, dy = box.y - g_hud_aim.aim_screen_y;
      const int64_t d2 = dx * dx + dy * dy;
      // Squared pixel distance to the aim point: offsets 30 and 40 give 2500 and beat 50 and 10
      // with 2600. On a tie the earlier box stays.
      if (!best || d2 < best_d2) best = t, best_d2 = d2;
    }
    if (best) return best;
  }
  return nullptr;
}

// Sets the HUD and the lock at once instead of waiting for the next list.
void SelectNearestTargetOnScreen() {
  CVehicle* player = g_player_vehicle;
  TargetRef* t = NearestTargetOnScreen();
  if (!player || !t) return;
  g_current = t;
  HudSetLockedTarget(t);
  setLock(player, t);
}

float SelectedStationLockRange(const CVehicle* v) {
  const WeaponDef* w = StationWeapon(v);
  return w && w->traits ? w->traits->lock_on_range : 0;
}

// Call it while the vehicle and its reference still exist, as both are read here.
void WeaponsForgetVehicle(CVehicle* v) {
  if (!v) return;
  int kept = 0;
  for (int i = 0; i < g_target_count; ++i)
    if (vehicleOf(g_targets[i]) != v) g_targets[kept++] = g_targets[i];
  g_target_count = kept;
  // The table may have shrunk below the index of the next sight test.
  if (g_round_robin >= g_target_count) g_round_robin = 0;
  if (vehicleOf(g_current) == v) g_current = nullptr;
  // The lock pointers lead into the vehicle's own fields and would dangle without this.
  if (CVehicle* player = g_player_vehicle; player && vehicleOf(&player->current_target) == v) setLock(player, nullptr);
  // Targets are forgotten by address, so both positions a weapon may have been given are passed.
  for (const Vec3* p : {&v->position, &v->target_point})
    qWepForgetTarget(p, &v->velocity, v->node);
  for (int i = 0; i < qWepCount(); ++i)
    if (WeaponDef* w = qWepGet(i))
      for (Projectile* p = w->active; p; p = p->next)
        if (p->owner_vehicle == v) p->owner_vehicle = nullptr;
}

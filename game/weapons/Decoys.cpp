// Flares and chaff, and the frame's list of homing missiles. A projectile
// remembers the decoy it follows by serial number, never by address, so a
// new decoy in a freed record's place is not taken for the old one.
#include <cstdint>
#include <deque>
#include <list>

#include "game/hud/CHudRadar.h"
#include "game/hud/Hud.h"
#include "game/world/MissionLog.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "game/weapons/WeaponsInternal.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qWeapon/qWeapon.h"

namespace {

// Holds the live decoys and gathers the homing missiles of each frame in a linked list. A
// projectile's seeker callback first lets a decoy take over its target, then adds the missile to
// the list. TickDecoys, run as a node's action, empties that list, so pointers into it last only
// until the next tick. Decoys live until their expiry on the vehicle clock or until FreeDecoys.
struct Decoys {
  // A std::list keeps each record at its address while others come and go; projectiles point at
  // the position inside it.
  std::list<DecoyRecord> list;
  // Starts at 1, since serial 0 would be stored in a projectile as a null decoy, meaning none.
  // FreeDecoys does not reset it, so serials are not reused.
  uint64_t next_serial = 1;
  // Adding at a deque's end leaves earlier elements where they are, which the next pointers rely
  // on.
  std::deque<IncomingMissile> incoming;
  Node* process = nullptr;
  bool enabled = false;
  bool warned = false;
  int wingman_missiles = 0;
};
Decoys D;

// The decoy field holds a number in a pointer's place and must not be dereferenced.
uint64_t serialOf(const Projectile* p) { return reinterpret_cast<uintptr_t>(p->decoy); }

DecoyRecord* findSerial(uint64_t serial) {
  for (DecoyRecord& d : D.list)
    if (d.serial == serial) return &d;
  return nullptr;
}

// Every projectile following the decoy loses it with its target pointers.
void forget(DecoyRecord& d) { qWepForgetTarget(&d.position, &d.velocity); }

template <int Type, int Kind>
void seeker(Projectile* p, WeaponDef*) {
  // The decoy check comes first so that the list gets the new target; a missile lured away from
  // the player then raises no warning.
  SeekerCheckDecoys(p, Type);
  AddIncomingMissile(p, Type, 0, Kind);
}
// Indexed by decoy type, then by launcher kind. The callback's signature carries neither, so each
// pair has its own function.
constexpr QWepSeeker kSeekers[2][3] = {{seeker<0, 0>, seeker<0, 1>, seeker<0, 2>},
                                       {seeker<1, 0>, seeker<1, 1>, seeker<1, 2>}};

}  // namespace

void StartDecoys() {
  D.enabled = true;
  // A repeated start keeps the existing node, so the tick is not registered twice.
  if (D.process) return;
  D.process = kwNodeNew();
  if (!D.process) return;
  kwNodeSetDescription(D.process, "decoy_tick");
  kwNodeSetActionPriority(D.process, 2);
  kwNodeSetActionCallback(D.process, TickDecoys);
}

void FreeDecoys() {
  // Projectiles point into the records, so they must let go before the list is cleared.
  for (DecoyRecord& d : D.list) forget(d);
  D.list.clear();
  D.incoming.clear();
  g_incoming_missiles = nullptr;
  if (D.process) {
    kwNodeSetActionCallback(D.process, nullptr);
    kwNodeDeleteGeneric(D.process);
    D.process = nullptr;
  }
  D.enabled = false;
}

DecoyRecord* AddDecoy(Node* owner, int type, const Vec3& position, float lifetime, float radius_sq) {
  // The expiry is an absolute time: released at clock 100 with a lifetime of 5, it ends at 105.
  // The returned pointer is good until the record is erased.
  D.list.push_back({D.next_serial++, owner, type, position, {0, 0, 0}, g_vehicle_clock + lifetime, radius_sq});
  return &D.list.back();
}

// Only compares the address, so a record already gone gives false, as does one not yet due.
bool ExpireDecoy(DecoyRecord* record) {
  for (auto it = D.list.begin(); it != D.list.end(); ++it) {
    if (&*it != record) continue;
    if (!(g_vehicle_clock >= it->expiry)) return false;
    forget(*it);
    D.list.erase(it);
    return true;
  }
  return false;
}

void ExpireDecoys() {
  for (auto it = D.list.begin(); it != D.list.end();) {
    if (g_vehicle_clock >= it->expiry) {
      forget(*it);
      it = D.list.erase(it);
    } else {
      ++it;
    }
  }
}

const std::list<DecoyRecord>& DecoyList() { return D.list; }

void TickDecoys(Node*) {
  D.incoming.clear();
  g_incoming_missiles = nullptr;
  D.wingman_missiles = 0;
  D.warned = false;
}

int WingmanMissileCount() { return D.wingman_missiles; }

bool OwnMissileInFlight(const CVehicle* v) { return v && v == g_wingman_vehicle && D.wingman_missiles > 0; }

int RadarMissiles(HudRadarMissile* out, int max) {
  int n = 0;
  for (const IncomingMissile* m = g_incoming_missiles; m && n < max; m = m->next)
    out[n++] = {m->position, m->direction, m->launcher_kind, m->decoy_type == 1 ? 1 : 0};
  return n;
}

DecoyRecord* SeekerCheckDecoys(Projectile* p, int type) {
  if (!p->target_position) return nullptr;
  // A missile stays with its decoy and looks for no other. When the decoy is gone it does not
  // return to its old target but flies on without one.
  if (p->decoy) {
    if (DecoyRecord* d = findSerial(serialOf(p))) return d;
    p->target_position = nullptr;
    p->target_velocity = nullptr;
    p->decoy = nullptr;
    return nullptr;
  }
  // Distances stay squared. With radius_sq 10000 the decoy must lie within 100 of the target, and
  // it must be nearer to the missile than the target is. The first match wins, so the oldest
  // suitable decoy, not the nearest.
  const float to_target = qMthDistanceSquared(&p->position, p->target_position);
  for (DecoyRecord& d : D.list) {
    if (d.owner == p->owner || d.type != type) continue;
    if (!(qMthDistanceSquared(&d.position, p->target_position) < d.radius_sq)) continue;
    if (!(qMthDistanceSquared(&p->position, &d.position) < to_target)) continue;
    p->target_position = &d.position;
    p->target_velocity = &d.velocity;
    p->decoy = reinterpret_cast<void*>(static_cast<uintptr_t>(d.serial));
    return &d;
  }
  return nullptr;
}

void AddIncomingMissile(Projectile* p, int decoy_type, int, int kind) {
  IncomingMissile& m = D.incoming.emplace_back();
  m = {nullptr, p->target_position, p->position, p->speed, static_cast<uint8_t>(decoy_type),
       static_cast<uint8_t>(kind), p->direction};
  // Links the element before the new one: with three entries, element 1 gets element 2 as next.
  if (D.incoming.size() > 1) D.incoming[D.incoming.size() - 2].next = &m;
  g_incoming_missiles = &D.incoming.front();
  CVehicle* player = g_player_vehicle;
  // Compares addresses, not places: the missile must home on one of the player's own points.
  // D.warned limits this to one warning per tick.
  if (player && player->state != VEHICLE_DEAD && !D.warned &&
      (p->target_position == &player->position || p->target_position == &player->target_point)) {
    if (g_player_tuning.locked_on_us_sg)
      g_weapon_calls.play_voice(g_player_tuning.locked_on_us_sg, g_player_tuning.locked_on_us_voice_id, 0,
                                &player->position, &player->velocity);
    HudShowAlert(QLocMessage(256), nullptr, nullptr, 1.0f);
    D.warned = true;
  }
  if (g_wingman_vehicle && g_wingman_vehicle->node && p->owner == g_wingman_vehicle->node) ++D.wingman_missiles;
}

void AssignSeekerCallback(int kind, const WeaponDef* weapon, Projectile* p) {
  // Cleared first, so a kind outside 0 to 2 or a weapon of neither trait is left without a seeker.
  p->decoy = nullptr;
  p->seeker = nullptr;
  if (kind < 0 || kind > 2) return;
  const uint32_t flags = WeaponTraitFlags(weapon);
  if (flags & WEAPON_HEAT_SEEKING)
    p->seeker = kSeekers[1][kind];
  else if (flags & WEAPON_RADAR_SEEKING)
    p->seeker = kSeekers[0][kind];
}

void ReleaseCountermeasure(CVehicle* v, int type, float lifetime, float radius_sq) {
  if (!v) return;
  if (v == g_player_vehicle) {
    int& count = type == 1 ? v->flares : v->chaff;
    if (!g_weapon_options.unlimited_countermeasures) {
      --count;
      HudSetStationCount(type == 1 ? 8 : 7, count);
    }
    LogMissionEvent("%s: the player releases one, %d left", type == 1 ? "flare" : "chaff", count);
  }
  // This speed moves only the visible effect; the decoy's record keeps a velocity of zero.
  const Vec3 velocity = {3 * v->matrix.r[2][0], 3 * v->matrix.r[2][1], 3 * v->matrix.r[2][2]};
  if (type != 1)
    if (QSndSound* s = qSndFind("snd_chaff")) qSndPlay3D(s, &v->position, 1.0f, nullptr);
  if (Animation* a = qEffAnimFind(type == 1 ? "flare.flt" : "chaf.flt"))
    qEffAnimActivateAt(a, nullptr, v->position.x, v->position.y, v->position.z, 0, 0, 0, velocity.x, velocity.y,
                       velocity.z);
  AddDecoy(v->node, type == 1 ? 1 : 0, v->position, lifetime, radius_sq);
}

IncomingMissile* g_incoming_missiles = nullptr;

// The result is also the second index of kSeekers, so it must stay within 0 to 2. The player is
// tested before the team.
int LauncherKind(const CVehicle* v) {
  if (v && v == g_player_vehicle) return 2;
  return v && (v->team == TEAM_ALLIED || v->team == TEAM_NEUTRAL) ? 1 : 0;
}

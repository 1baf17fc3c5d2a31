// What hits do: vehicles and the player's aircraft lose health, start their
// injury and destruction animations and are pushed; ground objects count;
// hits, kills, score and friendly fire are counted.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/weapons/WeaponMath.h"
#include "game/weapons/WeaponsInternal.h"
#include "game/world/MissionLog.h"
#include "game/world/MissionStats.h"
#include "game/world/PlayerTuning.h"
#include "game/world/WeaponShared.h"
#include "game/world/World.h"
#include "qClass/kwNode.h"
#include "qEffect/qEffAnim.h"
#include "qMath/qMath.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qWeapon/qWeapon.h"

namespace {

// Turns a weapon's hit into lost health, animations, a push and the mission's counts. One handler
// takes hits on vehicles, another hits on the player's aircraft, and a third counts hits on ground
// objects, whose health the animation library holds. They ask qWeapon for the last shooter, so
// they must run while that hit is still the latest. A vehicle's fatal hit goes through
// ScoreVehicleKill to ExplodeVehicle; the player's calls ExplodeVehicle directly, then sets the
// mission's outcome or tells the network. Friendly fire gathers in one total shared by these
// handlers, with consequences at two limits.
constexpr uint32_t kAlliedColour = 0x00ff00u;

// The level only climbs (0, 1 warned, 2 rogue) until ResetFriendlyFire clears both values.
FriendlyFire g_friendly_fire = {0, 0};

void play(const char* name) {
  if (QSndSound* s = qSndFind(name)) qSndPlay(s, 1.0f);
}

bool shotByPlayer(Node* shooter) { return g_player_vehicle && shooter && shooter == g_player_vehicle->node; }

// A hit of a weapon the player's aircraft fires: the crash's blow, which it
// does not carry, is no hit of the player's on the debrief.
bool hitByPlayersWeapon(Node* shooter, const WeaponDef* w) {
  if (!shotByPlayer(shooter) || !w) return false;
  // Searches all slots, not just the current one, so a missile that lands after the player changed
  // weapon still counts.
  for (const WeaponSlot& slot : g_player_vehicle->weapon_slots)
    if (slot.weapon == w) return true;
  return false;
}

void countKill(int kill_class, bool hostile, bool by_player) { CountKill(kill_class, hostile ? 1 : 0, by_player ? 1 : 0); }

// The value of a vehicle the player destroyed, in its column.
void addKillValue(int kill_class, bool hostile, float value) {
  // Whatever is neither ground nor ship, KILL_AIR included, goes to the last column.
  if (kill_class == KILL_GROUND) AddKillValueType2(hostile, value);
  else if (kill_class == KILL_SHIPS) AddKillValueType3(hostile, value);
  else AddKillValueOther(hostile, value);
}

// Any mode other than tank or ship counts as air.
int killClassOf(const CVehicle* v) {
  return v->mode == MODE_TANK ? KILL_GROUND : v->mode == MODE_SHIP ? KILL_SHIPS : KILL_AIR;
}

// Starts the injury animations whose limit this hit crossed. Thresholds are fractions of
// health_max: 0.5 of 40 gives 20, so a drop from 25 to 18 starts the animation and a further drop
// to 10 does not, as the old health was already below.
void injure(CVehicle* v, float old_health) {
  for (int i = 0; i < v->injure_anim_count && i < VEHICLE_INJURE_ANIMS; ++i) {
    const float threshold = v->injure_thresholds[i] * v->health_max;
    if (old_health >= threshold && v->health < threshold && v->injure_anims[i])
      v->injure_anim_runs[i] = qEffAnimActivate(v->injure_anims[i], v->node, 0, 0, 0);
  }
}

void push(CVehicle* v, float damage, float linear, float angular) {
  if (damage <= 5) return;
  const QWepLastImpact* impact = qWepGetLastImpact();
  const Vec3 away = qMthVecNormalized(qMthVecSub(impact->position, impact->point));
  const float c = damage * v->inv_mass;
  g_weapon_calls.apply_impact_push(v, away, c * linear, c * angular);
}

// The first destroyable part from the hit node up to the vehicle's node.
void damagePart(CVehicle* v, Node* hit, float damage) {
  // Climbs by first parents only. The first part met takes the whole damage and ends the search,
  // even when it is already destroyed.
  for (Node* n = hit; n; n = n->parent_count > 0 ? n->parents[0] : nullptr) {
    for (DestroyablePart& part : v->destroyable_parts) {
      if (part.part_node != n) continue;
      const bool was_whole = part.remaining > 0;
      part.remaining -= damage;
      // Starts only on the hit that crosses zero: 10 left and damage 15 gives -5 and plays it; the
      // next hit finds was_whole false.
      if (was_whole && part.remaining <= 0 && part.animation) qEffAnimActivate(part.animation, v->node, 0, 0, 0);
      return;
    }
    // The vehicle's own node has been compared with the parts by now; nodes above it belong to no
    // part of this vehicle.
    if (n == v->node) return;
  }
}

// Overwrites the vehicle's own values with three quarters of them. The flag must be set, since a
// second cut would compound to 0.5625.
void cutPerformance(CVehicle* v) {
  constexpr float k = 0.75f;
  v->performance_cut = true;
  v->rates[1] *= k;
  v->turns[1] *= k;
  v->max_turn_rate *= k;
  v->turn_damping *= k;
  JetParams& j = v->jet_params;
  for (float* f : {&j.fd_speed, &j.thrust_factor, &j.top_mach, &j.roll_torque, &j.pitch_torque, &j.rudder_torque})
    *f *= k;
}

// Compares addresses without reading through owner, so a pointer to something else, such as a
// ground object's animation, can be passed.
bool isVehicle(const void* owner) {
  for (CVehicle* v = g_vehicle_list.first; v; v = v->next)
    if (v == owner) return true;
  return false;
}

// Who fired and with what, for the log: " by the player with wep_04", a
// vehicle by its node's name; empty parts for what is not known.
std::string shotBy(Node* shooter, const WeaponDef* w) {
  std::string by;
  // The first source that matches wins: the player, a listed vehicle, the node's description, then
  // the general wording.
  if (shotByPlayer(shooter)) by = " by the player";
  for (CVehicle* v = g_vehicle_list.first; v && shooter && by.empty(); v = v->next)
    if (v->node == shooter) by = " by " + v->node_name;
  if (shooter && by.empty()) by = std::string(" by ") + (shooter->desc[0] ? shooter->desc : "a ground weapon");
  if (w) by += std::string(" with ") + (w->name[0] ? w->name : w->key);
  return by;
}

const char* teamWord(int32_t team) {
  return team == TEAM_ALLIED ? "allied" : team == TEAM_NEUTRAL ? "neutral" : "enemy";
}

}  // namespace

// Cannon is tested before glide bomb, so a weapon with both traits is class 0; whatever has
// neither is class 1.
int WeaponClassOf(const WeaponDef* w) {
  const uint32_t flags = WeaponTraitFlags(w);
  return (flags & WEAPON_CANNON) ? 0 : (flags & WEAPON_GLIDE_BOMB) ? 2 : 1;
}
void CountShot(const WeaponDef* w) { CountShot(WeaponClassOf(w)); }
void CountHit(const WeaponDef* w) { CountHit(WeaponClassOf(w)); }

// Adds to the health, or replaces it when set is true, and keeps the result between 0 and
// health_max: -30 on a health of 20 leaves 0, not -10.
void AddHealth(CVehicle* v, float add, bool set) {
  if (!v) return;
  const float h = set ? add : v->health + add;
  v->health = std::clamp(h, 0.0f, v->health_max);
}

int OnVehicleHit(void* owner, WeaponDef* weapon, const WeaponHit* hit, float damage) {
  auto* v = static_cast<CVehicle*>(owner);
  // A dead vehicle takes no more hits, which keeps one kill from being counted and scored twice.
  if (!v || v->state == VEHICLE_DEAD) return 0;
  const float old_health = v->health;
  Node* shooter = qWepGetLastShooter();
  const bool by_player = shotByPlayer(shooter);
  if (by_player) {
    if (hitByPlayersWeapon(shooter, weapon)) CountHit(weapon);
    // Counts only the health there was to lose: damage 50 on a vehicle with 20 left adds 20.
    if (v->team == TEAM_ALLIED) AddFriendlyFireDamage(std::min(damage, std::max(old_health, 0.0f)));
  }
  v->health -= damage;
  // Parts are damaged before the death test, so the fatal hit can still set off a part's
  // destruction animation.
  if (hit) damagePart(v, hit->node, damage);
  if (v->health > 0) {
    if (!v->performance_cut && v->health < 0.1f * v->health_max) cutPerformance(v);
    injure(v, old_health);
    push(v, damage, 0.025f, 1.667f);
    return 0;
  }
  // Read before ScoreVehicleKill, because ExplodeVehicle clears g_wingman_vehicle when the wingman
  // is the one that dies.
  CVehicle* wingman = g_wingman_vehicle;
  const bool wingman_free = wingman && !wingman->wingman_engaged;
  if (v == wingman && wingman_free && PlayerLives()) play("sg_wingman_punchingout");
  const bool by_wingman = wingman_free && wingman != v && shooter && shooter == wingman->node;
  const bool hostile = v->team > TEAM_ALLIED;
  ScoreVehicleKill(v);
  if (by_wingman && PlayerLives() && hostile) play("sg_wingman_kill");
  LogMissionEvent("kill: %s (%s)%s", v->node_name.c_str(), teamWord(v->team), shotBy(shooter, weapon).c_str());
  const int kill_class = killClassOf(v);
  countKill(kill_class, hostile, by_player);
  if (by_player) addKillValue(kill_class, hostile, v->health_max);
  return 0;
}

// Returns 1 only when the hit kills the player. The impact animation starts before the tests
// below, so an ignored hit still shows.
int OnPlayerHit(void* owner, WeaponDef* weapon, const WeaponHit*, float damage) {
  auto* v = static_cast<CVehicle*>(owner);
  if (Animation* impact = qEffAnimFind("weapon_impact")) qEffAnimActivate(impact, v ? v->node : nullptr, 0, 0, 0);
  Node* shooter = qWepGetLastShooter();
  // Its own shots, its own missiles among them, never harm the player.
  if (!v || v->state == VEHICLE_DEAD || v->invincible || (shooter && shooter == v->node)) return 0;
  const float old_health = v->health;
  AddHealth(v, -damage, false);
  const std::string by = shotBy(shooter, weapon);
  LogMissionEvent("hit: the player takes %.0f%s, health %.0f of %.0f", static_cast<double>(damage), by.c_str(),
                  static_cast<double>(std::max(v->health, 0.0f)), static_cast<double>(v->health_max));
  if (v->health <= 0) {
    SetMissionEndCause(("the jet was shot down" + by).c_str());
    v->health = 0;
    // In a network game this refills the health, so the log line above has to read it first.
    ExplodeVehicle(v);
    g_weapon_calls.reset_blackout();
    if (GetNetwork() != 0) {
      const DamageHandler* h = shooter ? shooter->damage_handler : nullptr;
      // The projectile marker is ruled out before owner is read, and the owner is cast only once
      // it is found in the vehicle list. Otherwise the kill is sent with a null killer.
      CVehicle* killer = h && h != QWEP_SHOOTABLE_PROJECTILE && isVehicle(h->owner) ? static_cast<CVehicle*>(h->owner) : nullptr;
      g_weapon_calls.send_net_kill(killer);
    } else {
      countKill(KILL_AIR, false, false);
      SetMissionOutcome(0);
    }
    return 1;
  }
  injure(v, old_health);
  push(v, damage, 0.005f, 0.333f);
  return 0;
}

void OnGroundObjectHit(DamageHandler* handler, Node* node, float damage, WeaponDef* weapon) {
  if (!handler || handler == QWEP_SHOOTABLE_PROJECTILE) return;
  // Vehicles count their hits in their own handlers; going on here would count them a second time.
  if (handler->hit == OnVehicleHit || handler->hit == OnPlayerHit || isVehicle(handler->owner)) return;
  MissionTagInfo tag = {};
  // A failed lookup leaves a zeroed tag, which below means an enemy object counted under
  // KILL_SITES.
  if (!g_weapon_calls.mission_tag(node, &tag)) tag = {};
  const bool allied = tag.code == 1;
  Node* shooter = qWepGetLastShooter();
  const bool by_player = shotByPlayer(shooter);
  if (hitByPlayersWeapon(shooter, weapon)) CountHit(weapon);
  // With neither owner there is no health to read, but the hit itself has already been counted.
  auto* animation = static_cast<Animation*>(handler->owner ? handler->owner : handler->effect_owner);
  if (!animation) return;
  const float remaining = qEffAnimGetHealth(animation);
  const float total = qEffAnimGetMaxHealth(animation);
  // Skips what is already destroyed, so a wreck gives no second kill. Zero health with a zero
  // maximum passes, and any hit then counts as a kill.
  if (remaining < 0 || (remaining == 0 && total > 0)) return;
  // With 30 left and damage 40, 30 is counted as friendly fire, and 30 - 40 is not above zero, so
  // the object is a kill.
  const float counted = std::min(damage, remaining);
  if (allied && by_player && PlayerLives()) AddFriendlyFireDamage(counted);
  if (remaining - damage > 0) return;
  LogMissionEvent("kill: %s (%s)%s", node && node->desc[0] ? node->desc : "a ground object", allied ? "allied" : "enemy",
                  shotBy(shooter, weapon).c_str());
  countKill(tag.class_byte == 0 ? KILL_SITES : KILL_AIR, !allied, by_player);
}

// Ends a vehicle's life without counting or scoring it. Callers that need the kill counted do that
// themselves.
void ExplodeVehicle(CVehicle* v) {
  if (!v) return;
  // Projectiles home through pointers to either of these points, so both must be forgotten.
  qWepForgetTarget(&v->position, &v->velocity);
  qWepForgetTarget(&v->target_point, &v->velocity);
  for (int i = 0; i < v->injure_anim_count && i < VEHICLE_INJURE_ANIMS; ++i)
    if (Animation*& run = v->injure_anim_runs[i]) {
      qEffAnimStop(run, v->node);
      run = nullptr;
    }
  for (int i = 0; i < v->start_anim_count && i < VEHICLE_START_ANIMS; ++i)
    if (Animation*& run = v->start_anim_runs[i]) {
      qEffAnimEnd(run);
      run = nullptr;
    }
  for (QSndVoice* voice : {v->voices[0], v->voices[1]})
    if (voice) qSndSetVolume(voice, 0);
  if (v == g_player_vehicle) {
    g_weapon_calls.set_view_type(7);
    HudSelectView(0);
  }
  if (v == g_wingman_vehicle) g_wingman_vehicle = nullptr;
  v->state = VEHICLE_DEAD;
  if (v->node) kwNodeSetIntersectBBox(v->node, 0);
  const bool network = GetNetwork() != 0;
  const char* name = v->title.c_str();
  if (network) {
    if (v->node_anim) v->node_anim_run = qEffAnimActivate(v->node_anim, v->node, v->velocity.x, v->velocity.y, v->velocity.z);
    // The full health also makes a later CheckRemoteVehicleDeath return at once instead of
    // exploding the vehicle again.
    v->health = v->health_max;
    if (const char* peer = g_weapon_calls.net_peer_name(v)) name = peer;
  } else if (v->node_anim) {
    v->node_anim_run = qEffAnimActivate(v->node_anim, v->node, v->velocity.x, v->velocity.y, v->velocity.z);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s %s", name, QLocMessage(36993));
  if (v->team == TEAM_NEUTRAL) HudAddMessage(text, 2.5f);
  else {
    const uint32_t colour = v->team == TEAM_ALLIED ? kAlliedColour : HudRedRgb();
    HudAddColoredMessage(text, colour, 2.5f, colour);
  }
}

// Scores by health_max, as the remaining health is no longer above zero: a maximum of 0.5 gives
// 500. It adds the score whoever fired.
void ScoreVehicleKill(CVehicle* v) {
  if (!v) return;
  ExplodeVehicle(v);
  if (v->generator) g_weapon_calls.generator_lost(v);
  AddScore(static_cast<int>(v->health_max * 1000));
}

void CheckRemoteVehicleDeath(CVehicle* v) {
  if (!v || v->health > 0) return;
  ExplodeVehicle(v);
  // Replaces the VEHICLE_DEAD that ExplodeVehicle set, so OnVehicleHit goes on accepting hits for
  // it.
  v->state = VEHICLE_REMOTE;
}

void AddFriendlyFireDamage(float damage) {
  if (!PlayerLives() || !g_player_vehicle) return;
  FriendlyFire& f = g_friendly_fire;
  f.total += damage;
  const float* limits = g_player_tuning.rogue_damage;
  // With limits 10 and 30, a total of 12 gives the warning and 31 makes the player rogue. The
  // higher limit is tested first, so a jump from 5 to 35 skips the warning. The level test makes
  // each step happen once.
  if (f.total > limits[1] && f.level < 2) {
    f.level = 2;
    play("snd_ostrevin_is_rogue");
    SetVehicleTeam(g_player_vehicle, TEAM_ROGUE);
    g_weapon_calls.spawn_assassins(3);
    if (CVehicle* wingman = g_wingman_vehicle; wingman && wingman->state != VEHICLE_DEAD) {
      g_weapon_calls.turn_on_player(wingman);
      g_wingman_vehicle = nullptr;
    }
  } else if (f.total > limits[0] && f.level == 0) {
    f.level = 1;
    play("snd_group_rogue_warning");
  }
}

void ResetFriendlyFire() { g_friendly_fire = {0, 0}; }
const FriendlyFire& GetFriendlyFire() { return g_friendly_fire; }

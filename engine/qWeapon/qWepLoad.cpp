// Start-up, the weapons file, the projectile pool, launch and release, and
// the "WeaponData" save chunk.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/CQSaveRegistry.h"
#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwObject3D.h"
#include "qError/qError.h"
#include "qMath/qMath.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlRandom.h"
#include "qUtil/qUtlString.h"
#include "qWeapon/qWepInternal.h"

// Weapons and projectiles live in its two vectors, and lists, handles and callers hold plain
// pointers into them. Both are sized once during a load and must not grow before the next unload.
QWepState qwep;
int qwep_save_enabled = 0;
// The two libraries sit outside QWepState because qWepUnload rebuilds that whole record.
QWepEffectLibrary qwep_effects{};
QWepTerrainLibrary qwep_terrain{};

namespace {

int saveChunk(QSaveContext* context, void*) {
  QUtlByteWriter out;
  out.put_i32(qwep.hit_count);
  return qAppWriteSaveChunk(context, "WeaponData", out.bytes().data(), static_cast<int>(out.size()));
}

int loadChunk(QSaveContext*, const char* key, const void* data, int size, void*) {
  if (std::strcmp(key, "WeaponData") != 0) return 0;
  // A negative size becomes 0; cast directly it would turn into a huge length.
  QUtlByteReader in(data, static_cast<size_t>(std::max(size, 0)));
  const int32_t hits = in.get_i32();
  // A chunk too short for the number leaves the counter as it was.
  if (in.ok()) qwep.hit_count = hits;
  qwep.next_lock_warning = 0.0f;
  return 0;
}

// Whether any node of the subtree carries a model of kind 1 without model
// flag 0x10.
bool hasSolidModel(Node* n, int depth) {
  // The depth limit bounds the recursion on a very deep tree.
  if (!n || depth > 64) return false;
  if (n->graphics_data && n->graphics_data->kind == 1 && !(n->graphics_data->flags & 0x10)) return true;
  for (int i = 0; i < n->child_count; ++i)
    if (hasSolidModel(n->children[i], depth + 1)) return true;
  return false;
}

void freeNode(Node* n) {
  if (!_qWepNodeAlive(n)) return;
  kwNodeDetach(n);
  kwNodeDeleteGeneric(n);
}

// The pool's size: each projectile weapon's range over its velocity, in
// launches at its rate, plus the one in the air.
int poolSize() {
  // The sum is kept in a double and capped before the cast, so large rates cannot overflow an int.
  double total = 0;
  for (const WeaponDef& w : qwep.weapons) {
    if (w.flags & QWEP_BEAM) continue;
    double n = 1;
    if (w.fire_interval > 0) {
      // Range 1000 at velocity 200 is 5 seconds of flight; at one shot per 0.5 seconds that makes
      // 10, and 11 with the one added. A zero velocity divides to infinity, which the next line
      // caps, and a zero range with it fails the comparison and leaves 1.
      const double q = std::floor(static_cast<double>(w.range) / w.velocity / w.fire_interval);
      if (q > 0) n += std::min(q, static_cast<double>(QWEP_MAX_PROJECTILES));
    }
    total += n;
  }
  if (total > static_cast<double>(QWEP_MAX_PROJECTILES)) {
    qErrReport(QERR_DEFAULTED, QWEP_FILE, __LINE__, "%.0f projectiles wanted, %d made", total,
               QWEP_MAX_PROJECTILES);
    total = QWEP_MAX_PROJECTILES;
  }
  return static_cast<int>(total);
}

void buildPool(int size) {
  qwep.pool.assign(static_cast<size_t>(size), Projectile{});
  qwep.free_list = nullptr;
  qwep.free_count = 0;
  // Built from the last to the first, so that the free list hands out Projectile_0 first.
  for (int i = size - 1; i >= 0; --i) {
    Projectile& p = qwep.pool[static_cast<size_t>(i)];
    p.damage_scale = 1.0f;
    p.node = kwObject3DNew();
    if (p.node) {
      char name[KW_NODE_DESC_SIZE];
      std::snprintf(name, sizeof name, "Projectile_%d", i);
      kwNodeSetDescription(p.node, name);
      // Surface tests pass over the node by default; qWepFire turns this on for shootable weapons
      // only.
      kwNodeSetIntersectSurface(p.node, 0);
      kwNodeSetAltitudeSurface(p.node, 0);
      kwNodeSetIntersectBBox(p.node, 1);
    }
    p.next = qwep.free_list;
    qwep.free_list = &p;
    ++qwep.free_count;
  }
}

// A key that is not in the file is silently null, while a sound that is named but not found is
// also reported.
QSndSound* moduleSound(QRdrNode* tree, const char* key) {
  const char* name = qRdrGetString(tree, key);
  if (!name) return nullptr;
  QSndSound* s = qSndFind(name);
  if (!s) qErrReport(QERR_MISSING, QWEP_FILE, __LINE__, "%s: no sound named %s", key, name);
  return s;
}

// Takes the handle by reference and clears it even when the library has no stop function, so a
// reused projectile keeps no old animation.
void stopAnimation(Animation*& a, Node* node) {
  if (a && qwep_effects.anim_stop) qwep_effects.anim_stop(a, node);
  a = nullptr;
}

void orient(Node* node, const Vec3& d, float roll = 0.0f) {
  kwObject3DRotate(node, qMthAsin(d.y), std::atan2(-d.x, -d.z), roll);
}

// A FLYOUT model for the projectile: the shared one, or a private copy for
// weapons that animate their model.
void attachModel(WeaponDef* w, Projectile* p) {
  if (!w->flyout.model || !p->node) return;
  Node* model = w->flyout.model;
  // Animating a shared model would move it under every projectile that shows it. Copies handed
  // back by qWepReleaseProjectile are taken first, and a new one is made only when the cache is
  // empty.
  if (w->flyout.model_animation) {
    if (!w->model_cache.empty()) {
      model = w->model_cache.back();
      w->model_cache.pop_back();
    } else {
      model = kwNodeCopyTree(w->flyout.model, 1, 0);
    }
    if (!model) return;
    p->model_copy = model;
  }
  kwNodeAddChild(p->node, model);
}

}  // namespace

void qWepCreateGlowLights() {
  // Frees the lights of an earlier call first, so calling this twice leaks none.
  qWepFreeGlowLights();
  for (Node*& light : qwep.glow) {
    light = kwLightNew();
    if (!light) continue;
    kwNodeSetDescription(light, "Thermal glow");
    kwLightSetRanges(light, 0.1f, 0.2f);
  }
}

void qWepFreeGlowLights() {
  for (Node*& light : qwep.glow) {
    if (_qWepNodeAlive(light)) kwNodeDeleteGeneric(light);
    light = nullptr;
  }
}

// The scene graph must still be running before a node is looked up, which lets unload run after it
// has shut down.
bool _qWepNodeAlive(const Node* node) { return node && kwIsInitialized() && kwNodeInUse(node); }

void qWepSetEffectLibrary(const QWepEffectLibrary& library) { qwep_effects = library; }
void qWepSetTerrainLibrary(const QWepTerrainLibrary& library) { qwep_terrain = library; }

void qWepSetSaveEnabled(int on) { qwep_save_enabled = on; }

int qWepInit() {
  // The unload carries the registration mark over, so it has to come before the mark is set below.
  qWepUnload();
  if (qwep_save_enabled && qAppRegisterSaveHandler("Weapons", saveChunk, loadChunk, QWEP_SAVE_ORDER, nullptr))
    qwep.save_registered = 1;
  return 0;
}

int qWepShutdown() {
  qWepUnload();
  return 0;
}

int qWepLoad(Node* world, const char* file_name, int network, QWepExtensionReader reader,
             QWepTraitsFree free_traits) {
  // A null name becomes empty text because the failure report prints it.
  const char* name = file_name ? file_name : "";
  return _qWepLoadTree(world, qRdrOpen(name, 0), name, network, reader, free_traits);
}

int _qWepLoadTree(Node* world, QRdrNode* tree, const char* file_name, int network, QWepExtensionReader reader,
                  QWepTraitsFree free_traits) {
  // Clears the previous mission's state. The new tree is stored only after this, since the unload
  // frees whatever tree the module holds; from then on each failure path frees the new one through
  // the same call.
  qWepUnload();
  qwep.world = world;
  qWepCreateGlowLights();
  qwep.tree = tree;
  if (!qwep.tree) {
    qErrReport(QERR_DATA, QWEP_FILE, __LINE__, "Failed to read %s", file_name);
    qWepUnload();
    return -1;
  }
  int version = 0;
  if (!qRdrGetInt(qwep.tree, "VERSION", &version)) {
    qErrReport(QERR_DATA, QWEP_FILE, __LINE__, "No QWEP version found");
    qWepUnload();
    return -1;
  }
  if (version != QWEP_VERSION) {
    qErrReport(QERR_DATA, QWEP_FILE, __LINE__, "Incorrect QWEP version (found %d, wanted %d)", version, QWEP_VERSION);
    qWepUnload();
    return -1;
  }
  qwep.lock_on_warning = moduleSound(qwep.tree, "LOCK_ON_WARNING");
  qwep.no_ammo_warning = moduleSound(qwep.tree, "NO_AMMO_WARNING");
  qwep.trigger_inactive = moduleSound(qwep.tree, "TRIGGER_INACTIVE");
  qwep.weapon_inactive = moduleSound(qwep.tree, "WEAPON_INACTIVE");
  qRdrGetFloat(qwep.tree, "MAX_CRATER_RADIUS", &qwep.max_crater_radius);
  qwep.free_traits = free_traits;

  QRdrNode* list = qRdrFindKey(qwep.tree, "BALLISTICS");
  // The list's first element holds its element count, itself included, and keys and sections
  // alternate after it. A count of 7 gives 3 weapons, with keys at 1, 3, 5 and sections at 2, 4,
  // 6.
  const int elements = list && list->type == QRDR_LIST && list->value.list ? list->value.list[0].value.i : 0;
  // The upper limit keeps each index within the definition's 16-bit field, and a missing list
  // clamps to 0.
  const int sections = std::clamp((elements - 1) / 2, 0, INT16_MAX);
  qwep.weapons.resize(static_cast<size_t>(sections));
  for (int i = 0; i < sections; ++i) {
    WeaponDef* w = &qwep.weapons[static_cast<size_t>(i)];
    w->index = static_cast<int16_t>(i);
    QRdrNode* key = &list->value.list[1 + 2 * i];
    if (key->type == QRDR_STRING && key->value.text) qUtlStringCopy(w->key, key->value.text, QWEP_NAME_SIZE);
    QRdrNode* section = &list->value.list[2 + 2 * i];
    // An entry that is not a list is read as null and leaves a weapon with defaults, so the
    // indexes of the others do not shift.
    _qWepReadSection(section->type == QRDR_LIST ? section : nullptr, w, reader);
    if (w->gravity != 0) {
      // The height needs the velocity from the file, so it comes before the replacement. With
      // gravity 10, velocity 50 and range 500 the height is 125 and the new velocity is 100, the
      // speed that peaks at a height equal to the range.
      w->max_height = w->velocity * w->velocity / (2 * w->gravity);
      w->velocity = qMthFastSqrt(2 * w->gravity * w->range);  // as the design flies them
    }
    if (w->flyout.model) {
      kwNodeSetActive(w->flyout.model, 1);
      if (!hasSolidModel(w->flyout.model, 0)) w->flags |= QWEP_ORIENT_MODEL;
    }
  }
  // Sized after the whole loop, since it uses each weapon's flags, rate and final velocity.
  buildPool(poolSize());

  qwep.process = kwNodeNew();
  // A failure here is reported but does not fail the load: the weapons exist, yet nothing steps
  // them.
  if (!qwep.process || kwNodeSetActionPriority(qwep.process, 3) != KW_OK ||
      kwNodeSetActionCallback(qwep.process, weapon_tick) != KW_OK) {
    qErrReport(QERR_INTERNAL, QWEP_FILE, __LINE__, "Error allocating weapon_tick callback");
    if (qwep.process) kwNodeDeleteGeneric(qwep.process);
    qwep.process = nullptr;
  } else {
    kwNodeSetDescription(qwep.process, "weapon_tick");
  }
  qwep.network = network;
  return 0;
}

void qWepUnload() {
  // Has to come first: releasing a projectile puts its model copy back in the weapon's cache,
  // which the loop below deletes.
  qWepRecallAll();
  for (WeaponDef& w : qwep.weapons) {
    while (w.beams) qWepStopBeam(w.beams);
    if (w.traits && qwep.free_traits) qwep.free_traits(w.traits);
    w.traits = nullptr;
    for (Node* copy : w.model_cache) {
      if (_qWepNodeAlive(copy)) kwNodeDeleteTree(copy);
    }
  }
  for (Projectile& p : qwep.pool) freeNode(p.node);
  // A live node with another callback is not this module's process node and is left alone.
  if (_qWepNodeAlive(qwep.process) && qwep.process->action_callback == weapon_tick) {
    kwNodeSetActionCallback(qwep.process, nullptr);
    kwNodeDeleteGeneric(qwep.process);
  }
  qWepFreeGlowLights();
  qRdrFree(qwep.tree);
  const int registered = qwep.save_registered;
  const QWepPreLaunchHook hook = qwep.pre_launch;
  // Destroying and rebuilding in place gives each field its declared initial value, so a new field
  // needs no reset code. Whatever must outlast a mission is copied out before and put back after,
  // as the two values here are.
  qwep.~QWepState();
  new (&qwep) QWepState();
  qwep.save_registered = registered;
  qwep.pre_launch = hook;  // the network game's, not the mission's
}

WeaponDef* qWepFind(const char* name) {
  if (!name) return nullptr;
  for (WeaponDef& w : qwep.weapons)
    if (std::strcmp(w.key, name) == 0) return &w;
  return nullptr;
}

int qWepCount() { return static_cast<int>(qwep.weapons.size()); }
WeaponDef* qWepGet(int index) {
  return index >= 0 && index < qWepCount() ? &qwep.weapons[static_cast<size_t>(index)] : nullptr;
}
int qWepPoolSize() { return static_cast<int>(qwep.pool.size()); }
int qWepPoolFree() { return qwep.free_count; }
void qWepSetBehaviour(WeaponDef* weapon, QWepBehaviour behaviour) {
  if (weapon) weapon->behaviour = behaviour;
}

// Both pointers are kept and read at launch time, so they must stay valid until then. The next
// homing launch drops the count, and later ones find no target until this is called again.
void qWepSetLockTarget(int* launch_count, QWepLockPair* pair) {
  qwep.lock_count = launch_count;
  qwep.lock_pair = pair;
}
void qWepSetPreLaunchHook(QWepPreLaunchHook hook) { qwep.pre_launch = hook; }
void qWepSetDamageScale(float scale) { qwep.damage_scale = scale; }

int qWepSelectFireSound(WeaponDef* weapon, int index) {
  // Negative indexes pass on purpose: -1 selects no sound.
  if (!weapon || index >= weapon->fire.sound_count) return 0;
  weapon->fire.fire_sound = index;
  return 1;
}

Projectile* qWepFire(WeaponDef* w, Node* owner, const int32_t* region, const Vec3& position, const Vec3& direction,
                     const Vec3& launch_velocity, void* owner_vehicle, Projectile* p) {
  if (!w || (w->flags & QWEP_BEAM)) return nullptr;
  // The hook is asked in a network game only, and before anything is taken from the pool, so a
  // refusal changes no list. The fire selectors and the damage scale then wait for the next
  // launch.
  if (qwep.network && qwep.pre_launch && !qwep.pre_launch(w, &owner_vehicle)) return nullptr;
  if (!p) {
    p = qwep.free_list;
    if (!p) return nullptr;
    qwep.free_list = p->next;
    --qwep.free_count;
    // Only a projectile taken here loses its seeker and gets a model; one passed in keeps its
    // seeker and whatever hangs on its node.
    p->speed = 0;
    p->seeker = nullptr;
    attachModel(w, p);
  } else if (p->in_flight) {
    return nullptr;  // already on a list: linking it twice would make a loop
  } else if (p >= qwep.pool.data() && p < qwep.pool.data() + qwep.pool.size()) {
    // A free one of the pool: off the free list first.
    for (Projectile** link = &qwep.free_list; *link; link = &(*link)->next) {
      if (*link == p) {
        *link = p->next;
        --qwep.free_count;
        break;
      }
    }
  }
  p->next = w->active;
  w->active = p;
  p->in_flight = 1;
  p->weapon = w;
  if (qwep.world && p->node) kwNodeAddChild(qwep.world, p->node);
  p->launch_position = position;
  p->position = position;
  p->direction = direction;
  p->owner = owner;
  p->region = region ? *region : 4;
  p->owner_vehicle = owner_vehicle;
  p->travelled = 0;
  p->mine_timer = 0;
  // The scale belongs to this launch alone and returns to 1 at once.
  p->damage_scale = qwep.damage_scale;
  qwep.damage_scale = 1.0f;
  p->max_speed = w->velocity;

  if (w->acceleration != 0 || (w->flags & QWEP_INSTANT)) {
    p->speed = 0.0001f;
    p->velocity = launch_velocity;
    // The launcher's own speed counts toward the projectile's, and is taken out of the carried
    // velocity so that it is not added twice. Launched at 30 straight ahead with velocity 200, the
    // limit is 230, the speed starts just above 30 and the carried velocity is zero.
    if (w->flags & QWEP_RELATIVE_SPEED) {
      const float s = std::sqrt(launch_velocity.x * launch_velocity.x + launch_velocity.y * launch_velocity.y +
                                launch_velocity.z * launch_velocity.z);
      p->max_speed = s + w->velocity;
      p->speed = s + 0.0001f;
      qMthAddScaled(&launch_velocity, &direction, -s, &p->velocity);
    }
  } else {
    p->speed = w->velocity;
    qMthAddScaled(&launch_velocity, &direction, w->velocity, &p->velocity);
  }

  QWepEffect& fire = w->fire;
  if (fire.fire_sound >= 0 && fire.fire_sound < fire.sound_count && fire.sounds[fire.fire_sound])
    qSndPlay3D(fire.sounds[fire.fire_sound], &position, 1.0f, nullptr);
  // An effect takes the place of the fire animation; the two are not played together.
  if (fire.effect >= 0) {
    if (qwep_effects.effect_spawn) qwep_effects.effect_spawn(fire.effect, position);
  } else if (fire.animation && qwep_effects.anim_at) {
    // The random roll lies between minus and plus a quarter turn: 0 gives -pi/2 and 16384 gives 0.
    const float roll = (fire.flags & QWEP_EFFECT_RANDOM_ROTATE) ? (qUtlRand() / 32768.0f - 0.5f) * kQMthPi : 0.0f;
    qwep_effects.anim_at(fire.animation, nullptr, position.x, position.y, position.z, qMthAsin(direction.y),
                         std::atan2(-direction.x, -direction.z), roll, 0, 0, 0);
  }

  if (p->node) {
    if (!(w->flags & QWEP_MINE) && (((w->flags & QWEP_ORIENT_MODEL) && w->flyout.model) ||
                                    (w->flyout.animation && !w->flyout.model)))
      orient(p->node, direction);
    kwObject3DTranslate(p->node, position.x, position.y, position.z);
    if (qwep_effects.anim_targeted && w->flyout.animation)
      p->flyout_animation = qwep_effects.anim_targeted(w->flyout.animation, nullptr, nullptr, nullptr, p->node, nullptr);
    if (qwep_effects.anim_relative && w->flyout.animation_attached)
      p->attached_animation = qwep_effects.anim_relative(w->flyout.animation_attached, nullptr, p->node, nullptr, nullptr);
    if (qwep_effects.anim_relative && w->flyout.model_animation && p->model_copy)
      p->model_animation = qwep_effects.anim_relative(w->flyout.model_animation, p->model_copy, p->model_copy,
                                                      nullptr, nullptr);
  }

  // A reused projectile still holds its last flight's launch velocity and time, so these are
  // cleared for each launch before homing sets its own.
  p->launch_velocity = Vec3{};
  p->target_position = nullptr;
  p->target_velocity = nullptr;
  p->time = 0;
  if ((w->flags & QWEP_HOMING) && qwep.lock_pair) {
    p->launch_velocity = launch_velocity;
    if (qwep.lock_count && *qwep.lock_count > 0) {
      p->target_position = qwep.lock_pair->position;
      p->target_velocity = qwep.lock_pair->velocity;
    }
    // One call to qWepSetLockTarget serves one homing launch.
    qwep.lock_count = nullptr;
  }

  if (p->node) {
    if (w->flags & QWEP_SHOOTABLE) {
      kwNodeSetIntersectSurface(p->node, 1);
      p->node->damage_handler = QWEP_SHOOTABLE_PROJECTILE;
      // Lets code that has only the struck node find the projectile. Both this and the mark are
      // cleared for other weapons, because the same node serves different ones in turn.
      p->node->environment_data = p;
    } else {
      kwNodeSetIntersectSurface(p->node, 0);
      p->node->damage_handler = nullptr;
      p->node->environment_data = nullptr;
    }
  }
  p->health = static_cast<float>(w->flyout_health);
  fire.fire_sound = 0;
  fire.animation_slot = 0;
  fire.flyout_switch = 0;
  return p;
}

// Undoes a launch: off the weapon's list, animations stopped, node emptied and reset, model copy
// cached, then back to the pool. The projectile must not be used by its holder afterwards, as the
// next launch may take it.
void qWepReleaseProjectile(WeaponDef* w, Projectile* p) {
  if (!p || !p->in_flight) return;  // free already: a second push would loop the free list
  w = p->weapon;  // the list it is on, whatever the caller named
  if (w) {
    for (Projectile** link = &w->active; *link; link = &(*link)->next) {
      if (*link == p) {
        *link = p->next;
        break;
      }
    }
  }
  p->in_flight = 0;
  p->speed = 0;
  stopAnimation(p->flyout_animation, nullptr);
  stopAnimation(p->attached_animation, nullptr);
  // Must run while model_copy is still set, since the animation was started on that copy.
  stopAnimation(p->model_animation, p->model_copy);
  if (_qWepNodeAlive(p->node)) {
    // The model is taken off here because the next weapon to use this node hangs its own.
    kwNodeDetach(p->node);
    while (p->node->child_count > 0) kwNodeDeleteChild(p->node, p->node->children[0]);
    p->node->damage_handler = nullptr;
    p->node->environment_data = nullptr;
    kwObject3DScale(p->node, 1, 1, 1);
    kwObject3DRotate(p->node, 0, 0, 0);
    kwObject3DTranslate(p->node, 0, 0, 0);
  }
  // The copy is kept for this weapon's next launch rather than deleted; qWepUnload deletes the
  // cache.
  if (p->model_copy && w) w->model_cache.push_back(p->model_copy);
  p->model_copy = nullptr;
  p->owner = nullptr;
  p->target_position = nullptr;
  p->target_velocity = nullptr;
  p->seeker = nullptr;
  p->decoy = nullptr;
  p->next = nullptr;
  // The address tells whose it is: a projectile outside the pool's array never enters the free
  // list.
  if (p < qwep.pool.data() || p >= qwep.pool.data() + qwep.pool.size()) return;  // the caller's own
  p->next = qwep.free_list;
  qwep.free_list = p;
  ++qwep.free_count;
}

void qWepRecallProjectiles(WeaponDef* w) {
  if (!w) return;
  while (w->active) qWepReleaseProjectile(w, w->active);
}

void qWepRecallAll() {
  for (WeaponDef& w : qwep.weapons) qWepRecallProjectiles(&w);
  // Queued area hits hold weapon and node pointers, so they are dropped here rather than delivered
  // after the recall.
  qwep.pending_count = 0;
}

void qWepPlayNoAmmo() {
  if (qwep.no_ammo_warning) qSndPlay(qwep.no_ammo_warning, 1.0f);
}

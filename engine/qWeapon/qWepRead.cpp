// The reader of one BALLISTICS section: the engine's keys with their
// defaults and flags, the game's extension, the effect records. Keys are
// looked up among the section's own elements only, so that a key of a
// nested effect record never stands in for a missing one of the section.
#include <cmath>
#include <cstring>

#include "qClass/kwList.h"
#include "qError/qError.h"
#include "qModel/kModMaterial.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlString.h"
#include "qVideo/qVideo.h"
#include "qWeapon/qWepInternal.h"

namespace {

// Element 0 of a list holds the length, itself included, so the real elements run from 1 to count
// - 1 and an empty list has count 1. Null, a non-list and a list without storage give 0, which
// lets callers loop without checks of their own.
int count(const QRdrNode* list) {
  if (!list || list->type != QRDR_LIST || !list->value.list) return 0;
  return list->value.list[0].value.i;
}

// The value after the first string element equal to key, or null.
QRdrNode* find(QRdrNode* list, const char* key) {
  const int n = count(list);
  // The bound i + 1 < n keeps e + 1 inside the list: a key that stands last has no value after it
  // and counts as absent. With duplicates the first one wins.
  for (int i = 1; i + 1 < n; ++i) {
    QRdrNode* e = &list->value.list[i];
    if (e->type == QRDR_STRING && e->value.text && std::strcmp(e->value.text, key) == 0) return e + 1;
  }
  return nullptr;
}

// A one-element list stands for its element.
QRdrNode* scalar(QRdrNode* v) {
  // An empty list gives null, which the typed getters treat like an absent key.
  if (v && v->type == QRDR_LIST) return count(v) > 1 ? &v->value.list[1] : nullptr;
  return v;
}

// Leaves *out untouched when it fails. The readers rely on this: a field already filled with its
// default keeps it when the key is absent or of the wrong type.
bool number(const QRdrNode* v, float* out) {
  if (!v) return false;
  if (v->type == QRDR_FLOAT) *out = v->value.f;
  else if (v->type == QRDR_INT) *out = static_cast<float>(v->value.i);
  else return false;
  return true;
}

bool getFloat(QRdrNode* list, const char* key, float* out) { return number(scalar(find(list, key)), out); }

bool getInt(QRdrNode* list, const char* key, int* out) {
  QRdrNode* v = scalar(find(list, key));
  // No conversion here, unlike number(): a float such as 20.0 is refused and the default stays.
  if (!v || v->type != QRDR_INT) return false;
  *out = v->value.i;
  return true;
}

const char* getString(QRdrNode* list, const char* key) {
  QRdrNode* v = scalar(find(list, key));
  return v && v->type == QRDR_STRING ? v->value.text : nullptr;
}

// A multi-number key: one number, or a list of numbers (the first that is
// none ends it). How many were read; -1 when the key is absent.
int getNumbers(QRdrNode* list, const char* key, float* out, int max) {
  // Uses find() without scalar(), which would cut a list down to its first number.
  QRdrNode* v = find(list, key);
  if (!v) return -1;
  if (v->type != QRDR_LIST) return number(v, out) ? 1 : 0;
  int got = 0;
  // A break skips the ++got, so the failed element is not counted: (1 2 "x" 4) gives 2.
  for (int i = 1; i < count(v) && got < max; ++i, ++got)
    if (!number(&v->value.list[i], &out[got])) break;
  return got;
}

// A (value) flag: bit 0 of the key's integer.
void valueFlag(QRdrNode* list, const char* key, uint32_t bit, uint32_t* flags) {
  int v = 0;
  // Only ever sets the bit: 1 and 3 do, 2 does not, and a 0 cannot clear a bit that is already
  // there.
  if (getInt(list, key, &v) && (v & 1)) *flags |= bit;
}

// dest must have room for QWEP_NAME_SIZE characters.
void copyName(char* dest, const char* src) { qUtlStringCopy(dest, src, QWEP_NAME_SIZE); }

void missing(const WeaponDef* w, const char* what, const char* name) {
  qErrReport(QERR_MISSING, QWEP_FILE, __LINE__, "Weapon %s: no %s named %s", w->key, what, name);
}

// An absent key is silent, a name that cannot be resolved is reported; both give null and reading
// goes on.
Animation* animation(const WeaponDef* w, QRdrNode* list, const char* key) {
  const char* name = getString(list, key);
  if (!name) return nullptr;
  Animation* a = qwep_effects.anim_find ? qwep_effects.anim_find(name) : nullptr;
  if (!a) missing(w, "animation", name);
  return a;
}

// Up to max sounds or groups of a name or a list of names.
int sounds(const WeaponDef* w, QRdrNode* list, const char* key, QSndSound** out, int max) {
  QRdrNode* v = find(list, key);
  if (!v) return 0;
  QRdrNode* names = v->type == QRDR_LIST ? v->value.list + 1 : v;
  // An empty list makes n zero, so the loop below does not run.
  const int n = v->type == QRDR_LIST ? count(v) - 1 : 1;
  int got = 0;
  for (int i = 0; i < n && got < max; ++i) {
    if (names[i].type != QRDR_STRING || !names[i].value.text) continue;
    QSndSound* s = qSndFind(names[i].value.text);
    if (!s) missing(w, "sound", names[i].value.text);
    // An unknown sound is stored as null and still takes its slot, so the random pick at play time
    // may land on it and stay silent. Elements that are no strings take no slot.
    out[got++] = s;
  }
  return got;
}

void clearEffect(QWepEffect* e) {
  *e = QWepEffect{};
  // Zero is a valid effect index, since the impact code spawns whatever is >= 0, so "none" has to
  // be -1 and a plain value-initialised record is not enough.
  e->effect = -1;
}

void readEffect(const WeaponDef* w, QRdrNode* list, QWepEffect* e) {
  // Cleared before the list is checked, so a missing record leaves a valid empty effect.
  clearEffect(e);
  if (!list || list->type != QRDR_LIST) return;
  int rotate = 0;
  if (getInt(list, "RANDOM_ROTATE", &rotate) && (rotate & 1)) e->flags |= QWEP_EFFECT_RANDOM_ROTATE;
  e->animation = animation(w, list, "ANIMATION");
  e->animation_attached = animation(w, list, "ANIMATION_ATTACHED");
  e->model_animation = animation(w, list, "MODEL_ANIMATION");
  // Tested by presence: once EFFECT is given, MODEL is ignored, even if the EFFECT name is
  // unusable or unknown.
  if (find(list, "EFFECT")) {
    if (const char* name = getString(list, "EFFECT")) {
      e->effect = qwep_effects.effect_find ? qwep_effects.effect_find(name) : -1;
      if (e->effect < 0) missing(w, "effect", name);
    }
  } else if (const char* name = getString(list, "MODEL")) {
    e->model = kwListFindNode(KW_LIST_ALL, name);
    if (!e->model) missing(w, "model", name);
  }
  e->sound_count = sounds(w, list, "SOUND", e->sounds, QWEP_FIRE_SOUNDS);
  e->bounce_sound_count = sounds(w, list, "BOUNCE_SOUND", e->bounce_sounds, QWEP_BOUNCE_SOUNDS);
}

// CRATER and QUICKSAND: the first number alone switches the feature on,
// two give the size range.
void craterSizes(QRdrNode* list, const char* key, uint32_t bit, WeaponDef* w) {
  float n[2] = {};
  const int got = getNumbers(list, key, n, 2);
  if (got < 1 || n[0] == 0) return;
  w->flags |= bit;
  // Written as a negated "in range" so that NaN fails as well. The limit keeps the casts to
  // int32_t below defined. A refused pair leaves the feature on, without a size range.
  if (got < 2 || !(std::fabs(n[0]) < 1e6f && std::fabs(n[1]) < 1e6f)) return;
  w->crater_sizes = 2;
  w->crater_min = static_cast<int32_t>(n[0]);
  // Stored as minimum and width: (2 6) gives 2 and 4. A reversed pair such as (6 2) would give -4,
  // which becomes 0, so the size is then 6 each time.
  w->crater_span = static_cast<int32_t>(n[1]) - w->crater_min;
  if (w->crater_span < 0) w->crater_span = 0;
}

void readImpact(WeaponDef* w, QRdrNode* list) {
  // At least one entry, so impact[0] exists even when no soils are known; it is the fallback for
  // the others.
  const int soils = std::max(kModGetSoilCount(), 1);
  w->impact.assign(static_cast<size_t>(soils), QWepEffect{});
  readEffect(w, list && list->type == QRDR_LIST ? find(list, "default") : nullptr, &w->impact[0]);
  for (int s = 1; s < soils; ++s) {
    const char* soil = kModGetSoilName(s);
    QRdrNode* sub = list && soil ? find(list, soil) : nullptr;
    // A soil with its own record uses that record alone: keys left out of it stay empty and are
    // not filled from "default". Only a soil without a record copies entry 0.
    if (sub && sub->type == QRDR_LIST) readEffect(w, sub, &w->impact[static_cast<size_t>(s)]);
    else w->impact[static_cast<size_t>(s)] = w->impact[0];
  }
  if (!list || list->type != QRDR_LIST) return;
  if (find(list, "ANIMATION_ALWAYS")) w->flags |= QWEP_ANIMATION_ALWAYS;
  float t[6] = {};
  // Mere presence turns the scorch mark off, while the tint flags below need all six numbers. With
  // both keys complete, both flags are set and the tint is that of HEAT, read last.
  if (find(list, "FREEZE") || find(list, "HEAT")) w->flags |= QWEP_NO_SCORCH;
  if (getNumbers(list, "FREEZE", t, 6) >= 6) {
    w->flags |= QWEP_FREEZE;
    std::memcpy(w->tint, t, sizeof t);
  }
  if (getNumbers(list, "HEAT", t, 6) >= 6) {
    w->flags |= QWEP_HEAT;
    std::memcpy(w->tint, t, sizeof t);
  }
  // Takes back the flags HEAT has set, so it has to be read after it. Five of its numbers fill the
  // tint, with zero in third place; the sixth replaces what DETONATION_DISTANCE gave.
  if (getNumbers(list, "DESIGNATE", t, 6) >= 6) {
    w->flags = (w->flags | QWEP_DESIGNATE) & ~(QWEP_HEAT | QWEP_NO_SCORCH);
    const float tint[6] = {t[0], t[1], 0.0f, t[2], t[3], t[4]};
    std::memcpy(w->tint, tint, sizeof tint);
    w->detonation_distance_sq = t[5];
  }
  w->kill_animation = animation(w, list, "KILL_ANIMATION");
  // Entered with health 1.0, which is what the hit dispatch looks for when it picks an animation
  // to play at the point of impact.
  if (Animation* a = animation(w, list, "DAMAGE_ANIMATION")) w->damage_anims[w->damage_anim_count++] = {1.0f, a};
  QRdrNode* pairs = find(list, "DAMAGE_ANIM_ON_HEALTH");
  if (!qVidHardwareMode || !pairs || pairs->type != QRDR_LIST) return;
  // Pairs of health and name: a list of two pairs has count 5 and is read at i = 1 and 3. A name
  // without a partner at the end is ignored, a bad pair is skipped and the next one still read.
  for (int i = 1; i + 1 < count(pairs) && w->damage_anim_count < QWEP_DAMAGE_ANIMS; i += 2) {
    float health = 0;
    QRdrNode* name = &pairs->value.list[i + 1];
    if (!number(&pairs->value.list[i], &health) || name->type != QRDR_STRING || !name->value.text) continue;
    Animation* a = qwep_effects.anim_find ? qwep_effects.anim_find(name->value.text) : nullptr;
    if (!a) missing(w, "animation", name->value.text);
    else w->damage_anims[w->damage_anim_count++] = {health, a};
  }
}

void refused(const WeaponDef* w, const char* key, float value, float kept) {
  qErrReport(QERR_DEFAULTED, QWEP_FILE, __LINE__, "Weapon %s: %s %g refused, %g kept", w->key, key,
             static_cast<double>(value), static_cast<double>(kept));
}

// A value that something divides by: positive and finite, else the default.
void readDivisor(WeaponDef* w, QRdrNode* s, const char* key, float* field) {
  float v = 0;
  if (!getFloat(s, key, &v)) return;
  // v > 0 turns away zero, negatives and NaN, isfinite turns away infinity. The refused value is
  // reported and the field keeps what it held.
  if (v > 0 && std::isfinite(v)) *field = v;
  else refused(w, key, v, *field);
}

}  // namespace

// w->key must be filled in beforehand, as the default names and the error reports use it. The
// defaults go in first because the getters leave a field alone when its key is missing.
// damage_anim_count is only counted up, never reset, so w should come in fresh.
void _qWepReadSection(QRdrNode* s, WeaponDef* w, QWepExtensionReader reader) {
  // The defaults.
  copyName(w->name, w->key);
  w->description = w->key;
  w->military_name = w->key;
  w->ammo_limit = 50;
  w->range = 500;
  w->velocity = 120;
  w->turn_rate = 0.16f;
  w->pitch_rate = 0.16f;
  w->damage = 0.1f;
  w->beam_width = 1.0f;
  clearEffect(&w->fire);
  clearEffect(&w->flyout);

  if (const char* v = getString(s, "NAME")) copyName(w->name, v);
  if (const char* v = getString(s, "DESC")) w->description = QLocString(v);
  if (const char* v = getString(s, "MILITARY_NAME")) w->military_name = QLocString(v);
  getFloat(s, "ACCELERATION", &w->acceleration);
  int ammo = 0;
  if (getInt(s, "AMMO_LIMIT", &ammo)) w->ammo_limit = static_cast<float>(ammo);
  float beam[3] = {};
  const int beams = getNumbers(s, "BEAM", beam, 3);
  // The key alone makes a beam, even with no usable number, as getNumbers gives -1 only when it is
  // absent. The first number is inverted into the velocity: 0.25 becomes 4. Zero, or a number too
  // small to invert, gives 1.
  if (beams >= 0) {
    w->flags |= QWEP_BEAM;
    if (beams >= 1 && beam[0] != 0 && std::isfinite(1.0f / beam[0])) w->velocity = 1.0f / beam[0];
    else {
      refused(w, "BEAM", beams >= 1 ? beam[0] : 0.0f, 1.0f);
      w->velocity = 1.0f;
    }
    if (beams >= 2) w->beam_width = beam[1];
    if (beams >= 3 && (static_cast<int>(beam[2]) & 1)) w->flags |= QWEP_REFLECTS;
  }
  valueFlag(s, "CATCHES_FIRE", QWEP_CATCHES_FIRE, &w->flags);
  craterSizes(s, "CRATER", QWEP_CRATER, w);
  getFloat(s, "DAMAGE", &w->damage);
  float detonation = 0;
  // Kept squared because the tick compares it with a squared distance: 3 is stored as 9.
  if (getFloat(s, "DETONATION_DISTANCE", &detonation)) w->detonation_distance_sq = detonation * detonation;
  valueFlag(s, "EXPIRES", QWEP_EXPIRES, &w->flags);
  float rate = 0;
  if (getFloat(s, "FIRE_RATE", &rate)) {
    // Turned from shots per unit of time into the time between shots: 4 becomes 0.25. The test is
    // on the inverse, since a tiny rate would overflow to infinity.
    if (rate > 0 && std::isfinite(1.0f / rate)) w->fire_interval = 1.0f / rate;
    else refused(w, "FIRE_RATE", rate, 0.0f);
  }
  valueFlag(s, "FIXED_ROTATE", QWEP_FIXED_ROTATE, &w->flags);
  getFloat(s, "GRAVITY", &w->gravity);
  getFloat(s, "IMPACT_PROXIMITY", &w->impact_proximity);
  getInt(s, "IMPACT_TYPE", &w->impact_type);
  valueFlag(s, "INSTANT", QWEP_INSTANT, &w->flags);
  if (find(s, "LOCK_ON")) {
    w->flags |= QWEP_HOMING;
    // Set before the key's value is read, because the guidance divides by lock_on: a LOCK_ON with
    // a bad value still homes, with 1.
    w->lock_on = 1.0f;
    readDivisor(w, s, "LOCK_ON", &w->lock_on);
  }
  if (find(s, "LOCK_ON_LEAD")) w->flags |= QWEP_LEAD;
  valueFlag(s, "MINE", QWEP_MINE, &w->flags);
  if (find(s, "MINE")) w->flags |= QWEP_REFLECTS;
  valueFlag(s, "MULTI_TARGET", QWEP_MULTI_TARGET, &w->flags);
  // CRATER and QUICKSAND share one pair of size fields, so CRATER has to be read before this test.
  if (!(w->flags & QWEP_CRATER)) craterSizes(s, "QUICKSAND", QWEP_QUICKSAND, w);
  else {
    // Both given: the crater's sizes stand, QUICKSAND only sets its bit.
    float q = 0;
    if (getNumbers(s, "QUICKSAND", &q, 1) >= 1 && q != 0) w->flags |= QWEP_QUICKSAND;
  }
  getFloat(s, "RANGE", &w->range);
  valueFlag(s, "RELATIVE_SPEED", QWEP_RELATIVE_SPEED, &w->flags);
  valueFlag(s, "REMOTE_DETONATE", QWEP_REMOTE_DETONATE, &w->flags);
  if (find(s, "TETHER_GUIDED")) w->flags |= QWEP_TETHERED;
  getFloat(s, "TURN_RATE", &w->turn_rate);
  getFloat(s, "TURN_SUSPEND_TIME", &w->turn_suspend_time);
  getFloat(s, "PITCH_RATE", &w->pitch_rate);
  // A beam has its velocity from BEAM already, and VELOCITY must not replace it.
  if (!(w->flags & QWEP_BEAM)) readDivisor(w, s, "VELOCITY", &w->velocity);
  valueFlag(s, "RELOAD", QWEP_RELOAD, &w->flags);
  // The squares are taken before the extension runs, so a reader that changes range or
  // impact_proximity has to update them too.
  w->range_sq = w->range * w->range;
  w->impact_proximity_sq = w->impact_proximity * w->impact_proximity;

  // Optional. It sees the engine's keys already read, but whatever it puts into fire or flyout is
  // lost, as both are cleared and read after it.
  if (reader) reader(s, w);
  readEffect(w, find(s, "FIRE"), &w->fire);
  readEffect(w, find(s, "FLYOUT"), &w->flyout);
  // getInt comes first because it stores the value. The find() after it makes the projectile
  // shootable even when the value is no integer.
  if (getInt(s, "FLYOUT_HEALTH", &w->flyout_health) || find(s, "FLYOUT_HEALTH")) {
    w->flags |= QWEP_SHOOTABLE;
    if (w->flyout.model) kwNodeSetActive(w->flyout.model, 0);
  }
  // Comes after DETONATION_DISTANCE and the flag keys, since DESIGNATE in this section overrides
  // some of what they set.
  readImpact(w, find(s, "IMPACT"));
}

// Module start-up, the device, "sounds.qrd", master volume and shutdown.
#include <cmath>
#include <cstring>

#include "app/qAppSettings.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlPath.h"

QSndState qsnd;

// The mutex is recursive because guarded functions call each other, as qSndShutdown does with
// qSndCloseDevice. As a local static it is built on first use, whatever the order in which global
// objects are set up.
std::recursive_mutex& _qSndLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

enum : uint32_t {
  CAPS_SIZE = 96,
  BUFFER_DESC_SIZE = 20,
  PRIMARY_FLAGS = PLAT_DSBCAPS_PRIMARYBUFFER | PLAT_DSBCAPS_CTRLPAN | PLAT_DSBCAPS_CTRLVOLUME
};

// Returns a pointer to the setting's own value, not a copy, so a later change to the setting is
// seen here at once. A setting that is absent or of another kind gives the module's fallback.
int32_t* intSetting(const char* name, int32_t* fallback) {
  QSetting* s = qAppFindSetting(name);
  return s && s->kind == QSETTING_INT ? &s->value.i : fallback;
}

float* floatSetting(const char* name, float* fallback) {
  QSetting* s = qAppFindSetting(name);
  return s && s->kind == QSETTING_FLOAT ? &s->value.f : fallback;
}

// A sound's volume is 0..1 in either syntax; one that is not a number is silence.
float unitVolume(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// A flag key has no value of its own, so it may end the entry's list, where a
// key lookup passes it over: look at the entry's own elements after the names.
bool hasFlag(QRdrNode* entry, const char* key) {
  int n = _qSndElementCount(entry);
  for (int i = 3; i <= n; ++i) {
    const char* s = _qSndStringAt(entry, i);
    if (s && std::strcmp(s, key) == 0) return true;
  }
  return false;
}

// The key's value is either a file name, which also zeroes the three format numbers, or a list of
// rate, bits and channels. A list without three numbers changes nothing, so the defaults from
// readSound stay. The file name is a copy, unlike the sound's name and file, which point into the
// tree.
void readQuality(QRdrNode* entry, const char* key, char** file, int32_t* rate, int32_t* bits, int32_t* channels) {
  QRdrNode* v = qRdrFindKey(entry, key);
  if (!v) return;
  if (v->type == QRDR_STRING) {
    *file = qUtlStrDup(v->value.text);
    *rate = *bits = *channels = 0;
    return;
  }
  float r, b, c;
  if (_qSndNumberAt(v, 1, &r) && _qSndNumberAt(v, 2, &b) && _qSndNumberAt(v, 3, &c)) {
    *rate = static_cast<int32_t>(r);
    *bits = static_cast<int32_t>(b);
    *channels = static_cast<int32_t>(c);
  }
}

void readKeyed(QSndSound* s, QRdrNode* entry) {
  static const struct {
    const char* key;
    uint32_t bit;
  } flags[] = {{"3D", QSND_3D},           {"LOOPED", QSND_LOOPED},       {"FREQUENCY", QSND_FREQUENCY},
               {"HARDWARE", QSND_HARDWARE}, {"PURGEABLE", QSND_PURGEABLE}, {"VOICE", QSND_VOICE},
               {"QUEUE", QSND_QUEUE}};
  for (const auto& f : flags)
    if (hasFlag(entry, f.key)) s->flags |= f.bit;
  s->queue_delay = 5.0f;
  // QUEUE may stand alone as a flag or be followed by a list whose first number is the delay;
  // without that number the 5 set above stays.
  if (s->flags & QSND_QUEUE) {
    QRdrNode* q = qRdrFindKey(entry, "QUEUE");
    float delay;
    if (q && q->type == QRDR_LIST && _qSndNumberAt(q, 1, &delay)) s->queue_delay = delay;
  }
  float v = 1.0f;
  qRdrGetFloat(entry, "VOLUME", &v);
  s->volume = unitVolume(v);
  s->a3d_dist = 1.0f;
  qRdrGetFloat(entry, "A3DDIST", &s->a3d_dist);
  QRdrNode* range = qRdrFindKey(entry, "RANGE");
  float lo, hi;
  // Both ends must be numbers for the range to count, and giving one makes the sound 3D even
  // without the 3D flag.
  if (range && _qSndNumberAt(range, 1, &lo) && _qSndNumberAt(range, 2, &hi)) {
    s->range_min = lo;
    s->range_max = hi;
    s->flags |= QSND_3D;
  }
  readQuality(entry, "HIGH", &s->high_file, &s->high_rate, &s->high_bits, &s->high_channels);
  readQuality(entry, "MED", &s->med_file, &s->med_rate, &s->med_bits, &s->med_channels);
  readQuality(entry, "LOW", &s->low_file, &s->low_rate, &s->low_bits, &s->low_channels);
}

void readPositional(QSndSound* s, QRdrNode* entry) {
  int at = 3;
  s->volume = 1.0f;
  // The volume is optional and recognised by its float type; without it the volume is 1 and the
  // flags start at element 3.
  if (at <= _qSndElementCount(entry) && entry->value.list[at].type == QRDR_FLOAT)
    s->volume = unitVolume(entry->value.list[at++].value.f);
  static const uint32_t bits[3] = {QSND_LOOPED, QSND_3D, QSND_PURGEABLE};
  for (uint32_t bit : bits) {
    const char* text = _qSndStringAt(entry, at++);
    if (!text)
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Sound %s: flag %d is missing", s->name ? s->name : "?", at - 4);
    else if (std::strcmp(text, "TRUE") == 0)
      s->flags |= bit;
  }
  float lo, hi;
  // The range is read when exactly two elements follow the flags. With a volume, the flags are
  // elements 4 to 6 and at is 7, so the entry must have 8 elements.
  if (_qSndElementCount(entry) == at + 1 && _qSndNumberAt(entry, at, &lo) && _qSndNumberAt(entry, at + 1, &hi)) {
    s->range_min = lo;
    s->range_max = hi;
  }
}

// Sets the defaults first, so the reader for either syntax need only overwrite what the entry
// gives. name and file are borrowed from the configuration tree, which must therefore outlive the
// sets.
void readSound(QSndSound* s, QRdrNode* entry, int syntax) {
  s->kind = 0;
  s->freq_min = 20000.0f;
  s->freq_max = 90000.0f;
  s->range_min = 50.0f;
  s->range_max = 400.0f;
  s->high_rate = 44100, s->high_bits = 16, s->high_channels = 2;
  s->med_rate = 22050, s->med_bits = 16, s->med_channels = 1;
  s->low_rate = 11025, s->low_bits = 8, s->low_channels = 1;
  s->name = _qSndStringAt(entry, 1);
  s->file = _qSndStringAt(entry, 2);
  if (!s->name || !s->file) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Sound entry without a name and a file: skipped");
    // Both are cleared so that the slot, which still counts in its set, has neither half of the
    // pair.
    s->name = s->file = nullptr;
    return;
  }
  if (syntax == 2) readKeyed(s, entry);
  else readPositional(s, entry);
}

// The list alternates set names and sound lists, hence the step of two; a name at the very end
// without a list is not read. A bad pair is reported and the next pair is tried.
void readSets(QRdrNode* sets, int syntax) {
  int n = _qSndElementCount(sets);
  for (int i = 1; i + 1 <= n; i += 2) {
    const char* name = _qSndStringAt(sets, i);
    QRdrNode* list = &sets->value.list[i + 1];
    if (!name || list->type != QRDR_LIST) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "SETS: element %d is not a set name and its sound list", i);
      continue;
    }
    int count = _qSndElementCount(list);
    // The set has a slot for each element of the list, bad ones included, so sound j stays at
    // index j when an earlier entry is skipped.
    QSndSet* set = qSndCreateSet(name, count);
    for (int j = 0; j < count; ++j) {
      QRdrNode* entry = &list->value.list[j + 1];
      if (entry->type != QRDR_LIST) {
        qErrReport(QERR_DATA, __FILE__, __LINE__, "Set %s: sound %d is not a list", name, j + 1);
        continue;
      }
      readSound(&set->sounds[j], entry, syntax);
    }
  }
}

// Works on locals and stores them in qsnd after the last step succeeds, so a failure leaves the
// state as it was and has one object to release.
int openDevice() {
  PlatDSound* ds = nullptr;
  if (!qSndDsError(platDSCreate(&ds), __FILE__, __LINE__)) return 0;
  PlatDSCaps caps{};
  caps.size = CAPS_SIZE;
  PlatDSBufferDesc desc;
  desc.size = BUFFER_DESC_SIZE;
  desc.flags = PRIMARY_FLAGS;
  PlatDSBuffer* primary = nullptr;
  // The cooperative level comes before the buffer because DirectSound requires it to be set before
  // buffers are created. The || chain stops at the first failure, which qSndDsError has then
  // reported.
  if (!qSndDsError(platDSSetCooperativeLevel(ds, qsnd.window, PLAT_DSSCL_NORMAL), __FILE__, __LINE__) ||
      !qSndDsError(platDSGetCaps(ds, &caps), __FILE__, __LINE__) ||
      !qSndDsError(platDSCreateSoundBuffer(ds, desc, &primary), __FILE__, __LINE__)) {
    platDSRelease(ds);
    return 0;
  }
  qsnd.device = ds;
  qsnd.caps = caps;
  qsnd.primary = primary;
  return 1;
}

}  // namespace

// Slot 0 holds the length with itself counted: a value of 4 means three elements, at indices 1 to
// 3. Null and nodes that are not lists give 0, so the accessors below refuse every index on them.
int _qSndElementCount(const QRdrNode* list) {
  return list && list->type == QRDR_LIST ? list->value.list[0].value.i - 1 : 0;
}

// Leaves *out untouched when it returns false, so a caller can keep a default there. Integers are
// converted to float.
bool _qSndNumberAt(const QRdrNode* list, int index, float* out) {
  if (index < 1 || index > _qSndElementCount(list)) return false;
  const QRdrNode& n = list->value.list[index];
  if (n.type == QRDR_FLOAT) *out = n.value.f;
  else if (n.type == QRDR_INT) *out = static_cast<float>(n.value.i);
  else return false;
  return true;
}

const char* _qSndStringAt(const QRdrNode* list, int index) {
  if (index < 1 || index > _qSndElementCount(list)) return nullptr;
  const QRdrNode& n = list->value.list[index];
  return n.type == QRDR_STRING ? n.value.text : nullptr;
}

int qSndInit(PlatWindow* window) {
  QSND_GUARD;
  if (qsnd.initialised) return 0;
  _qSndInstallSceneOps();
  qsnd.initialised = 1;
  qsnd.device_open = 0;
  qsnd.window = window;
  qsnd.device = nullptr;
  qsnd.primary = nullptr;
  qsnd.own_detail_level = 0;
  qsnd.own_mute = 0;
  // The own values are set before the lookups below, which may hand out pointers to them.
  qsnd.own_master_volume = 1.0f;
  qsnd.detail_level = intSetting("SoundLOD", &qsnd.own_detail_level);
  qsnd.mute_setting = intSetting("MuteSound", &qsnd.own_mute);
  qsnd.master_volume = floatSetting("SoundVolume", &qsnd.own_master_volume);
  // Starts the count from the setting, so a game set to mute begins muted.
  qsnd.mute_count = *qsnd.mute_setting;
  qsnd.queue = qListNew();
  qsnd.queue_clock = 0.0f;
  qsnd.next_start = 0.0f;
  qsnd.queued_voice = nullptr;
  qsnd.listener_set = 0;
  qsnd.cd_mode = 2;
  return 1;
}

int qSndLoadConfig(PlatWindow* window, const char* file_name) {
  QSND_GUARD;
  // Runs after qSndInit and while no device is open; qSndCloseDevice must come before another
  // load.
  if (!qsnd.initialised || qsnd.device_open) return 0;
  if (window) qsnd.window = window;
  if (!_qSndOpenDevice()) return 0;
  QRdrNode* root = qRdrOpen(file_name, 0);
  if (!root) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to find menu sounds (%s)", file_name ? file_name : "");
    return 0;
  }
  _qSndReadConfig(root);
  return 1;
}

int _qSndOpenDevice() {
  if (!openDevice()) return 0;
  qsnd.device_open = 1;
  return 1;
}

void _qSndReadConfig(QRdrNode* root) {
  // The sets of an earlier tree went with the device, so nothing borrows from it.
  qRdrFree(qsnd.config);
  // The module owns root from here on, even when the syntax number is refused below.
  qsnd.config = root;
  int syntax = 1;
  qRdrGetInt(root, "SYNTAX", &syntax);
  if (syntax != 1 && syntax != 2) return;
  // The CD is opened even without CD_TRACKS: the null node just means that no names are read.
  qSndCdOpen(qRdrFindKey(root, "CD_TRACKS"));
  // A path list left from an earlier load is added to, since qSndCloseDevice does not free it.
  if (const char* dirs = qRdrGetString(root, "SOUND_PATH")) {
    if (qsnd.sound_path) qUtlPathListAdd(qsnd.sound_path, dirs);
    else qsnd.sound_path = qUtlPathListNew(dirs);
  }
  float speed;
  if (qRdrGetFloat(root, "SPEED_OF_SOUND", &speed)) qSndSetSpeedOfSound(speed);
  if (QRdrNode* sets = qRdrFindKey(root, "SETS")) readSets(sets, syntax);
  if (QRdrNode* groups = qRdrFindKey(root, "SOUND_GROUPS")) qSndReadGroups(groups);
}

// Goes from users to what they use: groups hold sounds and voices of the sets, and the sets'
// buffers belong to the device, so the device is released last.
int qSndCloseDevice() {
  QSND_GUARD;
  if (!qsnd.initialised || !qsnd.device_open) return 0;
  qSndCdClose();
  qSndFreeGroups();
  _qSndFreeAllSets();
  platDSBufferRelease(qsnd.primary);
  qsnd.primary = nullptr;
  platDSRelease(qsnd.device);
  qsnd.device = nullptr;
  qsnd.device_open = 0;
  return 1;
}

int qSndShutdown() {
  QSND_GUARD;
  _qSndQueueClear();
  qsnd.queue = qListFree(qsnd.queue);
  // qSndCloseDevice does nothing when no device is open, so the groups, the CD and the sets are
  // also freed here for that case. The configuration goes after them because their names point
  // into it.
  qSndFreeGroups();
  qSndCloseDevice();
  qSndCdClose();
  _qSndFreeAllSets();
  qSndFadeClearAll();
  qsnd.config = qRdrFree(qsnd.config);
  qsnd.sound_path = qUtlPathListFree(qsnd.sound_path);
  return 1;
}

// The shutdown must come first: the assignment overwrites the pointers in qsnd without freeing
// what they own.
void _qSndReset() {
  QSND_GUARD;
  qSndShutdown();
  qsnd = QSndState{};
}

float qSndSetMasterVolume(float volume) {
  QSND_GUARD;
  // Before qSndInit there is no setting pointer, so the module's own value is used. The volume is
  // stored without a range check.
  float* target = qsnd.master_volume ? qsnd.master_volume : &qsnd.own_master_volume;
  *target = volume;
  return volume;
}

float qSndGetSpeedOfSound() {
  QSND_GUARD;
  return qsnd.speed_of_sound;
}

// Keeps the speed as given and stores its inverse beside it: 340 gives about 0.00294, while 0, a
// negative number or infinity gives 0.
void qSndSetSpeedOfSound(float speed) {
  QSND_GUARD;
  qsnd.speed_of_sound = speed;
  // No speed (or none that is a number) means no Doppler shift, not a division by zero.
  qsnd.inverse_speed = speed > 0.0f && std::isfinite(speed) ? 1.0f / speed : 0.0f;
}

// The result is never null, so it can go straight into a format string; DS_OK also gives UNKNOWN.
const char* qSndDsErrorName(int32_t code) {
  const char* name = code == DS_OK ? nullptr : platDSResultName(code);
  return name ? name : "UNKNOWN";
}

// Returns 1 on success so that calls can be chained in a condition, with the failure already
// reported.
int qSndDsError(int32_t code, const char* source_file, int line) {
  if (code == DS_OK) return 1;
  qErrReport(QERR_INTERNAL, source_file, line, "DirectSound Error [%s]", qSndDsErrorName(code));
  return 0;
}

// The module state, the class table and the tables of the layers above.
#include "qClass/kwClass.h"

#include "qClass/kwList.h"
#include "qClass/kwState.h"

// Holds the module's single state object and the calls that fill and read its tables: class hooks,
// the tables of the layers above, save handlers and release watchers. A table setter copies what
// it is given, so the caller's table need not outlive the call, and null puts an empty table back.
// The getters return pointers into the state, so a pointer kept by a caller sees what is installed
// later.
KWState kwState;

namespace {

KWState& K = kwState;
// Answers for a class type out of range, so kwClassGetOps never returns null and its callers need
// only test the hook.
const KWClassOps g_plain = {};
}  // namespace

void kwClassSetOps(int class_type, const KWClassOps* ops) {
  if (class_type < 0 || class_type >= KW_CLASS_COUNT) return;
  K.class_ops[class_type] = ops ? *ops : KWClassOps{};
}

const KWClassOps* kwClassGetOps(int class_type) {
  if (class_type < 0 || class_type >= KW_CLASS_COUNT) return &g_plain;
  return &K.class_ops[class_type];
}

int kwClassList(int class_type) {
  switch (class_type) {
    case KW_CLASS_CAMERA: return KW_LIST_CAMERAS;
    case KW_CLASS_WORLD: return KW_LIST_WORLDS;
    case KW_CLASS_WINDOW: return KW_LIST_WINDOWS;
    case KW_CLASS_DISPLAY: return KW_LIST_DISPLAYS;
    case KW_CLASS_SEQ: return KW_LIST_SEQUENCES;
    case KW_CLASS_ANIMATE: return KW_LIST_ANIMATES;
    case KW_CLASS_LIGHT: return KW_LIST_LIGHTS;
    case KW_CLASS_SOUND: return KW_LIST_SOUNDS;
    default: return -1;
  }
}

void kwSetWorldPartitionOps(const KWWorldPartitionOps* ops) { K.partition = ops ? *ops : KWWorldPartitionOps{}; }
const KWWorldPartitionOps* kwGetWorldPartitionOps() { return &K.partition; }

void kwSetModelLibrary(const KWModelLibrary* library) { K.models = library ? *library : KWModelLibrary{}; }
const KWModelLibrary* kwGetModelLibrary() { return &K.models; }

void kwSetSoundLibrary(const KWSoundLibrary* library) { K.sound = library ? *library : KWSoundLibrary{}; }
const KWSoundLibrary* kwGetSoundLibrary() { return &K.sound; }

void kwSetTwoDLibrary(const KWTwoDLibrary* library) { K.two_d = library ? *library : KWTwoDLibrary{}; }
const KWTwoDLibrary* kwGetTwoDLibrary() { return &K.two_d; }

void kwSetWorldSaveHandlers(QSaveFunc save, QLoadFunc load) {
  K.world_save = save;
  K.world_load = load;
}

// Reads the handlers as they stand now, so kwSetWorldSaveHandlers must have run before.
void kwRegisterSaveChunk() { qAppRegisterSaveHandler("KWWorld", K.world_save, K.world_load, 1000, nullptr); }

// The whole table is searched for fn before a free slot is taken, because a removal leaves a hole:
// with fn in slot 2 and slot 0 free, a single pass would enter it twice.
int kwAddReleaseWatcher(KWReleaseWatcher fn) {
  for (KWReleaseWatcher w : K.watchers)
    if (w == fn) return 0;
  for (KWReleaseWatcher& w : K.watchers) {
    if (!w) {
      w = fn;
      return 0;
    }
  }
  return 1;
}

void kwRemoveReleaseWatcher(KWReleaseWatcher fn) {
  for (KWReleaseWatcher& w : K.watchers)
    if (w == fn) w = nullptr;
}

// Removal clears a slot and shifts nothing, so a watcher that removes itself while being called
// makes the loop skip no other.
void kwNotifyRelease(Node* node) {
  for (KWReleaseWatcher w : K.watchers)
    if (w) w(node);
}

// Installed tables, handlers and watchers go too and must be installed again.
void kwClearState() { kwState = KWState{}; }

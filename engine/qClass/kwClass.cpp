// The class table and the hooks of the modules that plug into the scene graph.
#include "qClass/kwClass.h"

#include "qClass/kwList.h"

namespace {
KWClassOps g_ops[KW_CLASS_COUNT] = {};
const KWClassOps g_plain = {};
KWWorldPartitionOps g_partition = {};
KWModelOps g_models = {};
KWModelLibraryOps g_library = {};
KWModelSceneOps g_model_scene = {};
KWSoundOps g_sound = {};
QSaveFunc g_world_save = nullptr;
QLoadFunc g_world_load = nullptr;
KWReleaseWatcher g_watchers[KW_RELEASE_WATCHERS] = {};
}  // namespace

void kwClassSetOps(int class_type, const KWClassOps* ops) {
  if (class_type < 0 || class_type >= KW_CLASS_COUNT) return;
  g_ops[class_type] = ops ? *ops : KWClassOps{};
}

const KWClassOps* kwClassGetOps(int class_type) {
  if (class_type < 0 || class_type >= KW_CLASS_COUNT) return &g_plain;
  return &g_ops[class_type];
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

void kwSetWorldPartitionOps(const KWWorldPartitionOps* ops) { g_partition = ops ? *ops : KWWorldPartitionOps{}; }
const KWWorldPartitionOps* kwGetWorldPartitionOps() { return &g_partition; }

void kwSetModelOps(const KWModelOps* ops) { g_models = ops ? *ops : KWModelOps{}; }
const KWModelOps* kwGetModelOps() { return &g_models; }

void kwSetModelLibraryOps(const KWModelLibraryOps* ops) { g_library = ops ? *ops : KWModelLibraryOps{}; }
const KWModelLibraryOps* kwGetModelLibraryOps() { return &g_library; }

void kwSetModelSceneOps(const KWModelSceneOps* ops) { g_model_scene = ops ? *ops : KWModelSceneOps{}; }
const KWModelSceneOps* kwGetModelSceneOps() { return &g_model_scene; }

void kwSetSoundOps(const KWSoundOps* ops) { g_sound = ops ? *ops : KWSoundOps{}; }
const KWSoundOps* kwGetSoundOps() { return &g_sound; }

void kwSetWorldSaveHandlers(QSaveFunc save, QLoadFunc load) {
  g_world_save = save;
  g_world_load = load;
}

void kwRegisterSaveChunk() { qAppRegisterSaveHandler("KWWorld", g_world_save, g_world_load, 1000, nullptr); }

int kwAddReleaseWatcher(KWReleaseWatcher fn) {
  for (KWReleaseWatcher w : g_watchers)
    if (w == fn) return 0;
  for (KWReleaseWatcher& w : g_watchers) {
    if (!w) {
      w = fn;
      return 0;
    }
  }
  return 1;
}

void kwRemoveReleaseWatcher(KWReleaseWatcher fn) {
  for (KWReleaseWatcher& w : g_watchers)
    if (w == fn) w = nullptr;
}

void kwNotifyRelease(Node* node) {
  for (KWReleaseWatcher w : g_watchers)
    if (w) w(node);
}

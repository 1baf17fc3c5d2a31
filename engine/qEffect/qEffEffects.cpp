// Effects: the effects file bound to its template subtrees, and the pooled
// instances that a spawn copies from them, places, grows, shrinks and
// recycles.
#include <cstdio>
#include <cstring>

#include "qClass/kwCopy.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwTransform.h"
#include "qEffect/qEffEffects.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"

// Loads an effects file into a table of templates, then spawns self-animating copies of them and
// reuses those copies. Loading binds each sound entry to a scene node and a model; an entry's
// position in the file is the index a spawn takes. A spawned instance stays in the running list
// while its node's action callback ticks it, then moves to the pool, where a later spawn of the
// same index can pick it up. One state object holds all of this, and its records point at text
// inside the parsed tree, so the tree must outlive them.
QEffEffectsState qEffEffects;

namespace {

QEffEffectsState& S = qEffEffects;

// The node's own model, else the first of its children's subtrees, in link order.
Model3D* firstModel(Node* node) {
  if (!node) return nullptr;
  if (node->graphics_data) return node->graphics_data;
  for (int i = 0; i < node->child_count; ++i)
    if (Model3D* m = firstModel(node->children[i])) return m;
  return nullptr;
}

// The elements of a list node (element 0 is its count), or 0.
int elementCount(const QRdrNode* list) {
  if (!list || list->type != QRDR_LIST || !list->value.list) return 0;
  // The stored count includes the count element itself: a value of 4 means three usable elements.
  return list->value.list[0].value.i - 1;
}

// Steps over the count element. The caller keeps i below elementCount.
const QRdrNode* element(const QRdrNode* list, int i) { return &list->value.list[i + 1]; }

void reportEntry(int i, const char* why) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Effects file: entry %d %s; skipped.\n", i, why);
}

// 1 when the entry is bindable: a list whose first element names the node,
// with a string "NAME", whose "MAPS", when there, hold only strings.
int entryIsSound(int i, QRdrNode* entry) {
  if (entry->type != QRDR_LIST) {
    reportEntry(i, "is not a list");
    return 0;
  }
  // The count is tested first, so element 0 is read only when it exists.
  if (elementCount(entry) < 1 || element(entry, 0)->type != QRDR_STRING) {
    reportEntry(i, "does not begin with its template node's name");
    return 0;
  }
  if (!qRdrGetString(entry, "NAME")) {
    reportEntry(i, "has no NAME");
    return 0;
  }
  if (QRdrNode* maps = qRdrFindKey(entry, "MAPS")) {
    if (maps->type != QRDR_LIST) {
      reportEntry(i, "has MAPS that are not names");
      return 0;
    }
    for (int m = 0; m < elementCount(maps); ++m)
      if (element(maps, m)->type != QRDR_STRING) {
        reportEntry(i, "has a map name that is not a string");
        return 0;
      }
  }
  return 1;
}

// The template's model cycles through the entry's maps; without maps it
// keeps its own texture rather than a cycle of no frames.
void giveCycle(Model3D* model, QRdrNode* entry) {
  // Without MAPS this is null, which elementCount turns into 0 frames, so the model is left
  // untouched.
  QRdrNode* maps = qRdrFindKey(entry, "MAPS");
  const int frames = elementCount(maps);
  if (frames < 1) return;
  kModModel3DSetCycle(model, frames);
  float speed = 0.0f;
  if (qRdrGetFloat(entry, "SPEED", &speed)) kModModel3DSetCycleSpeed(model, speed);
  const char* looping = qRdrGetString(entry, "LOOPING");
  // Only the exact text "ON" turns looping on; a missing key or other spelling passes 0.
  kModModel3DSetCycleLoop(model, looping && std::strcmp(looping, "ON") == 0 ? 1 : 0);
  for (int m = 0; m < frames; ++m) {
    kModModel3DAddCycleFrame(model, qImgAddTexture(element(maps, m)->value.text));
  }
}

void bindEntry(int i, QRdrNode* entry) {
  EffectDef& e = S.records[i];
  // The index stays -1 until node and model are both found. qEffSpawnEffect compares it with the
  // slot number, so a failed entry cannot be spawned, yet it keeps its slot and later entries keep
  // their file positions.
  e.index = -1;
  if (!entryIsSound(i, entry)) return;
  e.node_name = element(entry, 0)->value.text;
  e.name = qRdrGetString(entry, "NAME");
  Node* node = kwListFindNode(KW_LIST_ALL, e.node_name);
  if (!node) {
    std::fprintf(stderr, "%s(%d): Failed to find node (%s) for (%s)\n", __FILE__, __LINE__, e.node_name, e.name);
    return;
  }
  Model3D* model = firstModel(node);
  if (!model) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to find gfx data for effect (%s)\n", e.name);
    return;
  }
  kwNodeSetAltitudeSurface(node, 0);
  kwNodeSetIntersectSurface(node, 0);
  kwNodeSetActive(node, 0);
  e.index = i;
  e.node = node;
  e.model = model;
  giveCycle(model, entry);
}

// Returns 0 on a match, in the manner of a comparison function.
int samePoolEffect(void* item, void* user) {
  return static_cast<EffectDef*>(item)->index == *static_cast<int*>(user) ? 0 : 1;
}

// A finished instance of the effect, taken from the pool, or a new copy of
// its template; null when the copy fails (the copy leaves nothing behind).
EffectDef* takeInstance(const EffectDef& def) {
  int index = def.index;
  if (auto* pooled = static_cast<EffectDef*>(qListFind(S.pool, samePoolEffect, &index))) {
    qListRemove(S.pool, pooled);
    return pooled;
  }
  // Each copy's models and materials are its own: its cycle runs alone.
  Node* copy = _qEffCopyWholeTree(def.node, 1, 1, 0);
  if (!copy) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Failed to copy the template of effect (%s)\n", def.name);
    return nullptr;
  }
  auto* inst = static_cast<EffectDef*>(qUtlCalloc(1, sizeof(EffectDef)));
  if (!inst) {
    // No record owns the copy yet, so it must be deleted here or it would leak.
    kwNodeDeleteTree(copy);
    return nullptr;
  }
  *inst = def;
  // The struct copy brought over the template's own node and model. Both must be replaced, or a
  // spawn would move, scale and finally retire the template itself.
  inst->node = copy;
  inst->model = firstModel(copy);
  ++S.copies;
  return inst;
}

void freeRecords(QList* list) {
  while (qListCount(list) > 0) qUtlFree(qListPopHead(list));
}

}  // namespace

// Takes ownership of the tree: it is freed at once when effects are already loaded, otherwise kept
// until qEffFreeEffects. A null tree gives -1, but a tree without an EFFECTS list still counts as
// loaded, with no entries.
int _qEffLoadEffectsTree(Node* parent, Node* camera, QRdrNode* tree) {
  if (S.loaded) {
    qRdrFree(tree);
    return 0;
  }
  if (!tree) return -1;
  S.tree = tree;
  S.parent = parent;
  S.camera = camera;
  QRdrNode* list = qRdrFindKey(tree, "EFFECTS");
  if (!list || list->type != QRDR_LIST) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Effects file: no EFFECTS list; no effects loaded.\n");
    list = nullptr;
  }
  S.count = elementCount(list);
  S.records = S.count > 0 ? static_cast<EffectDef*>(qUtlCalloc(S.count, sizeof(EffectDef))) : nullptr;
  // A failed allocation is treated as an empty list, so nothing indexes a null table.
  if (!S.records) S.count = 0;
  for (int i = 0; i < S.count; ++i) bindEntry(i, const_cast<QRdrNode*>(element(list, i)));
  // Runs after the binding loop, by which time the entries have added their cycle textures.
  qImgLoadTextures();
  S.pool = qListNew();
  S.running = qListNew();
  S.loaded = 1;
  return 0;
}

int qEffLoadEffects(Node* parent, Node* camera, const char* file_name) {
  // Tested before opening, so a repeated call does not read the file again.
  if (S.loaded) return 0;
  QRdrNode* tree = file_name ? qRdrOpen(file_name, 0) : nullptr;
  if (!tree) {
    std::fprintf(stderr, "%s(%d): Failed to read %s\n", __FILE__, __LINE__, file_name ? file_name : "(null)");
    return -1;
  }
  return _qEffLoadEffectsTree(parent, camera, tree);
}

void qEffFreeEffects() {
  // The scene was emptied first: the instances' nodes are gone with it.
  freeRecords(S.pool);
  freeRecords(S.running);
  qListFree(S.pool);
  qListFree(S.running);
  qUtlFree(S.records);
  qRdrFree(S.tree);
  // Also clears the loaded flag, which lets a later load start afresh.
  S = QEffEffectsState{};
}

// The match is case-sensitive, and the first of duplicate names wins. An entry whose node or model
// was not found is still returned here; spawning it does nothing.
int qEffFindEffect(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < S.count; ++i)
    if (S.records[i].name && std::strcmp(S.records[i].name, name) == 0) return i;
  return -1;
}

void qEffSpawnEffect(int index, const Vec3& position) {
  if (!S.loaded || index < 0 || index >= S.count || S.records[index].index != index) return;
  EffectDef* inst = takeInstance(S.records[index]);
  if (!inst) return;
  // A pooled instance still carries the age, scale and rates of its last run, so each of them is
  // set again on every spawn.
  inst->grow_time = kQEffGrowTime;
  inst->grow_rate = kQEffGrowRate;
  inst->shrink_rate = kQEffShrinkRate;
  inst->life_time = kQEffLifeTime;
  inst->age = 0.0f;
  inst->scale = kQEffSpawnScale;
  inst->near_limit_squared = kQEffNearLimitSq;
  inst->scale_distance_squared = kQEffScaleDistSq;

  Vec3 eye{};
  if (S.camera && kwNodeGetWorldPosition(S.camera, &eye) == KW_OK) {
    const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
    const float d = dx * dx + dy * dy + dz * dz;
    // Distances are compared squared, which avoids a root. Inside the near limit the life time
    // becomes 0, so the first tick retires the instance.
    if (d < inst->near_limit_squared) {
      inst->scale = inst->grow_time = inst->life_time = 0.0f;
    } else if (d < inst->scale_distance_squared) {
      // The ratio is of squared distances: at half the scaling distance it is 0.25, so both start
      // size and growth rate fall to a quarter.
      inst->scale *= d / inst->scale_distance_squared;
      inst->grow_rate *= d / inst->scale_distance_squared;
    }
  }

  Node* node = inst->node;
  kwObject3DScale(node, inst->scale, inst->scale, inst->scale);
  kwObject3DTranslate(node, position.x, position.y, position.z);
  kModModel3DResetCycle(inst->model);
  if (S.parent) kwNodeAddChild(S.parent, node);
  kwNodeSetActive(node, 1);
  // The tick finds its record through this pointer, so it is set before the callback is installed.
  node->environment_data = inst;
  kwNodeSetActionCallback(node, qEffEffectTick);
  qListAppend(S.running, inst);
  ++S.spawns;
}

// Grows the instance until grow_time, then shrinks it until life_time, when it goes back to the
// pool. Growth and shrinkage are scaled by the frame time.
void qEffEffectTick(Node* node) {
  auto* inst = static_cast<EffectDef*>(node->environment_data);
  if (!inst) return;
  const float dt = qutl_frame_time;
  inst->age += dt;
  if (inst->age < inst->grow_time) {
    inst->scale += inst->grow_rate * dt;
  } else if (inst->age < inst->life_time) {
    inst->scale -= inst->shrink_rate * dt;
    // The floor applies only while shrinking; it also lifts an instance whose scale was already
    // below it.
    if (inst->scale < kQEffMinScale) inst->scale = kQEffMinScale;
  }
  if (inst->age >= inst->life_time) {
    // The record changes lists and its node loses callback, activity and parent, undoing what the
    // spawn set up. The node itself stays with the record for reuse. The early return skips the
    // final scaling, since the next spawn sets the scale anyway.
    qListRemove(S.running, inst);
    qListAppend(S.pool, inst);
    kwNodeSetActionCallback(node, nullptr);
    kwNodeSetActive(node, 0);
    if (S.parent) kwNodeDeleteChild(S.parent, node);
    return;
  }
  kwObject3DScale(node, inst->scale, inst->scale, inst->scale);
}

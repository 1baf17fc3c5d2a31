// The animation table: reading the mission's animation file, binding each
// record's names to the scene, sounds and effects, the action nodes, and
// freeing it all again at mission unload.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwSound.h"
#include "qClass/kwWorld.h"
#include "qEffect/qEffAnimFormat.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffect.h"
#include "qError/qError.h"
#include "qSound/qSound.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

// Reads the mission's animation file into one table, ties its records to the running scene, and
// undoes both at unload. qEffAnimLoad decodes the file, takes over its arrays and binds each valid
// record's root, lights, sound nodes, trigger and references in that order, because later lookups
// search what earlier steps set. qEffAnimLoadAll then adds action nodes, saves node states, resets
// the records and starts those triggered on load. All of it works on the shared qEffAnim, whose
// table entry 0 is skipped. The file name must be set and loading enabled beforehand.
QEffAnimState qEffAnim;

namespace {

void report(const char* format, const char* a, const char* b = "") {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, format, a, b);
}

// The next node of list 6 after `from` (null: from the head) named exactly `name`.
KWListCell* nextExact(KWListCell* from, const char* name) {
  // The search starts after from, not at it, so passing the last result back steps to the
  // following match. Cells marked deleted are passed over.
  for (KWListCell* c = from ? from->next : kwListHead(KW_LIST_ALL); c; c = c->next)
    if (!c->deleted && std::strcmp(c->node->desc, name) == 0) return c;
  return nullptr;
}

Node* findInList(AnimCreatedNode* list, int count, const char* name) {
  for (int i = 1; i < count; ++i)
    if (list[i].node && std::strcmp(list[i].node->desc, name) == 0) return list[i].node;
  return nullptr;
}

Node* findCreated(Animation* a, const char* name) {
  if (Node* n = findInList(a->lights, a->light_count, name)) return n;
  return findInList(a->sound_nodes, a->sound_node_count, name);
}

// Below the trigger, below the root, among the record's own lights and
// sound nodes, then anywhere.
Node* findNamed(Animation* a, const char* name) {
  // The first match wins, so a name that occurs in several trees resolves close to the record
  // before the whole scene is searched. The record's trigger and root must be set first, or their
  // trees are left out.
  if (a->trigger)
    if (Node* n = kwNodeFindDescendant(a->trigger, name)) return n;
  if (a->root)
    if (Node* n = kwNodeFindDescendant(a->root, name)) return n;
  if (Node* n = findCreated(a, name)) return n;
  return kwListFindNode(KW_LIST_ALL, name);
}

// A created light or sound node leaves the world and its parents, then the pool.
void deleteCreated(AnimCreatedNode* list, int count) {
  for (int i = 1; list && i < count; ++i) {
    Node* n = list[i].node;
    if (!n || !kwNodeInUse(n)) continue;
    kwWorldReleaseMember(n);
    kwNodeDetach(n);
    kwNodeFree(n);
    list[i].node = nullptr;
    list[i].in_world = 0;
  }
}

// Each node is stored in its list as soon as it exists, so if a later one cannot be made,
// loadFailed still frees the earlier ones through freeTable. All start inactive and marked as
// outside the world.
int createNodes(Animation* a) {
  for (int i = 1; i < a->light_count; ++i) {
    Node* n = kwLightNew();
    if (!n) return -1;
    a->lights[i].node = n;
    kwNodeSetDescription(n, a->lights[i].name);
    kwNodeSetActive(n, 0);
    a->lights[i].in_world = 0;
  }
  for (int i = 1; i < a->sound_node_count; ++i) {
    Node* n = kwSoundNew();
    if (!n) return -1;
    a->sound_nodes[i].node = n;
    kwNodeSetDescription(n, a->sound_nodes[i].name);
    kwSoundSetName(n, a->sound_nodes[i].name);
    kwNodeSetActive(n, 0);
    a->sound_nodes[i].in_world = 0;
  }
  return 0;
}

// Binds one record; -1 fails the whole load.
int bindRecord(Animation* a, KWListCell** root_cursor, const char* previous_root) {
  // Equally named roots take successive nodes of that name, one per record.
  KWListCell* from = std::strcmp(previous_root, a->root_name) == 0 ? *root_cursor : nullptr;
  // For records with the roots door, door, lamp, door, the second continues after the first one's
  // node, while the fourth starts again at the head because the name before it differed.
  KWListCell* cell = nextExact(from, a->root_name);
  if (!cell) {
    report("Animation root node not found.\n  Animation: %s; Node: %s\n", a->name, a->root_name);
    return -1;
  }
  *root_cursor = cell;
  a->root = kwNodeGetRoot(cell->node);
  if (!a->root) return -1;
  // A copy gives the record nodes of its own, and the flag set with it tells freeRecordNodes to
  // delete that tree. World and camera roots stay shared whatever the flags say.
  if ((qEffAnim.copy_trees || (a->flags & QEFF_ANIM_COPY_TREE)) && a->root->class_type != KW_CLASS_WORLD &&
      a->root->class_type != KW_CLASS_CAMERA) {
    Node* copy = qEffAnimCopyTree(a->root);
    if (!copy) {
      report("ERROR:\n  Copying Animation Node Tree: %s%s\n", a->name);
      return -1;
    }
    a->root = copy;
    a->flags |= QEFF_ANIM_TREE_COPIED;
  }

  // The lights and sound nodes exist before the trigger, which may name one.
  if (createNodes(a) != 0) {
    report("Failed to create the lights and sound nodes of animation %s%s\n", a->name);
    return -1;
  }
  a->trigger = nullptr;
  if (a->trigger_name[0]) {
    // The root's tree comes first, then the record's own lights and sound nodes, then the whole
    // scene. A missing trigger is reported but does not fail the load, unlike a missing root, node
    // or effect.
    a->trigger = kwNodeFindDescendant(a->root, a->trigger_name);
    if (!a->trigger) a->trigger = findCreated(a, a->trigger_name);
    if (!a->trigger) a->trigger = kwListFindNode(KW_LIST_ALL, a->trigger_name);
    if (!a->trigger) report("Animation trigger node not found.\n  Animation: %s; Node: %s\n", a->name, a->trigger_name);
  }
  if (qEffAnimBindNodes(a) != 0) return -1;

  for (int i = 1; i < a->sound_ref_count; ++i) a->sound_refs[i].sound = qSndFind(a->sound_refs[i].name);
  for (int i = 1; i < a->effect_ref_count; ++i) {
    a->effect_refs[i].index = qEffFindEffect(a->effect_refs[i].name);
    if (a->effect_refs[i].index == -1) {
      report("Animation effect not found.\n  Animation: %s; Effect: %s\n", a->name, a->effect_refs[i].name);
      return -1;
    }
  }
  // The table is already complete here, so a prerequisite may name a record that is bound later.
  // One that cannot be resolved leaves its pointer null and the load goes on.
  for (int i = 1; i < a->prereq_count; ++i) {
    AnimPrerequisite& p = a->prereqs[i];
    p.animation = nullptr;
    p.node = nullptr;
    if (p.kind == QEFF_PREREQ_ANIMATION) {
      p.animation = qEffAnimFind(p.name);
    } else if (p.kind == QEFF_PREREQ_NODE) {
      p.node = findNamed(a, p.name);
      if (!p.node)
        report("ACTIVATION_PREREQUISITE error; couldn't find node.\n  Animation: %s; node: %s\n", a->name, p.name);
    }
  }
  for (int i = 1; i < a->child_count; ++i) a->children[i].instance = nullptr;
  return 0;
}

// Serves table records and instances alike. The root is deleted only when it is a copy; otherwise
// it belongs to the scene and just the pointer is dropped.
void freeRecordNodes(Animation* a) {
  qEffAnimClearDamageTrigger(a);
  deleteCreated(a->lights, a->light_count);
  deleteCreated(a->sound_nodes, a->sound_node_count);
  if (a->action_node && kwNodeInUse(a->action_node)) {
    kwNodeSetActionCallback(a->action_node, nullptr);
    kwNodeDetach(a->action_node);
    kwNodeFree(a->action_node);
  }
  a->action_node = nullptr;
  if ((a->flags & QEFF_ANIM_TREE_COPIED) && a->root && kwNodeInUse(a->root)) {
    if (a->flags & QEFF_ANIM_ROOT_ADDED) kwNodeDetach(a->root);
    qEffAnimDeleteTree(a->root);
  }
  a->root = nullptr;
  a->flags &= ~QEFF_ANIM_TREE_COPIED;
}

// Every record, every instance, the nodes made for them, the table.
void freeTable() {
  // Damage handlers come off first: a trigger may be a node another record
  // or instance deletes with its own (a light it made, a copied tree).
  for (int i = 0; qEffAnim.table && i < qEffAnim.count; ++i)
    for (Animation* a = &qEffAnim.table[i]; a; a = a->next_instance) qEffAnimClearDamageTrigger(a);
  for (int i = 0; qEffAnim.table && i < qEffAnim.count; ++i) {
    Animation* a = &qEffAnim.table[i];
    for (Animation* inst = a->next_instance; inst;) {
      Animation* next = inst->next_instance;
      freeRecordNodes(inst);
      qEffAnimFreeRecordLists(inst);
      qUtlFree(inst);
      inst = next;
    }
    a->next_instance = nullptr;
    // Nodes go before lists, since freeRecordNodes still reads the record's light and sound node
    // lists.
    freeRecordNodes(a);
    qEffAnimFreeRecordLists(a);
  }
  qUtlFree(qEffAnim.table);
  qUtlFree(qEffAnim.messages);
  // Null pointers and zero counts leave a further call nothing to walk; qEffAnimLoad calls this
  // even when no table exists.
  qEffAnim.table = nullptr;
  qEffAnim.messages = nullptr;
  qEffAnim.count = qEffAnim.message_count = 0;
}

int loadFailed(const char* reason) {
  qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to load animations from %s: %s\n", qEffAnim.file, reason);
  freeTable();
  return -1;
}

}  // namespace

// A refused path leaves the earlier file name in place. The buffer is one byte longer than the
// limit, so a path of exactly that length fits with its terminator.
int qEffAnimSetFile(const char* path) {
  if (!path) return -1;
  if (std::strlen(path) > QEFF_ANIM_FILE_NAME_MAX) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Animation QBD filename too long: %s\n", path);
    return -1;
  }
  qUtlStringCopy(qEffAnim.file, path, sizeof qEffAnim.file);
  return 0;
}

void qEffSetWorld(Node* world) { qEffAnim.world = world; }
Node* qEffGetWorld() { return qEffAnim.world; }
void qEffSetCopyNodeTrees(int on) { qEffAnim.copy_trees = on; }
void qEffSetAnimEnabled(int on) { qEffAnim.enabled = on; }
int qEffAnimIsLoaded() { return qEffAnim.loaded; }

int qEffAnimBindNodes(Animation* a) {
  for (int i = 1; i < a->node_state_count; ++i) {
    a->node_states[i].node = findNamed(a, a->node_states[i].name);
    if (!a->node_states[i].node) {
      report("Animation node not found.\n  Animation: %s; Node: %s\n", a->name, a->node_states[i].name);
      return -1;
    }
  }
  for (int i = 1; i < a->node_ref_count; ++i) {
    a->node_refs[i].node = findNamed(a, a->node_refs[i].name);
    if (!a->node_refs[i].node) {
      report("Animation node not found.\n  Animation: %s; Node: %s\n", a->name, a->node_refs[i].name);
      return -1;
    }
  }
  return 0;
}

int qEffAnimLoad() {
  if (!qEffAnim.enabled || !qEffAnim.file[0]) return -1;
  std::vector<uint8_t> bytes;
  // The file is read before the old table is freed, so a failed read leaves the records of an
  // earlier load in place.
  if (!platReadFile(qEffAnim.file, bytes)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to open animation file %s\n", qEffAnim.file);
    qErrFileFault(qEffAnim.file, "the animation file is missing");
    return -1;
  }
  freeTable();
  AnimFileImage image;
  std::string error;
  if (qEffAnimDecode(bytes, &image, &error) != 0) {
    qErrFileFault(qEffAnim.file, ("the animation file is damaged: " + error).c_str());
    return loadFailed(error.c_str());
  }
  // A source that is still there but changed since the compile refuses the
  // whole file; a missing one (a shipped build) does not.
  for (const AnimSource& s : image.sources) {
    int64_t seconds = 0;
    if (platFileModTime(s.path.c_str(), &seconds) && static_cast<uint32_t>(seconds) != s.mtime) {
      std::string reason = "the source changed since it was compiled: " + s.path;
      // The image still owns its table here, where freeTable cannot reach it. The reason is built
      // beforehand because s refers into the image.
      qEffAnimFreeImage(&image);
      return loadFailed(reason.c_str());
    }
  }
  AnimGlobalBlock& g = qEffAnim.global;
  g.viewer_position_set = image.global.viewer_position_set;
  g.viewer_zones_set = image.global.viewer_zones_set;
  g.viewer_position = image.global.viewer_position;
  std::memcpy(g.viewer_zones, image.global.viewer_zones, sizeof g.viewer_zones);
  g.time_budget = image.global.time_budget;
  qEffAnim.table = image.table;
  qEffAnim.count = image.count;
  qEffAnim.messages = image.messages;
  qEffAnim.message_count = image.message_count;
  // The state owns both arrays from here on and freeTable releases them, so the image gives up its
  // pointers.
  image.table = nullptr;
  image.messages = nullptr;
  for (int i = 0; i < qEffAnim.message_count; ++i)
    qEffAnim.messages[i].id = QLocLookupID(qEffAnim.messages[i].text);

  KWListCell* root_cursor = nullptr;
  const char* previous_root = "";
  for (int i = 1; i < qEffAnim.count; ++i) {
    Animation* a = &qEffAnim.table[i];
    a->next_instance = nullptr;
    a->action_node = nullptr;
    // What a writer held at run time never says what this load made.
    a->flags &= ~(QEFF_ANIM_TREE_COPIED | QEFF_ANIM_ROOT_ADDED | QEFF_ANIM_RESTORING);
    if (a->state == QEFF_ANIM_INVALID) continue;
    // Bad events cost only this one record, while a root, node or effect that cannot be found
    // drops the whole file.
    if (qEffAnimCheckEvents(a, qEffAnim.count, qEffAnim.message_count, &error) != 0) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Corrupt animation:\n  Animation: %s; %s\n", a->name, error.c_str());
      a->state = QEFF_ANIM_INVALID;
      continue;
    }
    if (bindRecord(a, &root_cursor, previous_root) != 0) return loadFailed("a name of the file is not in the scene");
    // Only bound records get here, so an invalid one between two records with the same root name
    // does not break their run.
    previous_root = a->root_name;
  }
  return 0;
}

// The file is loaded once. A further call keeps the table and its action nodes, but saves the node
// states, resets the records and starts the load-triggered ones again. The result is 0 even when
// some records turn out invalid.
int qEffAnimLoadAll(const char*) {
  if (!qEffAnim.loaded) {
    if (qEffAnimLoad() != 0) return -1;
    qEffAnim.loaded = 1;
  }
  for (int i = 1; i < qEffAnim.count; ++i) {
    Animation* a = &qEffAnim.table[i];
    if (a->state == QEFF_ANIM_INVALID) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Corrupt animation loaded:\n  Animation: %s\n", a->name);
      continue;
    }
    if (!a->action_node && !qEffAnimCreateActionNode(a)) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Failed to create the action node of animation %s\n", a->name);
      a->state = QEFF_ANIM_INVALID;
      continue;
    }
    // Saved ahead of the reset, so the stored values are those the nodes hold at this point, not
    // what a reset leaves.
    qEffAnimSaveNodeStates(a);
    qEffAnimSetDamageTrigger(a);
    _qEffAnimReset(a, nullptr, 0);
  }
  // A separate loop, so that an animation started on load finds the valid records after it in the
  // table already saved and reset.
  for (int i = 1; i < qEffAnim.count; ++i) {
    Animation* a = &qEffAnim.table[i];
    if (a->state != QEFF_ANIM_INVALID && a->trigger_kind == QEFF_TRIGGER_ON_LOAD) _qEffAnimActivate(a, nullptr, 0, 0, 0);
  }
  return 0;
}

// The file name, world and switches survive, so qEffAnimLoadAll can load again; qEffAnimResetState
// clears those too.
void qEffAnimFreeAll() {
  freeTable();
  qEffAnim.loaded = 0;
}

Animation* qEffAnimFind(const char* name) {
  if (!name) return nullptr;
  for (int i = 1; i < qEffAnim.count; ++i)
    if (std::strcmp(qEffAnim.table[i].name, name) == 0) return &qEffAnim.table[i];
  return nullptr;
}

// Pass null first, then each result in turn. With after at entry 3 the search starts at 4; null or
// a pointer outside the table starts it at 1.
Animation* qEffAnimNextWithCallback(Animation* after) {
  int i = 1;
  if (after && qEffAnim.table && after >= qEffAnim.table && after < qEffAnim.table + qEffAnim.count)
    i = static_cast<int>(after - qEffAnim.table) + 1;
  for (; i < qEffAnim.count; ++i)
    if (qEffAnim.table[i].flags & QEFF_ANIM_WANTS_CALLBACK) return &qEffAnim.table[i];
  return nullptr;
}

Node* qEffAnimGetNode(Animation* animation) { return animation ? animation->root : nullptr; }
Animation* qEffAnimTable() { return qEffAnim.table; }
int qEffAnimCount() { return qEffAnim.count; }
const AnimMessage* qEffAnimMessage(int index) {
  return index >= 0 && index < qEffAnim.message_count ? &qEffAnim.messages[index] : nullptr;
}
int qEffAnimMessageCount() { return qEffAnim.message_count; }

Node* qEffAnimCreateActionNode(Animation* a) {
  Node* n = kwObject3DNew();
  if (!n) return nullptr;
  char desc[KW_NODE_DESC_SIZE];
  std::snprintf(desc, sizeof desc, "_%s", a->name);
  kwNodeSetDescription(n, desc);
  kwNodeSetActionPriority(n, a->action_priority < KW_ACTION_PRIORITIES ? a->action_priority : KW_ACTION_PRIORITIES - 1);
  n->environment_data = a;
  a->action_node = n;
  return n;
}

void qEffAnimSaveNodeStates(Animation* a) {
  for (int i = 1; i < a->node_state_count; ++i) {
    AnimNodeState& s = a->node_states[i];
    if (!s.node) continue;
    s.active = (s.node->flags & KW_ACTIVE) ? 1 : 0;
    if (s.node->class_type != KW_CLASS_OBJECT3D || !s.node->class_data) continue;
    const Object3D* o = static_cast<const Object3D*>(s.node->class_data);
    s.matrix_mode = (o->object_flags & KW_OBJ_MATRIX_GIVEN) ? 1 : 0;
    // matrix_mode tells how values is laid out. With a matrix it holds the nine entries of r row
    // by row and then the translation, so row 1, column 2 lands in values[5]. Otherwise it holds
    // translation, rotation and scale, three each, and entries 9 to 11 are not written.
    if (s.matrix_mode) {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.values[r * 3 + c] = o->matrix.r[r][c];
      s.values[9] = o->matrix.t.x;
      s.values[10] = o->matrix.t.y;
      s.values[11] = o->matrix.t.z;
    } else {
      const float v[9] = {o->matrix.t.x, o->matrix.t.y, o->matrix.t.z, o->rotate.x, o->rotate.y,
                          o->rotate.z,   o->scale.x,    o->scale.y,    o->scale.z};
      std::memcpy(s.values, v, sizeof v);
    }
  }
}

// The table must go first, because assigning a fresh state overwrites the pointers needed to free
// it.
void qEffAnimResetState() {
  freeTable();
  qEffAnim = QEffAnimState{};
}

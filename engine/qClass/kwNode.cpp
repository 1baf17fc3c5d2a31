// The node pool: one array of records made at start, a free list threaded
// through free_link, and the per-node setters.
#include "qClass/kwNode.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "qClass/kClsFile.h"
#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwState.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

// Hands out scene nodes from a fixed array of records, taking them from and returning them to a
// free list, and changes their flags, zone, model and action callback. The index list in free_link
// says which record comes next, while the separate taken array alone says which records are live.
// Creation puts a node on the all-nodes list; deletion takes it off its lists, then releases it at
// once or after a running list walk. The pool, its size, free head and count live in kwState, so
// the size has to be chosen before initialisation, and shutdown resets them all.
KWState& K = kwState;


// Works on integer addresses, so null, foreign and misaligned pointers all give -1 without being
// dereferenced. A pointer two whole records past the base gives 2; one four bytes further leaves a
// remainder and gives -1.
int indexOf(const Node* node) {
  if (!K.nodes || !node) return -1;
  auto base = reinterpret_cast<uintptr_t>(K.nodes);
  auto p = reinterpret_cast<uintptr_t>(node);
  if (p < base) return -1;
  uintptr_t offset = p - base;
  if (offset % sizeof(Node) != 0) return -1;
  uintptr_t index = offset / sizeof(Node);
  return index < static_cast<uintptr_t>(K.size) ? static_cast<int>(index) : -1;
}

// A model counts as a link too: a node that still holds graphics_data can be neither deleted nor
// released until the model is detached.
bool stillLinked(const Node* node) { return node->child_count || node->parent_count || node->graphics_data; }

// Frees what a record owns: the link arrays and the class record, after the
// class has let go of what the record holds elsewhere.
void freeOwned(Node* node) {
  if (node->class_data) {
    // The class hook runs while class_data and both link arrays still exist, so it can read them;
    // the frees below must stay after it.
    const KWClassOps* ops = kwClassGetOps(node->class_type);
    if (ops->release) ops->release(node);
  }
  qUtlFree(node->children);
  node->children = nullptr;
  node->child_count = 0;
  qUtlFree(node->parents);
  node->parents = nullptr;
  node->parent_count = 0;
  if (node->class_data) {
    qUtlFree(node->class_data);
    node->class_data = nullptr;
    // Back to a plain node, so no later lookup takes the record for a class whose data is gone.
    node->class_type = KW_CLASS_NODE;
  }
}

int setFlag(Node* node, uint32_t bit, int on) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (on)
    node->flags |= bit;
  else
    node->flags &= ~bit;
  return KW_OK;
}

// Keeps one rule: a node sits on the action list of its priority exactly while it has a callback.
// Null to a function adds it, a function to null removes it, and one function to another only
// swaps the pointer, so its place in the list stays.
int setCallback(Node* node, KWActionCallback fn, bool append) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  int priority = node->action_priority;
  // The priority doubles as the list number, and the list functions do not test their range, so it
  // is tested here, even when the callback is being cleared.
  if (priority < 0 || priority >= KW_ACTION_PRIORITIES) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Action priority %d out of range for node %s.", priority,
               node->desc);
    return KW_REFUSED;
  }
  if (!node->action_callback && fn) {
    if (append)
      kwListAddLast(priority, node);
    else
      kwListAddFirst(priority, node);
  } else if (node->action_callback && !fn) {
    kwListRemove(priority, node);
  }
  node->action_callback = fn;
  return KW_OK;
}

// Every node deleted; what the deletion refuses (plain nodes, nodes held by
// outside parents) is torn down, so that nothing the pool owned outlives it.
void tearDownNodes() {
  // Only contents are torn down here; taken, the free list and the count are left stale, and both
  // callers rebuild or clear them afterwards.
  if (!K.nodes) return;
  kwListDeleteAll(KW_LIST_ALL);
  const KWModelLibrary* models = kwGetModelLibrary();
  for (int i = 0; i < K.size; ++i) {
    if (!K.taken[static_cast<size_t>(i)]) continue;
    Node* node = &K.nodes[i];
    // Runs before the model and the owned arrays go, so whoever is notified still sees a complete
    // record.
    kwNotifyRelease(node);
    if (node->graphics_data && models->release) models->release(node->graphics_data);
    node->graphics_data = nullptr;
    // Link arrays are dropped without unlinking the node at the other end. That is sound only
    // because every live record goes in the same loop.
    freeOwned(node);
  }
  kwListResetAll();
}

}  // namespace

// Takes the caller's file and line, so the report points at the operation that was given the null
// node.
int kwReportNullNode(const char* file, int line) {
  qErrReport(QERR_INTERNAL, file, line, "Null node pointer.");
  return KW_NULL;
}

int kwReportNullClassData(const char* file, int line) {
  qErrReport(QERR_INTERNAL, file, line, "Null class data pointer");
  return KW_NULL;
}

int kwReportBadClass(const char* file, int line, int wanted, int found) {
  qErrReport(QERR_INTERNAL, file, line, "Bad Class Found.\n Wanted (%d)\n Found (%d)", wanted, found);
  return KW_WRONG_CLASS;
}

// The tests run in a fixed order, null node, class, then record, because each later one reads
// through what the earlier one established. result may be null when the caller needs only the
// pointer.
void* kwNodeClassRecord(Node* node, int class_type, int* result, const char* file, int line) {
  int r = KW_OK;
  if (!node)
    r = kwReportNullNode(file, line);
  else if (node->class_type != class_type)
    r = kwReportBadClass(file, line, class_type, node->class_type);
  else if (!node->class_data)
    r = kwReportNullClassData(file, line);
  if (result) *result = r;
  return r == KW_OK ? node->class_data : nullptr;
}

void kwSetNodeArraySize(int count) {
  // Size 0 means not chosen yet. Initialisation fills in the default, so from then on this refuses
  // until shutdown puts the size back to 0.
  if (K.size) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting node array size; size already set to %d.", K.size);
    return;
  }
  if (count < 1 || count > KW_MAX_NODE_ARRAY_SIZE) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Error setting node array size; %d is out of range.", count);
    return;
  }
  K.size = count;
}

void kwSetSaveEnable(int on) { K.save_enable = on; }

int kwNodeArrayInit() {
  // A second start-up keeps the pool: making a new one would orphan every node.
  if (K.nodes) return 0;
  if (!K.size) K.size = KW_DEFAULT_NODE_ARRAY_SIZE;
  K.nodes = static_cast<Node*>(qUtlCalloc(K.size, static_cast<int>(sizeof(Node))));
  // Chains the records in index order: with a size of 3 the links are 1, 2 and the end mark, and
  // the first node made is record 0.
  for (int i = 0; i < K.size; ++i)
    K.nodes[i].free_link = (i + 1 < K.size) ? static_cast<uint32_t>(i + 1) : KW_FREE_LINK_END;
  K.taken.assign(static_cast<size_t>(K.size), 0);
  K.free_head = 0;
  K.in_use = 0;
  if (K.save_enable) kwRegisterSaveChunk();
  K.initialized = 1;
  return 0;
}

int kwIsInitialized() { return K.initialized; }

int kwDeleteAllNodes() {
  kwListDeleteAll(KW_LIST_ALL);
  return 0;
}

int kwNodeArrayShutdown() {
  // Needs the record array and the lists, so it comes first; it also returns the list cells to
  // their pool, which the next call frees.
  tearDownNodes();
  kwListCellPoolFree();
  qUtlFree(K.nodes);
  K.nodes = nullptr;
  K.taken.clear();
  K.size = 0;
  K.in_use = 0;
  // A negative head is what kwNodeNew reads as a full pool, so it refuses instead of indexing the
  // array that is gone.
  K.free_head = -1;
  kClsClearFileName();
  K.initialized = 0;
  return 0;
}

void kwNodeArrayEmpty(int count) {
  if (!K.nodes) {
    if (count <= 0) return;
    // The size only ever grows here: a larger size chosen earlier is kept, and a smaller count is
    // met by it.
    if (K.size < count) K.size = count;
    kwNodeArrayInit();
    return;
  }
  tearDownNodes();
  if (K.size < count) {
    // The array may move, which invalidates every node pointer held anywhere. The teardown above
    // therefore has to come before it.
    K.nodes = static_cast<Node*>(qUtlRealloc(K.nodes, count * static_cast<int>(sizeof(Node))));
    K.size = count;
  }
  // Clears the old records along with any read marks in free_link, which an ordinary release would
  // have kept.
  std::memset(static_cast<void*>(K.nodes), 0, static_cast<size_t>(K.size) * sizeof(Node));
  for (int i = 0; i < K.size; ++i)
    K.nodes[i].free_link = (i + 1 < K.size) ? static_cast<uint32_t>(i + 1) : KW_FREE_LINK_END;
  K.taken.assign(static_cast<size_t>(K.size), 0);
  K.free_head = 0;
  K.in_use = 0;
}

void kwNodeArrayAdopt(const std::vector<uint8_t>& taken, int free_head) {
  K.in_use = 0;
  for (int i = 0; i < K.size; ++i) {
    // Records beyond the end of taken count as free: for a pool of 5 and taken of 1, 0, 1, records
    // 3 and 4 are free and in_use becomes 2. The free head is stored as given, and no node is put
    // on a list here.
    K.taken[static_cast<size_t>(i)] = static_cast<size_t>(i) < taken.size() && taken[static_cast<size_t>(i)];
    K.in_use += K.taken[static_cast<size_t>(i)];
  }
  K.free_head = free_head;
}

int kClsInit() { return 0; }
int kwShutdown() {
  // The teardown still calls the installed class and model tables, so the state that holds them is
  // cleared only afterwards.
  int result = kwNodeArrayShutdown();
  kwClearState();
  return result;
}

int kwNodeArraySize() { return K.size; }
Node* kwNodeArray() { return K.nodes; }
int kwNodeCountInUse() { return K.in_use; }
int kwNodeFreeHead() { return K.free_head; }

// Asks the taken array, not free_link, because a live record keeps the old link value it had while
// free.
int kwNodeInUse(const Node* node) {
  int index = indexOf(node);
  return index >= 0 && K.taken[static_cast<size_t>(index)];
}

int kwNodeToIndex(const Node* node) { return indexOf(node); }

int kwNodeToIndexIfUsed(const Node* node) {
  int index = indexOf(node);
  return index >= 0 && (node->free_link & KW_FREE_LINK_READ_MARK) ? index : -1;
}

Node* kwNodeFromIndex(int index) { return K.nodes && index >= 0 && index < K.size ? &K.nodes[index] : nullptr; }

Node* kwNodeNew() {
  if (K.free_head < 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "kwNodeNew(): Kelvo node buffer is full:\n");
    return nullptr;
  }
  Node* node = &K.nodes[K.free_head];
  // Saved because the reset below zeroes the whole record; it is put back so that the bits above
  // the link survive reuse.
  uint32_t link = node->free_link;
  uint32_t next = link & KW_FREE_LINK_MASK;
  K.free_head = next == KW_FREE_LINK_END ? -1 : static_cast<int>(next);
  *node = Node{};
  node->free_link = link;
  K.taken[static_cast<size_t>(node - K.nodes)] = 1;
  ++K.in_use;
  kwListAddFirst(KW_LIST_ALL, node);
  node->flags = KW_NEW_NODE_FLAGS;
  node->action_priority = 1;
  node->cell_col = -1;
  node->cell_row = -1;
  node->zone_id = 255;
  qUtlStringCopy(node->desc, "Default_node_name", KW_NODE_DESC_SIZE);
  node->damage_handler = nullptr;
  return node;
}

// Gives the record back at once, without touching the lists. A caller must have taken the node off
// them first, as kwNodeDelete does, or their cells would point at a free record.
int kwNodeRelease(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (!kwNodeInUse(node)) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "kwNodeRelease(): node is not a record in use.");
    return KW_REFUSED;
  }
  if (stillLinked(node)) return KW_REFUSED;
  kwNotifyRelease(node);
  kwChildIndexNodeReleased(node);
  freeOwned(node);
  uint32_t head = K.free_head < 0 ? KW_FREE_LINK_END : static_cast<uint32_t>(K.free_head);
  // Only the low 24 bits are replaced. Releasing record 7 while the head is 3 stores 3 in its link
  // and makes 7 the head, so the next new node reuses record 7.
  node->free_link = (node->free_link & ~KW_FREE_LINK_MASK) | head;
  int index = static_cast<int>(node - K.nodes);
  K.free_head = index;
  K.taken[static_cast<size_t>(index)] = 0;
  --K.in_use;
  return KW_OK;
}

int kwNodeDelete(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // Refused before anything changes: a node taken off its lists and then kept
  // by a refused release would be in use on no list, lost to every walk.
  if (!kwNodeInUse(node) || stillLinked(node)) return KW_REFUSED;
  node->flags &= ~KW_NEEDS_UPDATE;
  kwNodeRemoveFromLists(node);
  // Non-zero means a walk is running and may still stand on a cell of this node, so the record
  // stays in use until the deferred release. KW_OK therefore does not promise that the record is
  // already free.
  if (kwListPurgeDeleted())
    kwListDeferFree(node);
  else
    kwNodeRelease(node);
  return KW_OK;
}

int kwNodeDeleteGeneric(Node* node) { return kwNodeDelete(node); }

// Deletes by class: the class's own free_node when it has one, else the generic deletion. Plain
// nodes are reported and refused, and a node with parents must be unlinked first.
int kwNodeFree(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (node->parent_count) return KW_REFUSED;
  if (node->class_type <= KW_CLASS_NODE || node->class_type >= KW_CLASS_COUNT) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR: Unrecognized node class type for node: %s\n", node->desc);
    return KW_REFUSED;
  }
  const KWClassOps* ops = kwClassGetOps(node->class_type);
  return ops->free_node ? ops->free_node(node) : kwNodeDeleteGeneric(node);
}

int kwNodeSetDescription(Node* node, const char* text) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  qUtlStringCopy(node->desc, text, KW_NODE_DESC_SIZE);
  return KW_OK;
}

int kwNodeSetActive(Node* node, int value) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  switch (node->class_type) {
    case KW_CLASS_SOUND: {
      const KWClassOps* ops = kwClassGetOps(KW_CLASS_SOUND);
      // A sound with a hook leaves the whole change to it, flag included; without one it is
      // treated like the classes below.
      if (ops->set_active) return ops->set_active(node, value);
      [[fallthrough]];
    }
    case KW_CLASS_CAMERA:
    case KW_CLASS_WORLD:
    case KW_CLASS_OBJECT3D:
    case KW_CLASS_LOD:
    case KW_CLASS_LIGHT:
      // Values other than 0 and 1 leave the flag as it is and still return KW_OK.
      if (value == 1) node->flags |= KW_ACTIVE;
      if (value == 0) node->flags &= ~KW_ACTIVE;
      return KW_OK;
    default:
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 "kwNodeSetActive(): Unrecognized node class type:\n  node = %s class_type = %d\n", node->desc,
                 node->class_type);
      return KW_WRONG_CLASS;
  }
}

int kwNodeSetAltitudeSurface(Node* node, int on) { return setFlag(node, KW_ALTITUDE_SURFACE, on); }
int kwNodeSetIntersectSurface(Node* node, int on) { return setFlag(node, KW_INTERSECT_SURFACE, on); }
int kwNodeSetIntersectBBox(Node* node, int on) { return setFlag(node, KW_INTERSECT_BBOX, on); }
int kwNodeSetProximity(Node* node, int on) { return setFlag(node, KW_PROXIMITY, on); }
int kwNodeSetLandmark(Node* node, int on) { return setFlag(node, KW_LANDMARK, on); }
int kwNodeSetCanModify(Node* node, int on) { return setFlag(node, KW_CAN_MODIFY, on); }
int kwNodeSetClipTo(Node* node, int on) { return setFlag(node, KW_CLIP_TO, on); }
int kwNodeSetOverwrite(Node* node, int on) { return setFlag(node, KW_OVERWRITE, on); }

int kwNodeSetDIZoneCheck(Node* node, int on) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (!on) node->flags &= ~KW_DI_ZONE_CHECK;
  return KW_OK;
}

int kwNodeSetZone(Node* node, int zone) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // Only the low byte is kept: 256 becomes 0, and -1 becomes 255, which stands for every zone.
  node->zone_id = static_cast<uint8_t>(zone & 0xFF);
  return KW_OK;
}

int kwNodeGetZone(Node* node, int* out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (out) *out = node->zone_id;
  return KW_OK;
}

int kwNodeSetGraphics(Node* node, Model3D* model) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  const KWModelLibrary* ops = kwGetModelLibrary();
  if (node->graphics_data && ops->release) ops->release(node->graphics_data);
  node->graphics_data = model;
  if (model) {
    if (ops->add_ref) ops->add_ref(model);
    if (ops->bounds) ops->bounds(model, node->graphics_bbox);
    node->flags |= KW_GRAPHICS_BBOX_VALID;
  } else {
    node->flags &= ~KW_GRAPHICS_BBOX_VALID;
  }
  // Queued for attaching and detaching alike, since the node's bounds depend on the model in both
  // cases.
  kwNodeQueueUpdate(node, KW_UPDATE_GRAPHICS_BBOX);
  return KW_OK;
}

int kwNodeDropModel(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  // Kept in a local because the detach below nulls the field, and the count can be read only after
  // this node's reference is gone. With two holders the count falls to 1 and the model stays.
  Model3D* model = node->graphics_data;
  if (!model) return KW_OK;
  int r = kwNodeSetGraphics(node, nullptr);
  if (r) return r;
  const KWModelLibrary* models = kwGetModelLibrary();
  if (models->ref_count && models->free_model && models->ref_count(model) == 0) return models->free_model(model);
  return KW_OK;
}

int kwNodeGetGraphics(Node* node, Model3D** out) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (out) *out = node->graphics_data;
  return KW_OK;
}

int kwNodeSetActionCallback(Node* node, KWActionCallback fn) { return setCallback(node, fn, false); }
int kwNodeAppendActionCallback(Node* node, KWActionCallback fn) { return setCallback(node, fn, true); }

// Moves a node with a callback to the front of its new list; without a callback only the number
// changes. An out-of-range priority is stored too and leaves the node on no action list, which is
// why the old value is tested before the removal.
int kwNodeSetActionPriority(Node* node, int priority) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (node->action_callback) {
    int old = node->action_priority;
    if (old >= 0 && old < KW_ACTION_PRIORITIES) kwListRemove(old, node);
    if (priority >= 0 && priority < KW_ACTION_PRIORITIES) kwListAddFirst(priority, node);
  }
  node->action_priority = priority;
  return KW_OK;
}

// Node lists over pooled cells, marking during walks, the purge after them,
// the per-frame world step and the searches by name.
#include "qClass/kwList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwTransform.h"
#include "qClass/kwState.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"

// Holds nodes on doubly linked lists of pooled cells and runs the frame step over them. Taking a
// node off a list just marks its cell; the purge unlinks marked cells, and does nothing while the
// walk flag is 0. A walk clears that flag, so the cells under it stay linked whatever callbacks
// and steps remove, then restores the saved value and purges. Nodes whose release was deferred are
// let go after the purge of the lists. Nodes with pending changes gather on the update list, which
// is flushed after each round of sequence and animate steps.
KWNodeList kwNodeLists[KW_LIST_COUNT];

namespace {

KWState& K = kwState;


void linkFirst(KWNodeList& list, KWListCell* cell) {
  cell->prev = nullptr;
  cell->next = list.head;
  if (list.head)
    list.head->prev = cell;
  else
    list.tail = cell;
  list.head = cell;
}

void linkLast(KWNodeList& list, KWListCell* cell) {
  cell->next = nullptr;
  cell->prev = list.tail;
  if (list.tail)
    list.tail->next = cell;
  else
    list.head = cell;
  list.tail = cell;
}

void unlink(KWNodeList& list, KWListCell* cell) {
  if (cell->prev)
    cell->prev->next = cell->next;
  else
    list.head = cell->next;
  if (cell->next)
    cell->next->prev = cell->prev;
  else
    list.tail = cell->prev;
  // The search and kwListDeleteAll remember a cell between steps. If it is this one they move on,
  // or they would continue from a cell already back in the pool.
  if (K.search_cursor == cell) K.search_cursor = cell->next;
  if (K.delete_next == cell) K.delete_next = cell->next;
}

void markCell(KWNodeList* list, KWListCell* cell) {
  cell->deleted = 1;
  // The count lets the purge stop early. A caller that found no owning list passes null.
  if (list) ++list->deleted_count;
}

// The list a cell is linked into, found through its head.
KWNodeList* listOf(KWListCell* cell) {
  if (!cell) return nullptr;
  while (cell->prev) cell = cell->prev;
  for (KWNodeList& l : kwNodeLists)
    if (l.head == cell) return &l;
  // Reached when the first cell heads none of the lists.
  return nullptr;
}

bool isWorld(const Node* node) { return node->class_type == KW_CLASS_WORLD; }

// A node joining the update list drags its non-world ancestors after it, so
// that their children boxes are recomputed in the same flush.
void queueAncestors(Node* node) {
  // Set before climbing, so that a node met again over another path is not queued twice.
  node->flags |= KW_ON_UPDATE_LIST;
  for (int i = 0; i < node->parent_count; ++i) {
    Node* parent = node->parents[i];
    // kwListAddLast comes back to this function for the parent, so the climb goes on by itself
    // until it meets worlds, roots or nodes already listed.
    if (!isWorld(parent) && !(parent->flags & KW_ON_UPDATE_LIST)) kwListAddLast(KW_LIST_UPDATE, parent);
  }
}

KWListCell* newCellFor(Node* node) {
  KWListCell* cell = kwListCellNew();
  cell->node = node;
  return cell;
}

// Walks a class list under a cleared walk flag, as the sequence and animate steps do.
int stepClassList(int list, int class_type, bool active_only) {
  // Saved rather than assumed to be 1: inside an outer walk it is already 0 and must stay 0
  // afterwards, or the inner purge would free cells the outer walk stands on.
  int saved = K.walk;
  K.walk = 0;
  const KWClassOps* ops = kwClassGetOps(class_type);
  // The next link is read after the step, so a cell appended during the walk is still reached,
  // while one put at the head is not.
  for (KWListCell* cell = kwNodeLists[list].head; cell; cell = cell->next) {
    if (cell->deleted) continue;
    if (active_only && !(cell->node->flags & KW_ACTIVE)) continue;
    if (ops->step) ops->step(cell->node);
  }
  K.walk = saved;
  kwListPurgeDeleted();
  return 0;
}

bool matchPrefix(const char* desc, const char* text, int len) {
  return std::strncmp(desc, text, static_cast<size_t>(len)) == 0;
}

bool matchExact(const char* desc, const char* text, int) { return std::strcmp(desc, text) == 0; }

// A star stands for exactly one digit: "door**" matches "door07" but neither "door7", which is
// shorter, nor "door0a".
bool matchPattern(const char* desc, const char* text, int len) {
  if (static_cast<int>(std::strlen(desc)) != len) return false;
  for (int i = 0; i < len; ++i) {
    if (text[i] == '*') {
      if (desc[i] < '0' || desc[i] > '9') return false;
    } else if (desc[i] != text[i]) {
      return false;
    }
  }
  return true;
}

// The nodes one update has reached, each once: in a graph where nodes have
// several parents, the paths up or down multiply with every level.
struct KWUpdateVisits {
  std::unordered_set<Node*> updated;
  // Kept apart from updated: a node already updated as somebody's child must still pass the change
  // on to its own parents.
  std::unordered_set<Node*> climbed;
};

// Children come first because the node's box is built from theirs. Following listed children is
// enough, since queueing a node also lists its ancestors up to the worlds.
void updateSubtree(Node* node, KWUpdateVisits* visits) {
  if (!visits->updated.insert(node).second) return;
  // Updating a child may move it between a world and its cells, which rewrites
  // the children array under us.
  std::vector<Node*> children(node->children, node->children + node->child_count);
  for (Node* child : children)
    if (child->flags & KW_ON_UPDATE_LIST) updateSubtree(child, visits);
  kwNodeUpdate(node);
  // This marks the cell; KW_ON_UPDATE_LIST stays set until the purge unlinks it.
  kwListRemove(KW_LIST_UPDATE, node);
}

void updateUp(Node* node, KWUpdateVisits* visits) {
  if (!visits->climbed.insert(node).second) return;
  updateSubtree(node, visits);
  // Copied after the update, which may itself have changed the parents, and before the climb,
  // which may change them again.
  std::vector<Node*> parents(node->parents, node->parents + node->parent_count);
  for (Node* parent : parents)
    if (!isWorld(parent)) updateUp(parent, visits);
  if (K.walk) kwListPurgeDeleted();
}

void freeCells(KWListCell* cell) {
  while (cell) {
    // Read before the free, which reuses the next link to chain the cell into the pool.
    KWListCell* next = cell->next;
    kwListCellFree(cell);
    cell = next;
  }
}

}  // namespace

KWListCell* kwListCellNew() {
  // Recycled cells are used before new memory is asked for. Their links still point into the pool,
  // which is why the cell is reset before it is handed out.
  KWListCell* cell = K.free_cells;
  if (cell)
    K.free_cells = cell->next;
  else
    cell = static_cast<KWListCell*>(qUtlCalloc(1, static_cast<int>(sizeof(KWListCell))));
  *cell = KWListCell{};
  if (++K.cells_in_use > K.cells_peak) K.cells_peak = K.cells_in_use;
  return cell;
}

void kwListCellFree(KWListCell* cell) {
  if (!cell) return;
  cell->node = nullptr;
  cell->prev = nullptr;
  cell->next = K.free_cells;
  K.free_cells = cell;
  --K.cells_in_use;
}

// Frees the memory of pooled cells alone. Cells still on lists are untouched, so kwListResetAll
// has to come first if they are to go too.
void kwListCellPoolFree() {
  while (K.free_cells) {
    KWListCell* next = K.free_cells->next;
    qUtlFree(K.free_cells);
    K.free_cells = next;
  }
}

int kwListCellsInUse() { return K.cells_in_use; }
int kwListCellsPeak() { return K.cells_peak; }

// Does not look for an existing cell, so the caller must know the node is not on the list; for the
// update list KW_ON_UPDATE_LIST tells.
int kwListAddFirst(int list, Node* node) {
  linkFirst(kwNodeLists[list], newCellFor(node));
  if (list == KW_LIST_UPDATE) queueAncestors(node);
  return 0;
}

int kwListAddLast(int list, Node* node) {
  linkLast(kwNodeLists[list], newCellFor(node));
  if (list == KW_LIST_UPDATE) queueAncestors(node);
  return 0;
}

// Answers 1 for an empty list, but 0 for a node that was not found. One live cell is marked per
// call, so a node listed twice needs two calls.
int kwListRemove(int list, Node* node) {
  KWNodeList& l = kwNodeLists[list];
  if (!l.head) return 1;
  for (KWListCell* cell = l.head; cell; cell = cell->next) {
    if (cell->node == node && !cell->deleted) {
      markCell(&l, cell);
      l.has_deleted = 1;
      break;
    }
  }
  return 0;
}

int kwNodeRemoveFromLists(Node* node) {
  int class_list = kwClassList(node->class_type);
  if (class_list >= 0)
    kwListRemove(class_list, node);
  else if (node->class_type < KW_CLASS_CAMERA || node->class_type >= KW_CLASS_COUNT)
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s: Line %d: Unknown class type while deleting node from lists.\n",
               __FILE__, __LINE__);
  if (node->flags & KW_ON_UPDATE_LIST) kwListRemove(KW_LIST_UPDATE, node);
  // The priority doubles as the list number, hence the range test before it is used as an index.
  if (node->action_callback && node->action_priority >= 0 && node->action_priority < KW_ACTION_PRIORITIES)
    kwListRemove(node->action_priority, node);
  kwListRemove(KW_LIST_ALL, node);
  return 0;
}

int kwListPurgeOne(int list) {
  if (!K.walk) return 0;
  KWNodeList& l = kwNodeLists[list];
  int remaining = l.deleted_count;
  KWListCell* cell = l.head;
  while (cell) {
    KWListCell* next = cell->next;
    if (cell->deleted) {
      // That was the last marked cell, so the rest of the list need not be scanned: with marks on
      // cells 3 and 8 of 5000, the loop ends at cell 8.
      if (--remaining == 0) next = nullptr;
      // The node was queued again while its cell was still marked. As KW_ON_UPDATE_LIST was set,
      // no second cell was added, and dropping this one would lose the update.
      if (list == KW_LIST_UPDATE && (cell->node->flags & KW_NEEDS_UPDATE)) {
        cell->deleted = 0;  // queued again since it was taken off: keep its place
      } else {
        unlink(l, cell);
        // The flag falls together with the cell, so from here on the node can be queued with a new
        // one.
        if (list == KW_LIST_UPDATE) cell->node->flags &= ~KW_ON_UPDATE_LIST;
        kwListCellFree(cell);
      }
    }
    cell = next;
  }
  l.has_deleted = 0;
  l.deleted_count = 0;
  return 0;
}

int kwListPurgeDeleted() {
  // The 1 tells the caller that a walk is running and nothing was purged.
  if (!K.walk) return 1;
  static const int order[KW_LIST_COUNT] = {6, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 13, 14, 15, 11, 12};
  for (int list : order)
    if (kwNodeLists[list].has_deleted) kwListPurgeOne(list);
  // Comes after the lists because purging the update list still reads the flags of the nodes its
  // cells name.
  kwListReleaseDeferred();
  return 0;
}

int kwListDeferFree(Node* node) {
  // A node deleted twice within one walk is released once.
  for (KWListCell* cell = K.deferred; cell; cell = cell->next)
    if (cell->node == node) return 0;
  KWListCell* cell = newCellFor(node);
  cell->next = K.deferred;
  K.deferred = cell;
  return 0;
}

void kwListReleaseDeferred() {
  while (K.deferred) {
    KWListCell* cell = K.deferred;
    // Taken off the chain before the release, so that anything the release defers in turn joins an
    // intact chain and is handled by this same loop.
    K.deferred = cell->next;
    Node* node = cell->node;
    kwListCellFree(cell);
    if (kwNodeRelease(node) != KW_OK && kwNodeInUse(node)) {
      // Linked again after its delete: it stays in use, so it stays findable.
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Deferred release refused; node %s kept.", node->desc);
      kwListAddFirst(KW_LIST_ALL, node);
      int class_list = kwClassList(node->class_type);
      if (class_list >= 0) kwListAddFirst(class_list, node);
    }
  }
}

int kwListWalkFlag() { return K.walk; }

void kwListRunCallbacks(KWListCell* cell) {
  int saved = K.walk;
  // While this is 0 a removal made by a callback merely marks cells, so cell->next still holds
  // when the callback returns.
  K.walk = 0;
  KWNodeList* owner = listOf(cell);
  for (; cell; cell = cell->next) {
    Node* node = cell->node;
    if (!node->action_callback && !cell->deleted)
      markCell(owner, cell);
    else if (!cell->deleted && (node->flags & KW_ACTIVE))
      node->action_callback(node);
  }
  K.walk = saved;
  kwListPurgeDeleted();
}

void kwListRunFrame() {
  for (int list = KW_LIST_ACTION0; list <= KW_LIST_ACTION5; ++list) {
    if (!kwNodeLists[list].head) continue;
    kwListRunCallbacks(kwNodeLists[list].head);
    // Runs once per list that has cells: with callbacks at two priorities the sequences step twice
    // a frame, and with none they do not step here at all.
    kwListStepAll();
  }
}

// Sequences step whether active or not; animates step only while active.
int kwListStepSequences() { return stepClassList(KW_LIST_SEQUENCES, KW_CLASS_SEQ, false); }
int kwListStepAnimates() { return stepClassList(KW_LIST_ANIMATES, KW_CLASS_ANIMATE, true); }

int kwListFlushUpdates() {
  // Starts from the head again after each node, because one update can take many cells off the
  // list or put new ones on.
  for (;;) {
    KWListCell* cell = kwNodeLists[KW_LIST_UPDATE].head;
    while (cell && cell->deleted) cell = cell->next;
    if (!cell) return 0;
    kwNodeUpdateUp(cell->node);
  }
}

void kwListStepAll() {
  kwListStepSequences();
  kwListStepAnimates();
  // Last, because the steps before it can move nodes and queue them for an update.
  kwListFlushUpdates();
}

int kwNodeUpdateSubtree(Node* node) {
  KWUpdateVisits visits;
  updateSubtree(node, &visits);
  return 0;
}

void kwNodeUpdateUp(Node* node) {
  KWUpdateVisits visits;
  updateUp(node, &visits);
}

int kwListCount(int list) {
  int count = 0;
  // Marked cells count until they are purged, so during a walk the result can exceed the number of
  // live nodes.
  for (KWListCell* cell = kwNodeLists[list].head; cell; cell = cell->next) ++count;
  return count;
}

void kwListPrint(int list) {
  int i = 0;
  for (KWListCell* cell = kwNodeLists[list].head; cell; cell = cell->next)
    std::printf("Node %d desc: %s\n", i++, cell->node->desc);
}

KWListCell* kwListHead(int list) { return kwNodeLists[list].head; }

Node* kwListFindNode(int list, const char* name) {
  if (!name) return nullptr;
  for (KWListCell* cell = kwNodeLists[list].head; cell; cell = cell->next)
    // The first letter first: the library call for every node of the pool cost far more.
    if (cell->node->desc[0] == name[0] && std::strcmp(cell->node->desc, name) == 0) return cell->node;
  return nullptr;
}

// A call with text just starts a search and returns null; calls with null text then return the
// matches one by one, and null at the end. There is one cursor for the three finders, so starting
// a search drops the one before it. The follow-up calls have to go to the same finder, since the
// predicate is not remembered.
Node* kwListFindNext(const char* text, int list, KWNamePredicate predicate) {
  if (text) {
    K.search_text = text;
    K.search_cursor = kwNodeLists[list].head;
    return nullptr;
  }
  while (K.search_cursor) {
    KWListCell* cell = K.search_cursor;
    // Advanced before the match is handed out, so the caller may delete that node; if the next
    // cell is unlinked meanwhile, unlink moves the cursor on.
    K.search_cursor = cell->next;
    if (predicate(cell->node->desc, K.search_text.c_str(), static_cast<int>(K.search_text.size())))
      return cell->node;
  }
  return nullptr;
}

Node* kwListFindPrefix(const char* text, int list) { return kwListFindNext(text, list, matchPrefix); }
Node* kwListFindExact(const char* text, int list) { return kwListFindNext(text, list, matchExact); }
Node* kwListFindPattern(const char* text, int list) { return kwListFindNext(text, list, matchPattern); }

int kwListDeleteAll(int list) {
  kwListPurgeDeleted();
  KWNodeList& l = kwNodeLists[list];
  // Works in passes because a node with parents is refused. If a child stands before its parent,
  // the child is refused, deleting the parent unlinks it, and the next pass takes the child.
  while (l.head) {
    bool deleted_one = false, any_live = false;
    for (KWListCell* cell = l.head; cell; cell = K.delete_next) {
      // Kept in the shared state rather than in a local, so that unlink can move it when a
      // deletion removes that very cell.
      K.delete_next = cell->next;
      if (cell->deleted) continue;
      if (!kwNodeInUse(cell->node)) {
        markCell(&l, cell);  // a stale cell: its record went back to the pool
        continue;
      }
      any_live = true;
      if (_kwListDeleteANode(cell->node) == KW_OK) {
        deleted_one = true;
        // One deletion can change the list in several places, so the scan starts over from the
        // head after a purge.
        break;
      }
    }
    K.delete_next = nullptr;
    if (!any_live) {
      // Makes sure the purge below looks at this list.
      l.has_deleted = 1;  // only marked cells are left
    } else if (!deleted_one) {
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR deleting list nodes; Not all nodes were deleteable");
      // A whole pass deleted nothing, so another would not either; this return is what keeps the
      // loop finite.
      return 1;
    }
    kwListPurgeDeleted();
    if (!any_live && l.head) {
      // A walk is running (the purge did nothing): marked cells stay for now.
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "ERROR deleting list nodes; %d nodes left on list",
                 kwListCount(list));
      return 1;
    }
  }
  l.tail = nullptr;
  return 0;
}

// Drops the model, then the children, and only then looks at the parents. A node refused for its
// parents has therefore already lost both, and a later call carries on from there.
int _kwListDeleteANode(Node* node) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (int r = kwNodeDropModel(node)) return r;
  const KWClassOps* ops = kwClassGetOps(node->class_type);
  if (ops->delete_children) {
    int r = ops->delete_children(node);
    if (r) return r;
  } else {
    // A copy, because each delete takes an entry out of the children array.
    std::vector<Node*> children(node->children, node->children + node->child_count);
    for (Node* child : children) {
      int r = kwNodeDeleteChild(node, child);
      if (r) return r;
    }
  }
  if (node->parent_count) return KW_REFUSED;
  switch (node->class_type) {
    case KW_CLASS_WORLD:
    case KW_CLASS_ANIMATE:
    case KW_CLASS_LIGHT:
    case KW_CLASS_SOUND:
      // These classes may have their own cleanup, such as the light's refusal while worlds hold
      // it; without a hook the generic delete serves.
      return ops->free_node ? ops->free_node(node) : kwNodeDeleteGeneric(node);
    case KW_CLASS_CAMERA:
    case KW_CLASS_WINDOW:
    case KW_CLASS_DISPLAY:
    case KW_CLASS_OBJECT3D:
    case KW_CLASS_LOD:
    case KW_CLASS_SEQ:
    case KW_CLASS_SWITCH:
      return kwNodeDeleteGeneric(node);
    default:
      return KW_WRONG_CLASS;
  }
}

// Returns the cells to the pool and leaves the nodes alone: nothing is released, deferred nodes
// included, and flags such as KW_ON_UPDATE_LIST keep their value.
void kwListResetAll() {
  for (KWNodeList& l : kwNodeLists) {
    freeCells(l.head);
    l = KWNodeList{};
  }
  freeCells(K.deferred);
  K.deferred = nullptr;
  // Both could still point at cells that are now in the pool.
  K.search_cursor = nullptr;
  K.delete_next = nullptr;
}

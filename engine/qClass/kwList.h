// The sixteen global node lists, their pooled cells, the per-frame world step
// and the name searches. Lists hold nodes, never own them. A removal during a
// walk only marks the cell; the purge after the walk unlinks it.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"

enum : int {
  KW_LIST_ACTION0 = 0,  // 0..5: nodes with a callback, by action_priority
  KW_LIST_ACTION5 = 5,
  KW_LIST_ALL = 6,
  KW_LIST_UPDATE = 7,
  KW_LIST_CAMERAS = 8,
  KW_LIST_LIGHTS = 9,
  KW_LIST_SOUNDS = 10,
  KW_LIST_SEQUENCES = 11,
  KW_LIST_ANIMATES = 12,
  KW_LIST_WORLDS = 13,
  KW_LIST_WINDOWS = 14,
  KW_LIST_DISPLAYS = 15,
  KW_LIST_COUNT = 16,
  KW_ACTION_PRIORITIES = 6
};

struct KWListCell {
  Node* node;
  KWListCell* prev;
  KWListCell* next;
  int32_t deleted;
};

struct KWNodeList {
  KWListCell* head;
  KWListCell* tail;
  int32_t has_deleted;
  // Marked cells not yet purged, so that a purge can stop after the last of
  // them instead of walking the whole list (the update list is purged after
  // every node a flush updates). 0 means unknown: the purge walks it all.
  int32_t deleted_count;
};

extern KWNodeList kwNodeLists[KW_LIST_COUNT];

// Cells. Freed cells go back to the pool; only kwListCellPoolFree frees memory.
KWListCell* kwListCellNew();
void kwListCellFree(KWListCell* cell);
void kwListCellPoolFree();
int kwListCellsInUse();
int kwListCellsPeak();

// Membership; list numbers are 0..15 and not range-tested.
// Adding to the update list also queues, depth first, every non-world ancestor
// that is not on it yet.
int kwListAddFirst(int list, Node* node);
int kwListAddLast(int list, Node* node);
// Marks the node's first unmarked cell; 1 when the list is empty.
int kwListRemove(int list, Node* node);
int kwNodeRemoveFromLists(Node* node);
int kwListPurgeOne(int list);
// 1 (nothing done) while a walk runs; else purges and releases deferred nodes.
int kwListPurgeDeleted();
int kwListDeferFree(Node* node);
void kwListReleaseDeferred();
// 1 when no list walk is running.
int kwListWalkFlag();

// The per-frame world step, called once a frame after the input poll.
void kwListRunFrame();
void kwListRunCallbacks(KWListCell* cell);
int kwListStepSequences();
int kwListStepAnimates();
int kwListFlushUpdates();
void kwListStepAll();
int kwNodeUpdateSubtree(Node* node);
void kwNodeUpdateUp(Node* node);

// Queries.
int kwListCount(int list);  // marked cells included
void kwListPrint(int list);
KWListCell* kwListHead(int list);
Node* kwListFindNode(int list, const char* name);
// With a text: starts a search over the list and returns null. With null: the
// next node whose name matches, or null at the end. One search at a time.
using KWNamePredicate = bool (*)(const char* desc, const char* text, int text_len);
Node* kwListFindNext(const char* text, int list, KWNamePredicate predicate);
Node* kwListFindPrefix(const char* text, int list);
Node* kwListFindExact(const char* text, int list);
// Same length; a '*' of the pattern matches exactly one digit.
Node* kwListFindPattern(const char* text, int list);

int kwListDeleteAll(int list);
int _kwListDeleteANode(Node* node);

// Shutdown: returns every cell of every list and of the deferred list to the
// pool and empties the lists.
void kwListResetAll();

// The engine's general container: circular doubly linked lists of untyped
// item pointers. Nodes come from one shared pool so that a warm pool serves
// insertions without allocation. A list never owns its items.
#pragma once
#include <cstdint>

struct QListNode {
  void* item;
  QListNode* next;
  QListNode* prev;
};

// head is null exactly when count is 0; head->prev is the last node.
struct QList {
  int32_t count;
  QListNode* head;
};

// Returns 0 for the item being looked for.
using QListFindCallback = int (*)(void* item, void* user);

// The pool. The game sizes it at start (512); the engine start passes 0.
// An existing pool is returned as it is, nothing allocated.
QList* qListPoolInit(int count);
void qListPoolGrow();
// Released nodes go to the head and are taken from the head: last released,
// first reused. Release creates the pool when there is none.
void qListPoolRelease(QListNode* node);
// Null when the pool is empty (or missing) and grow is 0.
QListNode* qListPoolTake(int grow);
// Frees every pooled node and the pool; called at shutdown and again at exit.
void qListPoolFree();

QList* qListNew();
// Returns the nodes to the pool from the head onwards; the items stay alone.
// Returns null so that callers can clear their pointer with the result.
QList* qListFree(QList* list);
// Both return the new count, -1 for a null list.
int qListPrepend(QList* list, void* item);
int qListAppend(QList* list, void* item);
// Removes the occurrence nearest the head; -1 for a null or empty list or an
// item that is not in it, else the new count.
int qListRemove(QList* list, void* item);
QListNode* qListFindNode(QList* list, void* item);
// 0 is the head; null when index is out of range.
void* qListGetAt(QList* list, int index);
void* qListPopHead(QList* list);
void* qListFind(QList* list, QListFindCallback callback, void* user);
void* qListFindWith(QList* list, QListFindCallback callback, void* user);
// The first item whose first 32-bit word equals key.
void* qListFindByKey(QList* list, int key);
int qListCount(QList* list);

// Building blocks of the operations above.
QListNode* qListNodeNew(void* item);
void* qListNodeRelease(QListNode* node);
void qListLinkNode(QListNode* prev, QListNode* node, QListNode* next);

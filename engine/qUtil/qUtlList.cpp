// Pooled circular lists.
#include "qUtil/qUtlList.h"

#include <cstring>

#include "qUtil/qUtlMemory.h"

namespace {

// The pool is itself a QList, made by qListPoolInit or by the first release. The nodes in it hold
// null items.
QList* s_pool = nullptr;

QListNode* allocNode() {
  auto* node = static_cast<QListNode*>(qUtlMalloc(sizeof(QListNode)));
  node->item = nullptr;
  node->next = node->prev = nullptr;
  return node;
}

// Links a node in before the head; the caller decides whether it becomes the head.
void insertBeforeHead(QList* list, QListNode* node) {
  // In a ring the place before the head is also the place after the tail, so a node put there is
  // the last one until the caller moves head to it. A lone node links to itself.
  if (!list->head) {
    node->next = node->prev = node;
    list->head = node;
  } else {
    qListLinkNode(list->head->prev, node, list->head);
  }
  ++list->count;
}

// The node must belong to this list, since only the count tells whether it is the last one. With
// A, B, C and A removed, C and B are joined and B becomes the head.
void unlinkNode(QList* list, QListNode* node) {
  if (list->count <= 1) {
    list->head = nullptr;
    list->count = 0;
  } else {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    if (list->head == node) list->head = node->next;
    --list->count;
  }
  node->next = node->prev = nullptr;
}

}  // namespace

QList* qListPoolInit(int count) {
  if (s_pool) return s_pool;
  s_pool = qListNew();
  for (int i = 0; i < count; ++i) qListPoolGrow();
  return s_pool;
}

void qListPoolGrow() { qListPoolRelease(allocNode()); }

void qListPoolRelease(QListNode* node) {
  if (!node) return;
  if (!s_pool) s_pool = qListNew();
  node->item = nullptr;
  insertBeforeHead(s_pool, node);
  s_pool->head = node;
}

QListNode* qListPoolTake(int grow) {
  if ((!s_pool || s_pool->count == 0) && grow) qListPoolGrow();
  if (!s_pool || !s_pool->head) return nullptr;
  QListNode* node = s_pool->head;
  unlinkNode(s_pool, node);
  return node;
}

void qListPoolFree() {
  if (!s_pool) return;
  // Unlinking reads the node's neighbours, so it has to come before the free.
  while (s_pool->head) {
    QListNode* node = s_pool->head;
    unlinkNode(s_pool, node);
    qUtlFree(node);
  }
  qUtlFree(s_pool);
  s_pool = nullptr;
}

QList* qListNew() { return static_cast<QList*>(qUtlCalloc(1, sizeof(QList))); }

QList* qListFree(QList* list) {
  if (!list) return nullptr;
  while (list->head) {
    QListNode* node = list->head;
    unlinkNode(list, node);
    // Nodes go back to the pool for reuse; only the list header is freed.
    qListNodeRelease(node);
  }
  qUtlFree(list);
  return nullptr;
}

int qListPrepend(QList* list, void* item) {
  if (!list) return -1;
  QListNode* node = qListNodeNew(item);
  insertBeforeHead(list, node);
  list->head = node;
  return list->count;
}

int qListAppend(QList* list, void* item) {
  if (!list) return -1;
  insertBeforeHead(list, qListNodeNew(item));
  return list->count;
}

int qListRemove(QList* list, void* item) {
  QListNode* node = qListFindNode(list, item);
  if (!node) return -1;
  unlinkNode(list, node);
  qListNodeRelease(node);
  return list->count;
}

QListNode* qListFindNode(QList* list, void* item) {
  if (!list || !list->head) return nullptr;
  QListNode* node = list->head;
  // The ring has no null end, so the test for being back at the head comes after the step; tested
  // first, it would stop at once.
  do {
    if (node->item == item) return node;
    node = node->next;
  } while (node != list->head);
  return nullptr;
}

void* qListGetAt(QList* list, int index) {
  if (!list || index < 0 || index >= list->count) return nullptr;
  QListNode* node = list->head;
  while (index-- > 0) node = node->next;
  return node->item;
}

void* qListPopHead(QList* list) {
  // A stored null item gives the same result as an empty list; qListCount tells them apart.
  if (!list || !list->head) return nullptr;
  QListNode* node = list->head;
  unlinkNode(list, node);
  return qListNodeRelease(node);
}

void* qListFind(QList* list, QListFindCallback callback, void* user) {
  if (!list || !list->head || !callback) return nullptr;
  QListNode* node = list->head;
  do {
    // The callback must leave this node linked, because its next pointer is read afterwards.
    if (callback(node->item, user) == 0) return node->item;
    node = node->next;
  } while (node != list->head);
  return nullptr;
}

void* qListFindWith(QList* list, QListFindCallback callback, void* user) { return qListFind(list, callback, user); }

void* qListFindByKey(QList* list, int key) {
  if (!list || !list->head) return nullptr;
  QListNode* node = list->head;
  do {
    if (node->item) {
      int32_t word;
      // Each non-null item must have at least four readable bytes; memcpy sets no alignment or
      // type on them.
      std::memcpy(&word, node->item, sizeof word);
      if (word == key) return node->item;
    }
    node = node->next;
  } while (node != list->head);
  return nullptr;
}

int qListCount(QList* list) { return list ? list->count : 0; }

QListNode* qListNodeNew(void* item) {
  QListNode* node = qListPoolTake(1);
  node->item = item;
  node->next = node->prev = nullptr;
  return node;
}

void* qListNodeRelease(QListNode* node) {
  if (!node) return nullptr;
  // Read before the release, which clears the node's item.
  void* item = node->item;
  qListPoolRelease(node);
  return item;
}

// Both neighbours must be non-null but may be the same node: beside a lone A, both of A's links
// end up at the new node.
void qListLinkNode(QListNode* prev, QListNode* node, QListNode* next) {
  node->prev = prev;
  node->next = next;
  prev->next = node;
  next->prev = node;
}

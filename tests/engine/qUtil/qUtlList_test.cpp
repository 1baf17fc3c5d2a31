/*
 * Exercises the pooled list through its calls and by looking straight at its nodes. A list is a
 * circular, doubly linked ring: head is null when it is empty, and head->prev is the last node.
 * Nodes are taken from one pool shared between lists and go back to it when an item is removed or
 * a list is freed, so the tests compare node addresses and the pool's count to follow that
 * traffic. The items are plain pointers that stay the caller's, and freeing a list leaves them
 * alone.
 */
#include "qUtil/qUtlList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test starts and ends without a pool, so counts are its own.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { qListPoolFree(); }
  void TearDown() override { qListPoolFree(); }

  // Reads the order by index through qListGetAt instead of following the links, so it complements
  // expectRing, which looks at nothing but the links.
  static std::vector<void*> items(QList* list) {
    std::vector<void*> out;
    for (int i = 0; i < qListCount(list); ++i) out.push_back(qListGetAt(list, i));
    return out;
  }

  // Walks the ring both ways and checks it closes after count nodes.
  static void expectRing(QList* list) {
    if (list->count == 0) {
      EXPECT_EQ(list->head, nullptr);
      return;
    }
    // A fatal assertion leaves just this helper, which is enough to keep the walk below from
    // following a null head; the calling test carries on.
    ASSERT_NE(list->head, nullptr);
    QListNode* node = list->head;
    for (int i = 0; i < list->count; ++i) {
      // The last step checks the closing link: with three nodes, the third node's next is head, so
      // head->prev has to be that third node.
      EXPECT_EQ(node->next->prev, node);
      node = node->next;
    }
    EXPECT_EQ(node, list->head);
    for (int i = 0; i < list->count; ++i) node = node->prev;
    EXPECT_EQ(node, list->head);
  }

  int a = 1, b = 2, c = 3, d = 4;
};

TEST_F(ListTest, FirstInsertIntoEmptyListMakesSelfLinkedRing) {
  // Both calls are tried because an empty list has no neighbours to link to. The node freed in the
  // first pass is taken from the pool again in the second, so links left over from its earlier use
  // would show up there.
  for (bool prepend : {true, false}) {
    QList* list = qListNew();
    EXPECT_EQ(prepend ? qListPrepend(list, &a) : qListAppend(list, &a), 1);
    ASSERT_NE(list->head, nullptr);
    EXPECT_EQ(list->head->next, list->head);
    EXPECT_EQ(list->head->prev, list->head);
    EXPECT_EQ(list->head->item, &a);
    qListFree(list);
  }
}

TEST_F(ListTest, PrependAndAppendKeepOrderAndReturnNewCount) {
  QList* list = qListNew();
  EXPECT_EQ(qListAppend(list, &b), 1);
  EXPECT_EQ(qListAppend(list, &c), 2);
  EXPECT_EQ(qListPrepend(list, &a), 3);
  EXPECT_EQ(qListAppend(list, &d), 4);
  EXPECT_EQ(items(list), (std::vector<void*>{&a, &b, &c, &d}));
  // The ring gives the tail without a separate pointer: it is the node before head.
  EXPECT_EQ(list->head->prev->item, &d);
  expectRing(list);
  qListFree(list);
}

TEST_F(ListTest, NullListIsRefusedOrReadAsEmpty) {
  // Changing calls answer a null list with -1, since 0 is a valid new count; reading calls treat
  // it as an empty list.
  EXPECT_EQ(qListPrepend(nullptr, &a), -1);
  EXPECT_EQ(qListAppend(nullptr, &a), -1);
  EXPECT_EQ(qListRemove(nullptr, &a), -1);
  EXPECT_EQ(qListCount(nullptr), 0);
  EXPECT_EQ(qListGetAt(nullptr, 0), nullptr);
  EXPECT_EQ(qListPopHead(nullptr), nullptr);
  EXPECT_EQ(qListFindNode(nullptr, &a), nullptr);
  EXPECT_EQ(qListFindByKey(nullptr, 1), nullptr);
  EXPECT_EQ(qListFree(nullptr), nullptr);
}

TEST_F(ListTest, RemoveTakesOccurrenceNearestHeadOnly) {
  QList* list = qListNew();
  for (void* item : {(void*)&a, (void*)&b, (void*)&a, (void*)&c}) qListAppend(list, item);
  // From a, b, a, c the result must be b, a, c. Taking the later a instead would leave a, b, c
  // with the same count, so the order is compared too.
  EXPECT_EQ(qListRemove(list, &a), 3);
  EXPECT_EQ(items(list), (std::vector<void*>{&b, &a, &c}));
  expectRing(list);
  qListFree(list);
}

TEST_F(ListTest, RemovingHeadMakesSecondItemHeadAndKeepsTheRest) {
  QList* list = qListNew();
  for (void* item : {(void*)&a, (void*)&b, (void*)&c}) qListAppend(list, item);
  EXPECT_EQ(qListRemove(list, &a), 2);
  // Head has to move to the next node before the old one goes back to the pool, or the list would
  // start at a node it no longer owns.
  EXPECT_EQ(list->head->item, &b);
  EXPECT_EQ(items(list), (std::vector<void*>{&b, &c}));
  expectRing(list);
  qListFree(list);
}

TEST_F(ListTest, RemoveOfAbsentItemOrFromEmptyListFails) {
  QList* list = qListNew();
  EXPECT_EQ(qListRemove(list, &a), -1);
  qListAppend(list, &a);
  EXPECT_EQ(qListRemove(list, &b), -1);
  EXPECT_EQ(qListCount(list), 1);
  // The result is the new count, so 0 means that the last item was removed successfully; failure
  // is -1.
  EXPECT_EQ(qListRemove(list, &a), 0);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(qListRemove(list, &a), -1);
  qListFree(list);
}

TEST_F(ListTest, GetAtOutsideTheListGivesNull) {
  QList* list = qListNew();
  qListAppend(list, &a);
  qListAppend(list, &b);
  EXPECT_EQ(qListGetAt(list, 1), &b);
  EXPECT_EQ(qListGetAt(list, 2), nullptr);
  // A negative index does not wrap round to the tail, although the nodes form a ring.
  EXPECT_EQ(qListGetAt(list, -1), nullptr);
  qListFree(list);
}

TEST_F(ListTest, PopHeadReturnsItemsInOrderThenNull) {
  QList* list = qListNew();
  for (void* item : {(void*)&a, (void*)&b, (void*)&c}) qListAppend(list, item);
  EXPECT_EQ(qListPopHead(list), &a);
  expectRing(list);
  EXPECT_EQ(qListPopHead(list), &b);
  EXPECT_EQ(qListPopHead(list), &c);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(qListPopHead(list), nullptr);
  qListFree(list);
}

TEST_F(ListTest, FindReturnsFirstItemTheCallbackAccepts) {
  QList* list = qListNew();
  for (void* item : {(void*)&a, (void*)&b, (void*)&c, (void*)&d}) qListAppend(list, item);
  // Accepts (returns 0 for) items whose value is at least the threshold.
  auto atLeast = [](void* item, void* user) { return *static_cast<int*>(item) >= *static_cast<int*>(user) ? 0 : 1; };
  int three = 3, nine = 9;
  // With threshold 3 the search passes a (1) and b (2) and stops at c; d (4) would also be
  // accepted but comes later.
  EXPECT_EQ(qListFind(list, atLeast, &three), &c);
  EXPECT_EQ(qListFindWith(list, atLeast, &three), &c);
  EXPECT_EQ(qListFind(list, atLeast, &nine), nullptr);
  EXPECT_EQ(qListFindNode(list, &b), list->head->next);
  qListFree(list);
}

TEST_F(ListTest, FindByKeyMatchesFirstWordOfItem) {
  struct Keyed {
    // The key must stay the first member, because the search compares the 32-bit word at the start
    // of each item.
    int32_t key;
    const char* name;
  };
  Keyed x{7, "x"}, y{12, "y"}, z{12, "z"};
  QList* list = qListNew();
  for (Keyed* item : {&x, &y, &z}) qListAppend(list, item);
  // y and z share key 12, so getting y shows that the search runs from the head.
  EXPECT_EQ(qListFindByKey(list, 12), &y);
  EXPECT_EQ(qListFindByKey(list, 7), &x);
  EXPECT_EQ(qListFindByKey(list, 3), nullptr);
  qListFree(list);
}

TEST_F(ListTest, FreeLeavesItemsAndReturnsNodesLastFreedFirst) {
  QList* list = qListNew();
  for (void* item : {(void*)&a, (void*)&b, (void*)&c}) qListAppend(list, item);
  // The addresses are noted before the free and are afterwards just compared, to recognise the
  // nodes when the pool hands them out again.
  QListNode* na = list->head;
  QListNode* nb = na->next;
  QListNode* nc = nb->next;
  qListFree(list);
  EXPECT_EQ(a, 1);

  QList* again = qListNew();
  qListAppend(again, &d);
  qListAppend(again, &d);
  qListAppend(again, &d);
  // The nodes went back in the order na, nb, nc and the pool gives out the latest first, so the
  // new list reads nc, nb, na.
  EXPECT_EQ(again->head, nc);
  EXPECT_EQ(again->head->next, nb);
  EXPECT_EQ(again->head->next->next, na);
  qListFree(again);
}

TEST_F(ListTest, RemovedNodeIsTheNextOneReused) {
  QList* list = qListNew();
  qListAppend(list, &a);
  qListAppend(list, &b);
  QListNode* nb = list->head->next;
  qListRemove(list, &b);
  qListPrepend(list, &c);
  EXPECT_EQ(list->head, nb);
  qListFree(list);
}

TEST_F(ListTest, SecondPoolInitKeepsThePreallocatedNodes) {
  // The pool is itself a QList, and its count is the number of idle nodes.
  QList* pool = qListPoolInit(512);
  EXPECT_EQ(pool->count, 512);
  EXPECT_EQ(qListPoolInit(0), pool);
  EXPECT_EQ(pool->count, 512);
}

TEST_F(ListTest, WarmPoolServesInsertionsAndTakesNodesBack) {
  QList* pool = qListPoolInit(4);
  QList* list = qListNew();
  for (int i = 0; i < 4; ++i) qListAppend(list, &a);
  EXPECT_EQ(pool->count, 0);
  // An empty pool grows on demand.
  qListAppend(list, &b);
  EXPECT_EQ(pool->count, 0);
  qListPopHead(list);
  EXPECT_EQ(pool->count, 1);
  qListFree(list);
  // One node came back from the pop and four from the free: the 4 preallocated ones plus the 1
  // made on demand.
  EXPECT_EQ(pool->count, 5);
}

TEST_F(ListTest, TakeFromEmptyPoolGrowsOnlyWhenAsked) {
  EXPECT_EQ(qListPoolTake(0), nullptr);
  qListPoolInit(0);
  // The argument decides what an empty pool does: 0 gives null, 1 makes a new node.
  EXPECT_EQ(qListPoolTake(0), nullptr);
  QListNode* node = qListPoolTake(1);
  ASSERT_NE(node, nullptr);
  qListPoolRelease(node);
  EXPECT_EQ(qListPoolTake(0), node);
  EXPECT_EQ(qListNodeRelease(nullptr), nullptr);
  node->item = &a;
  // Unlike qListPoolRelease, this call hands back the item the node held, so a pop can release the
  // node and return its item in one step.
  EXPECT_EQ(qListNodeRelease(node), &a);
  EXPECT_EQ(qListPoolTake(0), node);
  qListPoolRelease(node);
}

TEST_F(ListTest, PoolFreeTwiceIsHarmless) {
  qListPoolInit(8);
  qListPoolFree();
  qListPoolFree();
  EXPECT_EQ(qListPoolInit(0)->count, 0);
}

}  // namespace

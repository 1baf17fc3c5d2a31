// Reader trees from node streams: structure, lookups, getters and refusal of
// malformed streams. Streams are written field by field here, from the format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"

namespace {

// Writes stream nodes; list(n) writes only the header of a list of n
// elements (count element included), its n - 1 elements follow.
struct Stream {
  // Each method appends and returns the stream, so a chain of calls reads in file order. Neither
  // counts nor types are checked, which lets the same helper build malformed streams.
  QUtlByteWriter w;
  Stream& i(int32_t v) { w.put_i32(QRDR_INT); w.put_i32(v); return *this; }
  Stream& f(float v) { w.put_i32(QRDR_FLOAT); w.put_f32(v); return *this; }
  Stream& s(const std::string& t) {
    w.put_i32(QRDR_STRING);
    w.put_i32(static_cast<int32_t>(t.size()));
    w.put_bytes(t.data(), t.size());
    return *this;
  }
  Stream& list(int32_t n) { w.put_i32(QRDR_LIST); w.put_i32(n); return *this; }
  // A bare word without a type in front, for bad type words and for lengths that do not match.
  Stream& word(int32_t v) { w.put_i32(v); return *this; }
  const std::vector<uint8_t>& bytes() const { return w.bytes(); }
};

// A tree on the stack root that frees itself.
struct Tree {
  // The root is a member and not allocated, so the destructor uses qRdrFreeNode, which releases
  // what hangs from a node, and not qRdrFree. used holds the number of bytes read, or 0 when the
  // stream was refused.
  QRdrNode root{};
  int used = 0;
  explicit Tree(const std::vector<uint8_t>& bytes) { used = qRdrRead(bytes, &root); }
  ~Tree() { qRdrFreeNode(&root); }
  QRdrNode* operator->() { return &root; }
  QRdrNode* get() { return &root; }
};

}  // namespace

TEST(ReaderStream, OneIntegerIsARootOfTypeOneThatHoldsNoKeys) {
  Tree t(Stream().i(-7).bytes());
  EXPECT_EQ(t.used, 8);
  EXPECT_EQ(t->type, QRDR_INT);
  EXPECT_EQ(t->value.i, -7);
  EXPECT_EQ(qRdrFindKey(t.get(), "x"), nullptr);
}

TEST(ReaderStream, KeyAndIntegerListHasCountElementAndBothGettersAnswer) {
  Tree t(Stream().list(3).s("SPEED").i(12).bytes());
  ASSERT_EQ(t->type, QRDR_LIST);
  // The list header takes 8 bytes, the key 8 + 5 and the integer 8: 29 in all.
  EXPECT_EQ(t.used, 8 + 13 + 8);
  QRdrNode* e = t->value.list;
  // Element 0 is made from the count in the list header and has no node of its own in the stream.
  // Keys and values therefore start at index 1.
  EXPECT_EQ(e[0].type, QRDR_INT);
  EXPECT_EQ(e[0].value.i, 3);
  EXPECT_EQ(e[1].type, QRDR_STRING);
  EXPECT_STREQ(e[1].value.text, "SPEED");
  EXPECT_EQ(e[2].type, QRDR_INT);
  int speed = 0;
  float fspeed = 0;
  EXPECT_EQ(qRdrGetInt(t.get(), "SPEED", &speed), 1);
  EXPECT_EQ(speed, 12);
  // An integer value also answers a request for a float, converted to 12.0.
  EXPECT_EQ(qRdrGetFloat(t.get(), "SPEED", &fspeed), 1);
  EXPECT_EQ(fspeed, 12.0f);
}

TEST(ReaderStream, EmptyTextAndEmptyListAreValid) {
  // A list with count 1 has just its count element, which is how an empty list is stored.
  Tree t(Stream().list(3).s("").list(1).bytes());
  ASSERT_EQ(t->type, QRDR_LIST);
  EXPECT_STREQ(t->value.list[1].value.text, "");
  EXPECT_EQ(t->value.list[2].type, QRDR_LIST);
  EXPECT_EQ(t->value.list[2].value.list[0].value.i, 1);
}

TEST(ReaderStream, NestedListsFollowedByTheSmallestElementsAreReadWhole) {
  // { { {}, "" }, "", 0 }: every node is 8 bytes, so a list count checked
  // against the bytes its outer lists still need has no byte to spare.
  Stream s;
  // Six nodes of 8 bytes make 48. Once the second list header is read, 32 bytes are left: 16 for
  // its own two elements and 16 for the two that the outer list still needs.
  s.list(4).list(3).list(1).s("").s("").i(0);
  Tree t(s.bytes());
  ASSERT_EQ(t.used, static_cast<int>(s.bytes().size()));
  QRdrNode* e = t->value.list;
  EXPECT_EQ(e[1].value.list[1].type, QRDR_LIST);
  EXPECT_STREQ(e[1].value.list[2].value.text, "");
  EXPECT_EQ(e[3].type, QRDR_INT);
}

TEST(ReaderStream, BytesAfterTheRootAreLeftUnread) {
  Stream s;
  // The stream is 12 bytes long but the root ends at 8. qRdrRead reports this through its result
  // and does not refuse it, so a caller that wants the whole input used must compare the sizes.
  s.i(5).word(0x12345678);
  Tree t(s.bytes());
  EXPECT_EQ(t.used, 8);
  EXPECT_EQ(t->value.i, 5);
}

// Every malformed stream gives 0 and an empty node, never a partial tree.
TEST(ReaderStream, MalformedStreamsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto truncated = [](std::vector<uint8_t> b, size_t cut) {
    b.resize(b.size() - cut);
    return b;
  };
  Stream nested;
  // The loop includes the limit itself, so there is one list more than allowed. The test after
  // this one stops one earlier and is accepted.
  for (int k = 0; k <= QRDR_MAX_DEPTH; ++k) nested.list(2);
  nested.i(1);
  // The cases break one rule each: room for a node, known types, text lengths and list counts. In
  // "bad element deep inside" two keys and a sublist have been read before the bad type appears,
  // so this case also covers dropping what was already built.
  const Case cases[] = {
      {"empty", {}},
      {"type word only", Stream().word(QRDR_INT).bytes()},
      {"integer cut short", truncated(Stream().i(1).bytes(), 1)},
      {"unknown type", Stream().list(3).word(9).word(0).i(1).bytes()},
      {"type zero", Stream().word(0).word(0).bytes()},
      {"text past the end", truncated(Stream().s("abcdef").bytes(), 1)},
      {"negative text length", Stream().word(QRDR_STRING).word(-1).word(0).bytes()},
      {"list count zero", Stream().list(0).i(1).bytes()},
      {"list count negative", Stream().list(-5).i(1).bytes()},
      {"list count past the end", Stream().list(4).i(1).i(2).bytes()},
      {"huge list count", Stream().list(0x7FFFFFFF).i(1).bytes()},
      {"bad element deep inside", Stream().list(3).s("A").list(3).s("B").word(77).word(0).bytes()},
      {"nested past the depth limit", nested.bytes()},
  };
  for (const Case& c : cases) {
    QRdrNode node;
    // The fill shows that qRdrRead itself clears the node on refusal: a node left untouched would
    // fail the two checks on it.
    std::memset(&node, 0xA5, sizeof node);
    EXPECT_EQ(qRdrRead(c.bytes, &node), 0) << c.what;
    EXPECT_EQ(node.type, 0) << c.what;
    EXPECT_EQ(node.value.list, nullptr) << c.what;
  }
}

TEST(ReaderStream, NestingUpToTheDepthLimitIsRead) {
  Stream s;
  for (int k = 0; k < QRDR_MAX_DEPTH; ++k) s.list(2);
  s.i(42);
  Tree t(s.bytes());
  ASSERT_EQ(t->type, QRDR_LIST);
  QRdrNode* n = t.get();
  // Index 1 is the sole real element of each list, as index 0 holds the count.
  for (int k = 0; k < QRDR_MAX_DEPTH; ++k) n = &n->value.list[1];
  EXPECT_EQ(n->type, QRDR_INT);
  EXPECT_EQ(n->value.i, 42);
}

TEST(ReaderLookup, ListValueGivesElementOneToFloatButNotToInt) {
  // The value of RANGE is a list holding 2.5. The float getter takes the element after the count,
  // while the integer getter refuses the list and leaves i at -1.
  Tree t(Stream().list(3).s("RANGE").list(2).f(2.5f).bytes());
  float f = -1;
  int i = -1;
  EXPECT_EQ(qRdrGetFloat(t.get(), "RANGE", &f), 1);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(qRdrGetInt(t.get(), "RANGE", &i), 0);
  EXPECT_EQ(i, -1);
}

TEST(ReaderLookup, KeysAreCaseSensitive) {
  Tree t(Stream().list(3).s("SPEED").i(12).bytes());
  int v = 99;
  EXPECT_EQ(qRdrFindKey(t.get(), "speed"), nullptr);
  EXPECT_EQ(qRdrGetInt(t.get(), "speed", &v), 0);
  EXPECT_EQ(v, 99);
}

TEST(ReaderLookup, KeyInsideAnEarlierSublistWinsOverALaterOuterKey) {
  // { {"ALT", 100}, "ALT", 200 }
  Tree t(Stream().list(4).list(3).s("ALT").i(100).s("ALT").i(200).bytes());
  // The search goes into a sublist before it moves on to the next element, so the inner 100 is met
  // before the outer 200.
  int v = 0;
  EXPECT_EQ(qRdrGetInt(t.get(), "ALT", &v), 1);
  EXPECT_EQ(v, 100);
  // Starting past the sublist finds the outer key.
  QRdrNode* later = qRdrFindKeyFrom(t.get(), "ALT", 2);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->value.i, 200);
}

TEST(ReaderLookup, AStringValueEqualToTheKeyAlsoMatches) {
  // { "NAME", "GUN", "GUN", 3 }: "GUN" first appears as a value.
  Tree t(Stream().list(5).s("NAME").s("GUN").s("GUN").i(3).bytes());
  // The search does not tell keys from values. It matches the "GUN" at index 2 and returns the
  // element after it, the string at index 3, not the integer 3.
  QRdrNode* v = qRdrFindKey(t.get(), "GUN");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, QRDR_STRING);
  EXPECT_STREQ(v->value.text, "GUN");
}

TEST(ReaderLookup, KeyThatEndsItsListFindsNothingThereButTheSearchGoesOn) {
  // { {"A", 1, "KEY"}, "KEY", 5 }
  Tree t(Stream().list(4).list(4).s("A").i(1).s("KEY").s("KEY").i(5).bytes());
  // The inner "KEY" has no element after it, so there is no value to return, and the search
  // continues in the outer list instead of giving up.
  QRdrNode* v = qRdrFindKey(t.get(), "KEY");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->value.i, 5);
  Tree last(Stream().list(2).s("KEY").bytes());
  EXPECT_EQ(qRdrFindKey(last.get(), "KEY"), nullptr);
}

TEST(ReaderLookup, GettersRefuseWrongTypesAndLeaveTheOutputAlone) {
  // { "S", "text", "F", 1.5, "I", 7, "E", {}, "L", {"inner"} }
  Tree t(Stream().list(11).s("S").s("text").s("F").f(1.5f).s("I").i(7).s("E").list(1).s("L").list(2).s("inner").bytes());
  // Both outputs start at -1 and must still hold it after all the refused calls. A caller can thus
  // set a default first and ignore the result.
  int i = -1;
  float f = -1;
  // Conversion works in one direction: a float is not cut down to an integer.
  EXPECT_EQ(qRdrGetInt(t.get(), "F", &i), 0);
  EXPECT_EQ(qRdrGetInt(t.get(), "S", &i), 0);
  EXPECT_EQ(qRdrGetInt(t.get(), "E", &i), 0);
  EXPECT_EQ(qRdrGetFloat(t.get(), "S", &f), 0);
  EXPECT_EQ(qRdrGetFloat(t.get(), "E", &f), 0);
  EXPECT_EQ(qRdrGetFloat(t.get(), "MISSING", &f), 0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(f, -1);
  EXPECT_EQ(qRdrGetString(t.get(), "I"), nullptr);
  EXPECT_EQ(qRdrGetString(t.get(), "E"), nullptr);
  EXPECT_STREQ(qRdrGetString(t.get(), "S"), "text");
  // A list value gives its first real element to the string getter too. The empty list under "E"
  // has none, so it gives null.
  EXPECT_STREQ(qRdrGetString(t.get(), "L"), "inner");
  EXPECT_EQ(qRdrGetInt(t.get(), "I", &i), 1);
  EXPECT_EQ(i, 7);
}

TEST(ReaderLookup, NullAndNonListArgumentsFindNothing) {
  EXPECT_EQ(qRdrFindKey(nullptr, "A"), nullptr);
  EXPECT_EQ(qRdrGetString(nullptr, "A"), nullptr);
  // The root is a string equal to the key, but a search looks at the elements of a list, and a
  // root that is no list has none.
  Tree t(Stream().s("A").bytes());
  EXPECT_EQ(qRdrFindKey(t.get(), "A"), nullptr);
  EXPECT_EQ(qRdrFree(nullptr), nullptr);
}

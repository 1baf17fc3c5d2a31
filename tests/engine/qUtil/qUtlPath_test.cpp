// Search-path lists, the global list and finding files along them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "qUtil/qUtlList.h"
#include "qUtil/qUtlPath.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

class PathListTest : public ::testing::Test {
 protected:
  TestTempDir temp;
  std::string a, b, c;
  void SetUp() override {
    // The global list outlives a test, and directories left on it would let later searches succeed
    // by accident.
    qUtlPathListFreeGlobal();
    a = dir("A");
    b = dir("B");
    c = dir("C");
  }
  void TearDown() override { qUtlPathListFreeGlobal(); }
  std::string dir(const char* name) {
    fs::create_directories(temp.path() / name);
    return (temp.path() / name).string();
  }
  // The temporary stream closes at the end of the statement, so the content is on disk before a
  // search begins.
  void file(const std::string& in, const char* name, const char* content) {
    std::ofstream(fs::path(in) / name) << content;
  }
  // The index must be valid, because a string cannot be built from null; callers check the count
  // with a fatal assertion first.
  static std::string at(QList* list, int i) { return static_cast<const char*>(qListGetAt(list, i)); }
  // "(none)" for a miss, so a wrong miss fails the comparison instead of crashing it.
  static std::string find(QList* list, const char* path) {
    const char* found = qUtlPathFind(list, path);
    return found ? found : "(none)";
  }
};

TEST_F(PathListTest, OnlyExistingDirectoriesAreAddedEachOnceAtTheHead) {
  QList* list = qUtlPathListNew(nullptr);
  ASSERT_NE(list, nullptr);
  qUtlPathListAdd(list, (temp.path() / "missing").string().c_str());
  EXPECT_EQ(list->count, 0);

  qUtlPathListAdd(list, (a + ";" + b).c_str());
  ASSERT_EQ(list->count, 2);
  // Each directory goes in at the head, so the last one named, b, is searched first.
  EXPECT_EQ(at(list, 0), b);
  EXPECT_EQ(at(list, 1), a);

  // Five entries, one addition: a is already listed and keeps its place, two entries are empty,
  // one directory is missing, and c goes to the head.
  qUtlPathListAdd(list, (a + ";;" + temp.path().string() + "/none;" + c + ";").c_str());
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(at(list, 0), c);
  EXPECT_EQ(at(list, 1), b);
  EXPECT_EQ(at(list, 2), a);
  qUtlPathListAdd(list, nullptr);
  EXPECT_EQ(list->count, 3);

  qUtlPathListClear(list);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(qUtlPathListFree(list), nullptr);
}

TEST_F(PathListTest, FindTakesOnlyTheNameAndReturnsTheFirstDirectoryWithIt) {
  file(a, "Ship.kw", "in a");
  file(b, "Ship.kw", "in b");
  // The trailing backslash on a is there for the checks on separators further down.
  QList* list = qUtlPathListNew((a + "\\;" + b).c_str());
  // Backslash, slash and drive colon each end the directory part, and the remaining name matches
  // without regard to case.
  for (const char* path : {"Ship.kw", "c:\\somewhere\\else\\Ship.kw", "..\\data/SHIP.KW", "d:ship.kw"}) {
    SCOPED_TRACE(path);
    const char* found = qUtlPathFind(list, path);
    ASSERT_NE(found, nullptr);
    // Just the directory and its separator are compared, since the spelling of the name varies
    // between the inputs.
    EXPECT_EQ(std::string(found).substr(0, b.size() + 1), b + "\\");
    FILE* f = qUtlPathOpen(list, path, "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);
    EXPECT_STREQ(buf, "in b");
    std::fclose(f);
  }
  EXPECT_EQ(find(list, "Ship.kw"), b + "\\Ship.kw");

  // A listed directory ending in a backslash gives one backslash, and loses it.
  std::remove((fs::path(b) / "Ship.kw").c_str());
  // With b's copy gone the search moves on to a, the next directory in the list.
  EXPECT_EQ(find(list, "x\\Ship.kw"), a + "\\Ship.kw");
  EXPECT_EQ(at(list, 1), a);

  EXPECT_EQ(qUtlPathFind(list, "Other.kw"), nullptr);
  // A path that ends in a separator has no name left to look for.
  EXPECT_EQ(qUtlPathFind(list, "dir\\"), nullptr);
  EXPECT_EQ(qUtlPathFind(list, nullptr), nullptr);
  qUtlPathListFree(list);
}

TEST_F(PathListTest, EveryListFeedsTheGlobalListWhichBacksEverySearch) {
  file(a, "sound.wav", "a");
  file(c, "image.bmp", "c");
  QList* sounds = qUtlPathListNew(a.c_str());
  QList* images = qUtlPathListNew(c.c_str());
  // A null list means the global list alone.
  EXPECT_EQ(find(nullptr, "sound.wav"), a + "\\sound.wav");
  // The images list holds just c, so this hit in a has to come from the global list.
  EXPECT_EQ(find(images, "sound.wav"), a + "\\sound.wav");
  EXPECT_EQ(find(sounds, "image.bmp"), c + "\\image.bmp");

  // Clearing a private list leaves its directories on the global list.
  qUtlPathListFree(sounds);
  EXPECT_EQ(find(images, "sound.wav"), a + "\\sound.wav");
  qUtlPathListClear(nullptr);
  // Clearing the global list takes away the fallback, while the private list still finds its own
  // file on the next line.
  EXPECT_EQ(qUtlPathFind(images, "sound.wav"), nullptr);
  EXPECT_EQ(find(images, "image.bmp"), c + "\\image.bmp");
  qUtlPathListFree(images);

  // Once freed, the global list is made again by the next registration.
  qUtlPathListFreeGlobal();
  EXPECT_EQ(qUtlPathFind(nullptr, "image.bmp"), nullptr);
  qUtlPathListAdd(nullptr, c.c_str());
  EXPECT_EQ(find(nullptr, "image.bmp"), c + "\\image.bmp");
}

TEST_F(PathListTest, OpenFallsBackToThePathItself) {
  file(c, "loose.txt", "here");
  // Made from null, this list is empty, and so is the global list after SetUp; a file that opens
  // can come from neither.
  QList* empty = qUtlPathListNew(nullptr);
  // The file was created in lower case, so the direct path also has to be matched without regard
  // to case.
  std::string direct = c + "\\LOOSE.TXT";
  FILE* f = qUtlPathOpen(empty, direct.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(qUtlPathOpen(empty, (c + "\\none.txt").c_str(), "rb"), nullptr);
  qUtlPathListFree(empty);
}

// The result is reduced to -1, 0 or 1. Null on either side gives 1, even against another null, so
// it never counts as equal, and swapping the arguments does not flip the sign.
TEST(CompareStrings, FoldsToMinusOneZeroOneAndNullDiffers) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "a", 1}, {"", "a", -1},
               {"Dir", "dir", -1}, {nullptr, "a", 1}, {"a", nullptr, 1}, {nullptr, nullptr, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "null") + " vs " + (c.b ? c.b : "null"));
    EXPECT_EQ(qUtlCompareStrings(c.a, c.b), c.want);
  }
}

}  // namespace

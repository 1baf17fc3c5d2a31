// Reader files out of archives: lookup order, partial close, names with
// directories, malformed entries, and the base archive the build packs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlPath.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// { KEY, value }
std::vector<uint8_t> record(const char* key, int32_t value) {
  // The list count of 3 includes the count element itself, then the key and the value. The record
  // takes 8 bytes for the list header, 8 plus the key length for the key and 8 for the value: 29
  // bytes for "SPEED".
  QUtlByteWriter w;
  w.put_i32(QRDR_LIST);
  w.put_i32(3);
  w.put_i32(QRDR_STRING);
  w.put_i32(static_cast<int32_t>(std::strlen(key)));
  w.put_bytes(key, std::strlen(key));
  w.put_i32(QRDR_INT);
  w.put_i32(value);
  return w.bytes();
}

// Returns -1 when the file cannot be opened and -2 when it opens but has no integer under the key,
// so a failed check tells the two apart. Records must not use these values themselves.
int valueOf(const char* file, const char* key) {
  QRdrNode* root = qRdrOpen(file, 0);
  int v = -1;
  if (root && !qRdrGetInt(root, key, &v)) v = -2;
  qRdrFree(root);
  return v;
}

// The reader's archive list is shared by the whole process, so each test is set between an init
// and a shutdown. Archives are created in a scratch directory, and scratch must stay declared
// before root.
class ReaderArchives : public ::testing::Test {
 protected:
  TestTempDir scratch;
  fs::path root = scratch.path();
  void SetUp() override { qRdrInit(nullptr); }
  void TearDown() override { qRdrShutdown(); }

  // Close comes before the path is returned, because the archive appears under its own name at
  // that point. The checks are EXPECT and not ASSERT, since ASSERT cannot be used in a function
  // that returns a value.
  std::string archive(const char* name, const std::vector<std::pair<const char*, std::vector<uint8_t>>>& entries) {
    std::string path = (root / name).string();
    CQarFile qar;
    EXPECT_EQ(qar.Create(path.c_str()), 1);
    for (const auto& [entry, bytes] : entries) {
      EXPECT_EQ(qar.AddEntry(entry, bytes.data(), static_cast<int>(bytes.size())), 1);
    }
    EXPECT_EQ(qar.Close(), 1);
    return path;
  }
};

}  // namespace

TEST_F(ReaderArchives, PathWithDirectoriesLooksUpOnlyItsFileName) {
  ASSERT_EQ(qRdrOpenArchive(archive("base.qbd", {{"plane.qrd", record("SPEED", 12)}}).c_str(), 1), 1);
  // Everything up to the last separator is dropped, be it a backslash, a slash or a drive colon,
  // which leaves plane.qrd. The extension belongs to the name, so "plane" finds nothing.
  EXPECT_EQ(valueOf("..\\data\\common\\qrdr\\plane.qrd", "SPEED"), 12);
  EXPECT_EQ(valueOf("C:somewhere/else/PLANE.QRD", "SPEED"), 12);
  EXPECT_EQ(qRdrOpen("plane", 0), nullptr);
  EXPECT_EQ(qRdrOpen("other.qrd", 0), nullptr);
  EXPECT_EQ(qRdrOpen(nullptr, 0), nullptr);
}

TEST_F(ReaderArchives, BaseThenMissionThenTheatreAndAPartialCloseKeepsTheBase) {
  // Each value tells which archive answered. a.qrd is in the first two and b.qrd in the last two,
  // so the order in which the archives were opened decides both.
  std::string base = archive("base.qbd", {{"a.qrd", record("V", 1)}});
  std::string mission = archive("mission.qbd", {{"a.qrd", record("V", 2)}, {"b.qrd", record("V", 2)}});
  std::string theatre = archive("theatre.qbd", {{"b.qrd", record("V", 3)}, {"c.qrd", record("V", 3)}});
  ASSERT_EQ(qRdrOpenArchive(base.c_str(), 1), 1);
  ASSERT_EQ(qRdrOpenArchive(mission.c_str(), 0), 1);
  ASSERT_EQ(qRdrOpenArchive(theatre.c_str(), 0), 1);
  EXPECT_EQ(valueOf("a.qrd", "V"), 1);
  EXPECT_EQ(valueOf("b.qrd", "V"), 2);
  EXPECT_EQ(valueOf("c.qrd", "V"), 3);

  // Closes the archives opened with 0 and keeps those opened with 1. b.qrd then cannot be opened
  // at all, hence -1.
  qRdrCloseArchives(0);
  EXPECT_EQ(valueOf("a.qrd", "V"), 1);
  EXPECT_EQ(valueOf("b.qrd", "V"), -1);
  // The next mission's archives come after the base again.
  ASSERT_EQ(qRdrOpenArchive(theatre.c_str(), 0), 1);
  EXPECT_EQ(valueOf("b.qrd", "V"), 3);

  qRdrCloseArchives(1);
  EXPECT_EQ(valueOf("a.qrd", "V"), -1);
  // Nothing is persistent any more: a partial close now closes everything.
  ASSERT_EQ(qRdrOpenArchive(mission.c_str(), 0), 1);
  qRdrCloseArchives(0);
  EXPECT_EQ(valueOf("a.qrd", "V"), -1);
}

TEST_F(ReaderArchives, AnArchiveThatCannotBeOpenedIsNotListed) {
  EXPECT_EQ(qRdrOpenArchive((root / "missing.qbd").string().c_str(), 1), 0);
  FILE* f = std::fopen((root / "junk.qbd").string().c_str(), "wb");
  // These 14 bytes are long enough to hold a trailer, so the file is refused for what it contains
  // and not for its length.
  std::fputs("not an archive", f);
  std::fclose(f);
  EXPECT_EQ(qRdrOpenArchive((root / "junk.qbd").string().c_str(), 0), 0);
  EXPECT_EQ(qRdrFindEntry("a.qrd"), nullptr);
}

TEST_F(ReaderArchives, MalformedEntryGivesNullAndTheFirstHolderStillWins) {
  std::vector<uint8_t> cut = record("SPEED", 12);
  // Leaves 26 of 29 bytes: the last integer has its type word but one byte of its value.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> badType = record("SPEED", 12);
  badType[8] = 9;  // the key's type word
  ASSERT_EQ(qRdrOpenArchive(archive("base.qbd", {{"cut.qrd", cut}, {"type.qrd", badType}, {"empty.qrd", {}}}).c_str(), 1), 1);
  // This archive holds a sound cut.qrd, yet opening it still gives null: the search stops at the
  // first archive with the name, even when the entry there is damaged.
  ASSERT_EQ(qRdrOpenArchive(archive("later.qbd", {{"cut.qrd", record("SPEED", 5)}}).c_str(), 0), 1);
  EXPECT_EQ(qRdrOpen("cut.qrd", 0), nullptr);
  EXPECT_EQ(qRdrOpen("type.qrd", 0), nullptr);
  EXPECT_EQ(qRdrOpen("empty.qrd", 0), nullptr);
}

// Damage that still parses: a list whose count was lowered ends before its
// entry does, and a key's text holds bytes no file of ours writes. Each is
// refused whole, not read in part, and named with its archive.
TEST_F(ReaderArchives, AnEntryReadInPartOrWithADamagedTextIsRefusedAndNamed) {
  std::vector<uint8_t> shortened = record("SPEED", 12);
  // With count 2 the tree ends after 8 + 13 = 21 bytes of the 29-byte entry. An entry has to be
  // used up to its last byte.
  shortened[4] = 2;  // the list's count: the key alone
  std::vector<uint8_t> mangled = record("SPEED", 12);
  // Offset 16 lies past the list header and the string's type and length words, 8 bytes each.
  mangled[16] = 0xa5;  // the key's first letter
  // Tab, carriage return and line feed are accepted in a text, so the check for damage must let
  // them through.
  const std::vector<uint8_t> lines = record("A\tB\r\n", 1);
  const std::string base =
      archive("base.qbd", {{"short.qrd", shortened}, {"mangled.qrd", mangled}, {"lines.qrd", lines}});
  ASSERT_EQ(qRdrOpenArchive(base.c_str(), 1), 1);
  for (const char* name : {"short.qrd", "mangled.qrd"}) {
    SCOPED_TRACE(name);
    // The first fault is the one kept, so without clearing it the second pass would see the
    // message of the first.
    qErrClearFileFaults();
    EXPECT_EQ(qRdrOpen(name, 0), nullptr);
    EXPECT_EQ(qErrFirstFileFault(), base + ": the reader file " + name + " in it is damaged: it is taken as missing");
  }
  qErrClearFileFaults();
  QRdrNode* tree = qRdrOpen("lines.qrd", 0);
  EXPECT_NE(tree, nullptr);
  qRdrFree(tree);
  EXPECT_EQ(qErrFirstFileFault(), "");
}

TEST_F(ReaderArchives, FindEntryGivesTheHandleAtTheBlockAndItsSize) {
  ASSERT_EQ(qRdrOpenArchive(archive("base.qbd", {{"x.bin", {1, 2, 3}}, {"y.qrd", record("K", 7)}}).c_str(), 1), 1);
  int size = 0;
  // y.qrd lies behind the 3 bytes of x.bin, so reading a list header here shows that the handle
  // was moved to the block. The size is 24 plus the one letter of the key.
  FILE* f = qRdrFindEntry("Y.QRD", &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 25);
  uint8_t head[8];
  ASSERT_EQ(std::fread(head, 1, 8, f), 8u);
  QUtlByteReader r(head, 8);
  EXPECT_EQ(r.get_i32(), QRDR_LIST);
  EXPECT_EQ(r.get_i32(), 3);
}

TEST_F(ReaderArchives, TheBuiltBaseArchiveHoldsTheDemoRecord) {
  // This archive is made by the build and not by the test, so it has to be packed before the test
  // runs.
  fs::path base = fs::path(KELVO_RUN_DIR) / "qbd" / "qrdr.qbd";
  ASSERT_EQ(qRdrOpenArchive(base.string().c_str(), 1), 1);
  QRdrNode* demo = qRdrOpen("qrdr\\demo.qrd", 0);
  ASSERT_NE(demo, nullptr);
  int speed = 0;
  float range = 0;
  EXPECT_EQ(qRdrGetInt(demo, "SPEED", &speed), 1);
  EXPECT_EQ(speed, 12);
  EXPECT_EQ(qRdrGetFloat(demo, "RANGE", &range), 1);
  EXPECT_EQ(range, 2.5f);
  EXPECT_STREQ(qRdrGetString(demo, "NAME"), "Sea Kite");
  // The node found belongs to the tree of demo. It is not freed separately and must not be used
  // after demo is freed.
  QRdrNode* guns = qRdrFindKey(demo, "GUNS");
  ASSERT_NE(guns, nullptr);
  EXPECT_EQ(qRdrGetInt(guns, "COUNT", &speed), 1);
  EXPECT_EQ(speed, 2);
  qRdrFree(demo);
}

TEST_F(ReaderArchives, ReaderPathsMakeLooseFilesFindableButInitSetsThemOnlyOnce) {
  fs::create_directories(root / "first");
  fs::create_directories(root / "second");
  FILE* f = std::fopen((root / "second" / "loose.tga").string().c_str(), "wb");
  // The file stays empty: the path search looks for its name, not its contents.
  std::fclose(f);
  std::string first = (root / "first").string(), second = (root / "second").string();

  qRdrInit(second.c_str());  // already initialised by the fixture: no effect
  EXPECT_EQ(qUtlPathFind(nullptr, "art\\loose.tga"), nullptr);

  // Directories are separated by semicolons, and one that does not exist is no obstacle. Setting
  // the path does not make the file findable yet, since second is not on it.
  qRdrSetPath((first + ";" + (root / "missing").string()).c_str());
  EXPECT_EQ(qUtlPathFind(nullptr, "loose.tga"), nullptr);
  qRdrAddPath(second.c_str());
  const char* found = qUtlPathFind(nullptr, "art\\loose.tga");
  ASSERT_NE(found, nullptr);
  // The directory part of the request is dropped, and the result is the listed directory, a
  // backslash and the file name.
  EXPECT_EQ(std::string(found), second + "\\loose.tga");
  // The path list is global, so it is freed here to keep this test's directories from staying on
  // it.
  qUtlPathListFreeGlobal();
}

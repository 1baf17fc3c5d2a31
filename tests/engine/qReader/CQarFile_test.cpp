// qar archives: the byte layout, lookup, block reads, refusal of bad files
// and the replacement of an existing archive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"
#include "test_files.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// One directory entry as a test describes it. The offset counts from the start of the block area.
// Nothing is checked here, so a test can also describe entries that a reader must refuse.
struct RawEntry {
  uint32_t offset;
  uint32_t size;
  std::string name;
};

// An archive image built from the layout alone: blocks, then 148-byte
// entries, then version and count.
Bytes image(const Bytes& blocks, const std::vector<RawEntry>& dir, int32_t version = 1) {
  QUtlByteWriter w;
  w.put_bytes(blocks.data(), blocks.size());
  for (const RawEntry& e : dir) {
    w.put_u32(e.offset);
    w.put_u32(e.size);
    w.put_fixed_string(e.name, 64);
    // The flag word, the second name and two extra words. With the 4 + 4 + 64 bytes before them
    // this makes 148, so an entry written without a second name must match these zeros exactly.
    w.put_zeros(4 + 64 + 8);
  }
  // The trailer is present even with no entries: image({}, {}) is 8 bytes long.
  w.put_i32(version);
  w.put_i32(static_cast<int32_t>(dir.size()));
  return w.bytes();
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

class QarTest : public ::testing::Test {
 protected:
  // temp must stay declared before root, because members are initialised in declaration order and
  // root is taken from it.
  TestTempDir temp;
  const fs::path& root = temp.path();

  std::string path(const char* name) { return (root / name).string(); }
  // The stream is closed on return, so the bytes are in the file before a test opens it.
  void write(const char* name, const Bytes& bytes) {
    std::ofstream out(root / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector, so comparing it with any image fails
  // instead of stopping the test.
  Bytes read(const char* name) {
    std::ifstream in(root / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(QarTest, WrittenArchiveHasBlocksThenDirectoryThenVersionAndCount) {
  CQarFile qar;
  ASSERT_EQ(qar.Create(path("a.qbd").c_str()), 1);
  EXPECT_EQ(qar.AddEntry("first", "HELLO", 5), 1);
  EXPECT_EQ(qar.AddEntry("empty", "", 0), 1);
  EXPECT_EQ(qar.AddEntry("Second", "xyz", 3), 1);
  EXPECT_EQ(qar.Close(), 1);
  EXPECT_EQ(qar.handle, nullptr);
  EXPECT_EQ(qar.file_name, nullptr);
  EXPECT_EQ(qar.count, 0);

  // The empty entry takes no bytes, so it shares offset 5 with the entry after it. Names keep the
  // letter case they were added with.
  Bytes want = image(text("HELLOxyz"), {{0, 5, "first"}, {5, 0, "empty"}, {5, 3, "Second"}});
  EXPECT_EQ(want.size(), 8u + 3 * 148 + 8);
  EXPECT_EQ(read("a.qbd"), want);
  // The archive is built under the name with .tmp appended, and a successful Close leaves no such
  // file behind.
  EXPECT_FALSE(fs::exists(root / "a.qbd.tmp"));
}

TEST_F(QarTest, SecondNameSetsFlagTwoAndFillsItsFields) {
  CQarFile qar;
  ASSERT_EQ(qar.Create(path("s.qbd").c_str()), 1);
  const uint32_t extra[2] = {0x11223344, 7};
  qar.AddEntry("n", "Q", 1, "alt", extra);
  ASSERT_EQ(qar.Close(), 1);
  Bytes b = read("s.qbd");
  ASSERT_EQ(b.size(), 1u + 148 + 8);
  // The single block byte comes first, so the entry starts at offset 1.
  QUtlByteReader r(b.data() + 1, 148);
  // Skips offset, size and first name (4 + 4 + 64) to reach the flag word. The second name and the
  // two extra words follow it directly.
  r.skip(72);
  EXPECT_EQ(r.get_u32(), 2u);
  EXPECT_EQ(r.get_fixed_string(64), "alt");
  EXPECT_EQ(r.get_u32(), 0x11223344u);
  EXPECT_EQ(r.get_u32(), 7u);
}

TEST_F(QarTest, ClosingWithoutEntriesLeavesAnEmptyArchiveThatOpens) {
  CQarFile qar;
  ASSERT_EQ(qar.Create(path("e.qbd").c_str()), 1);
  ASSERT_EQ(qar.Close(), 1);
  EXPECT_EQ(read("e.qbd"), image({}, {}));
  EXPECT_EQ(qar.OpenRead(path("e.qbd").c_str()), 1);
  EXPECT_EQ(qar.count, 0);
}

TEST_F(QarTest, EightByteArchiveOpensEmpty) {
  // Both words are stored low byte first: version 1, then count 0. This is the shortest archive
  // that opens, a trailer alone.
  write("8.qbd", {1, 0, 0, 0, 0, 0, 0, 0});
  CQarFile qar;
  EXPECT_EQ(qar.OpenRead(path("8.qbd").c_str()), 1);
  EXPECT_EQ(qar.count, 0);
  EXPECT_EQ(qar.FindEntry("x"), nullptr);
  int size = 5;
  EXPECT_EQ(qar.ReadEntry("x", nullptr, &size), QAR_ENTRY_ABSENT);
}

TEST_F(QarTest, BadArchivesAreRefused) {
  // The blocks fill bytes 0 to 5, the entries start at 6 and 154, and the trailer starts at 302,
  // for 310 bytes in all. The patches below rely on these positions.
  Bytes good = image(text("abcdef"), {{0, 2, "one"}, {2, 4, "two"}});
  // Works on a copy, so each case carries one fault and good stays intact for the check at the
  // end. The value is stored low byte first, as in the file.
  auto patched = [&](size_t at, uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  const size_t dir = 6, trailer = good.size() - 8;
  Bytes unterminated = good;
  // Fills the whole name field of the first entry. The flag word after it is zero and would end an
  // unbounded string read, so the refusal has to come from the limit of 64 bytes.
  std::memset(unterminated.data() + dir + 8, 'A', 64);
  // The numbers sit just past what fits. A count of 3 needs 3 * 148 + 8 = 452 bytes where the file
  // has 310. Size 5 at offset 2 ends at 7, past the 6 block bytes, and so does offset 7 by itself.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"seven bytes", {1, 0, 0, 0, 0, 0, 0}},
      {"empty file", {}},
      {"version 2", image({}, {}, 2)},
      {"version 0", image(text("ab"), {{0, 2, "one"}}, 0)},
      {"count larger than the file", patched(trailer + 4, 3)},
      {"count huge", patched(trailer + 4, 0x7fffffff)},
      {"count negative", patched(trailer + 4, 0xffffffff)},
      {"block past the data area", patched(dir + 148 + 4, 5)},
      {"offset past the data area", patched(dir + 148, 7)},
      {"offset and size wrapping", patched(dir + 4, 0xffffffff)},
      {"name without a terminator", unterminated},
      {"first byte cut off", Bytes(good.begin() + 1, good.end())},
      {"last byte cut off", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad.qbd", c.bytes);
    CQarFile qar;
    // A refused open must leave the object as if nothing was opened: no count, no entries to find,
    // and a failed seek that does not touch the caller's size.
    EXPECT_EQ(qar.OpenRead(path("bad.qbd").c_str()), 0);
    EXPECT_EQ(qar.count, 0);
    EXPECT_EQ(qar.FindEntry("one"), nullptr);
    int size = 100;
    EXPECT_EQ(qar.SeekEntry("two", &size), nullptr);
    EXPECT_EQ(size, 100);
  }
  // The unpatched image opens, which shows that the refusals above come from the patches and not
  // from the common layout.
  write("good.qbd", good);
  CQarFile qar;
  EXPECT_EQ(qar.OpenRead(path("good.qbd").c_str()), 1);
  EXPECT_EQ(qar.count, 2);
}

TEST_F(QarTest, LookupIgnoresLetterCaseAndTheFirstEntryWins) {
  // The two names differ in letter case alone and the blocks differ in length, so both the size 5
  // and the text show which entry was taken.
  write("c.qbd", image(text("firstsecond"), {{0, 5, "Alpha.QRD"}, {5, 6, "alpha.qrd"}}));
  CQarFile qar;
  ASSERT_EQ(qar.OpenRead(path("c.qbd").c_str()), 1);
  for (const char* name : {"alpha.qrd", "ALPHA.QRD", "Alpha.Qrd"}) {
    SCOPED_TRACE(name);
    // Blocks carry no terminator. The zero fill supplies the one that the string comparison needs.
    char buf[16] = {};
    int size = sizeof buf;
    EXPECT_EQ(qar.ReadEntry(name, buf, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(buf, "first");
    EXPECT_EQ(qar.FindEntry(name), &qar.entries[0]);
  }
  // The whole name has to match: neither a prefix nor a longer name finds the entry.
  EXPECT_EQ(qar.FindEntry("alpha"), nullptr);
  EXPECT_EQ(qar.FindEntry("alpha.qrdx"), nullptr);
}

TEST_F(QarTest, ReadEntryNeedsRoomForTheWholeBlockAndAlwaysTellsItsSize) {
  write("r.qbd", image(text("0123456789"), {{0, 10, "ten"}}));
  CQarFile qar;
  ASSERT_EQ(qar.OpenRead(path("r.qbd").c_str()), 1);

  char buf[16];
  // The fill makes any byte that ReadEntry writes visible, both on refusal and past the end of the
  // block.
  std::memset(buf, '#', sizeof buf);
  int size = 9;
  EXPECT_EQ(qar.ReadEntry("ten", buf, &size), QAR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(buf[0], '#');

  // An exact fit is enough. The byte after the block keeps its fill, so no terminator is added and
  // callers must go by the size.
  size = 10;
  EXPECT_EQ(qar.ReadEntry("ten", buf, &size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(buf[10], '#');

  // A null buffer with size 0 asks for the block's size: the call reports too small and sets size
  // to 10. For an absent name size keeps its value.
  size = 0;
  EXPECT_EQ(qar.ReadEntry("ten", nullptr, &size), QAR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 10);
  size = 3;
  EXPECT_EQ(qar.ReadEntry("eleven", buf, &size), QAR_ENTRY_ABSENT);
  EXPECT_EQ(size, 3);
}

TEST_F(QarTest, SeekEntryLeavesTheHandleAtTheBlock) {
  write("k.qbd", image(text("aaBBBc"), {{0, 2, "a"}, {2, 3, "b"}, {5, 1, "c"}}));
  CQarFile qar;
  ASSERT_EQ(qar.OpenRead(path("k.qbd").c_str()), 1);
  int size = 0;
  // The result is the archive's own handle, not a second one, so it stays owned by qar and reading
  // from it moves the archive's position.
  FILE* f = qar.SeekEntry("B", &size);
  ASSERT_EQ(f, qar.handle);
  EXPECT_EQ(size, 3);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
  EXPECT_STREQ(buf, "BBB");
  EXPECT_EQ(qar.SeekEntry("c", nullptr), qar.handle);
  EXPECT_EQ(std::fgetc(f), 'c');
  EXPECT_EQ(qar.SeekEntry("d", &size), nullptr);
}

TEST_F(QarTest, OpenFindsTheFileThroughBackslashesAndLetterCase) {
  fs::create_directories(root / "Qbd");
  CQarFile w;
  ASSERT_EQ(w.Create((root / "Qbd" / "Base.qbd").string().c_str()), 1);
  w.AddEntry("x", "1", 1);
  ASSERT_EQ(w.Close(), 1);
  CQarFile qar;
  EXPECT_EQ(qar.OpenRead((root.string() + "\\qbd\\BASE.QBD").c_str()), 1);
  EXPECT_NE(qar.FindEntry("X"), nullptr);
}

TEST_F(QarTest, MissingFileIsReportedAndRefused) {
  // The report count runs on across tests, so the check compares with the value before the call
  // and not with a fixed number.
  int before = qErrReportCount();
  CQarFile qar;
  EXPECT_EQ(qar.OpenRead(path("none.qbd").c_str()), 0);
  EXPECT_GT(qErrReportCount(), before);
  EXPECT_EQ(qar.handle, nullptr);
}

TEST_F(QarTest, ClosingAnArchiveOpenedForReadingWritesNothing) {
  Bytes b = image(text("zz"), {{0, 2, "z"}});
  write("ro.qbd", b);
  {
    // The scope ends before the file is read back, so the destructor is covered as well as Close.
    CQarFile qar;
    ASSERT_EQ(qar.OpenRead(path("ro.qbd").c_str()), 1);
    EXPECT_EQ(qar.AddEntry("more", "m", 1), 0);
    EXPECT_EQ(qar.Close(), 1);
  }
  EXPECT_EQ(read("ro.qbd"), b);
}

TEST_F(QarTest, NamesOfSixtyFourCharactersAreRefused) {
  CQarFile qar;
  ASSERT_EQ(qar.Create(path("n.qbd").c_str()), 1);
  // 63 characters and a terminator fill the 64-byte field exactly; 64 would leave no room for the
  // terminator. The same limit holds for the second name.
  std::string name(63, 'n');
  EXPECT_EQ(qar.AddEntry(name.c_str(), "1", 1), 1);
  std::string longer(64, 'n');
  EXPECT_EQ(qar.AddEntry(longer.c_str(), "2", 1), 0);
  EXPECT_EQ(qar.AddEntry("x", "3", 1, longer.c_str(), nullptr), 0);
  EXPECT_EQ(qar.AddEntry("neg", "4", -1), 0);
  ASSERT_EQ(qar.Close(), 1);
  // The refused calls leave neither block bytes nor entries behind, and they do not spoil the
  // archive: Close still succeeds.
  EXPECT_EQ(read("n.qbd"), image(text("1"), {{0, 1, name}}));
}

TEST_F(QarTest, ReplacingAnArchiveKeepsTheOldOneUntilClose) {
  Bytes old = image(text("old"), {{0, 3, "Pilot_Status"}});
  write("p.000", old);
  CQarFile qar;
  ASSERT_EQ(qar.Create(path("p.000").c_str()), 1);
  qar.AddEntry("Pilot_Status", "new!", 4);
  EXPECT_EQ(read("p.000"), old);
  CQarFile reader;
  // Opened before Close on purpose: this reader holds the old file while its path is given to the
  // new one.
  ASSERT_EQ(reader.OpenRead(path("p.000").c_str()), 1);
  ASSERT_EQ(qar.Close(), 1);
  EXPECT_EQ(read("p.000"), image(text("new!"), {{0, 4, "Pilot_Status"}}));
  // A reader that had the old file open still reads the old block.
  char buf[8] = {};
  int size = sizeof buf;
  EXPECT_EQ(reader.ReadEntry("pilot_status", buf, &size), 0);
  EXPECT_STREQ(buf, "old");
}

TEST_F(QarTest, AnAbandonedWriteLeavesTheOldArchive) {
  Bytes old = image(text("old"), {{0, 3, "k"}});
  write("a.000", old);
  {
    CQarFile qar;
    ASSERT_EQ(qar.Create(path("a.000").c_str()), 1);
    qar.AddEntry("k", "new", 3);
    // Drops the entries without a Close. The destructor that follows must then not put a
    // half-written archive in place of the old one.
    qar.FreeDirectory();
  }
  EXPECT_EQ(read("a.000"), old);
  EXPECT_FALSE(fs::exists(root / "a.000.tmp"));
}

// A full disk, made with the file-size limit: the write fails and the old
// file stays as it was.
TEST_F(QarTest, AFailedWriteIsAFailureAndTheOldFileSurvives) {
  Bytes old = image(text("old"), {{0, 3, "k"}});
  write("f.000", old);
  std::vector<char> big(100000, 'b');
  CQarFile qar;
  // The results are kept here and checked after the scope, so that the checks and their output do
  // not run under the file-size limit.
  int created = 0, added = 0, closed = 0;
  {
    TestFullDisk full(1000);
    ASSERT_TRUE(full.set());
    created = qar.Create(path("f.000").c_str());
    // 100000 bytes cannot fit under the limit of 1000, so the block write fails. Close has to
    // report that failure too and leave the old file in place.
    added = qar.AddEntry("k", big.data(), static_cast<int>(big.size()));
    closed = qar.Close();
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(read("f.000"), old);
  EXPECT_FALSE(fs::exists(root / "f.000.tmp"));
}

TEST_F(QarTest, ArchiveInAMissingDirectoryCannotBeCreated) {
  CQarFile qar;
  EXPECT_EQ(qar.Create(path("nodir/x.qbd").c_str()), 0);
  EXPECT_EQ(qar.AddEntry("x", "1", 1), 0);
  // With no archive open there is nothing to finish, and Close counts that as success.
  EXPECT_EQ(qar.Close(), 1);
}

}  // namespace

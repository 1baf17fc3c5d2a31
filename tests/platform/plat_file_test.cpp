// Engine paths resolve onto the file system as they would on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/plat_file.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Builds a small tree with mixed letter case in a temporary directory, which the tests then
// address by differently spelled paths.
class PathTest : public ::testing::Test {
 protected:
  TestTempDir scratch;
  // Initialised from the directory above, so the two members must stay in this order.
  fs::path root = scratch.path();
  void SetUp() override {
    fs::create_directories(root / "Data" / "Common" / "QRDR");
    // The stream is a temporary and closes at the end of the statement, so the 7 bytes are on disk
    // before a test opens the file.
    std::ofstream(root / "Data" / "Common" / "QRDR" / "Weapons.qrd") << "weapons";
  }
  // The root keeps the host's own separators and only the rest is joined with a backslash, so the
  // resolver gets both kinds in one path.
  std::string win(const std::string& rel) {
    std::string s = root.string() + "\\" + rel;
    return s;
  }
};

// The result must carry the spelling found on disk, whatever was asked for. The last spelling
// doubles a backslash, which counts as a single separator.
TEST_F(PathTest, BackslashesAndLetterCaseResolveToTheExistingFile) {
  const std::string want = (root / "Data/Common/QRDR/Weapons.qrd").string();
  for (const char* rel : {"Data\\Common\\QRDR\\Weapons.qrd", "data\\common\\qrdr\\weapons.QRD", "DATA/common\\Qrdr/WEAPONS.qrd",
                          "data\\\\common\\qrdr\\weapons.qrd"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(platResolvePath(win(rel)), want);
    EXPECT_EQ(platPathExists(win(rel).c_str()), 1);
    FILE* f = platFopen(win(rel).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than is read, and zeroed, so the text ends in a NUL for the string comparison.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 7, f), 7u);
    EXPECT_STREQ(buf, "weapons");
    std::fclose(f);
  }
}

TEST_F(PathTest, ExactSpellingWinsOverAFoldedMatch) {
  // Differs from the file made in SetUp only in its first letter, so the test needs a file system
  // that tells letter case apart.
  std::ofstream(root / "Data" / "Common" / "QRDR" / "weapons.qrd") << "lower";
  EXPECT_EQ(platResolvePath(win("Data\\Common\\QRDR\\weapons.qrd")), (root / "Data/Common/QRDR/weapons.qrd").string());
  EXPECT_EQ(platResolvePath(win("Data\\Common\\QRDR\\Weapons.qrd")), (root / "Data/Common/QRDR/Weapons.qrd").string());
}

// Folding goes as deep as the directories exist. Here data becomes Data, but Nowhere is not there,
// so it and all below it keep their letters and only the separators change.
TEST_F(PathTest, MissingFilesKeepTheirSpellingBelowTheResolvedPart) {
  EXPECT_EQ(platResolvePath(win("data\\common\\New.sav")), (root / "Data/Common/New.sav").string());
  EXPECT_EQ(platResolvePath(win("data\\Nowhere\\Sub\\x.qrd")), (root / "Data/Nowhere/Sub/x.qrd").string());
  EXPECT_EQ(platPathExists(win("data\\common\\missing.qrd").c_str()), 0);
  EXPECT_EQ(platFopen(win("data\\common\\missing.qrd").c_str(), "rb"), nullptr);
}

TEST_F(PathTest, WritingThroughAFoldedDirectoryCreatesTheFileThere) {
  FILE* f = platFopen(win("data\\COMMON\\saved.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(root / "Data/Common/saved.bin"));
  EXPECT_EQ(platMkdir(win("data\\common\\SavedGames").c_str()), 0);
  // Counts as success and makes no second directory beside SavedGames.
  EXPECT_EQ(platMkdir(win("data\\common\\savedgames").c_str()), 0);  // exists already, found by folded case
  EXPECT_EQ(platIsDirectory(win("DATA\\COMMON\\SAVEDGAMES").c_str()), 1);
  // The source and the target's directory are both folded, while the new name s.bin is kept as
  // given. The removal below then finds it as S.BIN.
  EXPECT_EQ(platRename(win("data\\common\\saved.bin").c_str(), win("data\\common\\SavedGames\\s.bin").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "Data/Common/SavedGames/s.bin"));
  EXPECT_EQ(platRemove(win("data\\common\\savedgames\\S.BIN").c_str()), 0);
}

TEST_F(PathTest, OnlyARegularFileHasAModificationTime) {
  fs::path file = root / "Data" / "Common" / "QRDR" / "Weapons.qrd";
  // Set 400 days back, so a result that was merely the current time could not pass. The difference
  // must be near 34560000 seconds, which also shows that the result counts from the same epoch as
  // std::time.
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  int64_t seconds = -1;
  ASSERT_EQ(platFileModTime(win("data\\common\\qrdr\\WEAPONS.QRD").c_str(), &seconds), 1);
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  EXPECT_NEAR(static_cast<double>(now - seconds), 400.0 * 24 * 3600, 120.0);
  // A directory and a missing file both give 0 and leave the caller's variable as it was.
  for (const std::string& other : {win("Data"), win("Data\\nothing.qrd")}) {
    int64_t untouched = 7;
    EXPECT_EQ(platFileModTime(other.c_str(), &untouched), 0) << other;
    EXPECT_EQ(untouched, 7);
  }
}

TEST(MemFile, AStreamReadsItsBytesGrowsWhenWrittenAndRefusesAWriteFarOut) {
  PlatMemFile* m = platMemFileOpen("abc", 3, "r+");
  ASSERT_NE(m, nullptr);
  FILE* f = platMemFileStream(m);
  char got[4] = {};
  ASSERT_EQ(std::fread(got, 1, 3, f), 3u);
  EXPECT_STREQ(got, "abc");
  std::fputs("de", f);
  // The stream buffers, so the bytes appear in the memory file only after a flush.
  ASSERT_EQ(std::fflush(f), 0);
  EXPECT_EQ(std::string(platMemFileBytes(m).begin(), platMemFileBytes(m).end()), "abcde");
  // Far past INT_MAX the write fails instead of allocating that much.
  ASSERT_EQ(fseeko(f, static_cast<off_t>(1) << 32, SEEK_SET), 0);
  // The character only enters the stream's buffer here; the refusal shows at the flush, and the
  // five bytes already held survive it.
  std::fputc('x', f);
  EXPECT_NE(std::fflush(f), 0);
  EXPECT_EQ(platMemFileBytes(m).size(), 5u);
  EXPECT_EQ(platMemFileFree(m), 1);
}

TEST(MemFile, AStreamClosedByItsHolderIsNotClosedAgain) {
  PlatMemFile* m = platMemFileOpen(nullptr, 0, "w+");
  ASSERT_NE(m, nullptr);
  std::fputs("kept", platMemFileStream(m));
  // Closing writes out the buffered text and makes the memory file forget its stream, while the
  // bytes stay readable. Freeing then returns 0, where the test above, with its stream still open,
  // got 1.
  EXPECT_EQ(std::fclose(platMemFileStream(m)), 0);
  EXPECT_EQ(platMemFileStream(m), nullptr);
  EXPECT_EQ(platMemFileBytes(m).size(), 4u);
  EXPECT_EQ(platMemFileFree(m), 0);
  EXPECT_EQ(platMemFileFree(nullptr), 0);
  // A length without any data is refused, though null with a length of 0 is accepted above.
  EXPECT_EQ(platMemFileOpen(nullptr, 2, "r"), nullptr);
}

// A replacement that fails anywhere reports -1, leaves the old file whole
// and leaves no temporary file behind.
struct FailedReplacement {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int (*replace)(const std::string& path);
};

int keptFalse(const std::string& path) {
  PlatReplacement* r = platReplaceBegin(path.c_str(), "wb");
  // Returns 0 because the test expects -1: a replacement that could not even begin must not pass
  // as the failure being tested.
  if (!r) return 0;
  std::fputs("torn", platReplaceStream(r));
  return platReplaceEnd(r, false);
}

// The caller asks for the file to be kept, so the end call has to notice the stream's error by
// itself.
int streamError(const std::string& path) {
  PlatReplacement* r = platReplaceBegin(path.c_str(), "wb");
  if (!r) return 0;
  std::fputs("torn", platReplaceStream(r));
  std::fgetc(platReplaceStream(r));  // reading a write-only stream marks it failed
  return platReplaceEnd(r, true);
}

int missingData(const std::string& path) { return platReplaceFile(path.c_str(), nullptr, 4); }

// Serves plain and parameterised tests alike; a plain one has no parameter and must not call
// GetParam.
class ReplaceTest : public ::testing::TestWithParam<FailedReplacement> {
 protected:
  TestTempDir dir;
  // Built from the directory above, which therefore has to be declared first.
  std::string path = (dir.path() / "file.bin").string();
  void SetUp() override { std::ofstream(path, std::ios::binary) << "old content"; }
  std::string content() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ReplaceTest, AWholeWriteReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_EQ(platReplaceFile(path.c_str(), "new", 3), 0);
  EXPECT_EQ(content(), "new");
  PlatReplacement* r = platReplaceBegin(path.c_str(), "w+b");
  ASSERT_NE(r, nullptr);
  std::fputs("streamed", platReplaceStream(r));
  EXPECT_EQ(content(), "new");  // untouched until the end
  ASSERT_EQ(platReplaceEnd(r, true), 0);
  EXPECT_EQ(content(), "streamed");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// The temporary file sits beside the target under its name plus .tmp, and each of the three
// failures must remove it or never make it.
TEST_P(ReplaceTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  EXPECT_EQ(GetParam().replace(path), -1);
  EXPECT_EQ(content(), "old content");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Failures, ReplaceTest,
                         ::testing::Values(FailedReplacement{"WriterGaveUp", keptFalse},
                                           FailedReplacement{"StreamError", streamError},
                                           FailedReplacement{"NoBytes", missingData}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replace, ATargetThatCannotBeReplacedOrCreatedFailsCleanly) {
  TestTempDir dir;
  const fs::path target = dir.path() / "taken";
  // The data can be written here and only the final step fails, so the temporary has to be cleaned
  // up at that late point.
  fs::create_directories(target / "inside");  // a rename cannot put a file over a full directory
  EXPECT_EQ(platReplaceFile(target.string().c_str(), "x", 1), -1);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  // A missing parent directory is not created: beginning gives null and the one-call form gives
  // -1.
  EXPECT_EQ(platReplaceBegin((dir.path() / "missing" / "file.bin").string().c_str(), "wb"), nullptr);
  EXPECT_EQ(platReplaceFile((dir.path() / "missing" / "file.bin").string().c_str(), "x", 1), -1);
  EXPECT_EQ(platReplaceEnd(nullptr, true), -1);
}

// Each call reports a null path through its own failure value: a null stream, 0 for existence, -1
// for making a directory.
TEST(PathEdge, NullAndEmptyPathsFailCleanly) {
  EXPECT_EQ(platFopen(nullptr, "rb"), nullptr);
  EXPECT_EQ(platPathExists(nullptr), 0);
  EXPECT_EQ(platResolvePath(""), "");
  EXPECT_EQ(platMkdir(nullptr), -1);
}

}  // namespace

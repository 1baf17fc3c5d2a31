// Engine paths resolve onto the file system as they would on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/plat_file.h"

namespace fs = std::filesystem;

namespace {

class PathTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = fs::temp_directory_path() / ("kelvo_path_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "Data" / "Common" / "QRDR");
    std::ofstream(root / "Data" / "Common" / "QRDR" / "Weapons.qrd") << "weapons";
  }
  void TearDown() override { fs::remove_all(root); }
  std::string win(const std::string& rel) {
    std::string s = root.string() + "\\" + rel;
    return s;
  }
};

TEST_F(PathTest, BackslashesAndLetterCaseResolveToTheExistingFile) {
  const std::string want = (root / "Data/Common/QRDR/Weapons.qrd").string();
  for (const char* rel : {"Data\\Common\\QRDR\\Weapons.qrd", "data\\common\\qrdr\\weapons.QRD", "DATA/common\\Qrdr/WEAPONS.qrd",
                          "data\\\\common\\qrdr\\weapons.qrd"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(platResolvePath(win(rel)), want);
    EXPECT_EQ(platPathExists(win(rel).c_str()), 1);
    FILE* f = platFopen(win(rel).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 7, f), 7u);
    EXPECT_STREQ(buf, "weapons");
    std::fclose(f);
  }
}

TEST_F(PathTest, ExactSpellingWinsOverAFoldedMatch) {
  std::ofstream(root / "Data" / "Common" / "QRDR" / "weapons.qrd") << "lower";
  EXPECT_EQ(platResolvePath(win("Data\\Common\\QRDR\\weapons.qrd")), (root / "Data/Common/QRDR/weapons.qrd").string());
  EXPECT_EQ(platResolvePath(win("Data\\Common\\QRDR\\Weapons.qrd")), (root / "Data/Common/QRDR/Weapons.qrd").string());
}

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
  EXPECT_EQ(platMkdir(win("data\\common\\savedgames").c_str()), 0);  // exists already, found by folded case
  EXPECT_EQ(platIsDirectory(win("DATA\\COMMON\\SAVEDGAMES").c_str()), 1);
  EXPECT_EQ(platRename(win("data\\common\\saved.bin").c_str(), win("data\\common\\SavedGames\\s.bin").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "Data/Common/SavedGames/s.bin"));
  EXPECT_EQ(platRemove(win("data\\common\\savedgames\\S.BIN").c_str()), 0);
}

TEST(PathEdge, NullAndEmptyPathsFailCleanly) {
  EXPECT_EQ(platFopen(nullptr, "rb"), nullptr);
  EXPECT_EQ(platPathExists(nullptr), 0);
  EXPECT_EQ(platResolvePath(""), "");
  EXPECT_EQ(platMkdir(nullptr), -1);
}

}  // namespace

// The qar tool, run as a program: round trips, listing and refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qUtil/qUtlRandom.h"
#include "test_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so files made by one test don't reach another.
// The tool runs as a child process with root as its working directory, which is why the tests pass
// relative names and look for archives and extracted files under root.
class QarToolTest : public ::testing::Test {
 protected:
  TestTempDir temp;
  // Members initialise in declaration order, so temp has to stay above root.
  const fs::path& root = temp.path();
  void SetUp() override { fs::create_directories(root / "in" / "sub"); }

  // Runs qar in root with the arguments; stdout and stderr land in files.
  int qar(const std::string& args) {
    // The arguments go to the shell unquoted and are split at spaces. Each run overwrites out.txt
    // and err.txt, so read them before the next call.
    std::string cmd = "cd '" + root.string() + "' && '" KELVO_QAR "' " + args + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, and the exit code in it is valid only after a normal
    // exit; other endings become -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the tool starts.
  void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

TEST_F(QarToolTest, FilesRoundTripByteForByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  qUtlSRand(5);
  std::string noise;
  for (int i = 0; i < 70000; ++i) noise += static_cast<char>(qUtlRand());
  put(root / "in" / "all.bin", all);
  put(root / "in" / "sub" / "Noise.DAT", noise);
  put(root / "in" / "empty", "");

  ASSERT_EQ(qar("create pack.qbd in/all.bin in/sub/Noise.DAT in/empty"), 0) << slurp(root / "err.txt");
  ASSERT_EQ(qar("list pack.qbd"), 0);
  // The listing keeps the order of the arguments and the case of the names but drops their
  // directories.
  EXPECT_EQ(slurp(root / "out.txt"), "all.bin 256\nNoise.DAT 70000\nempty 0\n");

  // The lookup ignores case, so noise.dat finds Noise.DAT; the third argument names the output.
  ASSERT_EQ(qar("extract pack.qbd noise.dat got.dat"), 0) << slurp(root / "err.txt");
  EXPECT_EQ(slurp(root / "got.dat"), noise);
  ASSERT_EQ(qar("extract pack.qbd all.bin"), 0);
  EXPECT_EQ(slurp(root / "all.bin"), all);
  ASSERT_EQ(qar("extract pack.qbd empty e.out"), 0);
  EXPECT_TRUE(fs::exists(root / "e.out"));
  EXPECT_EQ(fs::file_size(root / "e.out"), 0u);
}

TEST_F(QarToolTest, AnArchiveWithoutFilesListsNothing) {
  ASSERT_EQ(qar("create none.qbd"), 0);
  EXPECT_EQ(fs::file_size(root / "none.qbd"), 8u);
  ASSERT_EQ(qar("list none.qbd"), 0);
  EXPECT_EQ(slurp(root / "out.txt"), "");
}

TEST_F(QarToolTest, InvalidArchivesGiveOneLineAndAFailure) {
  put(root / "in" / "a", std::string(300, 'a'));
  ASSERT_EQ(qar("create good.qbd in/a"), 0);
  std::string good = slurp(root / "good.qbd");
  // The tail is kept in the cases that cut the front, and only the last four bytes change in the
  // huge count.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 20)},
      {"one byte short", good.substr(1)},
      {"seven bytes", good.substr(good.size() - 7)},
      {"text", "this is not an archive\n"},
      {"huge count", good.substr(0, good.size() - 4) + std::string("\xff\xff\xff\x7f", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(root / "bad.qbd", c.bytes);
    for (const char* cmd : {"list bad.qbd", "extract bad.qbd a x.out"}) {
      EXPECT_NE(qar(cmd), 0);
      std::string err = slurp(root / "err.txt");
      EXPECT_NE(err.find("not a valid qar archive"), std::string::npos) << err;
      // The first newline must also be the last character, so the message is one line. Empty text
      // would pass here, which is why the check above comes first.
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_FALSE(fs::exists(root / "x.out"));
    }
  }
  EXPECT_NE(qar("list missing.qbd"), 0);
  EXPECT_NE(qar("extract good.qbd nothing.here"), 0);
  EXPECT_FALSE(fs::exists(root / "nothing.here"));
}

TEST_F(QarToolTest, LongAndRepeatedNamesAreRefused) {
  std::string name63(63, 'n'), name64(64, 'n');
  put(root / "in" / name63, "63");
  put(root / "in" / name64, "64");
  put(root / "in" / "sub" / "N", "upper");
  put(root / "in" / "n", "lower");
  EXPECT_EQ(qar("create ok.qbd in/" + name63), 0);
  EXPECT_NE(qar("create long.qbd in/" + name64), 0);
  EXPECT_NE(slurp(root / "err.txt").find("64 characters"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "long.qbd"));
  // Without their directories, n and N differ only in case and count as the same name.
  EXPECT_NE(qar("create twice.qbd in/n in/sub/N"), 0);
  EXPECT_FALSE(fs::exists(root / "twice.qbd"));
  EXPECT_NE(qar("create gone.qbd in/missing"), 0);
  EXPECT_FALSE(fs::exists(root / "gone.qbd"));
  EXPECT_FALSE(fs::exists(root / "gone.qbd.tmp"));
}

}  // namespace

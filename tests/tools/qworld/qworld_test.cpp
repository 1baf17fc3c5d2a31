// The qworld tool, run as a program on worlds the scene graph writes: the
// dump shows every record with its class, name, links and cells, is the same
// for the same world, and names what breaks a bad file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qClass/kClsFile.h"
#include "qImage/qImgTexture.h"
#include "test_temp_dir.h"
#include "tests/engine/qClass/kwDemoScene.h"
#include "tests/engine/qClass/kwFakeModels.h"

namespace {

// Builds a demo scene in the engine's node array, writes it to a world file and runs the qworld
// program on that file, then compares the printed dump with the nodes still in memory. The node
// array, the fake models and the textures are global state, so SetUp resets them before each test
// and TearDown does so again afterwards. Expected lines take their indexes from kwNodeToIndex at
// run time and so do not depend on the order in which the scene takes its nodes.
class QworldTool : public ::testing::Test {
 protected:
  TestTempDir temp;

  void SetUp() override {
    kwNodeArrayShutdown();
    // The size is set between shutdown and init. The dump test relies on the 40, as its used and
    // free records must add up to it.
    kwSetNodeArraySize(40);
    kwNodeArrayInit();
    kwfake::install();
    qImgResetTextures(0);
  }
  void TearDown() override {
    kwNodeArrayShutdown();
    kwfake::uninstall();
    qImgResetTextures(0);
  }

  std::string path(const char* name) const { return (temp.path() / name).string(); }

  // Runs qworld; its standard output is returned in out.
  int qworld(const std::string& args, std::string* out) {
    const std::string file = path("out.txt");
    // The quotes keep a path with spaces in one shell word, and callers quote the paths inside
    // args themselves. Standard error is thrown away, so the error lines the tests look for must
    // come on standard output.
    const std::string cmd = "'" KELVO_QWORLD "' " + args + " >'" + file + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream in(file);
    *out = std::string(std::istreambuf_iterator<char>(in), {});
    // system returns a wait status, which holds an exit code just when the program ended by
    // itself. Otherwise -1 is returned, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(QworldTool, TheDumpShowsEveryRecordItsClassNameLinksAndCells) {
  qImgAddTexture("grass");
  kwtest::DemoScene s = kwtest::buildDemoScene(kwfake::make);
  ASSERT_EQ(kClsWriteFile(path("demo.qbd").c_str()), 0);
  std::string text;
  ASSERT_EQ(qworld("dump '" + path("demo.qbd") + "'", &text), 0) << text;

  const std::vector<std::string> all = lines(text);
  ASSERT_FALSE(all.empty());
  // Its sequence holds entries: the version whose sequence records carry their block.
  EXPECT_EQ(all[0].rfind("header file_type=0x2971222 file_version=0x10 texture_count=1", 0), 0u) << all[0];
  EXPECT_TRUE(has(text, "texture 0 name=\"grass\" state=2 next=-1\n"));
  EXPECT_TRUE(has(text, "nodes 40 free_head="));
  int free_records = 0, nodes = 0;
  for (const std::string& l : all) {
    // Each line that begins with "node " is one record, either free or in use. The indented detail
    // lines and the "nodes 40" line do not begin that way and are not counted.
    free_records += l.rfind("node ", 0) == 0 && has(l, " free next=");
    nodes += l.rfind("node ", 0) == 0 && !has(l, " free next=");
  }
  EXPECT_EQ(nodes, kwNodeCountInUse());
  EXPECT_EQ(free_records, 40 - kwNodeCountInUse());

  auto line = [](int index, const char* cls, const char* name) {
    return "node " + std::to_string(index) + " " + cls + " \"" + name + "\"\n";
  };
  EXPECT_TRUE(has(text, line(kwNodeToIndex(s.world), "world", "demo_world")));
  EXPECT_TRUE(has(text, line(kwNodeToIndex(s.camera), "camera", "eye")));
  EXPECT_TRUE(has(text, line(kwNodeToIndex(s.lod), "lod", "tank_lod")));
  EXPECT_TRUE(has(text, line(kwNodeToIndex(s.beacon), "seq", "beacon")));
  EXPECT_TRUE(has(text, line(kwNodeToIndex(s.marker), "node", "marker")));
  EXPECT_TRUE(has(text, "  camera: world=" + std::to_string(kwNodeToIndex(s.world)) +
                            " window=" + std::to_string(kwNodeToIndex(s.window))));
  // Two nodes share this cell, and the dump must list both in the cell's own order.
  const KWCell* shared = kwWorldGetCell(s.world, 1, 1);
  EXPECT_TRUE(has(text, "node_count=2 nodes: " + std::to_string(kwNodeToIndex(shared->nodes[0])) + " " +
                            std::to_string(kwNodeToIndex(shared->nodes[1])) + "\n"));
  // One node hangs under both the turret and the far tank, so its record has to name two parents.
  EXPECT_TRUE(has(text, "  parents: " + std::to_string(kwNodeToIndex(s.turret)) + " " +
                            std::to_string(kwNodeToIndex(s.far_tank)) + "\n"));
  EXPECT_TRUE(has(text, "  entry " + std::to_string(kwNodeToIndex(s.beacon->children[1])) + " 0.5\n"));
  EXPECT_TRUE(has(text, "lights: " + std::to_string(kwNodeToIndex(s.light)) + "\n"));
}

TEST_F(QworldTool, TheSameWorldReadAndWrittenAgainDumpsTheSame) {
  kwtest::buildDemoScene(kwfake::make);
  ASSERT_EQ(kClsWriteFile(path("a.qbd").c_str()), 0);
  ASSERT_EQ(kClsReadFile(path("a.qbd").c_str()), 0);
  ASSERT_EQ(kClsWriteFile(path("b.qbd").c_str()), 0);
  std::string a, b;
  ASSERT_EQ(qworld("dump '" + path("a.qbd") + "'", &a), 0);
  ASSERT_EQ(qworld("dump '" + path("b.qbd") + "'", &b), 0);
  // The reader marks the records it read with a block (free_link bit 24).
  std::vector<std::string> la = lines(a), lb = lines(b);
  // Lines are paired by index below, which needs equally many on both sides.
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) {
    const size_t at = la[i].find(" free_link=0x");
    if (at != std::string::npos && la[i] != lb[i]) {
      EXPECT_EQ(la[i].substr(0, at), lb[i].substr(0, at));
      // The 14 characters are " free_link=0x" and the first hex digit. Bit 24 alone is 0x1000000,
      // so that digit is 1. In a pair that differs, the text after it is not compared.
      EXPECT_EQ(lb[i].substr(at, 14), " free_link=0x1") << lb[i];
    } else {
      EXPECT_EQ(la[i], lb[i]);
    }
  }
}

TEST_F(QworldTool, ABadFileIsDumpedAsFarAsItGoesWithTheReasonLast) {
  kwtest::buildDemoScene(kwfake::make);
  ASSERT_EQ(kClsWriteFile(path("demo.qbd").c_str()), 0);
  std::ifstream in(path("demo.qbd"), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string version = bytes;
  // The version follows the four bytes of the file type. The files written here have version 0x10,
  // which is 16, so 14 makes a header that is complete but refused.
  version[4] = 14;
  const Case cases[] = {
      {"version 14", version, "error: Error reading Kelvo header data; incompatible file version\n"},
      {"cut short", bytes.substr(0, bytes.size() - 2), "error: node "},
      {"short header", bytes.substr(0, 20), "error: Error reading Kelvo header data.\n"},
  };
  for (const Case& k : cases) {
    // Each case overwrites the same file, and the temporary stream closes it before qworld runs.
    std::ofstream(path("bad.qbd"), std::ios::binary) << k.bytes;
    std::string text;
    EXPECT_EQ(qworld("dump '" + path("bad.qbd") + "'", &text), 1) << k.what;
    const std::vector<std::string> all = lines(text);
    ASSERT_FALSE(all.empty()) << k.what;
    // lines() drops the line break, so it is put back here. A reason that ends in one must then
    // match the whole last line, while "error: node " matches just its beginning.
    EXPECT_EQ((all.back() + "\n").rfind(k.reason, 0), 0u) << k.what << ": " << all.back();
  }
  std::string text;
  // A call without a command exits with 2, while a file that is missing or cannot be read through
  // exits with 1.
  EXPECT_EQ(qworld("", &text), 2);
  EXPECT_EQ(qworld("dump '" + path("missing.qbd") + "'", &text), 1);
}

}  // namespace

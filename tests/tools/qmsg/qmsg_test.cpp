// Message sources compiled into tables that the platform layer loads.
#include "tools/qmsg/qmsg_compile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/plat_file.h"
#include "platform/plat_msgtable.h"
#include "test_files.h"

namespace {

// Compiles small message sources with qmsgCompile, writes the image to a temporary file and loads
// it again as a platform message table. The tests of good sources go through compileAndLoad, which
// leaves the loaded table in the fixture for the lookups. The tests of refused sources call
// qmsgCompile directly and look at its error text, so their table stays null and TearDown passes
// that null on. When a table was loaded, it is freed before its file is removed.
class QmsgTest : public ::testing::Test {
 protected:
  std::string path;
  PlatMsgTable* table = nullptr;
  void SetUp() override { path = testTempPath("qmsg", ".dll"); }
  void TearDown() override {
    platMsgTableFree(table);
    platRemove(path.c_str());
  }
  void compileAndLoad(const std::vector<QMsgSource>& sources) {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(qmsgCompile(sources, image, error)) << error;
    ASSERT_TRUE(testWriteFile(path, image));
    table = platMsgTableLoad(path.c_str());
    ASSERT_NE(table, nullptr);
  }
};

TEST_F(QmsgTest, SourceTextsGetLineBreakEscapesAndIndex) {
  compileAndLoad({{"a.msg",
                   "# comment line\n"
                   "\n"
                   "  12   \"Plain\"  \r\n"
                   "13 \"Tab\\there \\\"quoted\\\" back\\\\slash\\r\\nnext\"\n"
                   "\t# indented comment\n"
                   "14 \"\""}});
  // A loaded text ends in a line break that its source does not have, but the index works without
  // it: "Plain" finds 12, while "Plain\r\n" finds nothing and gives 0.
  EXPECT_STREQ(platMsgTableText(table, 12), "Plain\r\n");
  EXPECT_STREQ(platMsgTableText(table, 13), "Tab\there \"quoted\" back\\slash\r\nnext\r\n");
  EXPECT_STREQ(platMsgTableText(table, 14), "\r\n");
  EXPECT_EQ(platMsgTableGetID(table, "Plain"), 12);
  EXPECT_EQ(platMsgTableGetID(table, "Tab\there \"quoted\" back\\slash\r\nnext"), 13);
  EXPECT_EQ(platMsgTableGetID(table, "Plain\r\n"), 0);
}

TEST_F(QmsgTest, SeveralSourcesMakeOneTableAndSharedTextsIndexLowestNumber) {
  compileAndLoad({{"engine.msg", "200 \"OK\"\n"}, {"game.msg", "150 \"OK\"\n300 \"Cancel\"\n"}});
  EXPECT_STREQ(platMsgTableText(table, 300), "Cancel\r\n");
  EXPECT_STREQ(platMsgTableText(table, 200), "OK\r\n");
  // 200 comes first in source order, yet 150 from the second source wins, so the number decides
  // and not the order.
  EXPECT_EQ(platMsgTableGetID(table, "OK"), 150);
}

TEST_F(QmsgTest, BadLinesAreRefusedWithTheirPlace) {
  struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"\"no number\"", "expected a message number"},
      {"0 \"zero\"", "0 is not allowed"},
      {"2147483648 \"too big\"", "out of range"},
      {"12\"glued\"", "expected a quoted text"},
      {"12 unquoted", "expected a quoted text"},
      {"12", "expected a quoted text"},
      {"12 \"open", "no closing quote"},
      {"12 \"ends in escape\\", "no closing quote"},
      {"12 \"bad \\q escape\"", "unknown escape \\q"},
      {"12 \"text\" tail", "unexpected characters"},
      {"-3 \"negative\"", "expected a message number"},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(qmsgCompile({{"x.msg", std::string("# fine\n1 \"fine\"\n") + c.line + "\n"}}, image, error)) << c.line;
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(error.rfind("x.msg:3: ", 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
  }
}

TEST_F(QmsgTest, NumberDefinedTwiceNamesBothPlaces) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_FALSE(qmsgCompile({{"a.msg", "7 \"one\"\n"}, {"b.msg", "\n7 \"two\"\n"}}, image, error));
  EXPECT_EQ(error, "b.msg:2: message 7 is already defined at a.msg:1");
}

}  // namespace

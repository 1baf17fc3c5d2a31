// The theatre map compiler: the outline's statements and faults, the file's
// layout, and the round trip of the tool through the demo's own outline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "test_temp_dir.h"
#include "tools/qmap/qmap_format.h"

namespace {

// A file that cannot be opened reads as an empty string.
std::string qmapTestRead(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(QMapFormat, CompilesTheHeaderAndRecordsInTheFileLayout) {
  QMapFile f;
  std::string error;
  ASSERT_TRUE(QMapParse("qmap 5\nheader 7\nline 1 2 3 -9\n  10 20\n  30 1 40\nend\n", &f, &error)) << error;
  const std::vector<uint8_t> b = QMapEncode(f);
  // A 32-byte header, then one record: three colour bytes, a four-byte count, two points of 12
  // bytes and a four-byte record word, 67 bytes in all.
  ASSERT_EQ(b.size(), 32u + 11 + 2 * 12);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[4], 7);
  EXPECT_EQ(b[32], 1);
  EXPECT_EQ(b[34], 3);
  EXPECT_EQ(b[35], 2) << "the point count follows the three colour bytes, unpadded";
  // -9 is stored low byte first as F7 FF FF FF, so F7 is the fourth byte from the end.
  EXPECT_EQ(b[b.size() - 4], 0xF7) << "the record word closes the record";
  // Without an extent statement the extent is the points' bounds; x z points
  // lie at y 0.
  const float want[6] = {10, 0, 20, 30, 1, 40};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(f.extent[i], want[i]) << i;
  QMapFile back;
  ASSERT_TRUE(QMapDecode(b, &back, &error)) << error;
  EXPECT_EQ(QMapDump(back), QMapDump(f));
}

// An outline that must be refused, with a part of the error it must give.
struct QMapBadOutline {
  const char* text;
  const char* message;
};

class QMapOutlineFaults : public ::testing::TestWithParam<QMapBadOutline> {};

TEST_P(QMapOutlineFaults, AreRefusedNamingTheLine) {
  QMapFile f;
  std::string error;
  EXPECT_FALSE(QMapParse(GetParam().text, &f, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, QMapOutlineFaults,
    ::testing::Values(QMapBadOutline{"header 0\n", "line 1: the outline begins"},
                      QMapBadOutline{"qmap 5\nline 1 2 3 0\n 1 2\n", "no \"end\""},
                      QMapBadOutline{"qmap 5\nline 1 2 3 0\nend\n", "line 3: a line needs at least one point"},
                      QMapBadOutline{"qmap 5\nline 256 2 3 0\n", "colour byte"},
                      QMapBadOutline{"qmap 5\nline 1 2 3 0\n 1 nan\nend\n", "finite"},
                      QMapBadOutline{"qmap 5\nline 1 2 3 0\n 1 2 3 4\nend\n", "a point is"},
                      QMapBadOutline{"qmap 5\nextent 1 2 3\n", "unknown statement"}));

TEST(QMapFormat, RefusesPointsPastTheDrawBuffer) {
  std::string text = "qmap 5\nline 1 2 3 0\n";
  for (int i = 0; i < 1024; ++i) text += "1 2\n";
  QMapFile f;
  std::string error;
  EXPECT_FALSE(QMapParse(text + "end\n", &f, &error));
  EXPECT_NE(error.find("line 1026: a line holds at most 1023"), std::string::npos) << error;
}

TEST(QMapFormat, DecodeRefusesWhatIsNotWholeRecords) {
  QMapFile f;
  std::string error;
  ASSERT_TRUE(QMapParse("qmap 5\nline 1 2 3 0\n 1 2\n 3 4\nend\n", &f, &error));
  const std::vector<uint8_t> good = QMapEncode(f);
  QMapFile out;
  // 31 bytes, one less than the header alone.
  EXPECT_FALSE(QMapDecode({good.begin(), good.begin() + 31}, &out, &error));
  EXPECT_FALSE(QMapDecode({good.begin(), good.end() - 1}, &out, &error)) << "a record cut short";
  std::vector<uint8_t> huge = good;
  // Bytes 35 to 38 hold the count, low byte first, which makes it 0x7FFFFFFF. At 12 bytes a point
  // that product does not fit in 32 bits, so the count has to be refused against the bytes left.
  huge[35] = 0xFF;
  huge[36] = 0xFF;
  huge[37] = 0xFF;
  huge[38] = 0x7F;
  EXPECT_FALSE(QMapDecode(huge, &out, &error)) << "a count past the bytes left";
}

// Returns the raw status from std::system, so callers test it only against zero.
int qmapTestRun(const std::string& args) { return std::system((std::string(KELVO_QMAP) + " " + args).c_str()); }

TEST(QMapTool, CompileAndDumpRoundTripByteForByte) {
  TestTempDir dir;
  const auto p = [&](const char* name) { return (dir.path() / name).string(); };
  ASSERT_EQ(qmapTestRun("compile " + std::string(KELVO_SOURCE_DIR) + "/data/maps/m1_tundra.txt " + p("a.qmap")), 0);
  ASSERT_EQ(qmapTestRun("dump " + p("a.qmap") + " " + p("a.txt")), 0);
  // The second compile reads the first dump, so anything the dump left out or rounded would show
  // as a difference between the two map files.
  ASSERT_EQ(qmapTestRun("compile " + p("a.txt") + " " + p("b.qmap")), 0);
  ASSERT_EQ(qmapTestRun("dump " + p("b.qmap") + " " + p("b.txt")), 0);
  const std::string a = qmapTestRead(p("a.qmap"));
  // Four records with 10, 4, 6 and 8 points: 32 + 44 + 336 = 412 bytes. This number changes with
  // the outline in data/maps.
  EXPECT_EQ(a.size(), 32u + 4 * 11 + (10 + 4 + 6 + 8) * 12);
  EXPECT_EQ(a, qmapTestRead(p("b.qmap")));
  EXPECT_EQ(qmapTestRead(p("a.txt")), qmapTestRead(p("b.txt")));
  // Three bytes less leaves the last record's closing word incomplete.
  std::ofstream(p("cut.qmap"), std::ios::binary) << a.substr(0, a.size() - 3);
  EXPECT_NE(qmapTestRun("dump " + p("cut.qmap") + " 2>/dev/null"), 0);
}

}  // namespace

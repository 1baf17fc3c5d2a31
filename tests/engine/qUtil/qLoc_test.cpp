// Localisation over a message library written by the test, and over the
// library the build puts into the run tree.
#include "qUtil/qLoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "test_files.h"

namespace {

// The build tree this test binary belongs to.
std::string buildDir() { return KELVO_BUILD_DIR; }

// Each test picks a path in SetUp but writes nothing there until it calls loadLibrary, so a test
// that skips that call has no file to load. The loaded library is state shared by the whole
// process, so TearDown frees it before removing its file; otherwise the next test would start with
// these texts.
class LocTest : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override { path = testTempPath("loc", ".dll"); }
  void TearDown() override {
    QLocFreeLibrary();
    platRemove(path.c_str());
  }

  // A small library: texts as a message compiler stores them (CR LF ended),
  // and an English index that, as in a translated library, differs from them.
  bool loadLibrary(bool with_index = true) {
    std::vector<uint8_t> bytes = platMsgTableEncode(
        {
            {100, "Ready\r\n"},
            {101, "\r\n"},
            {102, "x\r\n"},
            {103, "no break"},
            {104, "%1 scored %2!d!%n"},
            {105, std::string(300, 'L') + "\r\n"},
            {500, "Beenden\r\n"},
        },
        {{"Quit", 500}, {"Ready", 100}}, with_index);
    return testWriteFile(path, bytes) && QLocLoadLibrary(path.c_str()) == 1;
  }
};

// The returned length counts the text before the line break is cut: "Ready" plus CR LF gives 7
// while the buffer holds 5 characters. A bare CR LF is 2 long and stays whole, and "x" plus CR LF
// is 3, the shortest text that loses its break.
TEST_F(LocTest, TrailingLineBreakIsCutUnlessTextIsTwoCharactersOrFewer) {
  ASSERT_TRUE(loadLibrary());
  struct {
    int id;
    const char* text;
    int length_before_cut;
  } cases[] = {
      {100, "Ready", 7},
      {101, "\r\n", 2},
      {102, "x", 3},
      {103, "no break", 8},
  };
  for (auto& c : cases) {
    char buffer[64];
    EXPECT_EQ(QLocFormatMessage(buffer, sizeof buffer, c.id), c.length_before_cut) << c.id;
    EXPECT_STREQ(buffer, c.text) << c.id;
    EXPECT_STREQ(QLocMessage(c.id), c.text) << c.id;
  }
}

TEST_F(LocTest, FormatMessageFillsInsertsFromItsArguments) {
  ASSERT_TRUE(loadLibrary());
  char buffer[64];
  // "Kai scored 3" is 12 characters and the closing %n adds CR LF, which makes 14 before the cut.
  EXPECT_EQ(QLocFormatMessage(buffer, sizeof buffer, 104, "Kai", 3), 14);
  EXPECT_STREQ(buffer, "Kai scored 3");
  // The shared-buffer call passes no inserts: the markers stay, nothing is read.
  EXPECT_STREQ(QLocMessage(104), "%1 scored %2!d!");
}

TEST_F(LocTest, MessagesShareOneBufferHoldingTheLastText) {
  ASSERT_TRUE(loadLibrary());
  char* first = QLocMessage(100);
  char* second = QLocMessage(500);
  // Both calls return the same pointer, so the first result now reads as the second text; a caller
  // that needs a message for longer must copy it.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Beenden");
  // A text longer than the buffer is cut to it.
  EXPECT_EQ(std::string(QLocMessage(105)), std::string(QLOC_MESSAGE_SIZE - 1, 'L'));
}

TEST_F(LocTest, MissingNumberGivesEmptyTextNotNull) {
  ASSERT_TRUE(loadLibrary());
  // Fills the shared buffer first, so the empty texts below show that a failed lookup clears it
  // and does not leave "Ready" behind.
  QLocMessage(100);
  for (int id : {99, 0, -1}) {
    char* text = QLocMessage(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_STREQ(text, "") << id;
  }
  char buffer[8] = "junk";
  EXPECT_EQ(QLocFormatMessage(buffer, sizeof buffer, 99, 1, 2), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(LocTest, StringLooksUpEnglishTextAndKeepsUnknownTexts) {
  ASSERT_TRUE(loadLibrary());
  EXPECT_EQ(QLocLookupID("Quit"), 500);
  // The index is searched by its English keys, not by the stored texts, so the translated
  // "Beenden" finds nothing and gives 0.
  EXPECT_EQ(QLocLookupID("Beenden"), 0);
  EXPECT_EQ(QLocLookupID(nullptr), 0);
  EXPECT_STREQ(QLocString("Quit"), "Beenden");
  EXPECT_STREQ(QLocString("Ready"), "Ready");

  const char* unknown = "Never heard of it";
  int reports = qErrReportCount();
  // This compares pointers, not characters: an unknown text comes back as the caller's own
  // pointer, and the miss adds one error report.
  EXPECT_EQ(QLocString(unknown), unknown);
  EXPECT_EQ(qErrReportCount(), reports + 1);
}

TEST_F(LocTest, LibraryWithoutIndexStillLoadsAndReturnsStringsUnchanged) {
  ASSERT_TRUE(loadLibrary(false));
  EXPECT_EQ(QLocLookupID("Quit"), 0);
  const char* quit = "Quit";
  EXPECT_EQ(QLocString(quit), quit);
  EXPECT_STREQ(QLocMessage(500), "Beenden");
}

TEST_F(LocTest, MissingLibraryFailsAndLeavesTextsEmpty) {
  ::testing::internal::CaptureStderr();
  // Nothing was written to this path, so the load returns 0, and the message on stderr must name
  // the file.
  EXPECT_EQ(QLocLoadLibrary(path.c_str()), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(path), std::string::npos);
  EXPECT_STREQ(QLocMessage(100), "");
  EXPECT_EQ(QLocLookupID("Quit"), 0);
  EXPECT_EQ(QLocFreeLibrary(), 0);
}

TEST_F(LocTest, FreeForgetsTheLibrary) {
  ASSERT_TRUE(loadLibrary());
  EXPECT_EQ(QLocFreeLibrary(), 1);
  // The second call returns 0 because nothing is loaded any more; TearDown relies on such a
  // repeated call being harmless.
  EXPECT_EQ(QLocFreeLibrary(), 0);
  EXPECT_STREQ(QLocMessage(100), "");
  EXPECT_EQ(QLocLookupID("Quit"), 0);
}

TEST_F(LocTest, RunTreeLibraryHoldsTheOutOfMemoryBox) {
  // Needs the run tree to be built first, as this library comes from there and not from
  // loadLibrary.
  std::string run_tree_library = buildDir() + "/run/game/Messages.dll";
  ASSERT_EQ(QLocLoadLibrary(run_tree_library.c_str()), 1);
  EXPECT_STREQ(QLocMessage(128), "Memory Error");
  EXPECT_STREQ(QLocMessage(129), "Fatal out-of-memory error, Freeing some disk space may help");
  EXPECT_EQ(QLocLookupID("Memory Error"), 128);
}

}  // namespace

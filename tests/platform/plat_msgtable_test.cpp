// Message-table files: the image, validation on load, lookups and formatting.
#include "platform/plat_msgtable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/qUtil/qUtlBytes.h"
#include "platform/plat_file.h"
#include "test_files.h"

namespace {

using Messages = std::vector<std::pair<uint32_t, std::string>>;
using Index = std::vector<std::pair<std::string, uint32_t>>;

// Each test writes a table image to a temporary path and loads it from there. TearDown removes the
// file even when an assertion ended the test early.
class MsgTableTest : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override { path = testTempPath("msgtable", ".dll"); }
  void TearDown() override { platRemove(path.c_str()); }

  void write(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(testWriteFile(path, bytes)); }
  // An empty result from the encoder means it refused the input, so that is checked before
  // writing. The caller frees the returned table with platMsgTableFree.
  PlatMsgTable* load(const Messages& messages, const Index& index = {}, bool with_index = true) {
    std::vector<uint8_t> bytes = platMsgTableEncode(messages, index, with_index);
    EXPECT_FALSE(bytes.empty());
    write(bytes);
    return platMsgTableLoad(path.c_str());
  }
};

// The header and records as the format lays them out, written without the encoder.
std::vector<uint8_t> rawTable(uint32_t flags, std::vector<std::array<uint32_t, 3>> messages,
                              std::vector<std::array<uint32_t, 3>> index, const std::string& pool,
                              const char* magic = "KMSG", uint32_t version = 1) {
  // The header is the magic, version, flags, message count, index count and pool size, 24 bytes in
  // all. Message records are number, offset, length; index records are offset, length, number.
  // Offsets count from the start of the pool. Nothing is sorted or checked here, which lets the
  // tests build broken tables.
  QUtlByteWriter w;
  w.put_bytes(magic, 4);
  w.put_u32(version);
  w.put_u32(flags);
  w.put_u32(static_cast<uint32_t>(messages.size()));
  w.put_u32(static_cast<uint32_t>(index.size()));
  w.put_u32(static_cast<uint32_t>(pool.size()));
  for (auto& r : messages)
    for (uint32_t v : r) w.put_u32(v);
  for (auto& r : index)
    for (uint32_t v : r) w.put_u32(v);
  w.put_bytes(pool.data(), pool.size());
  return w.bytes();
}

TEST_F(MsgTableTest, EncodedImageHasTheDocumentedLayout) {
  std::vector<uint8_t> bytes = platMsgTableEncode({{7, "Hi\r\n"}}, {{"Hi", 7}}, true);
  // 24 header + 12 message record + 12 index record + 4 + 2 pool bytes.
  ASSERT_EQ(bytes.size(), 54u);
  // Flag 1 marks an index. The message text takes pool bytes 0 to 3 and the index text bytes 4 and
  // 5, so their records hold offset 0 with length 4 and offset 4 with length 2.
  EXPECT_EQ(bytes, rawTable(1, {{7, 0, 4}}, {{4, 2, 7}}, "Hi\r\nHi"));
}

TEST_F(MsgTableTest, LoadedTableGivesTextsAndEnglishNumbers) {
  // The numbers are given out of order on purpose: the loader refuses unsorted records, so the
  // encoder has to sort them. "Start" comes with 21 before 20 to show that the lowest number wins,
  // not the first listed.
  PlatMsgTable* t = load({{500, "Beenden\r\n"}, {20, "Start\r\n"}, {21, "Start again\r\n"}},
                         {{"Quit", 500}, {"Start", 21}, {"Start", 20}});
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(platMsgTableText(t, 500), "Beenden\r\n");
  EXPECT_STREQ(platMsgTableText(t, 20), "Start\r\n");
  EXPECT_EQ(platMsgTableText(t, 19), nullptr);
  EXPECT_EQ(platMsgTableHasIndex(t), 1);
  EXPECT_EQ(platMsgTableGetID(t, "Quit"), 500);
  EXPECT_EQ(platMsgTableGetID(t, "Start"), 20);  // a text listed twice keeps its lowest number
  // Lookup is case-sensitive, and 0 is the answer for no match.
  EXPECT_EQ(platMsgTableGetID(t, "quit"), 0);
  // The index searches its own texts, not the message texts, so the translated wording finds
  // nothing.
  EXPECT_EQ(platMsgTableGetID(t, "Beenden"), 0);
  platMsgTableFree(t);
}

TEST_F(MsgTableTest, TableWithoutIndexAnswersNoNumber) {
  // The index pair is passed but with_index is false, so the encoder leaves it out and the lookup
  // answers 0.
  PlatMsgTable* t = load({{5, "Five\r\n"}}, {{"Five", 5}}, false);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(platMsgTableHasIndex(t), 0);
  EXPECT_EQ(platMsgTableGetID(t, "Five"), 0);
  EXPECT_STREQ(platMsgTableText(t, 5), "Five\r\n");
  platMsgTableFree(t);
}

TEST_F(MsgTableTest, EncoderRefusesTablesItCouldNotLoad) {
  // In turn: a repeated number, number zero, a number with the top bit set, a NUL inside a text
  // and an index entry naming no message. Zero cannot be a number because platMsgTableGetID
  // returns it for no match. The explicit length 3 keeps the NUL from ending the string early.
  EXPECT_TRUE(platMsgTableEncode({{1, "a"}, {1, "b"}}, {}, true).empty());
  EXPECT_TRUE(platMsgTableEncode({{0, "a"}}, {}, true).empty());
  EXPECT_TRUE(platMsgTableEncode({{0x80000000u, "a"}}, {}, true).empty());
  EXPECT_TRUE(platMsgTableEncode({{1, std::string("a\0b", 3)}}, {}, true).empty());
  EXPECT_TRUE(platMsgTableEncode({{1, "a"}}, {{"a", 2}}, true).empty());
}

TEST_F(MsgTableTest, MissingFileFailsWithOneLineNamingIt) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platMsgTableLoad(path.c_str()), nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(path), std::string::npos);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
  // The first newline is also the last character, so the output is exactly one line.
  EXPECT_EQ(err.find('\n'), err.size() - 1);

  // A bare name is looked for in the working directory, which the line names.
  std::string dir = std::filesystem::path(path).parent_path().string();
  std::string here = std::filesystem::current_path().string();
  // The working directory belongs to the whole process, so it is put back before the message is
  // checked.
  std::filesystem::current_path(dir);
  std::string bare = std::filesystem::path(path).filename().string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platMsgTableLoad(bare.c_str()), nullptr);
  err = ::testing::internal::GetCapturedStderr();
  std::filesystem::current_path(here);
  EXPECT_EQ(err, bare + ": cannot open the message table (looked in " + dir + ")\n");
}

TEST_F(MsgTableTest, MalformedTablesFailWithOneLineEach) {
  // Message 9 covers pool bytes 2 to 4, "\r\nx", and the index text is byte 5, "y". No terminator
  // lies between them, so the loader has to end the text by its length.
  std::vector<uint8_t> good = rawTable(1, {{3, 0, 2}, {9, 2, 3}}, {{5, 1, 9}}, "ab\r\nxy");
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // Each case breaks a rule of the format. For "offset past the pool", 0xfffffffe + 4 wraps to 2
  // in 32-bit arithmetic, which would seem to fit the 4-byte pool, so the bounds check must not
  // rely on that sum.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"last byte missing", truncated},
      {"a byte too many", longer},
      {"wrong magic", rawTable(0, {}, {}, "", "KMSH")},
      {"unknown version", rawTable(0, {}, {}, "", "KMSG", 2)},
      {"unknown flag", rawTable(2, {}, {}, "")},
      {"index without the flag", rawTable(0, {{1, 0, 1}}, {{0, 1, 1}}, "a")},
      {"count beyond the file", rawTable(0, {{1, 0, 1}}, {}, "a") /* patched below */},
      {"text past the pool", rawTable(0, {{1, 0, 5}}, {}, "abcd")},
      {"offset past the pool", rawTable(0, {{1, 0xfffffffe, 4}}, {}, "abcd")},
      {"numbers out of order", rawTable(0, {{4, 0, 1}, {2, 1, 1}}, {}, "ab")},
      {"number repeated", rawTable(0, {{4, 0, 1}, {4, 1, 1}}, {}, "ab")},
      {"number zero", rawTable(0, {{0, 0, 1}}, {}, "a")},
      {"NUL in a text", rawTable(0, {{1, 0, 3}}, {}, std::string("a\0b", 3))},
      {"index names no message", rawTable(1, {{1, 0, 1}}, {{0, 1, 2}}, "a")},
      {"index out of order", rawTable(1, {{1, 0, 1}}, {{1, 1, 1}, {0, 1, 1}}, "ab")},
  };
  // Byte 12 follows the magic, version and flags. The count goes from 1 to 255, which needs 3060
  // bytes of records in a 37-byte file. The fixed index 8 must move if a case is added above that
  // entry.
  cases[8].bytes[12] = 0xff;  // message count low byte
  // Loading the intact table first shows that rawTable builds valid images, so the refusals below
  // come from the changes.
  write(good);
  PlatMsgTable* ok = platMsgTableLoad(path.c_str());
  ASSERT_NE(ok, nullptr) << "the unmodified table must load";
  EXPECT_STREQ(platMsgTableText(ok, 9), "\r\nx");
  EXPECT_EQ(platMsgTableGetID(ok, "y"), 9);
  platMsgTableFree(ok);
  for (const Case& c : cases) {
    write(c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platMsgTableLoad(path.c_str()), nullptr) << c.what;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("malformed message table"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
  }
}

struct FormatCase {
  const char* text;
  std::vector<PlatMsgArg> args;
  const char* expected;
};

TEST_F(MsgTableTest, InsertsAndEscapesFormatAsMessageTablesDo) {
  // The tenth value differs from the first, so reading %10 as %1 and a 0 would give "a0" and fail.
  const char* many[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "J"};
  std::vector<PlatMsgArg> ten(std::begin(many), std::end(many));
  // An insert with no argument, an argument of the wrong kind or an unsupported format stays in
  // the output as written. Short formats cut the value: 65535 + 2 is 65537, whose low 16 bits are
  // 1. At most two digits name an insert, so %100 is %10 followed by a 0. A format without its
  // closing mark is plain text after the insert, which makes "%1!d" with 7 into "7!d".
  const FormatCase cases[] = {
      {"%1 has %2!d! kills\r\n", {"Kai", 12}, "Kai has 12 kills\r\n"},
      {"%2 before %1", {"one", "two"}, "two before one"},
      {"[%1!5d!|%1!-5d!|%1!05d!]", {42}, "[   42|42   |00042]"},
      {"%1!x! %1!X! %1!o!", {255}, "ff FF 377"},
      {"%1!x!", {-1}, "ffffffff"},
      {"%1!I64x!", {int64_t{-1}}, "ffffffffffffffff"},
      {"%1!hd! %1!hu!", {65535 + 2}, "1 1"},
      {"%1!u!", {-2}, "4294967294"},
      {"%1!.3s!|%1!6s!", {"abcdef"}, "abc|abcdef"},
      {"%1!c!%2!c!", {'O', 75}, "OK"},
      {"%1!.2f! %1!e!", {3.14159}, "3.14 3.141590e+00"},
      {"%1 %2 %3 %4", {-5, 7u, "x", 0.5}, "-5 7 x 0.5"},
      {"%1", {static_cast<const char*>(nullptr)}, "(null)"},
      {"100%% sure%n%r%t%.%!end", {}, "100% sure\r\n\r\t.!end"},
      {"stop%0here\r\n", {}, "stop"},
      {"%10|%100", ten, "J|J0"},
      {"%1 and %2", {"a"}, "a and %2"},
      {"%1!d! left, %2 right", {}, "%1!d! left, %2 right"},
      {"%1!d!|%2!s!|%3!f!", {"text", 5, 7}, "%1!d!|%2!s!|%3!f!"},
      {"%1!*d!|%1!9999d!|%1!q!|%1!ld!", {5}, "%1!*d!|%1!9999d!|%1!q!|5"},
      {"%1!d", {7}, "7!d"},
      {"%q and 5%", {}, "%q and 5%"},
  };
  Messages messages;
  // Numbering starts at 1 because 0 is refused. The second loop restarts the count to match each
  // case with its message.
  uint32_t id = 1;
  for (const FormatCase& c : cases) messages.emplace_back(id++, c.text);
  PlatMsgTable* t = load(messages);
  ASSERT_NE(t, nullptr);
  id = 1;
  for (const FormatCase& c : cases) {
    char buffer[128];
    int length = platMsgTableFormat(t, id++, buffer, sizeof buffer, c.args.data(), static_cast<int>(c.args.size()));
    EXPECT_STREQ(buffer, c.expected) << c.text;
    // The returned length leaves out the terminator.
    EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size())) << c.text;
  }
  platMsgTableFree(t);
}

TEST_F(MsgTableTest, OutputStaysInsideTheCallersBuffer) {
  PlatMsgTable* t = load({{1, "Hello world\r\n"}, {2, "<%1>"}});
  ASSERT_NE(t, nullptr);
  char buffer[8];
  // The fill shows writes past the size given: with room for 6, "Hello" and its terminator end at
  // byte 5 and byte 6 must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(platMsgTableFormat(t, 1, buffer, 6, nullptr, 0), 5);
  EXPECT_STREQ(buffer, "Hello");
  EXPECT_EQ(buffer[6], '#');
  PlatMsgArg long_insert("0123456789");
  // Seven characters fit: the "<" and six digits. The rest of the insert and the closing ">" are
  // dropped.
  EXPECT_EQ(platMsgTableFormat(t, 2, buffer, 8, &long_insert, 1), 7);
  EXPECT_STREQ(buffer, "<012345");
  // Room for one byte holds just the terminator; with room for none, the buffer must stay
  // untouched.
  EXPECT_EQ(platMsgTableFormat(t, 1, buffer, 1, nullptr, 0), 0);
  EXPECT_STREQ(buffer, "");
  buffer[0] = '#';
  EXPECT_EQ(platMsgTableFormat(t, 1, buffer, 0, nullptr, 0), 0);
  EXPECT_EQ(buffer[0], '#');
  platMsgTableFree(t);
}

TEST_F(MsgTableTest, MissingMessageFormatsAsEmptyText) {
  PlatMsgTable* t = load({{1, "one"}});
  ASSERT_NE(t, nullptr);
  char buffer[16] = "junk";
  EXPECT_EQ(platMsgTableFormat(t, 2, buffer, sizeof buffer, nullptr, 0), 0);
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "junk");
  // A null table acts like an unknown number: length 0 and an empty text over the old contents.
  EXPECT_EQ(platMsgTableFormat(nullptr, 1, buffer, sizeof buffer, nullptr, 0), 0);
  EXPECT_STREQ(buffer, "");
  platMsgTableFree(t);
}

}  // namespace

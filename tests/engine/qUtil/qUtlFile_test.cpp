// Counted strings, file existence and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"
#include "test_temp_dir.h"

namespace {

// A temporary file holding the bytes, positioned at the start.
FILE* fileOf(const std::vector<uint8_t>& bytes) {
  // The temporary file disappears when it is closed, so the tests only need fclose.
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Builds a little-endian length word followed by the body. The length is not checked against the
// body, so a test can make it lie, as with 7 over the six bytes of "abcdef".
std::vector<uint8_t> counted(int32_t length, const std::string& body) {
  std::vector<uint8_t> b(4 + body.size());
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
  std::copy(body.begin(), body.end(), b.begin() + 4);
  return b;
}

// The count returned is 4 for the length word plus the text: "SPEED" gives 9, and the stream stops
// there with "rest" still unread.
TEST(CountedString, ReadsTheTextTerminatedAndCountsTheLengthWord) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int consumed;
    const char* text;
  } cases[] = {
      {"plain", counted(5, "SPEEDrest"), 9, "SPEED"},
      {"empty", counted(0, "x"), 4, ""},
      {"exactly to the end", counted(3, "abc"), 7, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fileOf(c.bytes);
    char* text = nullptr;
    EXPECT_EQ(qUtlReadCountedString(f, &text, -1), c.consumed);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(std::ftell(f), c.consumed);
    // The text is allocated for the caller, who releases it with qUtlFree, even when it is empty.
    qUtlFree(text);
    std::fclose(f);
  }
}

TEST(CountedString, BadLengthsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The stream offset the string may not pass; with -1 only the end of the file bounds it.
    long limit;
  } cases[] = {
      {"negative", counted(-1, "abcdef"), -1},
      {"most negative", counted(INT32_MIN, "abcdef"), -1},
      {"past the end of the file", counted(7, "abcdef"), -1},
      {"huge", counted(0x7fffffff, "abc"), -1},
      {"past the limit", counted(4, "abcdef"), 7},
      {"no length word", {1, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fileOf(c.bytes);
    // Starts as a non-null junk value, so the check below proves that a refused read sets the
    // pointer to null.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(qUtlReadCountedString(f, &text, c.limit), 0);
    EXPECT_EQ(text, nullptr);
    std::fclose(f);
  }
  FILE* f = fileOf(counted(4, "abcdef"));
  char* text = nullptr;
  // The limit is inclusive: 4 + 4 bytes end exactly at 8, while the same string was refused above
  // with a limit of 7.
  EXPECT_EQ(qUtlReadCountedString(f, &text, 8), 8);
  EXPECT_STREQ(text, "abcd");
  qUtlFree(text);
  std::fclose(f);
}

// Size and bytes left on every kind of stream a reader gets: a file read
// part way (its next bytes must still come in order), a memory stream, and a
// file whose written bytes are still in the stream's buffer.
TEST(FileHelpers, SizeAndBytesLeftHoldForEveryKindOfStream) {
  std::vector<uint8_t> bytes(1234);
  // Each byte is its offset modulo 251, so the values show where a read began: after the first 100
  // bytes, the second read must run from 100 to 199.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  FILE* f = fileOf(bytes);
  uint8_t got[100];
  ASSERT_EQ(std::fread(got, 1, sizeof got, f), sizeof got);
  EXPECT_EQ(qUtlFileBytesLeft(f), 1134);
  EXPECT_EQ(qUtlFileSize(f), 1234);
  ASSERT_EQ(std::fread(got, 1, sizeof got, f), sizeof got);
  EXPECT_EQ(got[0], 100);
  EXPECT_EQ(got[99], 199 % 251);
  std::fclose(f);

  // The stream covers only 300 of the 1234 bytes, so the size has to come from the stream and not
  // from the vector.
  FILE* memory = fmemopen(bytes.data(), 300, "rb");
  ASSERT_NE(memory, nullptr);
  std::fseek(memory, 10, SEEK_SET);
  EXPECT_EQ(qUtlFileBytesLeft(memory), 290);
  EXPECT_EQ(qUtlFileSize(memory), 300);
  EXPECT_EQ(std::ftell(memory), 10);
  std::fclose(memory);

  FILE* written = std::tmpfile();
  ASSERT_EQ(std::fwrite(bytes.data(), 1, 500, written), 500u);
  EXPECT_EQ(qUtlFileSize(written), 500);
  EXPECT_EQ(qUtlFileBytesLeft(written), 0);
  std::fclose(written);
  // A null stream gives -1 here, which keeps it apart from 0, the answer at the end of a file;
  // qUtlFileSize gives 0 for null.
  EXPECT_EQ(qUtlFileBytesLeft(nullptr), -1);
}

TEST(FileHelpers, SizeLeavesThePositionAndExistenceFollowsThePathLayer) {
  FILE* f = fileOf(std::vector<uint8_t>(1234, 7));
  std::fseek(f, 100, SEEK_SET);
  EXPECT_EQ(qUtlFileSize(f), 1234);
  EXPECT_EQ(std::ftell(f), 100);
  std::fclose(f);
  EXPECT_EQ(qUtlFileSize(nullptr), 0);

  TestTempDir temp;
  std::string dir = temp.path().string();
  FILE* made = std::fopen((dir + "/Some.File").c_str(), "wb");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  // The file was made as "Some.File" with a forward slash, so finding it takes both the backslash
  // conversion and a match that ignores case.
  EXPECT_EQ(qUtlFileExists((dir + "\\some.file").c_str()), 1);
  // A directory is found even with a trailing backslash.
  EXPECT_EQ(qUtlPathExists((dir + "\\").c_str()), 1);
  EXPECT_EQ(qUtlFileExists((dir + "\\other.file").c_str()), 0);
  EXPECT_EQ(qUtlPathExists(nullptr), 0);
}

}  // namespace

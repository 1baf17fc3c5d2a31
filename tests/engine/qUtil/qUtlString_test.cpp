// The bounded string copy: cut to the field, always terminated, never past it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "qUtil/qUtlString.h"

namespace {

struct CopyCase {
  const char* src;
  size_t size;
  const char* expected;
  // The expected return value: 1 when the whole source fitted, 0 when it was cut.
  int whole;
};

// GoogleTest finds this by its name and argument type and uses it to show a failing case in
// readable form. Null is spelled out because a string cannot be built from it.
void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << (c.src ? "\"" + std::string(c.src) + "\"" : std::string("null")) << " into " << c.size;
}

class StringCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StringCopyTest, CopiesWhatFitsAndNeverWritesPastTheField) {
  const CopyCase& c = GetParam();
  char field[8];
  // The filler marks bytes that have not been written, which exposes a write past the given size.
  std::memset(field, '#', sizeof field);
  EXPECT_EQ(qUtlStringCopy(field, c.src, c.size), c.whole);
  // With no room even for a terminator the field stays untouched, and comparing it as a string
  // would run off its end.
  if (c.size == 0) {
    EXPECT_EQ(field[0], '#');
    return;
  }
  EXPECT_STREQ(field, c.expected);
  for (size_t i = c.size; i < sizeof field; ++i) EXPECT_EQ(field[i], '#') << i;
}

// The terminator counts towards the size: "abcdefg" fills 8 bytes exactly, while "abcdefgh" would
// need 9 and is cut to 7 characters. Null is copied as an empty string and counts as whole.
INSTANTIATE_TEST_SUITE_P(Cases, StringCopyTest,
                         ::testing::Values(CopyCase{"abc", 8, "abc", 1}, CopyCase{"abcdefg", 8, "abcdefg", 1},
                                           CopyCase{"abcdefgh", 8, "abcdefg", 0}, CopyCase{"abcdef", 4, "abc", 0},
                                           CopyCase{"a", 1, "", 0}, CopyCase{"", 1, "", 1},
                                           CopyCase{nullptr, 5, "", 1}, CopyCase{"abc", 0, "", 0}));

struct ParseCase {
  const char* text;
  int low, high;
  int ok, value;
};

class ParseIntTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntTest, TakesOnlyAWholeNumberInRange) {
  const ParseCase& c = GetParam();
  // A marker that no case expects as its result, so a refused text can be seen to leave the output
  // alone.
  int out = -12345;
  EXPECT_EQ(qUtlParseInt(c.text, c.low, c.high, &out), c.ok);
  EXPECT_EQ(out, c.ok ? c.value : -12345);
}

// Both limits are inclusive, as 10 in 0 to 10 shows. The twenty-digit number is too large even for
// 64 bits and has to be refused, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntTest,
    ::testing::Values(ParseCase{"7", 0, 10, 1, 7}, ParseCase{"-3", -5, 5, 1, -3}, ParseCase{"10", 0, 10, 1, 10},
                      ParseCase{"11", 0, 10, 0, 0}, ParseCase{"", 0, 10, 0, 0}, ParseCase{nullptr, 0, 10, 0, 0},
                      ParseCase{"5x", 0, 10, 0, 0}, ParseCase{"x5", 0, 10, 0, 0}, ParseCase{"2.5", 0, 10, 0, 0},
                      ParseCase{"99999999999999999999", INT_MIN, INT_MAX, 0, 0},
                      ParseCase{"2147483647", INT_MIN, INT_MAX, 1, INT_MAX},
                      ParseCase{"-2147483648", INT_MIN, INT_MAX, 1, INT_MIN}));

}  // namespace

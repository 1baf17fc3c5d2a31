// The bounded string copy: cut to the field, always terminated, never past it.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "qUtil/qUtlString.h"

namespace {

struct CopyCase {
  const char* src;
  size_t size;
  const char* expected;
  int whole;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << (c.src ? "\"" + std::string(c.src) + "\"" : std::string("null")) << " into " << c.size;
}

class StringCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StringCopyTest, CopiesWhatFitsAndNeverWritesPastTheField) {
  const CopyCase& c = GetParam();
  char field[8];
  std::memset(field, '#', sizeof field);
  EXPECT_EQ(qUtlStringCopy(field, c.src, c.size), c.whole);
  if (c.size == 0) {
    EXPECT_EQ(field[0], '#');
    return;
  }
  EXPECT_STREQ(field, c.expected);
  for (size_t i = c.size; i < sizeof field; ++i) EXPECT_EQ(field[i], '#') << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, StringCopyTest,
                         ::testing::Values(CopyCase{"abc", 8, "abc", 1}, CopyCase{"abcdefg", 8, "abcdefg", 1},
                                           CopyCase{"abcdefgh", 8, "abcdefg", 0}, CopyCase{"abcdef", 4, "abc", 0},
                                           CopyCase{"a", 1, "", 0}, CopyCase{"", 1, "", 1},
                                           CopyCase{nullptr, 5, "", 1}, CopyCase{"abc", 0, "", 0}));

}  // namespace

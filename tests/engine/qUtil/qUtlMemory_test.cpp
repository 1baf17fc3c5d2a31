// Allocation calls and the fatal out-of-memory rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qUtil/qUtlMemory.h"

namespace {

void noisyHandler() { std::fprintf(stderr, "handler ran\n"); }

TEST(Memory, AFailedAllocationRunsTheHandlerAndEndsWithCode1EvenWhenItReturns) {
  EXPECT_EXIT(
      {
        qUtlSetOutOfMemoryHandler(noisyHandler);
        qUtlMalloc(-1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "handler ran");
  EXPECT_EXIT(
      {
        qUtlSetOutOfMemoryHandler(noisyHandler);
        qUtlCalloc(-1, 4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "handler ran");
}

TEST(Memory, ReallocOfNullAllocatesAndToZeroMayGiveNullWithoutEnding) {
  char* p = static_cast<char*>(qUtlRealloc(nullptr, 16));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "0123456789abcde", 16);
  p = static_cast<char*>(qUtlRealloc(p, 4096));
  EXPECT_EQ(std::memcmp(p, "0123456789abcde", 16), 0);
  EXPECT_EQ(qUtlRealloc(p, 0), nullptr);
  EXPECT_EQ(qUtlFree(nullptr), 0);
}

TEST(Memory, CallocZeroesAndStrDupCopiesTheTerminator) {
  auto* z = static_cast<unsigned char*>(qUtlCalloc(64, 4));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(z[i], 0) << i;
  qUtlFree(z);
  char* copy = qUtlStrDup("kelvo");
  EXPECT_STREQ(copy, "kelvo");
  qUtlFree(copy);
}

}  // namespace

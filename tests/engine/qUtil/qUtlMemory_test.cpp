// Allocation calls and the fatal out-of-memory rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qUtil/qUtlMemory.h"

namespace {

// Returns on purpose, so the exit with code 1 has to come from the allocation call itself.
void noisyHandler() { std::fprintf(stderr, "handler ran\n"); }

TEST(Memory, AFailedAllocationRunsTheHandlerAndEndsWithCode1EvenWhenItReturns) {
  // The child reaches exit code 0 if the failed allocation returns to its caller, which the
  // expected code 1 rules out.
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
  // Sixteen bytes are the 15 characters and the terminator, so the comparison after growing covers
  // the whole old block.
  std::memcpy(p, "0123456789abcde", 16);
  p = static_cast<char*>(qUtlRealloc(p, 4096));
  EXPECT_EQ(std::memcmp(p, "0123456789abcde", 16), 0);
  // A null result for size zero is not treated as running out of memory; p must not be used after
  // this call.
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

// A true result from qUtlSpareKeep hands the block to the store, false leaves it with the caller,
// and a block got from qUtlSpareTake is the caller's to free.
TEST(Memory, AKeptBlockComesBackZeroedForItsOwnSizeOnlyAndAFullStoreLetsTheOldestGo) {
  constexpr size_t kBig = QUTL_SPARE_MIN;
  // Whatever an earlier test kept goes first: nine blocks of a size no one asks for.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(qUtlSpareKeep(std::malloc(kBig + 3), kBig + 3));

  void* small = std::malloc(kBig - 1);
  EXPECT_FALSE(qUtlSpareKeep(small, kBig - 1));
  std::free(small);
  EXPECT_FALSE(qUtlSpareKeep(nullptr, kBig));
  EXPECT_EQ(qUtlSpareTake(kBig), nullptr);

  auto* a = static_cast<unsigned char*>(std::malloc(kBig));
  std::memset(a, 0xAB, kBig);
  ASSERT_TRUE(qUtlSpareKeep(a, kBig));
  // Sizes must match exactly: one byte more finds nothing, although a block of kBig bytes is
  // waiting.
  EXPECT_EQ(qUtlSpareTake(kBig + 1), nullptr);
  auto* back = static_cast<unsigned char*>(qUtlSpareTake(kBig));
  ASSERT_EQ(back, a);
  for (size_t i = 0; i < kBig; ++i) ASSERT_EQ(back[i], 0) << i;
  EXPECT_EQ(qUtlSpareTake(kBig), nullptr);  // taken once

  // Eight are kept: the first of nine goes.
  void* blocks[9];
  // The sizes differ by 16 bytes, so each one identifies a single block when it is asked for
  // again.
  for (int i = 0; i < 9; ++i) {
    blocks[i] = std::malloc(kBig + 16 * (i + 1));
    ASSERT_TRUE(qUtlSpareKeep(blocks[i], kBig + 16 * (i + 1)));
  }
  EXPECT_EQ(qUtlSpareTake(kBig + 16), nullptr);
  for (int i = 1; i < 9; ++i) {
    void* got = qUtlSpareTake(kBig + 16 * (i + 1));
    EXPECT_EQ(got, blocks[i]) << i;
    std::free(got);
  }
  std::free(back);
}

}  // namespace

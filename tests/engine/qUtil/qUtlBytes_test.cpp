// Little-endian fields round-trip and short input fails without reading past the end.
#include <gtest/gtest.h>

#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlRandom.h"

// Checks the byte writer and reader against exact bytes, then the random sequence against known
// values. What the writer produces goes straight into a reader, which must take the fields in the
// same order and end with nothing left: 4 + 2 + 4 + 5 bytes here. The random generator keeps one
// shared state, so its test seeds before it compares.
TEST(ByteFields, WriterLaysOutLittleEndianAndReaderReadsItBack) {
  QUtlByteWriter w;
  w.put_u32(0x11223344);
  w.put_i16(-2);
  w.put_f32(1.0f);
  w.put_fixed_string("abc", 5);
  const std::vector<uint8_t> want = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 'a', 'b', 'c', 0, 0};
  EXPECT_EQ(w.bytes(), want);
  QUtlByteReader r(w.bytes());
  EXPECT_EQ(r.get_u32(), 0x11223344u);
  EXPECT_EQ(r.get_i16(), -2);
  EXPECT_EQ(r.get_f32(), 1.0f);
  EXPECT_EQ(r.get_fixed_string(5), "abc");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteFields, ReadingPastTheEndFailsAndStaysFailed) {
  const uint8_t three[3] = {1, 2, 3};
  // A four-byte read from three bytes gives 0 and leaves the position at 0, so nothing is half
  // consumed.
  QUtlByteReader r(three, sizeof three);
  EXPECT_EQ(r.get_u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.get_u8(), 0u);  // sticky, even though one byte would fit
  EXPECT_EQ(r.pos(), 0u);
}

TEST(ByteFields, FixedStringsAreCutAndAlwaysTerminated) {
  QUtlByteWriter w;
  // The field keeps "abc" and spends its fourth byte on the zero.
  w.put_fixed_string("abcdef", 4);
  EXPECT_EQ(w.size(), 4u);
  EXPECT_EQ(w.bytes()[3], 0);
  const uint8_t unterminated[4] = {'w', 'x', 'y', 'z'};
  QUtlByteReader r(unterminated, 4);
  EXPECT_EQ(r.get_fixed_string(4), "wxyz");
}

TEST(Random, SeededSequenceIsTheClassicFifteenBitOne) {
  qUtlSRand(1);
  // The first values of the classic linear congruential rand() seeded with 1.
  EXPECT_EQ(qUtlRand(), 41);
  EXPECT_EQ(qUtlRand(), 18467);
  EXPECT_EQ(qUtlRand(), 6334);
  qUtlSRand(1);
  EXPECT_EQ(qUtlRand(), 41);
  for (int i = 0; i < 1000; ++i) {
    int v = qUtlRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, QUTL_RAND_MAX);
  }
}

// Remainders without division agree with the division they replace, over the whole 32-bit range.
#include "common/word_modulus.h"

#include <gtest/gtest.h>

TEST(WordModulus, AgreesWithDivision) {
  const uint32_t divisors[] = {1, 2, 3, 5, 7, 997, 1024, 26000, 65537, 104334, 2147483647u};
  uint64_t x = 0x243F6A8885A308D3ull;
  for (uint32_t d : divisors) {
    WordModulus m = make_word_modulus(d);
    for (uint32_t edge : {0u, 1u, d - 1, d, d + 1, 32767u, 32768u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu})
      ASSERT_EQ(remainder_of(edge, m), edge % d) << edge << " mod " << d;
    for (int i = 0; i < 100000; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      uint32_t v = static_cast<uint32_t>(x);
      ASSERT_EQ(remainder_of(v, m), v % d) << v << " mod " << d;
    }
    EXPECT_EQ(m.lift % d, 0u);
    EXPECT_GT(m.lift, 32767u);
  }
}

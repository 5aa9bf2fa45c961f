// Remainders without division agree with the division they replace, over the whole 32-bit range;
// the product from 32-bit halves agrees with the 128-bit one where the machine has both.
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

namespace {

// The upper half of a * b by schoolbook multiplication in 16-bit digits: slow, but correct on
// every machine, so the fast versions have something independent to agree with.
uint64_t high_product_by_digits(uint64_t a, uint32_t b) {
  uint32_t digits[6] = {};
  for (int i = 0; i < 4; ++i) {
    uint32_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      uint32_t ai = static_cast<uint32_t>(a >> (16 * i)) & 0xFFFF, bj = (b >> (16 * j)) & 0xFFFF;
      uint64_t sum = uint64_t{ai} * bj + digits[i + j] + carry;
      digits[i + j] = static_cast<uint32_t>(sum & 0xFFFF);
      carry = static_cast<uint32_t>(sum >> 16);
    }
    digits[i + 2] += carry;
  }
  return uint64_t{digits[4]} | (uint64_t{digits[5]} << 16);
}

}  // namespace

TEST(WordModulus, ProductByHalvesAgreesWithTheWideProduct) {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto check = [](uint64_t a, uint32_t b) {
    uint64_t halves = high_product_by_halves(a, b);
    EXPECT_EQ(halves, high_product_by_digits(a, b)) << a << " * " << b;
    // high_product is the 128-bit product where the machine has one, and the halves elsewhere.
    EXPECT_EQ(halves, high_product(a, b)) << a << " * " << b;
    return halves == high_product_by_digits(a, b);
  };
  for (uint64_t a : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFFFFFFu}, uint64_t{1} << 32, UINT64_MAX, UINT64_MAX - 1})
    for (uint32_t b : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) ASSERT_TRUE(check(a, b));
  // (2^64 - 1) * b has b - 1 in its upper half.
  EXPECT_EQ(high_product_by_halves(UINT64_MAX, 0xFFFFFFFFu), 0xFFFFFFFEu);
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    ASSERT_TRUE(check(x * 0xFF51AFD7ED558CCDull, static_cast<uint32_t>(x >> 17)));
  }
}

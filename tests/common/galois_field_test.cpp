// GF(2^16): the tables against multiplication by shifting, and 2 generating the whole field.
#include "common/galois_field.h"

#include <gtest/gtest.h>

#include <vector>

// Checks the field's exp and log tables: the powers of 2 must not repeat, and table products must
// match those computed without tables.
TEST(GaloisField, TwoGeneratesEveryNonZeroElementOnce) {
  const FieldTables& t = field_tables();
  std::vector<bool> seen(65536, false);
  for (uint32_t i = 0; i < kFieldOrder; ++i) {
    uint16_t x = t.exp[i];
    ASSERT_NE(x, 0);
    ASSERT_FALSE(seen[x]) << "2^" << i << " came round early";
    seen[x] = true;
    ASSERT_EQ(t.log[x], i);
  }
}

TEST(GaloisField, TablesAgreeWithShiftAndReduce) {
  const FieldTables& t = field_tables();
  const uint16_t samples[] = {0, 1, 2, 3, 0x8000, 0xFFFF, 0x1234, 0x100B, 0xABCD, 0x7FFF};
  for (uint16_t a : samples)
    for (uint16_t b : samples) ASSERT_EQ(field_multiply(t, a, b), field_multiply_slowly(a, b)) << a << " * " << b;
  // The reduction polynomial: 2^16 is x^12 + x^3 + x + 1.
  EXPECT_EQ(field_multiply(t, 0x8000, 2), 0x100B);
  // Steps of 97 from 1 sample 676 values up to 65476; zero is left out because it has no inverse.
  for (uint32_t a = 1; a < 65536; a += 97) {
    uint16_t x = static_cast<uint16_t>(a);
    ASSERT_EQ(field_multiply(t, field_divide(t, 1, x), x), 1) << a;
    ASSERT_EQ(field_divide(t, field_multiply(t, x, 0x4321), 0x4321), x);
  }
  // Exponents count modulo 65535: -1 gives the inverse of 2, and 65535 comes back to 2^0, which is
  // 1.
  EXPECT_EQ(field_power_of_two(t, -1), field_divide(t, 1, 2));
  EXPECT_EQ(field_power_of_two(t, 65535), 1);
}

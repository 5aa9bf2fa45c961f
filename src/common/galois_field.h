// Arithmetic in GF(2^16), the field of the checked format's Reed-Solomon code: elements are 16-bit
// polynomials over GF(2) reduced by x^16 + x^12 + x^3 + x + 1 (0x1100B), whose root 2 generates it.
#pragma once

#include <cstdint>

inline constexpr uint32_t kFieldPolynomial = 0x1100B;
inline constexpr uint32_t kFieldOrder = 65535;  // the number of non-zero elements

// exp[i] is 2^i for i in 0 .. 2 * 65535 - 1 (twice round, so a sum of two logs needs no reduction);
// log[x] is the i with 2^i = x, for x from 1 (log[0] is never read).
struct FieldTables {
  uint16_t exp[2 * kFieldOrder];
  uint16_t log[kFieldOrder + 1];
};

// Made on first use, then only read (thread-safe start of a function-local constant).
const FieldTables& field_tables();

inline uint16_t field_multiply(const FieldTables& t, uint16_t a, uint16_t b) {
  if (a == 0 || b == 0) return 0;
  return t.exp[t.log[a] + t.log[b]];
}

// a / b for b other than 0.
inline uint16_t field_divide(const FieldTables& t, uint16_t a, uint16_t b) {
  if (a == 0) return 0;
  return t.exp[t.log[a] + kFieldOrder - t.log[b]];
}

// 2^power for any power (taken modulo 65535, negative ones included).
inline uint16_t field_power_of_two(const FieldTables& t, int64_t power) {
  int64_t reduced = power % kFieldOrder;
  if (reduced < 0) reduced += kFieldOrder;
  return t.exp[reduced];
}

// The product by shifting and reducing, with no table: the tables' own check.
uint16_t field_multiply_slowly(uint16_t a, uint16_t b);

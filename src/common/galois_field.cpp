// The tables of GF(2^16): powers of 2 made by repeated doubling with reduction, and their logs.
// Built once, the first time a checked text is written or read.
#include "common/galois_field.h"

#include <memory>

namespace {

std::unique_ptr<FieldTables> make_field_tables() {
  auto tables = std::make_unique<FieldTables>();
  uint32_t x = 1;
  for (uint32_t i = 0; i < kFieldOrder; ++i) {
    tables->exp[i] = static_cast<uint16_t>(x);
    tables->exp[i + kFieldOrder] = static_cast<uint16_t>(x);
    tables->log[x] = static_cast<uint16_t>(i);
    x <<= 1;
    if (x & 0x10000u) x ^= kFieldPolynomial;
  }
  tables->log[0] = 0;
  return tables;
}

}  // namespace

const FieldTables& field_tables() {
  static const std::unique_ptr<FieldTables> tables = make_field_tables();
  return *tables;
}

uint16_t field_multiply_slowly(uint16_t a, uint16_t b) {
  uint32_t product = 0;
  uint32_t shifted = a;
  for (int bit = 0; bit < 16; ++bit) {
    if (b & (1u << bit)) product ^= shifted;
    shifted <<= 1;
    if (shifted & 0x10000u) shifted ^= kFieldPolynomial;
  }
  return static_cast<uint16_t>(product);
}

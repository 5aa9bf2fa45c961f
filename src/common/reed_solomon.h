// A systematic Reed-Solomon code over GF(2^16) with check_count check symbols, whose generator's
// roots are 2^1 .. 2^check_count, and its decoder of errors and erasures together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/galois_field.h"

inline constexpr int kMostCheckSymbols = 64;

// A code word is the message followed by its check symbols, its first symbol the coefficient of
// the highest power: word(x) = sum of word[i] * x^(n - 1 - i), a multiple of the generator.
struct ReedSolomonCode {
  int check_count = 0;
  uint16_t generator[kMostCheckSymbols + 1] = {};  // generator[k]: the coefficient of x^k
  // Products by a constant c split by bytes, c * x = low[x & 0xFF] ^ high[x >> 8], 512 entries a
  // constant: small enough to stay in the first-level cache, where the log tables do not. The
  // constants are the generator's coefficients (for the shift register) and the roots (for the
  // syndromes), check_count of each, in that order.
  std::vector<uint16_t> products;
  // The shift register's whole step for one feedback value, split by bytes: row x of the low half
  // holds generator[r - 1 - j] * x for j = 0 .. r - 1, row x of the high half the same for x << 8.
  // A step is then two row loads and a shift, which the compiler does in vector registers.
  std::vector<uint16_t> feedback_rows;
};

// The products of one constant, as make_reed_solomon lays them out.
inline const uint16_t* generator_products(const ReedSolomonCode& code, int k) { return code.products.data() + 512 * k; }
inline const uint16_t* root_products(const ReedSolomonCode& code, int j) {
  return code.products.data() + 512 * (code.check_count + j);
}
inline uint16_t multiply_by(const uint16_t* products, uint16_t x) {
  return static_cast<uint16_t>(products[x & 0xFF] ^ products[256 + (x >> 8)]);
}

ReedSolomonCode make_reed_solomon(int check_count);

// Check symbols are kept as the remainder of message(x) * x^check_count modulo the generator,
// built one message symbol at a time: zero check, absorb every symbol in order, and check holds
// the check symbols in the order they are sent.
void reed_solomon_absorb(const ReedSolomonCode& code, uint16_t* check, uint16_t symbol);
void reed_solomon_encode(const ReedSolomonCode& code, const uint16_t* message, size_t length, uint16_t* check);
// Absorbs count symbols at once.
void reed_solomon_absorb_all(const ReedSolomonCode& code, uint16_t* check, const uint16_t* symbols, size_t count);
// The same for four registers and four messages of one length side by side: each step waits on
// the one before through a table lookup, so four independent chains go about four times as fast.
void reed_solomon_absorb_four(const ReedSolomonCode& code, uint16_t* const checks[4], const uint16_t* const symbols[4],
                              size_t count);

struct ReedSolomonResult {
  bool decoded = false;
  int errors = 0;    // symbols found wrong and mended, not counting erasures
  int erasures = 0;  // symbols the caller said were wrong
};

// Mends word[0 .. length) in place: erasures lists positions known to be wrong (their symbols may
// hold anything), distinct and below length. It succeeds when 2 * errors + erasures is at most
// check_count and the mended word is a code word; a word it cannot mend is left as it was.
// The first `fixed` symbols are known to be right: a word that would need one of them changed is
// not decoded. most_weight (at most check_count; negative: check_count) lowers the limit on
// 2 * errors + erasures, which lets a word beyond it be refused before its errors are searched for.
// length is at most 65535.
ReedSolomonResult reed_solomon_decode(const ReedSolomonCode& code, uint16_t* word, size_t length, const uint32_t* erasures,
                                      size_t erasure_count, size_t fixed = 0, int most_weight = -1);

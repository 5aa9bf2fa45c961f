// A systematic Reed-Solomon code over GF(2^16) with check_count check symbols, whose generator's
// roots are 2^1 .. 2^check_count, and its decoder of errors and erasures together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/galois_field.h"

inline constexpr int kMostCheckSymbols = 64;

// A code word is the message followed by its check symbols, its first symbol the coefficient of
// the highest power: word(x) = sum of word[i] * x^(n - 1 - i), a multiple of the generator.
struct ReedSolomonCode {
  int check_count = 0;
  uint16_t generator[kMostCheckSymbols + 1] = {};  // generator[k]: the coefficient of x^k
};

ReedSolomonCode make_reed_solomon(int check_count);

// Check symbols are kept as the remainder of message(x) * x^check_count modulo the generator,
// built one message symbol at a time: zero check, absorb every symbol in order, and check holds
// the check symbols in the order they are sent.
void reed_solomon_absorb(const ReedSolomonCode& code, uint16_t* check, uint16_t symbol);
void reed_solomon_encode(const ReedSolomonCode& code, const uint16_t* message, size_t length, uint16_t* check);

struct ReedSolomonResult {
  bool decoded = false;
  int errors = 0;    // symbols found wrong and mended, not counting erasures
  int erasures = 0;  // symbols the caller said were wrong
};

// Mends word[0 .. length) in place: erasures lists positions known to be wrong (their symbols may
// hold anything), distinct and below length. It succeeds when 2 * errors + erasures is at most
// check_count and the mended word is a code word; a word it cannot mend is left as it was.
// The first `fixed` symbols are known to be right: a word that would need one of them changed is
// not decoded. length is at most 65535.
ReedSolomonResult reed_solomon_decode(const ReedSolomonCode& code, uint16_t* word, size_t length, const uint32_t* erasures,
                                      size_t erasure_count, size_t fixed = 0);

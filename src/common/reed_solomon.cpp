// Encoding divides by the generator in a shift register; decoding takes the syndromes, finds the
// error locator by Berlekamp-Massey started from the erasure locator, its roots by trying every
// position, and the error values by Forney's formula. A word is mended only when the mended word
// has zero syndromes again.
#include "common/reed_solomon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ReedSolomonCode make_reed_solomon(int check_count) {
  const FieldTables& t = field_tables();
  ReedSolomonCode code;
  code.check_count = check_count;
  code.generator[0] = 1;
  // generator(x) = product over i of (x + 2^i), i from 1 to check_count.
  for (int i = 1; i <= check_count; ++i) {
    uint16_t root = field_power_of_two(t, i);
    for (int k = i; k >= 1; --k)
      code.generator[k] = static_cast<uint16_t>(code.generator[k - 1] ^ field_multiply(t, code.generator[k], root));
    code.generator[0] = field_multiply(t, code.generator[0], root);
  }
  code.products.resize(static_cast<size_t>(512 * 2 * check_count));
  for (int k = 0; k < 2 * check_count; ++k) {
    // The register multiplies by generator[r - 1 - j] for j from 0, the syndromes by 2^(j + 1).
    uint16_t constant = k < check_count ? code.generator[k] : field_power_of_two(t, k - check_count + 1);
    uint16_t* products = code.products.data() + 512 * k;
    for (uint32_t x = 0; x < 256; ++x) {
      products[x] = field_multiply(t, constant, static_cast<uint16_t>(x));
      products[256 + x] = field_multiply(t, constant, static_cast<uint16_t>(x << 8));
    }
  }
  code.feedback_rows.resize(static_cast<size_t>(2 * 256 * check_count));
  for (uint32_t x = 0; x < 256; ++x) {
    for (int j = 0; j < check_count; ++j) {
      uint16_t g = code.generator[check_count - 1 - j];
      code.feedback_rows[x * static_cast<uint32_t>(check_count) + static_cast<uint32_t>(j)] = field_multiply(t, g, static_cast<uint16_t>(x));
      code.feedback_rows[(256 + x) * static_cast<uint32_t>(check_count) + static_cast<uint32_t>(j)] =
          field_multiply(t, g, static_cast<uint16_t>(x << 8));
    }
  }
  return code;
}

namespace {

// The register's steps with the number of check symbols fixed, so that each step is a few vector
// operations.
template <int r>
void absorb_fixed(const ReedSolomonCode& code, uint16_t* check, const uint16_t* symbols, size_t count) {
  uint16_t reg[r + 1];
  for (int j = 0; j < r; ++j) reg[j] = check[j];
  reg[r] = 0;
  const uint16_t* rows = code.feedback_rows.data();
  for (size_t i = 0; i < count; ++i) {
    uint16_t feedback = static_cast<uint16_t>(symbols[i] ^ reg[0]);
    const uint16_t* low = rows + (feedback & 0xFF) * r;
    const uint16_t* high = rows + (256 + (feedback >> 8)) * r;
    uint16_t next[r];
    for (int j = 0; j < r; ++j) next[j] = static_cast<uint16_t>(reg[j + 1] ^ low[j] ^ high[j]);
    for (int j = 0; j < r; ++j) reg[j] = next[j];
  }
  for (int j = 0; j < r; ++j) check[j] = reg[j];
}

#if defined(__SSE2__)
// The same with the register in vector registers, eight symbols each: a step shifts the register
// down by one symbol and adds the two rows of the feedback.
template <int vectors>
void absorb_in_vectors(const ReedSolomonCode& code, uint16_t* check, const uint16_t* symbols, size_t count) {
  constexpr int r = 8 * vectors;
  __m128i reg[vectors];
  for (int v = 0; v < vectors; ++v) reg[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(check + 8 * v));
  const uint16_t* rows = code.feedback_rows.data();
  for (size_t i = 0; i < count; ++i) {
    uint16_t feedback = static_cast<uint16_t>(symbols[i] ^ static_cast<uint16_t>(_mm_cvtsi128_si32(reg[0])));
    const __m128i* low = reinterpret_cast<const __m128i*>(rows + (feedback & 0xFF) * r);
    const __m128i* high = reinterpret_cast<const __m128i*>(rows + (256 + (feedback >> 8)) * r);
    for (int v = 0; v < vectors; ++v) {
      __m128i shifted = _mm_srli_si128(reg[v], 2);
      if (v + 1 < vectors) shifted = _mm_or_si128(shifted, _mm_slli_si128(reg[v + 1], 14));
      reg[v] = _mm_xor_si128(shifted, _mm_xor_si128(_mm_loadu_si128(low + v), _mm_loadu_si128(high + v)));
    }
  }
  for (int v = 0; v < vectors; ++v) _mm_storeu_si128(reinterpret_cast<__m128i*>(check + 8 * v), reg[v]);
}

template <int vectors>
void absorb_four_in_vectors(const ReedSolomonCode& code, uint16_t* const checks[4], const uint16_t* const symbols[4],
                            size_t count) {
  constexpr int r = 8 * vectors;
  __m128i reg[4][vectors];
  for (int w = 0; w < 4; ++w)
    for (int v = 0; v < vectors; ++v) reg[w][v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(checks[w] + 8 * v));
  const uint16_t* rows = code.feedback_rows.data();
  for (size_t i = 0; i < count; ++i) {
    for (int w = 0; w < 4; ++w) {
      uint16_t feedback = static_cast<uint16_t>(symbols[w][i] ^ static_cast<uint16_t>(_mm_cvtsi128_si32(reg[w][0])));
      const __m128i* low = reinterpret_cast<const __m128i*>(rows + (feedback & 0xFF) * r);
      const __m128i* high = reinterpret_cast<const __m128i*>(rows + (256 + (feedback >> 8)) * r);
      for (int v = 0; v < vectors; ++v) {
        __m128i shifted = _mm_srli_si128(reg[w][v], 2);
        if (v + 1 < vectors) shifted = _mm_or_si128(shifted, _mm_slli_si128(reg[w][v + 1], 14));
        reg[w][v] = _mm_xor_si128(shifted, _mm_xor_si128(_mm_loadu_si128(low + v), _mm_loadu_si128(high + v)));
      }
    }
  }
  for (int w = 0; w < 4; ++w)
    for (int v = 0; v < vectors; ++v) _mm_storeu_si128(reinterpret_cast<__m128i*>(checks[w] + 8 * v), reg[w][v]);
}
#endif

}  // namespace

void reed_solomon_absorb_four(const ReedSolomonCode& code, uint16_t* const checks[4], const uint16_t* const symbols[4],
                              size_t count) {
#if defined(__SSE2__)
  switch (code.check_count) {
    case 8: return absorb_four_in_vectors<1>(code, checks, symbols, count);
    case 16: return absorb_four_in_vectors<2>(code, checks, symbols, count);
    case 32: return absorb_four_in_vectors<4>(code, checks, symbols, count);
  }
#endif
  for (int w = 0; w < 4; ++w) reed_solomon_absorb_all(code, checks[w], symbols[w], count);
}

void reed_solomon_absorb_all(const ReedSolomonCode& code, uint16_t* check, const uint16_t* symbols, size_t count) {
  switch (code.check_count) {
#if defined(__SSE2__)
    case 8: return absorb_in_vectors<1>(code, check, symbols, count);
    case 16: return absorb_in_vectors<2>(code, check, symbols, count);
    case 32: return absorb_in_vectors<4>(code, check, symbols, count);
#else
    case 8: return absorb_fixed<8>(code, check, symbols, count);
    case 16: return absorb_fixed<16>(code, check, symbols, count);
    case 32: return absorb_fixed<32>(code, check, symbols, count);
#endif
    default:
      for (size_t i = 0; i < count; ++i) reed_solomon_absorb(code, check, symbols[i]);
  }
}

void reed_solomon_absorb(const ReedSolomonCode& code, uint16_t* check, uint16_t symbol) {
  const int r = code.check_count;
  uint16_t feedback = static_cast<uint16_t>(symbol ^ check[0]);
  for (int j = 0; j < r - 1; ++j)
    check[j] = static_cast<uint16_t>(check[j + 1] ^ multiply_by(generator_products(code, r - 1 - j), feedback));
  check[r - 1] = multiply_by(generator_products(code, 0), feedback);
}

void reed_solomon_encode(const ReedSolomonCode& code, const uint16_t* message, size_t length, uint16_t* check) {
  std::fill(check, check + code.check_count, uint16_t{0});
  reed_solomon_absorb_all(code, check, message, length);
}

namespace {

// syndromes[j] = word(2^(j + 1)) by Horner's rule; true when all are zero.
// The syndromes by the shift register: the message part's own check symbols make a code word, so
// the word's syndromes are those of the difference between the checks it holds and those, a
// polynomial of degree below check_count. Most words read are whole, and then the difference is
// zero and no syndrome needs computing.
bool compute_syndromes(const ReedSolomonCode& code, const uint16_t* word, size_t length, uint16_t* syndromes) {
  const int r = code.check_count;
  uint16_t check[kMostCheckSymbols] = {0};
  reed_solomon_absorb_all(code, check, word, length - static_cast<size_t>(r));
  bool all_zero = true;
  for (int j = 0; j < r; ++j) {
    check[j] = static_cast<uint16_t>(check[j] ^ word[length - static_cast<size_t>(r) + static_cast<size_t>(j)]);
    all_zero = all_zero && check[j] == 0;
  }
  if (all_zero) {
    std::fill(syndromes, syndromes + r, uint16_t{0});
    return true;
  }
  for (int j = 0; j < r; ++j) {
    const uint16_t* products = root_products(code, j);
    uint16_t s = 0;
    for (int i = 0; i < r; ++i) s = static_cast<uint16_t>(multiply_by(products, s) ^ check[i]);
    syndromes[j] = s;
  }
  return false;
}

// Four syndromes at a time, so that their independent chains of lookups overlap: the check of
// the shift register's way, in the tests.
[[maybe_unused]] bool compute_syndromes_by_horner(const ReedSolomonCode& code, const uint16_t* word, size_t length, uint16_t* syndromes) {
  int j = 0;
  for (; j + 4 <= code.check_count; j += 4) {
    const uint16_t* p0 = root_products(code, j);
    const uint16_t* p1 = root_products(code, j + 1);
    const uint16_t* p2 = root_products(code, j + 2);
    const uint16_t* p3 = root_products(code, j + 3);
    uint16_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (size_t i = 0; i < length; ++i) {
      uint16_t c = word[i];
      s0 = static_cast<uint16_t>(multiply_by(p0, s0) ^ c);
      s1 = static_cast<uint16_t>(multiply_by(p1, s1) ^ c);
      s2 = static_cast<uint16_t>(multiply_by(p2, s2) ^ c);
      s3 = static_cast<uint16_t>(multiply_by(p3, s3) ^ c);
    }
    syndromes[j] = s0;
    syndromes[j + 1] = s1;
    syndromes[j + 2] = s2;
    syndromes[j + 3] = s3;
  }
  for (; j < code.check_count; ++j) {
    const uint16_t* products = root_products(code, j);
    uint16_t s = 0;
    for (size_t i = 0; i < length; ++i) s = static_cast<uint16_t>(multiply_by(products, s) ^ word[i]);
    syndromes[j] = s;
  }
  bool all_zero = true;
  for (j = 0; j < code.check_count; ++j) all_zero = all_zero && syndromes[j] == 0;
  return all_zero;
}

// The value of the polynomial p[0] + p[1] x + ... + p[degree] x^degree at x = 2^log_x.
uint16_t evaluate(const FieldTables& t, const uint16_t* p, int degree, uint32_t log_x) {
  uint16_t value = 0;
  for (int k = degree; k >= 0; --k)
    value = static_cast<uint16_t>((value == 0 ? 0 : t.exp[t.log[value] + log_x]) ^ p[k]);
  return value;
}

// The log of position i's locator, 2^(n - 1 - i).
uint32_t locator_log(size_t length, size_t i) { return static_cast<uint32_t>((length - 1 - i) % kFieldOrder); }

}  // namespace

ReedSolomonResult reed_solomon_decode(const ReedSolomonCode& code, uint16_t* word, size_t length, const uint32_t* erasures,
                                      size_t erasure_count, size_t fixed, int most_weight) {
  const FieldTables& t = field_tables();
  const int r = code.check_count;
  const int most = most_weight < 0 || most_weight > r ? r : most_weight;
  ReedSolomonResult result;
  result.erasures = static_cast<int>(erasure_count);
  if (erasure_count > static_cast<size_t>(most) || length > kFieldOrder || length <= static_cast<size_t>(r)) return result;
  uint16_t syndromes[kMostCheckSymbols];
  if (compute_syndromes(code, word, length, syndromes)) {
    result.decoded = true;
    return result;
  }
  // The locator starts as the erasures' own: the product of (1 + X x) over their locators X.
  uint16_t lambda[kMostCheckSymbols + 1] = {1};
  int f = static_cast<int>(erasure_count);
  for (int e = 0; e < f; ++e) {
    uint16_t x = t.exp[locator_log(length, erasures[e])];
    for (int k = e + 1; k >= 1; --k) lambda[k] = static_cast<uint16_t>(lambda[k] ^ field_multiply(t, x, lambda[k - 1]));
  }
  uint16_t b[kMostCheckSymbols + 1];
  std::memcpy(b, lambda, sizeof b);
  int el = f;
  for (int step = f + 1; step <= r; ++step) {
    uint16_t discrepancy = 0;
    for (int i = 0; i < step; ++i)
      discrepancy = static_cast<uint16_t>(discrepancy ^ field_multiply(t, lambda[i], syndromes[step - 1 - i]));
    // b <- x * b in either case; when the discrepancy is not zero the locator takes it in.
    uint16_t shifted[kMostCheckSymbols + 1] = {0};
    for (int k = 1; k <= r; ++k) shifted[k] = b[k - 1];
    if (discrepancy == 0) {
      std::memcpy(b, shifted, sizeof b);
      continue;
    }
    uint16_t next[kMostCheckSymbols + 1];
    for (int k = 0; k <= r; ++k) next[k] = static_cast<uint16_t>(lambda[k] ^ field_multiply(t, discrepancy, shifted[k]));
    if (2 * el <= step + f - 1) {
      el = step + f - el;
      for (int k = 0; k <= r; ++k) b[k] = field_divide(t, lambda[k], discrepancy);
    } else {
      std::memcpy(b, shifted, sizeof b);
    }
    std::memcpy(lambda, next, sizeof lambda);
  }
  int degree = r;
  while (degree > 0 && lambda[degree] == 0) --degree;
  if (degree == 0 || degree < f || 2 * (degree - f) + f > most) return result;
  // The roots of the locator are the inverses of the wrong positions' locators.
  std::vector<uint32_t> wrong;
  for (size_t i = 0; i < length && static_cast<int>(wrong.size()) <= degree; ++i) {
    uint32_t inverse_log = (kFieldOrder - locator_log(length, i)) % kFieldOrder;
    if (evaluate(t, lambda, degree, inverse_log) == 0) wrong.push_back(static_cast<uint32_t>(i));
  }
  if (static_cast<int>(wrong.size()) != degree) return result;
  // omega(x) = syndromes(x) * lambda(x) modulo x^r.
  uint16_t omega[kMostCheckSymbols] = {0};
  for (int i = 0; i < r; ++i)
    for (int k = 0; k <= i && k <= degree; ++k)
      omega[i] = static_cast<uint16_t>(omega[i] ^ field_multiply(t, lambda[k], syndromes[i - k]));
  // The formal derivative keeps the odd terms: lambda'(x) = lambda[1] + lambda[3] x^2 + ...
  uint16_t derivative[kMostCheckSymbols + 1] = {0};
  for (int k = 1; k <= degree; k += 2) derivative[k - 1] = lambda[k];
  std::vector<uint16_t> saved(word, word + length);
  int errors = 0;
  for (uint32_t i : wrong) {
    if (i < fixed) return result;
    uint32_t inverse_log = (kFieldOrder - locator_log(length, i)) % kFieldOrder;
    uint16_t denominator = evaluate(t, derivative, degree - 1, inverse_log);
    if (denominator == 0) {
      std::copy(saved.begin(), saved.end(), word);
      return result;
    }
    uint16_t magnitude = field_divide(t, evaluate(t, omega, r - 1, inverse_log), denominator);
    word[i] = static_cast<uint16_t>(word[i] ^ magnitude);
    if (std::find(erasures, erasures + erasure_count, i) == erasures + erasure_count) ++errors;
  }
  if (!compute_syndromes(code, word, length, syndromes) || 2 * errors + f > most) {
    std::copy(saved.begin(), saved.end(), word);
    return result;
  }
  result.decoded = true;
  result.errors = errors;
  return result;
}

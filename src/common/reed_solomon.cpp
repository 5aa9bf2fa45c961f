// Encoding divides by the generator in a shift register; decoding takes the syndromes, finds the
// error locator by Berlekamp-Massey started from the erasure locator, its roots by trying every
// position, and the error values by Forney's formula. A word is mended only when the mended word
// has zero syndromes again.
#include "common/reed_solomon.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
  return code;
}

void reed_solomon_absorb(const ReedSolomonCode& code, uint16_t* check, uint16_t symbol) {
  const FieldTables& t = field_tables();
  const int r = code.check_count;
  uint16_t feedback = static_cast<uint16_t>(symbol ^ check[0]);
  if (feedback == 0) {
    std::memmove(check, check + 1, sizeof(uint16_t) * static_cast<size_t>(r - 1));
    check[r - 1] = 0;
    return;
  }
  uint32_t log_feedback = t.log[feedback];
  for (int j = 0; j < r - 1; ++j) {
    uint16_t g = code.generator[r - 1 - j];
    check[j] = static_cast<uint16_t>(check[j + 1] ^ (g == 0 ? 0 : t.exp[log_feedback + t.log[g]]));
  }
  check[r - 1] = code.generator[0] == 0 ? 0 : t.exp[log_feedback + t.log[code.generator[0]]];
}

void reed_solomon_encode(const ReedSolomonCode& code, const uint16_t* message, size_t length, uint16_t* check) {
  std::fill(check, check + code.check_count, uint16_t{0});
  for (size_t i = 0; i < length; ++i) reed_solomon_absorb(code, check, message[i]);
}

namespace {

// syndromes[j] = word(2^(j + 1)); true when all are zero.
bool compute_syndromes(const FieldTables& t, int r, const uint16_t* word, size_t length, uint16_t* syndromes) {
  bool all_zero = true;
  for (int j = 0; j < r; ++j) {
    uint32_t log_root = static_cast<uint32_t>(j + 1);
    uint16_t s = 0;
    for (size_t i = 0; i < length; ++i) s = static_cast<uint16_t>((s == 0 ? 0 : t.exp[t.log[s] + log_root]) ^ word[i]);
    syndromes[j] = s;
    all_zero = all_zero && s == 0;
  }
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
                                      size_t erasure_count, size_t fixed) {
  const FieldTables& t = field_tables();
  const int r = code.check_count;
  ReedSolomonResult result;
  result.erasures = static_cast<int>(erasure_count);
  if (erasure_count > static_cast<size_t>(r) || length > kFieldOrder || length <= static_cast<size_t>(r)) return result;
  uint16_t syndromes[kMostCheckSymbols];
  if (compute_syndromes(t, r, word, length, syndromes)) {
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
  if (degree == 0 || 2 * (degree - f) + f > r) return result;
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
  if (!compute_syndromes(t, r, word, length, syndromes) || 2 * errors + f > r) {
    std::copy(saved.begin(), saved.end(), word);
    return result;
  }
  result.decoded = true;
  result.errors = errors;
  return result;
}

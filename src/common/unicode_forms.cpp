// Normalisation form C in the standard three steps (full canonical decomposition, canonical order
// of the marks, composition of each mark with its starter), Hangul syllables by their formula,
// and folding one character at a time. Only words that a channel has changed come here.
#include "common/unicode_forms.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/unicode_forms_tables.h"
#include "common/utf8_sequence.h"

namespace {

constexpr char32_t kHangulFirst = 0xAC00, kLeadFirst = 0x1100, kVowelFirst = 0x1161, kTrailFirst = 0x11A7;
constexpr char32_t kVowels = 21, kTrails = 28, kSyllables = 11172;

// The entry whose `first` is the last at or below code, or nullptr.
template <typename Range>
const Range* last_at_or_below(const Range* ranges, size_t count, char32_t code) {
  const Range* after = std::upper_bound(ranges, ranges + count, code,
                                        [](char32_t c, const Range& range) { return c < range.first; });
  return after == ranges ? nullptr : after - 1;
}

int combining_class(char32_t code) {
  if (code < 0x300) return 0;
  const CombiningClassRange* range = last_at_or_below(kCombiningClasses, std::size(kCombiningClasses), code);
  return range != nullptr && code <= range->last ? range->combining_class : 0;
}

void decompose(char32_t code, std::vector<char32_t>& out) {
  if (code >= kHangulFirst && code < kHangulFirst + kSyllables) {
    char32_t index = code - kHangulFirst;
    out.push_back(kLeadFirst + index / (kVowels * kTrails));
    out.push_back(kVowelFirst + index % (kVowels * kTrails) / kTrails);
    if (index % kTrails != 0) out.push_back(kTrailFirst + index % kTrails);
    return;
  }
  const Decomposition* end = std::end(kDecompositions);
  const Decomposition* found = std::lower_bound(std::begin(kDecompositions), end, code,
                                                [](const Decomposition& d, char32_t c) { return d.code < c; });
  if (found == end || found->code != code) {
    out.push_back(code);
    return;
  }
  out.insert(out.end(), kDecomposedCodes + found->start, kDecomposedCodes + found->start + found->length);
}

// The primary composite of the pair, or 0.
char32_t composite_of(char32_t first, char32_t second) {
  if (first >= kLeadFirst && first < kLeadFirst + 19 && second >= kVowelFirst && second < kVowelFirst + kVowels)
    return kHangulFirst + ((first - kLeadFirst) * kVowels + (second - kVowelFirst)) * kTrails;
  if (first >= kHangulFirst && first < kHangulFirst + kSyllables && (first - kHangulFirst) % kTrails == 0 &&
      second > kTrailFirst && second < kTrailFirst + kTrails)
    return first + (second - kTrailFirst);
  const Composition* end = std::end(kCompositions);
  const Composition* found = std::lower_bound(std::begin(kCompositions), end, std::pair{first, second},
                                              [](const Composition& c, const std::pair<char32_t, char32_t>& p) {
                                                return c.first != p.first ? c.first < p.first : c.second < p.second;
                                              });
  return found != end && found->first == first && found->second == second ? found->composite : 0;
}

// Each run of marks between two starters is sorted by combining class, keeping the order of
// marks of one class; a stable sort of each run keeps the work near linear however long the
// word or its runs are (a hostile word can be one run of alternating classes).
void put_canonical_order(std::vector<char32_t>& codes) {
  std::vector<std::pair<int, char32_t>> run;
  for (size_t i = 0; i < codes.size();) {
    if (combining_class(codes[i]) == 0) {
      ++i;
      continue;
    }
    size_t start = i;
    run.clear();
    for (int cls; i < codes.size() && (cls = combining_class(codes[i])) != 0; ++i) run.emplace_back(cls, codes[i]);
    if (run.size() < 2) continue;
    std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < run.size(); ++k) codes[start + k] = run[k].second;
  }
}

void compose(std::vector<char32_t>& codes) {
  if (codes.empty()) return;
  size_t starter = 0;
  // A mark at the very start has no starter to join.
  int last_class = combining_class(codes[0]) == 0 ? 0 : 256;
  size_t kept = 1;
  for (size_t i = 1; i < codes.size(); ++i) {
    char32_t code = codes[i];
    int cls = combining_class(code);
    // A mark joins the starter unless a mark of the same or a higher class stands between them.
    bool reachable = last_class == 0 ? kept == starter + 1 : last_class < cls;
    char32_t composite = reachable && last_class != 256 ? composite_of(codes[starter], code) : 0;
    if (composite != 0) {
      codes[starter] = composite;
      continue;
    }
    if (cls == 0) starter = kept;
    last_class = cls;
    codes[kept++] = code;
  }
  codes.resize(kept);
}

// Unicode's folding of a character, or the character itself.
char32_t folded(char32_t code) {
  const FoldRun* run = last_at_or_below(kCaseFoldRuns, std::size(kCaseFoldRuns), code);
  if (run == nullptr || code > run->last || (code - run->first) % static_cast<char32_t>(run->step) != 0) return code;
  return static_cast<char32_t>(static_cast<int32_t>(code) + run->distance);
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  char bytes[4];
  for (size_t i = length - 1; i > 0; --i, code >>= 6) bytes[i] = static_cast<char>(0x80 | (code & 0x3F));
  bytes[0] = static_cast<char>(kLeads[length] | code);
  out.append(bytes, length);
}

}  // namespace

bool is_escaped_in_messages(char32_t code) {
  const FormRange* range = last_at_or_below(kUnicodeEscaped, std::size(kUnicodeEscaped), code);
  return range != nullptr && code <= range->last;
}

bool normalise_to_nfc(std::string_view word, std::string& out) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  std::vector<char32_t> codes;
  codes.reserve(word.size() + 4);
  for (size_t at = 0; at < word.size();) {
    char32_t code = bytes[at];
    size_t length = code < 0x80 ? 1 : utf8_sequence(bytes + at, word.size() - at, code);
    if (length == 0 || code == 0) return false;
    decompose(code, codes);
    at += length;
  }
  put_canonical_order(codes);
  compose(codes);
  out.clear();
  for (char32_t code : codes) append_utf8(out, code);
  return true;
}

void fold_case(std::string_view word, std::string& out) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  out.clear();
  for (size_t at = 0; at < word.size();) {
    unsigned char byte = bytes[at];
    char32_t code;
    size_t length = byte < 0x80 ? 0 : utf8_sequence(bytes + at, word.size() - at, code);
    if (length > 0) {
      append_utf8(out, folded(code));
      at += length;
      continue;
    }
    bool capital = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
    out += static_cast<char>(capital ? byte + 0x20 : byte);
    ++at;
  }
}

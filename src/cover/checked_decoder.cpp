// A block is first read where it should stand; when its check fails, the reader looks up to
// three blocks ahead for one that reads, at offsets from all of its words missing to 64 extra, and
// then tries the missing or extra words as one run at every place of the failed block, or as two
// or three runs where lines of the text begin (lost lines). What cannot be mended is reported by
// line and the reader goes on. It holds about four blocks of words.
#include "cover/checked_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"
#include "common/messages.h"
#include "cover/checked_format.h"
#include "cover/checked_parts.h"
#include "cover/delimiters.h"
#include "cover/word_repair.h"
#include "cover/word_scan.h"
#include "dictionary/word_index.h"
#include "random/generators.h"

namespace {

constexpr int kLookAheadBlocks = 3;
constexpr int kTextLag = 8;
constexpr size_t kLongestCarried = 64 * 1024;

size_t carried_limit(const RunState& state) {
  return std::max(kLongestCarried, size_t{state.dictionary->longest_word} + 1);
}
constexpr int kMostExtraWords = 64;
constexpr int kHeaderShift = kHeaderChecks - kSpareChecks;
constexpr int kLastBlockShift = 32;
// Six payload symbols are held back: the trailer's five and the last data symbol before them.
constexpr size_t kHeldSymbols = kTrailerSymbols + 1;
// The words before the symbol words: the marker and the identity, so that word numbers in messages
// count every word after the decoy, as the plain format's do.
constexpr uint64_t kWordsBeforeSymbols = 2;

bool is_word_byte(unsigned char byte) { return kCoverByteClass[byte] == CoverByte::Word; }

bool is_quote_mark(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c == '>'; });
}

enum class EditKind { None, Missing, Extra, Span, Runs };

// Words missing from the text or one too many in it, as one run starting at slot `place`. A span
// is what two runs close together make: `width` slots from `place` are taken as missing, and the
// words after them are `count` words out of place (count < 0: that many missing; never more than
// width). Runs are several runs of missing words, far apart: run r takes the slots from
// run_places[r] (ascending), run_counts[r] of them.
constexpr int kMostRuns = 3;
struct Edit {
  EditKind kind = EditKind::None;
  int place = 0;
  int count = 0;
  int width = 0;
  int runs = 0;
  int run_places[kMostRuns] = {};
  int run_counts[kMostRuns] = {};
};

// For runs: whether slot i is missing, and how many words of the runs before it the text lacks.
bool in_run(const Edit& edit, int i, int& missing_before) {
  missing_before = 0;
  for (int r = 0; r < edit.runs; ++r) {
    if (i < edit.run_places[r]) return false;
    if (i < edit.run_places[r] + edit.run_counts[r]) return true;
    missing_before += edit.run_counts[r];
  }
  return false;
}

int run_words(const Edit& edit) {
  int words = 0;
  for (int r = 0; r < edit.runs; ++r) words += edit.run_counts[r];
  return words;
}

struct CodeWordPlan {
  uint64_t position;  // the keystream number of its first word
  int data;
  const ReedSolomonCode* code;
  UnsentFields unsent;
  bool last;
  bool header;
};

struct Attempt {
  bool accepted = false;
  int cost = 0;
  uint64_t consumed = 0;  // text words the code word took
  std::vector<uint16_t> symbols;
  std::vector<CheckedCorrection> corrections;
};

std::vector<uint16_t> keystream_values(uint64_t position, int count) {
  uint32_t generator = keystream_state_after(position - 1);
  std::vector<uint16_t> values(static_cast<size_t>(count));
  for (uint16_t& value : values) value = static_cast<uint16_t>(generator_step(generator));
  return values;
}

const CheckedToken* token_at(const CheckedDecoder& decoder, uint64_t number) {
  if (number < decoder.window_base || number - decoder.window_base >= ring_size(decoder.window)) return nullptr;
  return &ring_at(decoder.window, static_cast<size_t>(number - decoder.window_base));
}

uint64_t window_end(const CheckedDecoder& decoder) { return decoder.window_base + ring_size(decoder.window); }

int32_t word_for(const RunState& state, uint32_t value, uint16_t key) {
  return static_cast<int32_t>(remainder_of(value + key, state.word_modulus));
}

// A block's data symbols take a word each; every other symbol (the header's, the checks) is wide.
int narrow_symbols(const CheckedDecoder& decoder, const CodeWordPlan& plan) { return plan.code == &decoder.code ? plan.data : 0; }
int wide_symbols(const CheckedDecoder& decoder, const CodeWordPlan& plan) {
  return plan.data + plan.code->check_count - narrow_symbols(decoder, plan);
}
int plan_words(const CheckedDecoder& decoder, const CodeWordPlan& plan) {
  return code_word_words(decoder.layout, narrow_symbols(decoder, plan), wide_symbols(decoder, plan));
}
int block_words(const CheckedDecoder& decoder) { return code_word_words(decoder.layout, kBlockData, decoder.code.check_count); }

// Reads one code word from the text at `start`, with the edit, and mends it if its check allows.
Attempt try_code_word(const RunState& state, const CheckedDecoder& decoder, const CodeWordPlan& plan,
                      const std::vector<uint16_t>& keys, uint64_t start, const Edit& edit) {
  const int checks = plan.code->check_count;
  const int n = plan_words(decoder, plan);
  const int symbol_count = plan.data + checks;
  Attempt attempt;
  uint16_t word[kUnsentSymbols + kBlockData + kMostCheckSymbols];
  std::memcpy(word, plan.unsent.symbols, sizeof plan.unsent.symbols);
  uint32_t erasures[kMostCheckSymbols + 1];
  const CheckedToken* slots[kMostCodeWordWords];
  uint32_t values[kMostCodeWordWords];
  for (int i = 0; i < n; ++i) {
    uint64_t number = start + static_cast<uint64_t>(i);
    if (edit.kind == EditKind::Missing && i >= edit.place) number -= static_cast<uint64_t>(edit.count);
    if (edit.kind == EditKind::Extra && i >= edit.place) number += static_cast<uint64_t>(edit.count);
    bool missing = edit.kind == EditKind::Missing && i >= edit.place && i < edit.place + edit.count;
    if (edit.kind == EditKind::Span) {
      missing = i >= edit.place && i < edit.place + edit.width;
      if (i >= edit.place + edit.width) number = static_cast<uint64_t>(static_cast<int64_t>(number) + edit.count);
    }
    if (edit.kind == EditKind::Runs) {
      int missing_before = 0;
      missing = in_run(edit, i, missing_before);
      number -= static_cast<uint64_t>(missing_before);
    }
    const CheckedToken* token = missing ? nullptr : token_at(decoder, number);
    slots[static_cast<size_t>(i)] = token;
    uint32_t value = kNoWordValue;
    if (token != nullptr && token->index >= 0) {
      uint32_t shifted = static_cast<uint32_t>(token->index) + state.word_modulus.lift - keys[static_cast<size_t>(i)];
      value = remainder_of(shifted, state.word_modulus);
    }
    values[i] = value;
  }
  // A word not found, missing, or giving a value no encoder writes is known to be wrong.
  int erased_count = values_to_symbols(decoder.layout, values, narrow_symbols(decoder, plan), wide_symbols(decoder, plan), word + kUnsentSymbols,
                                       erasures, kUnsentSymbols, checks - kSpareChecks);
  if (erased_count < 0) return attempt;
  const size_t erased = static_cast<size_t>(erased_count);
  ReedSolomonResult result =
      reed_solomon_decode(*plan.code, word, static_cast<size_t>(kUnsentSymbols + symbol_count), erasures, erased, kUnsentSymbols,
                          checks - kSpareChecks);
  if (!result.decoded || 2 * result.errors + result.erasures > checks - kSpareChecks) return attempt;
  attempt.accepted = true;
  int shift = edit.kind == EditKind::Missing ? -edit.count : edit.kind == EditKind::None ? 0 : edit.count;
  if (edit.kind == EditKind::Runs) shift = -run_words(edit);
  attempt.cost = 2 * result.errors + result.erasures + (shift < 0 ? -shift : shift);
  attempt.consumed = static_cast<uint64_t>(n + shift);
  attempt.symbols.assign(word + kUnsentSymbols, word + kUnsentSymbols + symbol_count);
  uint32_t mended[kMostCodeWordWords];
  symbols_to_values(decoder.layout, word + kUnsentSymbols, narrow_symbols(decoder, plan), wide_symbols(decoder, plan), mended);
  int64_t line = decoder.last_line;
  for (int i = 0; i < n; ++i) {
    const CheckedToken* token = slots[static_cast<size_t>(i)];
    if (token != nullptr) line = token->line;
    bool wrong = token == nullptr || values[i] != mended[i];
    if (!wrong) continue;
    attempt.corrections.push_back(CheckedCorrection{token != nullptr ? token->line : line, token != nullptr ? token->text : std::string(),
                                                    word_for(state, mended[i], keys[static_cast<size_t>(i)]),
                                                    token != nullptr ? token->index : -1, std::string()});
  }
  if (edit.kind == EditKind::Extra)
    for (int k = 0; k < edit.count; ++k)
      if (const CheckedToken* token = token_at(decoder, start + static_cast<uint64_t>(edit.place + k)))
        attempt.corrections.push_back(CheckedCorrection{token->line, token->text, -1, token->index, std::string()});
  std::stable_sort(attempt.corrections.begin(), attempt.corrections.end(),
            [](const CheckedCorrection& a, const CheckedCorrection& b) { return a.line < b.line; });
  return attempt;
}

void keep_better(Attempt& best, Attempt&& attempt) {
  if (attempt.accepted && (!best.accepted || attempt.cost < best.cost)) best = std::move(attempt);
}

// The largest value an encoder writes in word `slot` of a code word whose first `narrow` words are
// data symbols: a whole symbol, a narrow one, or one piece of a wide one.
uint32_t slot_limit(const SymbolLayout& layout, int narrow, int slot) {
  if (layout_is_whole(layout)) return 0xFFFF;
  int bits = slot < narrow ? layout.symbol_bits : layout.piece_bits[(slot - narrow) % layout.pieces];
  return (uint32_t{1} << bits) - 1;
}

// Prefix counts of the words the check takes as erasures, the text from `start` read `s` slots
// late (s < 0: early), over `length` words: counts[k] for the first k. A word counts when it is
// not found or gives a value no encoder writes; with unknown_fits a word not found does not.
std::vector<uint16_t> misfit_counts(const RunState& state, const CheckedDecoder& decoder, const CodeWordPlan& plan,
                                    const std::vector<uint16_t>& keys, uint64_t start, int s, int length, bool unknown_fits) {
  const int n = plan_words(decoder, plan);
  const int narrow = narrow_symbols(decoder, plan);
  std::vector<uint16_t> counts(static_cast<size_t>(length + 1), 0);
  for (int k = 0; k < length; ++k) {
    const int slot = k + s;
    bool misfit = false;
    if (slot >= 0 && slot < n) {
      const CheckedToken* token = token_at(decoder, start + static_cast<uint64_t>(k));
      if (token == nullptr || token->index < 0) {
        misfit = !unknown_fits;
      } else {
        uint32_t shifted = static_cast<uint32_t>(token->index) + state.word_modulus.lift - keys[static_cast<size_t>(slot)];
        misfit = remainder_of(shifted, state.word_modulus) > slot_limit(decoder.layout, narrow, slot);
      }
    }
    counts[static_cast<size_t>(k + 1)] = static_cast<uint16_t>(counts[static_cast<size_t>(k)] + (misfit ? 1 : 0));
  }
  return counts;
}

// The run of `count` missing (count < 0: extra) words tried at every place of the code word. A
// place whose reading has more erasures than the check takes is passed over unread: the words
// before and after it, at their two shifts, count them.
Attempt try_every_place(const RunState& state, const CheckedDecoder& decoder, const CodeWordPlan& plan,
                        const std::vector<uint16_t>& keys, uint64_t start, int shift) {
  Attempt best;
  const int n = plan_words(decoder, plan);
  const int budget = plan.code->check_count - kSpareChecks;
  Edit edit;
  edit.kind = shift < 0 ? EditKind::Missing : EditKind::Extra;
  edit.count = shift < 0 ? -shift : shift;
  const bool missing = edit.kind == EditKind::Missing;
  // Words count as erasures one for one only where each word is a symbol: with a smaller list a
  // wide symbol spans several words, so no place is passed over unread.
  const int allowed = layout_is_whole(decoder.layout) ? budget - (missing ? edit.count : 0) : n + edit.count;
  if (allowed < 0) return best;
  const std::vector<uint16_t> before = misfit_counts(state, decoder, plan, keys, start, 0, n, false);
  const std::vector<uint16_t> after = missing ? misfit_counts(state, decoder, plan, keys, start, edit.count, n, false)
                                              : misfit_counts(state, decoder, plan, keys, start, -edit.count, n + edit.count, false);
  int last_place = missing ? n - edit.count : n;
  for (edit.place = 0; edit.place <= last_place; ++edit.place) {
    const size_t p = static_cast<size_t>(edit.place), c = static_cast<size_t>(edit.count), end = static_cast<size_t>(n);
    int erasures = missing ? before[p] + after[end - c] - after[p] : before[p] + after[end + c] - after[p + c];
    if (erasures > allowed) continue;
    keep_better(best, try_code_word(state, decoder, plan, keys, start, edit));
  }
  return best;
}

// Spans of every width the check can take, at every place, with the words after them `shift`
// words out of place; the narrowest that reads is taken.
Attempt try_every_span(const RunState& state, const CheckedDecoder& decoder, const CodeWordPlan& plan,
                       const std::vector<uint16_t>& keys, uint64_t start, int shift) {
  Attempt best;
  const int n = plan_words(decoder, plan);
  Edit edit;
  edit.kind = EditKind::Span;
  edit.count = shift;
  for (edit.width = (shift < 0 ? -shift : shift) + 1; edit.width <= plan.code->check_count - kSpareChecks && !best.accepted; ++edit.width)
    for (edit.place = 0; edit.place + edit.width <= n; ++edit.place)
      keep_better(best, try_code_word(state, decoder, plan, keys, start, edit));
  return best;
}

// Where a lost line's words are missing: before a word that begins a line of the text (the first
// word held counts as one, and so does the end of the text), from `from` up to `to`.
struct LineStarts {
  std::vector<uint64_t> at;
  int widest = 1;  // the most words on one line among them
};

LineStarts line_starts(const CheckedDecoder& decoder, uint64_t from, uint64_t to) {
  LineStarts starts;
  int on_line = 0;
  for (uint64_t t = from; t <= to; ++t) {
    const CheckedToken* token = token_at(decoder, t);
    const CheckedToken* before = t > decoder.window_base ? token_at(decoder, t - 1) : nullptr;
    if (token == nullptr || before == nullptr || token->line != before->line) {
      starts.at.push_back(t);
      on_line = 0;
    }
    if (token == nullptr) break;
    starts.widest = std::max(starts.widest, ++on_line);
  }
  return starts;
}

// Lines are filled to a width, so a lost line takes about as many words as the longest line
// held, and seldom more: a run longer than half as much again is not tried.
int longest_run(const LineStarts& starts) { return starts.widest + starts.widest / 2 + 1; }

// The readings of runs the search may make for one block: with it the work on a damaged block
// stays bounded, whatever its lines.
constexpr int kMostRunReadings = 1 << 17;

// A search for several runs of missing words far apart, `total` words in all, each where a line
// of the text starts. Which words fit which shift prunes it: read `s` slots late, a word of the
// text gives a value no encoder writes about one time in ten unless s is its true shift, so a
// stretch of words between two runs must give values at the shift the runs before it make.
struct RunSearch {
  const RunState& state;
  const CheckedDecoder& decoder;
  const CodeWordPlan& plan;
  const std::vector<uint16_t>& keys;
  uint64_t start;
  int total;
  int runs;
  const LineStarts& starts;
  int longest;  // the most words one run may take
  int& readings;
  // misfits[s][k]: the words among the first k of the text from start that give a value no
  // encoder writes when read s slots late (a word not found fits anywhere: it is an erasure).
  std::vector<std::vector<uint16_t>> misfits;
  Edit edit;
  Attempt found;
};

void count_misfits(RunSearch& search) {
  const int n = plan_words(search.decoder, search.plan);
  search.misfits.clear();
  for (int s = 0; s <= search.total; ++s)
    search.misfits.push_back(misfit_counts(search.state, search.decoder, search.plan, search.keys, search.start, s, n, true));
}

// Whether the text's words from `from` up to `to` all fit `shift`.
bool stretch_fits(const RunSearch& search, int shift, uint64_t from, uint64_t to) {
  const std::vector<uint16_t>& counts = search.misfits[static_cast<size_t>(shift)];
  const size_t last = counts.size() - 1;
  size_t a = std::min(static_cast<size_t>(from - search.start), last);
  size_t b = std::min(static_cast<size_t>(to - search.start), last);
  return counts[b] == counts[a];
}

// Places run r and the runs after it, the text from `from` on being `shift` slots late; true once
// a reading is accepted or the readings are spent.
bool place_runs(RunSearch& search, int r, uint64_t from, int shift) {
  if (r >= search.runs || r >= kMostRuns) return false;
  const int n = plan_words(search.decoder, search.plan);
  const int longest = search.longest;
  const std::vector<uint64_t>& at = search.starts.at;
  for (auto it = std::lower_bound(at.begin(), at.end(), r == 0 ? from : from + 1); it != at.end(); ++it) {
    const uint64_t t = *it;
    if (!stretch_fits(search, shift, from, t)) break;
    const int place = static_cast<int>(t - search.start) + shift;
    const int left = search.total - shift;
    if (place + left > n) break;
    search.edit.run_places[r] = place;
    if (r + 1 == search.runs) {
      if (left > longest) return false;
      if (!stretch_fits(search, search.total, t, search.start + static_cast<uint64_t>(n - search.total))) continue;
      search.edit.run_counts[r] = left;
      if (search.readings++ >= kMostRunReadings) return true;
      search.found = try_code_word(search.state, search.decoder, search.plan, search.keys, search.start, search.edit);
      if (search.found.accepted) return true;
      continue;
    }
    for (int count = 1; count <= longest && count + (search.runs - r - 1) <= left; ++count) {
      search.edit.run_counts[r] = count;
      if (place_runs(search, r + 1, t, shift + count)) return true;
    }
  }
  return false;
}

// `runs` runs (one to three), `total` missing words in all; the first reading the check accepts is
// taken (with two checks kept unused, a wrong one is accepted about once in 2^32 readings, and the
// payload's CRC-32 stands behind it). One run may be several lines lost one after the other.
Attempt try_runs(const RunState& state, const CheckedDecoder& decoder, const CodeWordPlan& plan, const std::vector<uint16_t>& keys,
                 uint64_t start, int total, int runs, const LineStarts& starts, int& readings) {
  const int budget = plan.code->check_count - kSpareChecks;
  const int longest = runs == 1 ? budget : longest_run(starts);
  if (total < runs || total > budget || total > runs * longest) return Attempt{};
  RunSearch search{state, decoder, plan, keys, start, total, runs, starts, longest, readings, {}, Edit{}, Attempt{}};
  search.edit.kind = EditKind::Runs;
  search.edit.runs = runs;
  count_misfits(search);
  place_runs(search, 0, start, 0);
  return search.found.accepted ? std::move(search.found) : Attempt{};
}

CodeWordPlan block_plan(const CheckedDecoder& decoder, uint32_t block, bool last, int data) {
  return CodeWordPlan{block_start_position(decoder.layout, decoder.code.check_count, block), data, &decoder.code,
                      block_fields(decoder.own_identity, decoder.preset, block, last, data), last, false};
}

std::string shown_word(Dictionary& dictionary, CheckedDecoder& decoder, int32_t index) {
  return printable_word(dictionary_word(dictionary, index, decoder.texts));
}

void report_corrections(RunState& state, CheckedDecoder& decoder, const std::vector<CheckedCorrection>& corrections) {
  for (CheckedCorrection c : corrections) {
    // Without -V the words found are not kept: their texts come from the dictionary.
    if (c.found.empty() && c.found_index >= 0) c.found.assign(dictionary_word(*state.dictionary, c.found_index, decoder.texts));
    if (c.corrected >= 0) c.corrected_text.assign(dictionary_word(*state.dictionary, c.corrected, decoder.texts));
    decoder.corrections.push_back(c);
    if (!state.verbose) continue;
    long long line = static_cast<long long>(c.line);
    if (c.corrected < 0) {
      warn(state, "Word \"%s\" on line %lld dropped.\n", printable_word(c.found).c_str(), line);
    } else if (c.found.empty()) {
      warn(state, "A word missing on line %lld restored as \"%s\".\n", line, shown_word(*state.dictionary, decoder, c.corrected).c_str());
    } else {
      warn(state, "Word \"%s\" on line %lld corrected to \"%s\".\n", printable_word(c.found).c_str(), line,
           shown_word(*state.dictionary, decoder, c.corrected).c_str());
    }
  }
}

void write_symbol_bytes(RunState& state, CheckedDecoder& decoder, uint16_t symbol, size_t count) {
  const char bytes[2] = {static_cast<char>(symbol >> 8), static_cast<char>(symbol & 0xFF)};
  decoder.crc = crc32_update(decoder.crc, bytes, count);
  decoder.bytes_written += count;
  if (decoder.writing) write_checked_payload(state, decoder, bytes, count);
}

void take_payload(RunState& state, CheckedDecoder& decoder, const uint16_t* symbols, int count) {
  uint16_t stream[kBlockData];
  if (!layout_is_whole(decoder.layout)) {
    count = unpack_data(decoder.layout, decoder.unpacker, symbols, count, stream);
    symbols = stream;
  }
  decoder.held.insert(decoder.held.end(), symbols, symbols + count);
  decoder.payload_symbols += static_cast<uint64_t>(count);
  if (decoder.held.size() <= kHeldSymbols) return;
  size_t out = decoder.held.size() - kHeldSymbols;
  char bytes[2 * (kBlockData + kHeldSymbols)];
  for (size_t i = 0; i < out; ++i) {
    bytes[2 * i] = static_cast<char>(decoder.held[i] >> 8);
    bytes[2 * i + 1] = static_cast<char>(decoder.held[i] & 0xFF);
  }
  decoder.crc = crc32_update(decoder.crc, bytes, 2 * out);
  decoder.bytes_written += 2 * out;
  if (decoder.writing) write_checked_payload(state, decoder, bytes, 2 * out);
  decoder.held.erase(decoder.held.begin(), decoder.held.begin() + static_cast<std::ptrdiff_t>(out));
}

int fail_checked(RunState& state, const char* what) {
  return fail(state, "Checked text in %s %s\n", input_label(state.input).c_str(), what);
}

// The last block is in: the trailer's length and sum against what was written.
int finish_payload(RunState& state, CheckedDecoder& decoder) {
  decoder.phase = CheckedPhase::Done;
  if (decoder.payload_symbols < static_cast<uint64_t>(kTrailerSymbols)) return fail_checked(state, "has no trailer.");
  const uint16_t* trailer = decoder.held.data() + decoder.held.size() - kTrailerSymbols;
  uint64_t length = uint64_t{trailer[0]} << 32 | uint64_t{trailer[1]} << 16 | trailer[2];
  uint32_t crc = uint32_t{trailer[3]} << 16 | trailer[4];
  uint64_t data_symbols = decoder.payload_symbols - kTrailerSymbols;
  if (!decoder.lost.empty()) return kStatusOk;
  if ((length + 1) / 2 != data_symbols || !unpacker_holds_fill(decoder.layout, decoder.unpacker))
    return fail_checked(state, "gives a length that its blocks do not hold.");
  if (data_symbols > 0) {
    uint16_t last = decoder.held[decoder.held.size() - kHeldSymbols];
    if (length % 2 == 1 && (last & 0xFF) != 0) return fail_checked(state, "gives a length that its blocks do not hold.");
    write_symbol_bytes(state, decoder, last, length % 2 == 1 ? 1 : 2);
  }
  if (decoder.crc != crc || decoder.bytes_written != length)
    return fail_checked(state, "was mended into other data: its CRC-32 does not match.");
  return kStatusOk;
}

void lose_block(CheckedDecoder& decoder, uint64_t start, int words) {
  const CheckedToken* first = token_at(decoder, start);
  uint64_t end = std::min(start + static_cast<uint64_t>(words), window_end(decoder));
  const CheckedToken* last = end > start ? token_at(decoder, end - 1) : nullptr;
  int64_t first_line = first != nullptr ? first->line : decoder.last_line;
  int64_t last_line = last != nullptr ? last->line : first_line;
  char text[200];
  unsigned long long first_word = static_cast<unsigned long long>(start + kWordsBeforeSymbols + 1);
  std::snprintf(text, sizeof text, "Block %u (words %llu to %llu, lines %lld to %lld) cannot be corrected.\n", decoder.block + 1,
                first_word, first_word + static_cast<unsigned long long>(words) - 1, static_cast<long long>(first_line),
                static_cast<long long>(last_line));
  decoder.lost.push_back(text);
  decoder.writing = false;
}

int commit_block(RunState& state, CheckedDecoder& decoder, Attempt& attempt, int data) {
  report_corrections(state, decoder, attempt.corrections);
  take_payload(state, decoder, attempt.symbols.data(), data);
  decoder.next_word += attempt.consumed;
  decoder.block++;
  return kStatusOk;
}

// Looks a few blocks ahead for one that reads as it stands; true with the blocks ahead and the
// words it is shifted by.
bool find_block_ahead(const RunState& state, const CheckedDecoder& decoder, bool at_end, int& ahead, int& shift) {
  const int checks = code_word_words(decoder.layout, 0, decoder.code.check_count);  // the check words
  const int n = block_words(decoder);
  for (ahead = 1; ahead <= kLookAheadBlocks; ++ahead) {
    CodeWordPlan plan = block_plan(decoder, decoder.block + static_cast<uint32_t>(ahead), false, kBlockData);
    std::vector<uint16_t> keys = keystream_values(plan.position, n);
    uint64_t base = decoder.next_word + static_cast<uint64_t>(ahead) * static_cast<uint64_t>(n);
    int most_missing = ahead * n;
    for (int magnitude = 0; magnitude <= most_missing; ++magnitude) {
      for (int sign : {-1, 1}) {
        if (magnitude == 0 && sign == 1) continue;
        int d = sign * magnitude;
        if (d > kMostExtraWords) continue;
        uint64_t start = base + static_cast<uint64_t>(static_cast<int64_t>(d));
        if (start + static_cast<uint64_t>(n) > window_end(decoder)) {
          // Near the end of the text the block ahead may be the last, as long as the rest of the text.
          if (!at_end || start + static_cast<uint64_t>(checks) >= window_end(decoder)) continue;
          int data = static_cast<int>(window_end(decoder) - start) - checks;
          if (!is_packed_length(decoder.layout, data)) continue;
          CodeWordPlan last = block_plan(decoder, decoder.block + static_cast<uint32_t>(ahead), true, data);
          if (!try_code_word(state, decoder, last, keys, start, Edit{}).accepted) continue;
          shift = d;
          return true;
        }
        if (try_code_word(state, decoder, plan, keys, start, Edit{}).accepted) {
          shift = d;
          return true;
        }
      }
    }
  }
  return false;
}

// The block after this one is damaged too, and the one after it was found `shift` words out of
// place: the counts of words this block may lack, each one that lets the next block read with one,
// two or three runs of its own, fewest first. A run at the next block's head reads as well after
// a start too late, so each count is only a candidate, which this block's own reading confirms.
// Costs at most (1 - shift) times a block's words readings, and the run search's.
std::vector<int> counts_before_next(const RunState& state, const CheckedDecoder& decoder, int shift, int& readings) {
  const int n = block_words(decoder);
  CodeWordPlan plan = block_plan(decoder, decoder.block + 1, false, kBlockData);
  std::vector<uint16_t> keys = keystream_values(plan.position, n);
  const uint64_t base = decoder.next_word + static_cast<uint64_t>(n);
  std::vector<int> counts;
  for (int lacking = 1; lacking <= -shift && lacking <= decoder.code.check_count - kSpareChecks; ++lacking) {
    int own = -shift - lacking;
    uint64_t next_start = base - static_cast<uint64_t>(lacking);
    bool reads = own == 0 ? try_code_word(state, decoder, plan, keys, next_start, Edit{}).accepted
                          : try_every_place(state, decoder, plan, keys, next_start, -own).accepted;
    if (!reads && own >= 2) {
      const LineStarts starts = line_starts(decoder, next_start, next_start + static_cast<uint64_t>(n));
      for (int runs = 2; runs <= kMostRuns && !reads; ++runs)
        reads = try_runs(state, decoder, plan, keys, next_start, own, runs, starts, readings).accepted;
    }
    if (reads) counts.push_back(lacking);
  }
  return counts;
}

// kStatusFailure when the last block's trailer disagrees with what the blocks gave.
int process_block(RunState& state, CheckedDecoder& decoder, bool at_end) {
  const int checks = code_word_words(decoder.layout, 0, decoder.code.check_count);  // the check words
  const int n = block_words(decoder);
  const uint64_t start = decoder.next_word;
  CodeWordPlan full = block_plan(decoder, decoder.block, false, kBlockData);
  std::vector<uint16_t> keys = keystream_values(full.position, n);
  Attempt attempt = try_code_word(state, decoder, full, keys, start, Edit{});
  if (attempt.accepted) return commit_block(state, decoder, attempt, kBlockData);
  // The last block: its length is not sent, so each is tried.
  Attempt best;
  int best_data = 0;
  for (int data = kBlockData; data >= 1; --data) {
    if (!is_packed_length(decoder.layout, data)) continue;
    Attempt last = try_code_word(state, decoder, block_plan(decoder, decoder.block, true, data), keys, start, Edit{});
    if (last.accepted && (!best.accepted || last.cost < best.cost)) {
      best = std::move(last);
      best_data = data;
    }
  }
  if (best.accepted) {
    commit_block(state, decoder, best, best_data);
    return finish_payload(state, decoder);
  }
  int ahead = 0, shift = 0;
  // The words a damaged block may span: its own, and as many again as the check can restore.
  const LineStarts starts = line_starts(decoder, start, start + static_cast<uint64_t>(n));
  int readings = 0;
  if (find_block_ahead(state, decoder, at_end, ahead, shift)) {
    // The next block in its place tells how many words this one lacks: one lost line takes them,
    // or two or three share them. A block found further ahead gives only the sum over the blocks
    // between, which a run at this block's end would take whole, putting the next block's start
    // too early: the counts the next block allows are tried first.
    std::vector<int> lacking;
    if (ahead == 1 && shift < 0) lacking.push_back(-shift);
    if (ahead == 2 && shift < 0) lacking = counts_before_next(state, decoder, shift, readings);
    if (ahead == 1 && shift > 0) {
      Attempt mended = try_every_place(state, decoder, full, keys, start, shift);
      if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
    }
    for (int count : lacking) {
      Attempt mended = try_every_place(state, decoder, full, keys, start, -count);
      for (int runs = 2; runs <= kMostRuns && count >= runs && !mended.accepted; ++runs)
        mended = try_runs(state, decoder, full, keys, start, count, runs, starts, readings);
      if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
    }
    if (ahead > 1 && shift != 0) {
      Attempt mended = try_every_place(state, decoder, full, keys, start, shift);
      if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
    }
    // The shift found ahead may be the sum of runs in several blocks (or a run of this block and
    // one early in the next, which that block's check mended): this block's own run is then any
    // other, up to a long line's words.
    for (int magnitude = 1; magnitude <= kMostExtraWords; ++magnitude) {
      for (int d : {-magnitude, magnitude}) {
        if (d == shift || (d < 0 && std::find(lacking.begin(), lacking.end(), -d) != lacking.end())) continue;
        Attempt mended = try_every_place(state, decoder, full, keys, start, d);
        if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
      }
    }
    // Two runs close together (two lost lines): everything between them is taken as missing.
    if (shift != 0) {
      Attempt spanned = try_every_span(state, decoder, full, keys, start, shift);
      if (spanned.accepted) return commit_block(state, decoder, spanned, kBlockData);
    }
    // Part of the shift ahead may be a line cut by this block's end, or the next block's own.
    for (int total = 2; total <= checks - kSpareChecks && total <= -shift; ++total) {
      if (std::find(lacking.begin(), lacking.end(), total) != lacking.end()) continue;
      for (int runs = 2; runs <= kMostRuns; ++runs) {
        Attempt mended = try_runs(state, decoder, full, keys, start, total, runs, starts, readings);
        if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
      }
    }
    lose_block(decoder, start, n);
    decoder.next_word = start + static_cast<uint64_t>(n) + static_cast<uint64_t>(static_cast<int64_t>(ahead == 1 ? shift : 0));
    decoder.block++;
    return kStatusOk;
  }
  if (at_end) {
    // The last block with words missing or extra: the end of the text fixes its length for each shift.
    uint64_t available = window_end(decoder) > start ? window_end(decoder) - start : 0;
    for (int magnitude = 1; magnitude <= kLastBlockShift; ++magnitude) {
      for (int d : {-magnitude, magnitude}) {
        int64_t words = static_cast<int64_t>(available) - d;
        int64_t data = words - checks;
        if (data < 1 || data > kBlockData || !is_packed_length(decoder.layout, static_cast<int>(data))) continue;
        CodeWordPlan plan = block_plan(decoder, decoder.block, true, static_cast<int>(data));
        Attempt mended = try_every_place(state, decoder, plan, keys, start, d);
        if (mended.accepted && (!best.accepted || mended.cost < best.cost)) {
          best = std::move(mended);
          best_data = static_cast<int>(data);
        }
      }
      if (best.accepted) break;
    }
    // Lost lines in the last block: the end of the text fixes its length for each total.
    for (int total = 2; total <= checks - kSpareChecks && !best.accepted; ++total) {
      int64_t data = static_cast<int64_t>(available) + total - checks;
      if (data < 1 || data > kBlockData) continue;
      CodeWordPlan plan = block_plan(decoder, decoder.block, true, static_cast<int>(data));
      for (int runs = 2; runs <= kMostRuns && !best.accepted; ++runs)
        best = try_runs(state, decoder, plan, keys, start, total, runs, starts, readings);
      best_data = static_cast<int>(data);
    }
    if (best.accepted) {
      commit_block(state, decoder, best, best_data);
      return finish_payload(state, decoder);
    }
  }
  // The blocks ahead are damaged too (the next may be the last), which no shift shows: this block
  // is then mended by its check alone, with lost lines as one run or more.
  for (int total = 1; total <= checks - kSpareChecks; ++total) {
    for (int runs = 1; runs <= kMostRuns; ++runs) {
      Attempt mended = try_runs(state, decoder, full, keys, start, total, runs, starts, readings);
      if (mended.accepted) return commit_block(state, decoder, mended, kBlockData);
    }
  }
  lose_block(decoder, start, n);
  decoder.next_word = start + static_cast<uint64_t>(n);
  decoder.block++;
  return kStatusOk;
}

int read_header(RunState& state, CheckedDecoder& decoder) {
  CodeWordPlan plan{1, kHeaderData, &decoder.header_code, header_fields(decoder.own_identity), false, true};
  std::vector<uint16_t> keys = keystream_values(1, code_word_words(decoder.layout, 0, kHeaderData + kHeaderChecks));
  // Every shift is tried, even when the header reads as it stands: a word dropped near its end
  // reads as two wrong words too, and the cheapest reading puts the first block in its place.
  Attempt best = try_code_word(state, decoder, plan, keys, 0, Edit{});
  for (int shift = 1; shift <= kHeaderShift; ++shift) {
    keep_better(best, try_every_place(state, decoder, plan, keys, 0, -shift));
    keep_better(best, try_every_place(state, decoder, plan, keys, 0, shift));
  }
  if (!best.accepted) {
    decoder.phase = CheckedPhase::Done;
    if (decoder.sent_identity >= 0 && static_cast<uint32_t>(decoder.sent_identity) != decoder.own_identity)
      return fail(state, "Checked text in %s was made with dictionary %s; this list is %s.\n", input_label(state.input).c_str(),
                  identity_text(static_cast<uint32_t>(decoder.sent_identity)).c_str(), identity_text(decoder.own_identity).c_str());
    // The one identity the header's check can confirm is this list's, and it did not.
    if (decoder.sent_identity < 0)
      return fail(state,
                  "Checked text in %s has a damaged identity token, \"%s\" on line %lld, and its header does not read "
                  "with this list, %s.\n",
                  input_label(state.input).c_str(), printable_word(decoder.identity_token).c_str(),
                  static_cast<long long>(decoder.identity_line), identity_text(decoder.own_identity).c_str());
    return fail(state, "Checked text in %s: its header, on line %lld, cannot be read.\n", input_label(state.input).c_str(),
                static_cast<long long>(decoder.identity_line));
  }
  uint16_t header = best.symbols[0];
  decoder.part_text = (header & kHeaderPartFlag) != 0;
  header = static_cast<uint16_t>(header & ~kHeaderPartFlag);
  if ((header >> 8) != kCheckedVersion || (header & 0xFF) < 1 || (header & 0xFF) > 3) {
    decoder.phase = CheckedPhase::Done;
    return fail(state, "Checked text in %s is of format version %d, which this verbit cannot read.\n",
                input_label(state.input).c_str(), header >> 8);
  }
  if (decoder.sent_identity != static_cast<int64_t>(decoder.own_identity))
    best.corrections.insert(best.corrections.begin(),
                            CheckedCorrection{decoder.identity_line, decoder.identity_token, -2, -1, std::string()});
  decoder.preset = header & 0xFF;
  decoder.code = make_reed_solomon(preset_checks(decoder.preset));
  decoder.next_word = best.consumed;
  std::vector<CheckedCorrection> corrections;
  for (CheckedCorrection& c : best.corrections) {
    if (c.corrected == -2) {
      // The identity token itself was damaged: the header's check, which covers this list's
      // identity, says the text was made with this list.
      c.corrected_text = identity_text(decoder.own_identity);
      decoder.corrections.push_back(c);
      if (state.verbose)
        warn(state, "Word \"%s\" on line %lld corrected to \"%s\".\n", printable_word(c.found).c_str(), static_cast<long long>(c.line),
             identity_text(decoder.own_identity).c_str());
    } else {
      corrections.push_back(c);
    }
  }
  report_corrections(state, decoder, corrections);
  decoder.phase = CheckedPhase::Blocks;
  return kStatusOk;
}

uint64_t words_needed(const CheckedDecoder& decoder) {
  if (decoder.phase == CheckedPhase::Header)
    return static_cast<uint64_t>(code_word_words(decoder.layout, 0, kHeaderData + kHeaderChecks) + kHeaderShift);
  uint64_t n = static_cast<uint64_t>(block_words(decoder));
  return n * (kLookAheadBlocks + 1) + kMostExtraWords;
}

uint64_t words_available(const CheckedDecoder& decoder) {
  return window_end(decoder) > decoder.next_word ? window_end(decoder) - decoder.next_word : 0;
}

// The symbols of a full middle block from a list under 65,536 words: the n words' values first,
// then the symbols they make; false as below.
bool read_clean_narrow_symbols(const RunState& state, const CheckedDecoder& decoder, uint64_t start,
                               const std::vector<uint16_t>& keys, uint16_t* symbols, int n) {
  uint32_t values[kMostCodeWordWords];
  for (int i = 0; i < n; ++i) {
    const CheckedToken* token = token_at(decoder, start + static_cast<uint64_t>(i));
    if (token == nullptr || token->index < 0) return false;
    uint32_t shifted = static_cast<uint32_t>(token->index) + state.word_modulus.lift - keys[static_cast<size_t>(i)];
    values[i] = remainder_of(shifted, state.word_modulus);
  }
  uint32_t erasures[1];
  return values_to_symbols(decoder.layout, values, kBlockData, decoder.code.check_count, symbols, erasures, 0, 0) == 0;
}

// The symbols of a full middle block as the text holds them at `start`; false when a word is
// missing, unknown or gives a value no encoder writes.
bool read_clean_symbols(const RunState& state, const CheckedDecoder& decoder, uint64_t start, const std::vector<uint16_t>& keys,
                        uint16_t* symbols, int n) {
  if (!layout_is_whole(decoder.layout)) return read_clean_narrow_symbols(state, decoder, start, keys, symbols, n);
  for (int i = 0; i < n; ++i) {
    const CheckedToken* token = token_at(decoder, start + static_cast<uint64_t>(i));
    if (token == nullptr || token->index < 0) return false;
    uint32_t shifted = static_cast<uint32_t>(token->index) + state.word_modulus.lift - keys[static_cast<size_t>(i)];
    uint32_t value = remainder_of(shifted, state.word_modulus);
    if (value > 0xFFFF) return false;
    symbols[i] = static_cast<uint16_t>(value);
  }
  return true;
}

// Most blocks of most texts are whole: four at a time are checked side by side, each by its
// check symbols computed again, and those that agree are taken. Returns how many were taken.
int take_whole_blocks(RunState& state, CheckedDecoder& decoder) {
  const int checks = decoder.code.check_count;
  const int n = kBlockData + checks;
  const int words = block_words(decoder);
  std::vector<uint16_t>& symbols = decoder.whole_symbols;
  symbols.resize(static_cast<size_t>(4 * n));
  uint16_t computed[4][kMostCheckSymbols] = {};
  uint16_t* registers[4];
  const uint16_t* messages[4];
  for (int w = 0; w < 4; ++w) {
    uint32_t block = decoder.block + static_cast<uint32_t>(w);
    std::vector<uint16_t> keys = keystream_values(block_start_position(decoder.layout, checks, block), words);
    uint16_t* own = symbols.data() + w * n;
    if (!read_clean_symbols(state, decoder, decoder.next_word + static_cast<uint64_t>(w * words), keys, own, words)) return 0;
    UnsentFields unsent = block_fields(decoder.own_identity, decoder.preset, block, false, kBlockData);
    reed_solomon_absorb_all(decoder.code, computed[w], unsent.symbols, kUnsentSymbols);
    registers[w] = computed[w];
    messages[w] = own;
  }
  reed_solomon_absorb_four(decoder.code, registers, messages, kBlockData);
  int taken = 0;
  for (; taken < 4; ++taken) {
    if (std::memcmp(computed[taken], messages[taken] + kBlockData, sizeof(uint16_t) * static_cast<size_t>(checks)) != 0) break;
    take_payload(state, decoder, messages[taken], kBlockData);
    decoder.next_word += static_cast<uint64_t>(words);
    decoder.block++;
  }
  return taken;
}

// Reads code words while enough words are in (or the text has ended), dropping the words behind.
int advance(RunState& state, CheckedDecoder& decoder, bool at_end) {
  while (decoder.phase == CheckedPhase::Header || decoder.phase == CheckedPhase::Blocks) {
    uint64_t available = words_available(decoder);
    if (available == 0 && (at_end || decoder.phase == CheckedPhase::Blocks)) {
      if (!at_end) return kStatusOk;
      break;
    }
    if (!at_end && available < words_needed(decoder)) return kStatusOk;
    if (decoder.phase == CheckedPhase::Header) {
      int status = read_header(state, decoder);
      if (status != kStatusOk) return status;
    } else {
      uint64_t whole = static_cast<uint64_t>(4 * block_words(decoder));
      if (available < whole || take_whole_blocks(state, decoder) == 0) {
        int status = process_block(state, decoder, at_end);
        if (status != kStatusOk) return status;
      }
    }
    while (ring_size(decoder.window) > 0 && decoder.window_base < decoder.next_word) {
      decoder.last_line = ring_at(decoder.window, 0).line;
      ring_pop(decoder.window);
      decoder.window_base++;
    }
  }
  return kStatusOk;
}

void push_found_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line, int32_t index);

// Looks the batch up: every table entry is asked for before the first is read.
void flush_batch(RunState& state, CheckedDecoder& decoder) {
  const WordIndex& index = state.dictionary->index;
  for (int i = decoder.batch_count > kTextLag ? decoder.batch_count - kTextLag : 0; i < decoder.batch_count; ++i)
    prefetch_candidate(index, WordProbe{decoder.batch_checks[i]});
  for (int i = 0; i < decoder.batch_count; ++i)
    push_found_token(state, decoder, decoder.batch[i], decoder.batch_lines[i],
                     find_probed_padded_word(index, decoder.batch[i], WordProbe{decoder.batch_checks[i]}));
  decoder.batch_count = 0;
}

// A symbol word of the input block (with its slack behind it, and no zero byte in it).
void batch_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line) {
  const WordIndex& index = state.dictionary->index;
  decoder.batch[decoder.batch_count] = word;
  decoder.batch_lines[decoder.batch_count] = line;
  decoder.batch_checks[decoder.batch_count++] = probe_word(index, word).check;
  // The table entry of a word probed a few words ago has come in by now: ask for its text.
  if (decoder.batch_count > kTextLag)
    prefetch_candidate(index, WordProbe{decoder.batch_checks[decoder.batch_count - 1 - kTextLag]});
  if (decoder.batch_count == CheckedDecoder::kBatch) flush_batch(state, decoder);
}

void push_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line);

// Before the header a channel's no-break spaces or tabs may have glued the marker, the identity
// and the first words into one token: it is taken apart at them, as the repairs would.
bool push_split_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line) {
  if (!state.repairs || !may_hold_breaking_character(word)) return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  size_t piece = 0;
  bool split = false;
  for (size_t at = 0; at < word.size();) {
    bool splits = false;
    size_t length = breaking_character_at(state, bytes + at, word.size() - at, splits);
    if (length == 0) {
      ++at;
      continue;
    }
    split = true;
    if (at > piece) push_token(state, decoder, word.substr(piece, at - piece), line);
    at += length;
    piece = at;
  }
  if (!split) return false;
  if (piece < word.size()) push_token(state, decoder, word.substr(piece), line);
  return true;
}

void push_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line) {
  if ((decoder.phase == CheckedPhase::SeekMarker || decoder.phase == CheckedPhase::Identity) &&
      push_split_token(state, decoder, word, line))
    return;
  if (decoder.phase == CheckedPhase::Header || decoder.phase == CheckedPhase::Blocks) {
    flush_batch(state, decoder);
    push_found_token(state, decoder, word, line, find_word(state.dictionary->index, word));
    return;
  }
  if (decoder.phase == CheckedPhase::SeekMarker) {
    if (word == kCheckedMarker) decoder.phase = CheckedPhase::Identity;
    return;
  }
  if (decoder.phase == CheckedPhase::Identity) {
    decoder.sent_identity = identity_from_text(word);
    decoder.identity_line = line;
    decoder.identity_token.assign(word);
    decoder.phase = CheckedPhase::Header;
    return;
  }
}

void push_found_token(RunState& state, CheckedDecoder& decoder, std::string_view word, int64_t line, int32_t index) {
  if (decoder.phase == CheckedPhase::Done) return;
  if (index < 0 && is_quote_mark(word)) return;
  if (index < 0 && state.repairs) {
    WordRepair repair;
    repair_word(state, word, WordPlace{}, repair);
    if (repair.result == RepairResult::Repaired) {
      for (int32_t repaired : repair.indices)
        ring_push(decoder.window, CheckedToken{repaired, line, state.verbose ? std::string(word) : std::string()});
      return;
    }
  }
  ring_push(decoder.window, CheckedToken{index, line, index < 0 || state.verbose ? std::string(word) : std::string()});
}

void scan_text(RunState& state, CheckedDecoder& decoder, const unsigned char* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (!is_word_byte(text[at])) {
      if (decoder.in_word) {
        push_token(state, decoder, decoder.carried, decoder.carried_line);
        decoder.carried.clear();
        decoder.in_word = false;
      }
      if (text[at] == '\n') decoder.line++;
      ++at;
      continue;
    }
    size_t start = at;
    // The block ends in a zero byte with slack behind it, so the search needs no bound.
    at = std::min(word_end(text, at), size);
    std::string_view part(reinterpret_cast<const char*>(text) + start, at - start);
    if (at == size) {
      if (!decoder.in_word) decoder.carried_line = decoder.line;
      // A word longer than any dictionary word is not found whatever follows: memory stays flat.
      if (decoder.carried.size() < carried_limit(state)) decoder.carried.append(part.substr(0, carried_limit(state)));
      decoder.in_word = true;
      break;
    }
    if (decoder.in_word) {
      if (decoder.carried.size() < carried_limit(state)) decoder.carried.append(part.substr(0, carried_limit(state)));
      push_token(state, decoder, decoder.carried, decoder.carried_line);
      decoder.carried.clear();
      decoder.in_word = false;
    } else if (decoder.phase == CheckedPhase::Header || decoder.phase == CheckedPhase::Blocks) {
      batch_token(state, decoder, part, decoder.line);
    } else {
      push_token(state, decoder, part, decoder.line);
    }
  }
  flush_batch(state, decoder);
}

std::string line_list(std::vector<int64_t> lines) {
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string text = lines.size() == 1 ? "on line " : "on lines ";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  return text;
}

}  // namespace

void ring_push(TokenRing& ring, CheckedToken&& token) {
  if (ring.count == ring.slots.size()) {
    std::vector<CheckedToken> larger(2 * ring.slots.size());
    for (size_t i = 0; i < ring.count; ++i) larger[i] = std::move(ring_at(ring, i));
    ring.slots = std::move(larger);
    ring.head = 0;
  }
  ring.slots[(ring.head + ring.count) & (ring.slots.size() - 1)] = std::move(token);
  ring.count++;
}

namespace {

// What may stand around the marker and the identity: delimiters, and the tabs and the bytes of the
// no-break and other spaces that a channel puts in place of spaces (all beyond ASCII).
bool parts_marker(unsigned char byte) { return !is_word_byte(byte) || byte == '\t' || byte >= 0x80; }

}  // namespace

bool holds_checked_marker(const unsigned char* text, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(text), size);
  for (size_t found = all.find(kCheckedMarker); found != std::string_view::npos; found = all.find(kCheckedMarker, found + 1)) {
    if (found > 0 && !parts_marker(text[found - 1]) && text[found - 1] != '>') continue;
    size_t at = found + kCheckedMarker.size();
    // The marker alone tells the format: an identity damaged after it is the checked reader's to
    // mend or to name.
    if (at < size && parts_marker(text[at])) return true;
  }
  return false;
}

void start_checked_decoder(RunState& state, CheckedDecoder& decoder) {
  decoder.own_identity = dictionary_identity(*state.dictionary);
  decoder.layout = symbol_layout(state.dictionary->word_count);
  decoder.header_code = make_reed_solomon(kHeaderChecks);
}

int checked_decode_fed(RunState& state, CheckedDecoder& decoder) {
  InputStream& in = state.input;
  scan_text(state, decoder, in.block.get() + in.position, in.size - in.position);
  in.position = in.size;
  int status = advance(state, decoder, false);
  if (status == kStatusOk && !decoder.part_refusal.empty()) return fail(state, "%s", decoder.part_refusal.c_str());
  if (status == kStatusOk && state.output.error != 0)
    return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  return status;
}

int finish_checked_decoder(RunState& state, CheckedDecoder& decoder) {
  if (decoder.in_word) {
    push_token(state, decoder, decoder.carried, decoder.carried_line);
    decoder.carried.clear();
    decoder.in_word = false;
  }
  int status = advance(state, decoder, true);
  if (status != kStatusOk) return status;
  if (!decoder.part_refusal.empty()) return fail(state, "%s", decoder.part_refusal.c_str());
  if (decoder.phase == CheckedPhase::Identity || decoder.phase == CheckedPhase::Header)
    return fail_checked(state, "ends before its header.");
  std::string lost;
  for (const std::string& line : decoder.lost) lost += line;
  if (decoder.phase != CheckedPhase::Done) {
    lost += "The text ends on line " + std::to_string(decoder.last_line) + " before its last block: it was cut off.\n";
  }
  if (!lost.empty())
    return fail(state, "Checked text in %s cannot be corrected:\n%s", input_label(state.input).c_str(), lost.c_str());
  if (!decoder.corrections.empty()) {
    std::vector<int64_t> lines;
    for (const CheckedCorrection& c : decoder.corrections) lines.push_back(c.line);
    long long count = static_cast<long long>(decoder.corrections.size());
    warn(state, "%lld word%s corrected, %s.\n", count, count == 1 ? "" : "s", line_list(lines).c_str());
  }
  if (state.output.error != 0)
    return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  return kStatusOk;
}

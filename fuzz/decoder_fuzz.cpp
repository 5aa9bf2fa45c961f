// Fuzz target: the decoder over arbitrary cover text, with the fixed 37-word list of
// fuzz/dictionary.txt read as a word list. The input is the cover text itself, so a seed or a crash
// file is exactly what `verbit -D -F fuzz/dictionary.txt` would read.
//
// Besides running clean under the sanitizers, each input must keep these properties:
// - status and output are those of a plain model of the decoder kept here: the text is split at
//   the delimiters, a zero byte hides the rest of its line, the first word that holds more than
//   breaking characters (no-break and other spaces, tabs, zero-width characters) is the decoy
//   and is dropped up to its first splitting one, unless a line with a zero byte came before it;
//   every other word w, or each word it is read as through the repairs (split at the breaking
//   characters, curly apostrophes, the normal form and the case of the few characters that
//   reach ASCII so, a change of case only where a channel makes one), gives (index - keystream
//   value) mod 37, or ends the run when it is unknown or that value is 32 or more, which no
//   encoder writes (under -V taken as index 0, or as the value, and the run fails at the end); a
//   lone first capital at a line start fails the run at the end; all values but the
//   last two are written as 5-bit frames, then the top c bits of the last but one, c being the
//   last value; a run succeeds when every word was known, c lies in 1..5 (or one value 0 was
//   decoded) and the bits make whole bytes;
// - the status is 0 or 2, and a failure message is kept exactly when it is 2;
// - the bytes written are the whole bytes the bit writer counted, and a successful run leaves no
//   partial byte behind;
// - decoding with -V gives the same status as without; without -V the output is a prefix of the
//   output with -V, and the same output when no word was unknown and no value refused;
// - where the text falls across the input's block boundary changes nothing: behind a first line
//   with a zero byte that puts one of its bytes at the start of the second 256 KiB block, the
//   text decodes as the model decodes it behind a first line of a zero byte alone.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/file_streams.h"
#include "common/streams.h"
#include "common/utf8_sequence.h"
#include "fuzz_modes.h"
#include "fixed_words.h"
#include "fuzz_support.h"
#include "random/keystream_seed.h"

namespace {

struct Decoded {
  int status = 0;
  std::string output;
  std::string failure;
  int64_t unknown_words = 0;
  int64_t unwritten_values = 0;
};

Decoded decode(const uint8_t* data, size_t size, bool verbose) {
  Dictionary state_dictionary;
  RunState state;
  state.dictionary = &state_dictionary;
  fuzz::LentBlocks lent(state);
  fuzz::make_quiet(state);
  state.verbose = verbose ? 1 : 0;
  state.dictionary_name = "fuzz/dictionary.txt";
  FILE* input = fuzz::open_bytes(data, size);
  read_from_file(state.input, input);
  state.input.name = "fuzz-input";
  fuzz::Capture output;
  write_to_file(state.output, output.file);
  state.output.name = "fuzz-output";

  FILE* dictionary = fuzz::open_bytes(kFixedWordsText, std::strlen(kFixedWordsText));
  Decoded result;
  result.status = decode_mode(state, dictionary, false);  // closes the dictionary
  bool closed = close_output_file(state.output);
  std::fclose(input);
  result.output = output.text();
  result.failure = state.failure;
  result.unknown_words = state.unknown_words;
  result.unwritten_values = state.unwritten_values;

  FUZZ_CHECK(state.dictionary->word_count == 37 && state.bits_per_word == 5, "fixed dictionary loaded as %d words, %d bits",
             state.dictionary->word_count, state.bits_per_word);
  FUZZ_CHECK(closed, "closing the captured output failed");
  FUZZ_CHECK(result.status == kStatusOk || result.status == kStatusFailure, "status %d", result.status);
  FUZZ_CHECK((result.status == kStatusFailure) == !result.failure.empty(), "status %d with failure \"%s\"",
             result.status, result.failure.c_str());
  const BitFields& bits = state.bits;
  FUZZ_CHECK(static_cast<int64_t>(result.output.size()) == bits.byte_count, "wrote %zu bytes, counted %lld",
             result.output.size(), static_cast<long long>(bits.byte_count));
  FUZZ_CHECK(bits.bit_position >= 0 && bits.bit_position < 8 && bits.bit_count == 8 * bits.byte_count + bits.bit_position,
             "bit counters %lld bits, %lld bytes, position %d", static_cast<long long>(bits.bit_count),
             static_cast<long long>(bits.byte_count), bits.bit_position);
  if (result.status == kStatusOk) FUZZ_CHECK(bits.bit_position == 0, "success with a partial byte left");
  return result;
}

// The model of the decoder over the fixed word list, repairs included. The list is ASCII, holds
// no breaking character, no curly apostrophe and no two words that differ only in case, so every
// repair step is open, and only the few characters whose normal form or folding is ASCII can turn
// a word with bytes beyond ASCII into one of its words.
struct ModelResult {
  int status = kStatusOk;
  std::string output;
};

// The UTF-8 character at text[at], or 0 with length 1 when none is there.
char32_t model_character(std::string_view text, size_t at, size_t& length) {
  char32_t code;
  length = utf8_sequence(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, code);
  if (length == 0) {
    length = 1;
    return 0;
  }
  return code;
}

// 1: a breaking character that splits a word, 2: one that leaves it, 3: a line or page separator
// (which splits, and what follows it begins a line), 0: none of them.
int model_breaking(std::string_view text, size_t at, size_t& length) {
  if (text[at] == '\t' || text[at] == '\v') {
    length = 1;
    return text[at] == '\t' ? 1 : 3;
  }
  char32_t code = model_character(text, at, length);
  if (code == 0x85 || code == 0x2028 || code == 0x2029) return 3;
  if (code == 0xA0 || (code >= 0x2000 && code <= 0x200A) || code == 0x202F || code == 0x205F || code == 0x3000) return 1;
  if (code == 0x200B || code == 0x2060 || code == 0xFEFF || code == 0xAD) return 2;
  length = 1;
  return 0;
}

size_t model_curly(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  if (rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99")) return 3;
  return rest.starts_with("\xCA\xBC") ? 2 : 0;
}

std::string model_straighten(std::string_view word) {
  size_t begin = 0, end = word.size();
  while (begin < end && model_curly(word, begin) > 0) begin += model_curly(word, begin);
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    if (end - begin >= 3 && model_curly(word, end - 3) == 3) end -= 3, trimmed = true;
    else if (end - begin >= 2 && model_curly(word, end - 2) == 2) end -= 2, trimmed = true;
  }
  std::string out;
  for (size_t at = begin; at < end;) {
    size_t curly = model_curly(word, at);
    out += curly > 0 ? '\'' : word[at];
    at += curly > 0 ? curly : 1;
  }
  return out;
}

// The word with the characters whose normal form is ASCII (KELVIN SIGN, GREEK QUESTION MARK, GREEK
// VARIA) put in that form, and with fold, its letters folded (and LONG S and KELVIN SIGN with them);
// false when a character beyond ASCII is left, which no word of the list can match.
bool model_ascii_form(std::string_view word, bool fold, std::string& out) {
  out.clear();
  for (size_t at = 0, length; at < word.size(); at += length) {
    unsigned char byte = static_cast<unsigned char>(word[at]);
    if (byte < 0x80) {
      length = 1;
      out += fold && byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : static_cast<char>(byte);
      continue;
    }
    char32_t code = model_character(word, at, length);
    if (code == 0x212A) out += fold ? 'k' : 'K';
    else if (code == 0x37E) out += ';';
    else if (code == 0x1FEF) out += '`';
    else if (code == 0x17F && fold) out += 's';
    else return false;
  }
  return true;
}

std::string model_folded(std::string form) {
  for (char& c : form)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return form;
}

ModelResult model_decode(const uint8_t* data, size_t size, bool verbose) {
  static const std::unordered_map<std::string, int32_t> index = [] {
    std::unordered_map<std::string, int32_t> words;
    std::string_view text(kFixedWordsText);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      words.emplace(std::string(text.substr(at, end - at)), static_cast<int32_t>(words.size()));
      at = end + 1;
    }
    return words;
  }();
  static const std::unordered_map<std::string, int32_t> folded = [] {
    std::unordered_map<std::string, int32_t> words;
    for (const auto& [word, i] : index) {
      std::string key;
      model_ascii_form(word, true, key);
      words.emplace(key, i);
    }
    return words;
  }();
  constexpr int32_t kWords = 37;
  constexpr int32_t kBits = 5;

  ModelResult result;
  uint32_t keystream = kKeystreamSeed;
  std::vector<int32_t> values;
  bool unknown = false;
  uint64_t bits = 0;
  int32_t held = 0;  // bits gathered in `bits` and not yet written as a byte
  auto put = [&](int32_t value, int32_t k) {
    if (k <= 0) return;
    if (k > kBits) k = kBits;
    bits = bits << k | ((static_cast<uint32_t>(value) & ((1u << kBits) - 1)) >> (kBits - k));
    held += k;
    while (held >= 8) {
      held -= 8;
      result.output += static_cast<char>(bits >> held);
    }
  };
  // False, with nothing written, when the value is one no encoder writes (32 to 36); under -V it
  // is taken as it is, and put keeps its low bits.
  auto take_value = [&](int32_t i) {
    keystream = keystream * 1103515245u + 12345u;
    int32_t key = static_cast<int32_t>((keystream >> 16) & 0x7FFF);
    int32_t value = ((i - key) % kWords + kWords) % kWords;
    if (value >= (1 << kBits) && !verbose) return false;
    if (values.size() >= 2) put(values[values.size() - 2], kBits);
    values.push_back(value);
    return value < (1 << kBits);
  };
  // The indices a word is read as, repairs included; false when it stays unknown.
  // A change of case is read back for a word in capitals (two letters or more), and for a first
  // capital (or a lone one) at a line start, on the first data word or right after a word that
  // needed the same change, but never after a sentence mark. The first such capital, when it began
  // a line, stands only if another follows (checked at the end). The list holds no word that is
  // another without its apostrophe, so a curly apostrophe never waits for another.
  enum Case { None, FirstCapital, Capitals };
  Case run = None;
  int first_capitals = 0;
  bool lone_capital = false;
  auto has_small = [](const std::string& form) {
    for (char c : form)
      if (c >= 'a' && c <= 'z') return true;
    return false;
  };
  auto follow_run = [&](const std::string& text) {
    if (run != None && (text.empty() || !(text[0] >= 'A' && text[0] <= 'Z') || (run == Capitals && has_small(text)))) run = None;
  };
  auto case_change = [&](const std::string& form, int32_t i) {
    int cased = 0;
    for (char c : form) cased += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!has_small(form)) return cased >= 2 ? Capitals : FirstCapital;
    std::string word;
    for (const auto& [text, j] : index)
      if (j == i) word = text;
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 0x20);
    return word == form ? FirstCapital : None;
  };
  struct Place {
    bool after_mark, line_start, first_word;
  };
  auto case_taken = [&](const std::string& form, Case change, Place place) {
    if (change == Capitals) return true;
    if (change == None || place.after_mark) return false;
    return place.line_start || place.first_word || run == FirstCapital || (run == Capitals && !has_small(form));
  };
  auto read_word = [&](std::string_view word, Place place, std::vector<int32_t>& read) {
    read.clear();
    auto exact = index.find(std::string(word));
    if (exact != index.end()) {
      read.push_back(exact->second);
      follow_run(std::string(word));
      return true;
    }
    struct Piece {
      std::string text;
      bool line_start = false;
    };
    std::vector<Piece> pieces(1);
    for (size_t at = 0, length; at < word.size(); at += length) {
      int kind = model_breaking(word, at, length);
      if (kind == 0) pieces.back().text += word[at];
      if ((kind == 1 || kind == 3) && !pieces.back().text.empty()) pieces.emplace_back();
      if (kind == 3) pieces.back().line_start = true;
    }
    if (pieces.back().text.empty()) pieces.pop_back();
    for (size_t p = 0; p < pieces.size(); ++p) {
      Place piece_place = p == 0 ? place : Place{false, pieces[p].line_start, false};
      std::string straight = model_straighten(pieces[p].text), form;
      if (straight.empty()) continue;
      if (index.count(straight) > 0) {
        read.push_back(index.at(straight));
        follow_run(straight);
      } else if (model_ascii_form(straight, false, form) && index.count(form) > 0) {
        read.push_back(index.at(form));
        follow_run(form);
      } else if (model_ascii_form(straight, false, form) && folded.count(model_folded(form)) > 0) {
        int32_t i = folded.at(model_folded(form));
        Case change = case_change(form, i);
        if (!case_taken(form, change, piece_place)) return false;
        if (change == FirstCapital && first_capitals++ == 0 && piece_place.line_start && !piece_place.first_word && run == None)
          lone_capital = true;
        run = change;
        read.push_back(i);
      } else {
        return false;
      }
    }
    return true;
  };

  bool decoy_pending = true;
  bool unwritten = false;    // with -V, a word gave a value no encoder writes
  int64_t line = 1, last_line = 1;  // the line of the scan, and of the last word (the decoy's at first)
  bool mark_before = true;   // a sentence mark since the last word; the text's start counts as one
  bool zero_on_top = false;  // a zero byte hid the rest of a line before the decoy
  size_t at = 0;
  std::vector<int32_t> read;
  while (at < size) {
    unsigned char c = data[at];
    if (c == 0) {
      if (decoy_pending) zero_on_top = true;
      while (at < size && data[at] != '\n') ++at;  // the line feed itself is taken next
      continue;
    }
    if (fuzz::is_delimiter(c)) {
      if (c == '\n' && zero_on_top) decoy_pending = false;
      if (c == '\n') ++line;
      if (c == '.' || c == '?' || c == '!') mark_before = true;
      ++at;
      continue;
    }
    size_t end = at;
    while (end < size && data[end] != 0 && !fuzz::is_delimiter(data[end])) ++end;
    std::string_view word(reinterpret_cast<const char*>(data) + at, end - at);
    bool after_mark = mark_before;
    mark_before = false;
    at = end;
    if (decoy_pending) {
      // The decoy is the first word that holds more than breaking characters, up to the first
      // breaking character that splits; what follows that is a word of its own.
      size_t from = 0, length;
      while (from < word.size() && model_breaking(word, from, length) != 0) from += length;
      if (from == word.size()) continue;
      decoy_pending = false;
      last_line = line;
      while (from < word.size() && model_breaking(word, from, length) % 2 != 1) from += length;
      if (from == word.size()) continue;
      word = word.substr(from + length);
      after_mark = false;
      if (word.empty()) continue;
    }
    Place place{after_mark, line != last_line, values.empty()};
    last_line = line;
    if (read_word(word, place, read)) {
      for (int32_t i : read) {
        if (take_value(i)) continue;
        if (!verbose) {
          result.status = kStatusFailure;
          return result;
        }
        unwritten = true;
      }
      continue;
    }
    run = None;
    unknown = true;
    if (!verbose) {
      result.status = kStatusFailure;
      return result;
    }
    take_value(0);
  }
  if (values.size() >= 2) put(values[values.size() - 2], values.back());
  // Every text the encoder writes has a decoy and a count word.
  bool damaged = values.empty() || held != 0 || (values.size() >= 2 && (values.back() == 0 || values.back() > kBits)) ||
                 (values.size() == 1 && values[0] > 0);
  if (unknown || unwritten || damaged || (lone_capital && first_capitals == 1)) result.status = kStatusFailure;
  return result;
}

void check_against_model(const uint8_t* data, size_t size, bool verbose, const Decoded& decoded) {
  ModelResult model = model_decode(data, size, verbose);
  FUZZ_CHECK(decoded.status == model.status && decoded.output == model.output,
             "%s: status %d and %zu bytes, the model %d and %zu bytes\n  out:   %s\n  model: %s",
             verbose ? "with -V" : "without -V", decoded.status, decoded.output.size(), model.status,
             model.output.size(), fuzz::shown(decoded.output).c_str(), fuzz::shown(model.output).c_str());
}

// A position inside the text, picked from its bytes, for the block-boundary comparison.
size_t split_point(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return 1 + h % (size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decoded quiet = decode(data, size, false);
  Decoded verbose = decode(data, size, true);
  check_against_model(data, size, false, quiet);
  check_against_model(data, size, true, verbose);

  FUZZ_CHECK(quiet.status == verbose.status, "status %d without -V, %d with", quiet.status, verbose.status);
  FUZZ_CHECK(verbose.output.compare(0, quiet.output.size(), quiet.output) == 0 &&
                 quiet.output.size() <= verbose.output.size(),
             "output without -V (%zu bytes) is not a prefix of the output with -V (%zu bytes)",
             quiet.output.size(), verbose.output.size());
  if (verbose.unknown_words == 0 && verbose.unwritten_values == 0) {
    FUZZ_CHECK(quiet.output == verbose.output, "no unknown word, yet -V changes the output");
    FUZZ_CHECK(quiet.failure == verbose.failure, "no unknown word, yet -V changes the failure: \"%s\" / \"%s\"",
               quiet.failure.c_str(), verbose.failure.c_str());
  } else {
    FUZZ_CHECK(quiet.status == kStatusFailure, "%lld unknown words and %lld values no encoder writes, yet success",
               static_cast<long long>(verbose.unknown_words), static_cast<long long>(verbose.unwritten_values));
  }

  // Where the text falls across the input's block boundary must change nothing. A first line of
  // a zero byte and filler shows no word, and the scan skips it in one search for its line feed;
  // it is made just long enough that byte `split` of the text starts the second block. Behind it
  // the text must decode as the model decodes it behind a first line of a zero byte alone (which,
  // like any line with a zero byte before the decoy, takes the decoy's drop).
  if (size >= 2 && size < kStreamBlockSize - 2) {
    size_t split = split_point(data, size);
    size_t filler = kStreamBlockSize - split;
    static std::vector<uint8_t> moved_text;
    moved_text.assign(filler + size, 'x');
    moved_text[0] = 0;
    moved_text[filler - 1] = '\n';
    std::memcpy(moved_text.data() + filler, data, size);
    // The x stands for the filler, which a look back for a sentence mark meets as the moved text does.
    std::vector<uint8_t> after_wordless_line(size + 3, '\n');
    after_wordless_line[0] = 0;
    after_wordless_line[1] = 'x';
    std::memcpy(after_wordless_line.data() + 3, data, size);
    Decoded moved = decode(moved_text.data(), moved_text.size(), false);
    ModelResult model = model_decode(after_wordless_line.data(), after_wordless_line.size(), false);
    FUZZ_CHECK(moved.status == model.status && moved.output == model.output,
               "text split at its byte %zu by the block boundary: status %d and %zu bytes, the model %d and %zu "
               "bytes\n  out:   %s\n  model: %s",
               split, moved.status, moved.output.size(), model.status, model.output.size(),
               fuzz::shown(moved.output).c_str(), fuzz::shown(model.output).c_str());
  }
  return 0;
}

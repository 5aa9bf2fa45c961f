// Fuzz target: any bytes encoded and then decoded with the same dictionary come back equal.
//
// The first four input bytes set up the run (missing ones count as 0), the rest is the data:
//   byte 0, bits 0-2: the dictionary: 0 the 37 words of fuzz/dictionary.txt, 1 two short words,
//                     2 two long words (texts past one output block), 3 six words with Latin-1
//                     and digit first bytes, 4 1024 made-up words, 5 4097 made-up words,
//                     6 three one-letter words, 7 the first 4 * byte 3 bytes of the data
//                     (which are then not encoded);
//           bit 3:    read the dictionary as text (-T) instead of as a word list;
//           bit 4:    verbose (-V) on both sides;
//           bits 5-7: the line length: 65, 1, 2, 10, 30, 80, 4096, or 1 + 16 * byte 1;
//   byte 2: the clock's seconds, which pick the decoy word.
// A fixed dictionary is laid out as a word list, or as prose for -T.
//
// Whenever the dictionary can carry data (at least two words; as a word list also distinct,
// non-empty words without delimiter characters) the data must come back unchanged, and the
// cover text must be what the format prescribes: the capitalised decoy word, then for every
// frame of bits_per_word data bits (the last filled with 1-bits) the word with index
// (frame + keystream) mod word_count, then the count word, and nothing else between the words but
// spaces, commas, sentence marks and line feeds; no line starts with a space or holds more than
// line_length characters (or its first word, if longer) and two marks, a character being a byte
// but in UTF-8 prose; the text ends with ".\n".
// A word list of usable words, with no byte-order mark before them, is one the encoder takes; any
// other it must refuse, writing nothing.
// A dictionary that cannot carry data must still be handled without a crash.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/utf8.h"
#include "fuzz_modes.h"
#include "fixed_words.h"
#include "fuzz_support.h"
#include "random/keystream_seed.h"

namespace {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::vector<std::string> made_up_words(size_t count) {
  static const char* const kSyllables[16] = {"ba", "ce", "di", "fo", "gu", "ha", "je", "ki",
                                             "lo", "mu", "na", "pe", "ri", "so", "tu", "ve"};
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) {
    std::string word;
    size_t n = i;
    do {
      word += kSyllables[n % 16];
      n /= 16;
    } while (n > 0);
    if (i % 5 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    words.push_back(word);
  }
  return words;
}

// Distinct, non-empty words without delimiters: what a word list must be to carry data.
bool usable_word_list(const std::vector<std::string>& words) {
  std::set<std::string_view> seen;
  for (const std::string& word : words) {
    if (word.empty() || !seen.insert(word).second) return false;
    for (unsigned char c : word)
      if (fuzz::is_delimiter(c)) return false;
  }
  return true;
}

struct FixedDictionary {
  std::string as_list;   // one word per line
  std::string as_prose;  // the same words in sentences, for -T
};

FixedDictionary lay_out(const std::vector<std::string>& words) {
  static const char* const kSeparators[] = {" ", " ", ", ", "\n", ". ", " (", ") ", "!\n\n"};
  FixedDictionary dictionary;
  for (size_t i = 0; i < words.size(); ++i) {
    dictionary.as_list += words[i] + "\n";
    dictionary.as_prose += words[i] + kSeparators[i % 8];
  }
  return dictionary;
}

const std::vector<FixedDictionary>& fixed_dictionaries() {
  static const std::vector<FixedDictionary> dictionaries = [] {
    std::vector<FixedDictionary> all;
    all.push_back(lay_out(split_lines(kFixedWordsText)));
    all.push_back(lay_out({"yes", "No"}));
    all.push_back(lay_out({"pneumonoultramicroscopicsilicovolcanoconiosis", "Antidisestablishmentarianism"}));
    all.push_back(lay_out({"\xE9t\xE9", "\xDF" "e", "\xFFy", "\xC9" "cole", "\xF8re", "7up"}));
    all.push_back(lay_out(made_up_words(1024)));
    all.push_back(lay_out(made_up_words(4097)));
    all.push_back(lay_out({"a", "B", "c"}));
    for (const FixedDictionary& dictionary : all)
      FUZZ_CHECK(usable_word_list(split_lines(dictionary.as_list)), "a fixed word list cannot carry data");
    return all;
  }();
  return dictionaries;
}

constexpr int32_t kLineLengths[7] = {65, 1, 2, 10, 30, 80, 4096};

struct Outcome {
  int status;
  std::string output;
  std::string failure;
  std::vector<std::string> words;  // the word list, in index order (encoding only)
  int32_t word_count;
  int32_t bits_per_word;
  bool utf8_text;  // the dictionary was read as UTF-8 prose: lines are filled by characters
};

Outcome run(bool encode, std::string_view input, std::string_view dictionary_text, bool text_mode, bool verbose,
            int32_t line_length, uint32_t clock_seconds) {
  Dictionary state_dictionary;
  RunState state;
  state.dictionary = &state_dictionary;
  fuzz::LentBlocks lent(state);
  fuzz::make_quiet(state);
  state.verbose = verbose ? 1 : 0;
  state.line_length = line_length;
  state.dictionary_name = "fuzz-dictionary";
  FILE* in = fuzz::open_bytes(input);
  read_from_file(state.input, in);
  state.input.name = "fuzz-input";
  fuzz::Capture out;
  write_to_file(state.output, out.file);
  state.output.name = "fuzz-output";
  FILE* dictionary = fuzz::open_bytes(dictionary_text);
  // Both modes close the dictionary.
  int status = encode ? encode_mode(state, dictionary, text_mode, clock_seconds)
                      : decode_mode(state, dictionary, text_mode);
  bool closed = close_output_file(state.output);
  std::fclose(in);
  FUZZ_CHECK(closed, "closing the captured output failed");
  Outcome outcome{status, out.text(), state.failure, {}, state.dictionary->word_count, state.bits_per_word, state.dictionary->reader.utf8_text};
  for (const WordEntry& entry : state.dictionary->word_list.entries) outcome.words.emplace_back(entry.text, entry.length);
  return outcome;
}

unsigned char model_capitalise(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

// The length of a well-formed UTF-8 character at the start of the word and its code point, or 0,
// spelled out from the encoding's rules: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t model_utf8_character(const std::string& word, char32_t& code) {
  const auto byte = [&](size_t i) { return i < word.size() ? static_cast<unsigned char>(word[i]) : 0u; };
  const unsigned lead = byte(0);
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || word.size() < length) return 0;
  code = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string model_utf8_bytes(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The decoy: a UTF-8 first character takes its capital (from Unicode's table) when that is just as
// long, and is left alone otherwise; a first byte that begins no character takes the Latin-1 rule.
void model_capitalise_decoy(std::string& word) {
  if (word.empty()) return;
  char32_t code = 0;
  size_t length = model_utf8_character(word, code);
  if (length == 0) {
    word[0] = static_cast<char>(model_capitalise(static_cast<unsigned char>(word[0])));
    return;
  }
  std::string capital = model_utf8_bytes(unicode_capital(code));
  if (capital.size() == length) word.replace(0, length, capital);
}

// The words of the cover text that the format prescribes for this data.
std::vector<std::string> model_words(std::string_view data, const Outcome& encoded, uint32_t clock_seconds) {
  const std::vector<std::string>& words = encoded.words;
  const uint32_t count = static_cast<uint32_t>(encoded.word_count);
  const int32_t n = encoded.bits_per_word;
  uint32_t keystream = kKeystreamSeed;
  auto next_key = [&] {
    keystream = keystream * 1103515245u + 12345u;
    return (keystream >> 16) & 0x7FFFu;
  };
  std::vector<std::string> text;
  text.push_back(words[clock_seconds % count]);
  model_capitalise_decoy(text[0]);
  const uint64_t bit_total = 8 * static_cast<uint64_t>(data.size());
  uint32_t count_value = 0;
  for (uint64_t bit = 0; bit < bit_total; bit += static_cast<uint64_t>(n)) {
    uint32_t frame = 0;
    count_value = 0;
    for (int32_t k = 0; k < n; ++k) {
      uint64_t at = bit + static_cast<uint64_t>(k);
      uint32_t value = 1;
      if (at < bit_total) {
        value = (static_cast<unsigned char>(data[at / 8]) >> (7 - at % 8)) & 1;
        ++count_value;
      }
      frame = frame << 1 | value;
    }
    text.push_back(words[(frame + next_key()) % count]);
  }
  text.push_back(words[(count_value + next_key()) % count]);
  return text;
}

// Bytes, or in UTF-8 prose the bytes that start a character.
size_t width_of(std::string_view text, bool in_characters) {
  if (!in_characters) return text.size();
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

void check_layout(std::string_view cover, const std::vector<std::string>& expected, int32_t line_length,
                  bool in_characters) {
  FUZZ_CHECK(cover.size() >= 2 && cover.substr(cover.size() - 2) == ".\n", "cover text does not end with \".\\n\"");
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while (at < cover.size()) {
    unsigned char c = static_cast<unsigned char>(cover[at]);
    if (fuzz::is_delimiter(c)) {
      FUZZ_CHECK(std::strchr(" ,.?!\n", c) != nullptr, "cover text holds delimiter 0x%02X", c);
      ++at;
      continue;
    }
    size_t end = at;
    while (end < cover.size() && !fuzz::is_delimiter(static_cast<unsigned char>(cover[end]))) ++end;
    tokens.push_back(cover.substr(at, end - at));
    at = end;
  }
  FUZZ_CHECK(tokens.size() == expected.size(), "cover text has %zu words, the format %zu", tokens.size(),
             expected.size());
  for (size_t i = 0; i < tokens.size(); ++i)
    FUZZ_CHECK(tokens[i] == expected[i], "word %zu is \"%s\", the format has \"%s\"", i,
               fuzz::shown(tokens[i]).c_str(), fuzz::shown(expected[i]).c_str());

  size_t line_start = 0;
  size_t line_number = 0;
  bool previous_empty = false;
  while (line_start < cover.size()) {
    size_t end = cover.find('\n', line_start);
    FUZZ_CHECK(end != std::string_view::npos, "last line without a line feed");
    std::string_view line = cover.substr(line_start, end - line_start);
    FUZZ_CHECK(!(line.empty() && (previous_empty || line_number == 0)), "line %zu: empty where it may not be",
               line_number);
    FUZZ_CHECK(line.empty() || line[0] != ' ', "line %zu starts with a space", line_number);
    size_t first_word = 0;
    while (first_word < line.size() && !fuzz::is_delimiter(static_cast<unsigned char>(line[first_word])))
      ++first_word;
    size_t first_width = width_of(line.substr(0, first_word), in_characters);
    size_t width = width_of(line, in_characters);
    size_t limit = std::max<size_t>(static_cast<size_t>(line_length), first_width) + 2;
    FUZZ_CHECK(width <= limit, "line %zu holds %zu characters, line length %d, first word %zu", line_number, width,
               line_length, first_width);
    previous_empty = line.empty();
    line_start = end + 1;
    ++line_number;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  uint8_t header[4] = {0, 0, 0, 0};
  std::memcpy(header, bytes, std::min<size_t>(size, 4));
  std::string_view data(reinterpret_cast<const char*>(bytes) + std::min<size_t>(size, 4), size - std::min<size_t>(size, 4));

  const unsigned source = header[0] & 7;
  const bool text_mode = (header[0] & 8) != 0;
  const bool verbose = (header[0] & 16) != 0;
  const unsigned length_choice = header[0] >> 5;
  const int32_t line_length = length_choice < 7 ? kLineLengths[length_choice] : 1 + 16 * int32_t{header[1]};
  const uint32_t clock_seconds = header[2];

  std::string_view dictionary_text;
  if (source < 7) {
    const FixedDictionary& fixed = fixed_dictionaries()[source];
    dictionary_text = text_mode ? fixed.as_prose : fixed.as_list;
  } else {
    size_t length = std::min<size_t>(data.size(), 4 * size_t{header[3]});
    dictionary_text = data.substr(0, length);
    data.remove_prefix(length);
  }

  Outcome encoded = run(true, data, dictionary_text, text_mode, verbose, line_length, clock_seconds);
  if (encoded.word_count < 2) {
    FUZZ_CHECK(encoded.status == kStatusFailure && encoded.output.empty(),
               "%d words: encoding gave status %d and %zu bytes", encoded.word_count, encoded.status,
               encoded.output.size());
    return 0;
  }
  // A word list with an empty, repeated or delimiter-holding word, or one that starts with a
  // byte-order mark, is refused before anything is written.
  if (!text_mode && (!usable_word_list(encoded.words) || dictionary_text.starts_with("\xEF\xBB\xBF"))) {
    FUZZ_CHECK(encoded.status == kStatusFailure && encoded.output.empty(),
               "an unusable word list gave status %d and %zu bytes", encoded.status, encoded.output.size());
    return 0;
  }
  FUZZ_CHECK(encoded.status == kStatusOk, "encoding failed: %s", encoded.failure.c_str());
  FUZZ_CHECK(encoded.words.size() == static_cast<size_t>(encoded.word_count), "word list of %zu entries, %d words",
             encoded.words.size(), encoded.word_count);

  Outcome decoded = run(false, encoded.output, dictionary_text, text_mode, verbose, line_length, clock_seconds);
  FUZZ_CHECK(decoded.word_count == encoded.word_count && decoded.bits_per_word == encoded.bits_per_word,
             "encoder has %d words, %d bits; decoder %d words, %d bits", encoded.word_count, encoded.bits_per_word,
             decoded.word_count, decoded.bits_per_word);
  check_layout(encoded.output, model_words(data, encoded, clock_seconds), line_length, encoded.utf8_text);
  FUZZ_CHECK(decoded.status == kStatusOk, "decoding failed: %s", decoded.failure.c_str());
  FUZZ_CHECK(decoded.output == data, "round trip changed the data: %zu bytes in, %zu out\n  in:  %s\n  out: %s",
             data.size(), decoded.output.size(), fuzz::shown(data).c_str(), fuzz::shown(decoded.output).c_str());
  return 0;
}

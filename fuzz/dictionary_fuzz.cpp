// Fuzz target: the dictionary reader and builder over arbitrary bytes. The first byte picks how the
// rest is read: bit 0 text mode (-T) instead of line mode, bit 1 verbose (-V) checks, bit 2 filling
// the word list as encoding and -W do. The rest is the dictionary file.
//
// The words must be those of a plain model of the two reading rules, kept here:
// - line mode: the file is read in line reads of at most 4096 bytes, each up to and including its
//   line feed; a read's text ends at its first zero byte; a read holding "." gives nothing; trailing
//   ASCII white space is removed; the rest, possibly empty, is a word;
// - text mode: in each read's text a word starts at a letter and goes on over letters, ASCII digits
//   and apostrophes followed by a letter; only the first occurrence of a word takes an index. A
//   file that holds a UTF-8 character and no other byte above 0x7F (one cut off at its very end
//   aside) is read a character at a time, with Unicode's letters; any other, a byte at a time.
// Then every word must be found under the index of its first occurrence, with as many entries as
// it has occurrences (when -V keeps the slots that count them), words not in the dictionary must not be found, the fast word-list loader must
// agree with the builder, and bits_per_word must be the smallest with word_count <= 2^(bits + 1).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/char_sets.h"
#include "dictionary/utf8.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/word_index.h"
#include "dictionary/word_list.h"
#include "dictionary/word_reader.h"
#include "fuzz_support.h"

namespace {

// The model's letters: A-Z, a-z, and Latin-1 0xC0-0xFF apart from 0xD7 and 0xF7.
bool model_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool model_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool model_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The well-formed UTF-8 sequences, by the table of first and second bytes: the length of the one
// at the start of text (0 for none) and its code point.
size_t model_sequence(std::string_view text, char32_t& code) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
  code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  return length;
}

bool model_utf8_file(std::string_view file) {
  bool multi_byte = false;
  for (size_t at = 0; at < file.size();) {
    if (static_cast<unsigned char>(file[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t code;
    size_t length = model_sequence(file.substr(at), code);
    if (length == 0) {
      // A character cut off by the end of the file: a lead byte and fewer continuation bytes than
      // it needs, and nothing else.
      unsigned char lead = static_cast<unsigned char>(file[at]);
      size_t needed = lead < 0xC2 ? 0 : lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : lead <= 0xF4 ? 4 : 0;
      if (file.size() - at >= needed) return false;
      for (size_t i = at + 1; i < file.size(); ++i)
        if ((static_cast<unsigned char>(file[i]) & 0xC0) != 0x80) return false;
      return multi_byte;
    }
    multi_byte = true;
    at += length;
  }
  return multi_byte;
}

// One character of a read: its length in bytes and whether it is a letter.
std::pair<size_t, bool> model_character(std::string_view read, size_t at, bool utf8) {
  unsigned char c = static_cast<unsigned char>(read[at]);
  if (!utf8 || c < 0x80) return {1, model_letter(c)};
  char32_t code;
  size_t length = model_sequence(read.substr(at), code);
  if (length == 0) return {1, false};
  return {length, is_unicode_letter(code)};
}

// The texts of the successive line reads.
std::vector<std::string_view> model_reads(std::string_view file) {
  std::vector<std::string_view> reads;
  size_t at = 0;
  while (at < file.size()) {
    size_t length = std::min<size_t>(4096, file.size() - at);
    size_t feed = file.substr(at, length).find('\n');
    if (feed != std::string_view::npos) length = feed + 1;
    std::string_view read = file.substr(at, length);
    reads.push_back(read.substr(0, read.find('\0')));
    at += length;
  }
  return reads;
}

// Every word the reader hands out, repeats included.
std::vector<std::string_view> model_words(std::string_view file, bool text_mode) {
  std::vector<std::string_view> words;
  bool utf8 = text_mode && model_utf8_file(file);
  for (std::string_view read : model_reads(file)) {
    if (!text_mode) {
      if (read.find('.') != std::string_view::npos) continue;
      size_t length = read.size();
      while (length > 0 && model_space(static_cast<unsigned char>(read[length - 1]))) --length;
      words.push_back(read.substr(0, length));
      continue;
    }
    size_t at = 0;
    auto letter = [&](size_t i) { return model_character(read, i, utf8).second; };
    while (at < read.size()) {
      auto [length, is_letter] = model_character(read, at, utf8);
      if (!is_letter) {
        at += length;
        continue;
      }
      size_t end = at + length;
      while (end < read.size()) {
        auto [next, next_letter] = model_character(read, end, utf8);
        if (next_letter) {
          end += next;
        } else if (model_digit(static_cast<unsigned char>(read[end])) ||
                   (read[end] == '\'' && end + 1 < read.size() && letter(end + 1))) {
          ++end;
        } else {
          break;
        }
      }
      words.push_back(read.substr(at, end - at));
      // The character that ends the word is consumed.
      at = end < read.size() ? end + model_character(read, end, utf8).first : end;
    }
  }
  return words;
}

int32_t model_bits(int64_t word_count) {
  int32_t bits = 1;
  while (bits < 30 && word_count > (int64_t{2} << bits)) ++bits;
  return bits;
}

struct ModelEntry {
  int32_t first;
  int32_t occurrences;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool text_mode = (data[0] & 1) != 0;
  const bool verbose = (data[0] & 2) != 0;
  const bool fill_word_list = (data[0] & 4) != 0;
  std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The model's dictionary: words in index order and where each text first stands.
  std::vector<std::string_view> read_words = model_words(file, text_mode);
  std::vector<std::string_view> indexed;
  std::unordered_map<std::string_view, ModelEntry> model;
  for (std::string_view word : read_words) {
    auto [it, fresh] = model.try_emplace(word, ModelEntry{static_cast<int32_t>(indexed.size()), 0});
    if (!fresh && text_mode) continue;
    it->second.occurrences++;
    indexed.push_back(word);
  }

  // The reader on its own hands out the words as the model reads them.
  {
    Dictionary state_dictionary;
    RunState state;
    state.dictionary = &state_dictionary;
    fuzz::LentBlocks lent(state);
    fuzz::make_quiet(state);
    state.dictionary_name = "fuzz-dictionary";
    FILE* dictionary = fuzz::open_bytes(file);
    int status = read_dictionary_file(state, dictionary);
    std::fclose(dictionary);
    FUZZ_CHECK(status == kStatusOk, "read_dictionary_file failed: %s", state.failure.c_str());
    DictionaryWord word;
    size_t n = 0;
    while (next_dictionary_word(state, text_mode, word)) {
      FUZZ_CHECK(n < read_words.size(), "reader gives more than the %zu words of the model", read_words.size());
      FUZZ_CHECK(word.text == read_words[n], "word %zu is \"%s\", the model has \"%s\"", n,
                 fuzz::shown(word.text).c_str(), fuzz::shown(read_words[n]).c_str());
      ++n;
    }
    FUZZ_CHECK(n == read_words.size(), "reader gives %zu words, the model %zu", n, read_words.size());
    FUZZ_CHECK(!next_dictionary_word(state, text_mode, word), "reader not exhausted after its end");
  }

  // The builder, as a run mode calls it.
  Dictionary state_dictionary;
  RunState state;
  state.dictionary = &state_dictionary;
  fuzz::LentBlocks lent(state);
  fuzz::make_quiet(state);
  state.verbose = verbose ? 1 : 0;
  state.dictionary_name = "fuzz-dictionary";
  FILE* dictionary = fuzz::open_bytes(file);
  int status = build_dictionary(state, dictionary, verbose, fill_word_list, text_mode);
  std::fclose(dictionary);
  FUZZ_CHECK(status == kStatusOk, "build_dictionary failed: %s", state.failure.c_str());
  FUZZ_CHECK(state.dictionary->word_count == static_cast<int64_t>(indexed.size()), "word_count %d, the model has %zu",
             state.dictionary->word_count, indexed.size());
  FUZZ_CHECK(state.bits_per_word == model_bits(state.dictionary->word_count), "bits_per_word %d for %d words",
             state.bits_per_word, state.dictionary->word_count);
  if (fill_word_list) {
    FUZZ_CHECK(state.dictionary->word_list.entries.size() == indexed.size(), "word list of %zu entries, %zu words",
               state.dictionary->word_list.entries.size(), indexed.size());
    for (size_t i = 0; i < indexed.size(); ++i) {
      const WordEntry& entry = state.dictionary->word_list.entries[i];
      FUZZ_CHECK(std::string_view(entry.text, entry.length) == indexed[i] && entry.text[entry.length] == '\0',
                 "word list entry %zu is \"%s\", the model has \"%s\"", i,
                 fuzz::shown(std::string_view(entry.text, entry.length)).c_str(), fuzz::shown(indexed[i]).c_str());
    }
  } else {
    FUZZ_CHECK(state.dictionary->word_list.entries.empty(), "word list filled when not asked");
  }

  for (const auto& [word, entry] : model) {
    int32_t found = find_word(state.dictionary->index, word);
    FUZZ_CHECK(found == entry.first, "find_word(\"%s\") gives %d, first index %d", fuzz::shown(word).c_str(), found,
               entry.first);
    // The slots, which count a word's entries, are kept only for the checks of -V.
    if (state.dictionary->index.keep_slots) {
      int32_t equal = count_equal_entries(state.dictionary->index, word);
      FUZZ_CHECK(equal == entry.occurrences, "\"%s\" has %d entries, %d occurrences", fuzz::shown(word).c_str(),
                 equal, entry.occurrences);
    }
  }
  // Near misses: each word one byte longer and one byte shorter, and the empty word.
  size_t probes = 0;
  auto probe = [&](std::string_view text) {
    auto it = model.find(text);
    int32_t expected = it == model.end() ? -1 : it->second.first;
    int32_t found = find_word(state.dictionary->index, text);
    FUZZ_CHECK(found == expected, "find_word(\"%s\") gives %d, expected %d", fuzz::shown(text).c_str(), found,
               expected);
  };
  probe("");
  for (const auto& [word, entry] : model) {
    if (++probes > 256) break;
    std::string longer(word);
    longer += longer.empty() ? 'e' : longer.back();
    probe(longer);
    if (!word.empty()) probe(word.substr(0, word.size() - 1));
  }

  // Encoding without -V or -T loads word lists with the fast loader; it must agree.
  if (!text_mode) {
    Dictionary fast_dictionary;
    RunState fast;
    fast.dictionary = &fast_dictionary;
    fuzz::LentBlocks lent_fast(fast);
    fuzz::make_quiet(fast);
    fast.dictionary_name = "fuzz-dictionary";
    FILE* list = fuzz::open_bytes(file);
    status = load_word_list(fast, list);
    std::fclose(list);
    FUZZ_CHECK(status == kStatusOk, "load_word_list failed: %s", fast.failure.c_str());
    compute_bits_per_word(fast);
    FUZZ_CHECK(fast.dictionary->word_count == state.dictionary->word_count && fast.bits_per_word == state.bits_per_word,
               "fast loader: %d words, %d bits; builder: %d words, %d bits", fast.dictionary->word_count, fast.bits_per_word,
               state.dictionary->word_count, state.bits_per_word);
    FUZZ_CHECK(fast.dictionary->word_list.entries.size() == indexed.size(), "fast loader: %zu entries",
               fast.dictionary->word_list.entries.size());
    for (size_t i = 0; i < indexed.size(); ++i) {
      const WordEntry& entry = fast.dictionary->word_list.entries[i];
      FUZZ_CHECK(std::string_view(entry.text, entry.length) == indexed[i], "fast loader word %zu is \"%s\"", i,
                 fuzz::shown(std::string_view(entry.text, entry.length)).c_str());
    }
  }
  return 0;
}

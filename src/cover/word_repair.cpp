// The repairs run only for a word that is not found as it stands, so they cost an ordinary text
// nothing; the tables they need (which breaking characters the dictionary's own words hold, the
// words by their folded case) are made the first time one is needed and kept for the run.
#include "cover/word_repair.h"

#include <algorithm>
#include <mutex>
#include <iterator>

#include "common/unicode_forms.h"
#include "common/utf8_sequence.h"
#include "dictionary/builtin_words.h"
#include "dictionary/char_sets.h"
#include "dictionary/utf8.h"
#include "dictionary/word_index.h"

namespace {

// The characters the encoder never writes that stand between words or vanish in them, each with
// its bit in held_characters.
struct BreakingCharacter {
  char32_t code;
  bool splits;
};

constexpr BreakingCharacter kBreakingCharacters[] = {
    {0x09, true},    {0xA0, true},    {0x2000, true},  {0x2001, true}, {0x2002, true},
    {0x2003, true},  {0x2004, true},  {0x2005, true},  {0x2006, true}, {0x2007, true},
    {0x2008, true},  {0x2009, true},  {0x200A, true},  {0x202F, true}, {0x205F, true},
    {0x3000, true},  {0x200B, false}, {0x2060, false}, {0xFEFF, false}, {0xAD, false},
};

// Curly apostrophes are no breaking characters, but their bits follow in held_characters.
constexpr char32_t kCurlyApostrophes[] = {0x2018, 0x2019, 0x2BC};
constexpr int kFirstApostropheBit = static_cast<int>(std::size(kBreakingCharacters));

// The bit of the breaking character at text, with its length; -1 when none stands there.
int breaking_bit(const unsigned char* text, size_t size, size_t& length) {
  char32_t code = text[0];
  length = 1;
  if (code >= 0x80) {
    length = utf8_sequence(text, size, code);
    if (length == 0) {
      length = 1;
      return -1;
    }
  }
  if (code != 0x09 && code < 0xA0) return -1;
  for (size_t bit = 0; bit < std::size(kBreakingCharacters); ++bit)
    if (kBreakingCharacters[bit].code == code) return static_cast<int>(bit);
  return -1;
}

int apostrophe_bit(const unsigned char* text, size_t size) {
  char32_t code;
  if (text[0] < 0x80 || utf8_sequence(text, size, code) == 0) return -1;
  for (size_t i = 0; i < std::size(kCurlyApostrophes); ++i)
    if (kCurlyApostrophes[i] == code) return kFirstApostropheBit + static_cast<int>(i);
  return -1;
}

bool holds_beyond_ascii(std::string_view word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

template <typename Visit>
void for_each_dictionary_word(const RunState& state, Visit visit) {
  const WordIndex& index = state.dictionary->index;
  // The built-in list was checked when verbit was built: every word in it stands once.
  if (index.builtin != nullptr) {
    for (int32_t i = 0; i < index.builtin->count; ++i) {
      WordEntry word = word_at(state.dictionary->word_list, static_cast<uint32_t>(i));
      visit(std::string_view(word.text, word.length), i);
    }
    return;
  }
  for (size_t i = 0; i < index.lookup_size; ++i)
    if (index.lookup[i].text != nullptr) visit(std::string_view(index.lookup[i].text), index.lookup[i].index);
}

// A character counts as breaking only when no word of the loaded dictionary holds it.
void survey_dictionary(RunState& state) {
  ChannelRepairs& repairs = state.dictionary->repairs;
  repairs.surveyed = true;
  std::string composed;
  for_each_dictionary_word(state, [&](std::string_view word, int32_t) {
    if (!may_hold_breaking_character(word) && !holds_beyond_ascii(word)) return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
    for (size_t at = 0, length = 0; at < word.size(); at += length) {
      int bit = breaking_bit(bytes + at, word.size() - at, length);
      if (bit < 0) bit = apostrophe_bit(bytes + at, word.size() - at);
      if (bit >= 0) repairs.held_characters |= uint32_t{1} << bit;
    }
    if (normalise_to_nfc(word, composed) && composed != word) repairs.composed_words = false;
  });
}

// The survey is a fact of the dictionary, shared by every run that reads it: the first run that
// needs it makes it, and any other waits for it.
void survey_once(RunState& state) {
  std::call_once(state.dictionary->repairs.survey_once, [&state] { survey_dictionary(state); });
}

// The pieces of a word split at its breaking characters, with those that only leave it taken out.
std::vector<std::string> split_at_breaking_characters(RunState& state, std::string_view word) {
  std::vector<std::string> pieces(1);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  for (size_t at = 0; at < word.size();) {
    bool splits = false;
    size_t length = breaking_character_at(state, bytes + at, word.size() - at, splits);
    if (length == 0) {
      pieces.back() += word[at++];
      continue;
    }
    if (splits && !pieces.back().empty()) pieces.emplace_back();
    at += length;
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

bool is_curly_apostrophe(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  return rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99") || rest.starts_with("\xCA\xBC");
}

size_t curly_length(std::string_view text, size_t at) { return text[at] == '\xCA' ? 2 : 3; }

// Curly apostrophes and single quotes: ' inside the word, and at its edges marks that are no part of it.
std::string straighten_apostrophes(std::string_view word) {
  size_t begin = 0, end = word.size();
  while (begin < end && is_curly_apostrophe(word, begin)) begin += curly_length(word, begin);
  for (bool trimmed = true; trimmed && begin < end;) {
    trimmed = false;
    for (size_t length : {size_t{2}, size_t{3}})
      if (end - begin >= length && is_curly_apostrophe(word, end - length) && curly_length(word, end - length) == length) {
        end -= length;
        trimmed = true;
        break;
      }
  }
  std::string straight;
  for (size_t at = begin; at < end;) {
    if (is_curly_apostrophe(word, at)) {
      straight += '\'';
      at += curly_length(word, at);
    } else {
      straight += word[at++];
    }
  }
  return straight;
}

// A word's case folded, in form C where the dictionary allows that step.
std::string folded_key(const RunState& state, std::string_view word) {
  std::string composed, folded;
  bool compose = state.dictionary->repairs.composed_words && normalise_to_nfc(word, composed);
  fold_case(compose ? std::string_view(composed) : word, folded);
  return folded;
}

void make_folded_words(RunState& state) {
  survey_once(state);
  ChannelRepairs& repairs = state.dictionary->repairs;
  repairs.folded = true;
  for_each_dictionary_word(state, [&](std::string_view text, int32_t index) {
    repairs.folded_words.push_back(FoldedWord{folded_key(state, text), text, index});
  });
  std::sort(repairs.folded_words.begin(), repairs.folded_words.end(), [](const FoldedWord& a, const FoldedWord& b) {
    return a.folded != b.folded ? a.folded < b.folded : a.index < b.index;
  });
  const std::vector<FoldedWord>& words = repairs.folded_words;
  for (size_t i = 1; i < words.size() && repairs.case_twins.empty(); ++i)
    if (words[i].folded == words[i - 1].folded) repairs.case_twins = {std::string(words[i - 1].text), std::string(words[i].text)};
}

void fold_once(RunState& state) {
  std::call_once(state.dictionary->repairs.fold_once, [&state] { make_folded_words(state); });
}

// Whether the word holds a letter that has a capital: a UTF-8 character by Unicode, another byte
// by Latin-1.
bool holds_small_letter(std::string_view word) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  for (size_t at = 0, length; at < word.size(); at += length) {
    char32_t code = bytes[at];
    length = code < 0x80 ? 0 : utf8_sequence(bytes + at, word.size() - at, code);
    if (length == 0) {
      length = 1;
      if (capitalise(bytes[at]) != bytes[at]) return true;
    } else if (unicode_capital(code) != code) {
      return true;
    }
  }
  return false;
}

// The changes of case that channels make: a word in capitals (a shouting reply), or a word whose
// first letter became a capital (a subject line, a mobile keyboard). Only these are read back, so
// that a typing error elsewhere ("girth" made "garth") is not read as another word ("Garth").
bool case_changed_as_channels_do(std::string_view text, std::string_view word, bool after_sentence_mark) {
  if (!holds_small_letter(text)) return true;
  if (after_sentence_mark) return false;
  std::string capitalised(word);
  capitalise_first(capitalised.data(), capitalised.size());
  return capitalised == text;
}

bool apostrophes_held(const RunState& state) {
  return (state.dictionary->repairs.held_characters >> kFirstApostropheBit) != 0;
}

bool take_if_found(RunState& state, const std::string& piece, WordRepair& repair) {
  int32_t index = find_word(state.dictionary->index, piece);
  if (index < 0) return false;
  repair.indices.push_back(index);
  if (!repair.read_as.empty()) repair.read_as += ' ';
  repair.read_as += piece;
  return true;
}

// One piece through the steps after the split; false when it stays unknown or is ambiguous.
bool repair_piece(RunState& state, std::string piece, bool after_sentence_mark, WordRepair& repair) {
  if (take_if_found(state, piece, repair)) return true;
  survey_once(state);
  std::string straight = apostrophes_held(state) ? piece : straighten_apostrophes(piece);
  if (straight.empty()) return true;  // a quote mark alone: no word
  if (straight != piece && take_if_found(state, straight, repair)) return true;
  std::string composed;
  if (state.dictionary->repairs.composed_words && normalise_to_nfc(straight, composed) && composed != straight) {
    if (take_if_found(state, composed, repair)) return true;
    straight = composed;
  }
  fold_once(state);
  const std::vector<FoldedWord>& words = state.dictionary->repairs.folded_words;
  std::string key = folded_key(state, straight);
  auto [first, last] = std::equal_range(words.begin(), words.end(), FoldedWord{key, {}, 0},
                                        [](const FoldedWord& a, const FoldedWord& b) { return a.folded < b.folded; });
  if (last - first == 1 && !case_changed_as_channels_do(straight, first->text, after_sentence_mark)) return false;
  if (last - first == 1 && !state.dictionary->repairs.case_twins.empty()) {
    repair.result = RepairResult::CaseUnsafe;
    repair.matches = {std::string(first->text), state.dictionary->repairs.case_twins[0], state.dictionary->repairs.case_twins[1]};
    return false;
  }
  if (last - first == 1) {
    repair.indices.push_back(first->index);
    if (!repair.read_as.empty()) repair.read_as += ' ';
    repair.read_as += first->text;
    return true;
  }
  if (last - first > 1) {
    repair.result = RepairResult::Ambiguous;
    for (auto at = first; at != last; ++at) repair.matches.emplace_back(at->text);
  }
  return false;
}

}  // namespace

size_t breaking_character_at(RunState& state, const unsigned char* text, size_t size, bool& splits) {
  size_t length;
  int bit = breaking_bit(text, size, length);
  if (bit < 0) return 0;
  survey_once(state);
  if ((state.dictionary->repairs.held_characters >> bit) & 1) return 0;
  splits = kBreakingCharacters[bit].splits;
  return length;
}

void repair_word(RunState& state, std::string_view word, bool after_sentence_mark, WordRepair& repair) {
  repair = WordRepair{};
  if (!state.repairs) return;
  std::vector<std::string> pieces = may_hold_breaking_character(word) ? split_at_breaking_characters(state, word)
                                                                      : std::vector<std::string>{std::string(word)};
  for (std::string& piece : pieces) {
    bool failed = !repair_piece(state, std::move(piece), after_sentence_mark, repair);
    // The pieces after the first follow a space.
    after_sentence_mark = false;
    if (failed) {
      repair.indices.clear();
      repair.read_as.clear();
      if (repair.result == RepairResult::Repaired) repair.result = RepairResult::NotFound;
      return;
    }
  }
  repair.result = RepairResult::Repaired;
}

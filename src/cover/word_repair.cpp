// The repairs run only for a word that is not found as it stands, so they cost an ordinary text
// nothing; the tables they need (which breaking characters the dictionary's own words hold, the
// words by their folded case) are made the first time one is needed and kept for the run.
#include "cover/word_repair.h"

#include <algorithm>
#include <mutex>
#include <iterator>

#include "common/messages.h"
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
  bool ends_line;  // a line or page separator: what follows it begins a line
};

// A form feed is none of them: text copied out of a PDF has one where its lines may be out of
// order, and a failure there is the safe outcome.
constexpr BreakingCharacter kBreakingCharacters[] = {
    {0x09, true, false},   {0xA0, true, false},   {0x2000, true, false},  {0x2001, true, false},
    {0x2002, true, false}, {0x2003, true, false}, {0x2004, true, false},  {0x2005, true, false},
    {0x2006, true, false}, {0x2007, true, false}, {0x2008, true, false},  {0x2009, true, false},
    {0x200A, true, false}, {0x202F, true, false}, {0x205F, true, false},  {0x3000, true, false},
    {0x200B, false, false}, {0x2060, false, false}, {0xFEFF, false, false}, {0xAD, false, false},
    {0x0B, true, true},    {0x85, true, true},    {0x2028, true, true},   {0x2029, true, true},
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
  if (code < 0xA0 && code != 0x09 && code != 0x0B && code != 0x85) return -1;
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

struct Piece {
  std::string text;
  bool line_start = false;  // a line or page separator stands before it
};

// The pieces of a word split at its breaking characters, with those that only leave it taken out.
std::vector<Piece> split_at_breaking_characters(RunState& state, std::string_view word) {
  std::vector<Piece> pieces(1);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  for (size_t at = 0; at < word.size();) {
    bool splits = false;
    size_t length = breaking_character_at(state, bytes + at, word.size() - at, splits);
    if (length == 0) {
      pieces.back().text += word[at++];
      continue;
    }
    if (splits && !pieces.back().text.empty()) pieces.emplace_back();
    size_t ignored;
    if (splits && kBreakingCharacters[breaking_bit(bytes + at, word.size() - at, ignored)].ends_line)
      pieces.back().line_start = true;
    at += length;
  }
  if (pieces.back().text.empty()) pieces.pop_back();
  return pieces;
}

bool is_curly_apostrophe(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  return rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99") || rest.starts_with("\xCA\xBC");
}

size_t curly_length(std::string_view text, size_t at) { return text[at] == '\xCA' ? 2 : 3; }

struct Straightened {
  std::string straight;  // curly apostrophes inside the word read as ', those at its edges dropped
  std::string without;   // the word with those inside it left out instead
  bool inside = false;   // one stood inside the word
};

// Curly apostrophes and single quotes: ' inside the word, and at its edges marks that are no part of it.
Straightened straighten_apostrophes(std::string_view word) {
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
  Straightened result;
  for (size_t at = begin; at < end;) {
    if (is_curly_apostrophe(word, at)) {
      result.straight += '\'';
      result.inside = true;
      at += curly_length(word, at);
    } else {
      result.without += word[at];
      result.straight += word[at++];
    }
  }
  return result;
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

// The letters of a word that have a case.
size_t cased_letters(std::string_view word) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
  size_t count = 0;
  for (size_t at = 0, length; at < word.size(); at += length) {
    char32_t code = bytes[at];
    length = code < 0x80 ? 0 : utf8_sequence(bytes + at, word.size() - at, code);
    if (length == 0) {
      length = 1;
      count += capitalise(bytes[at]) != bytes[at] || in_set(kUpperSet, bytes[at]);
    } else {
      count += unicode_capital(code) != code || is_unicode_capital(code);
    }
  }
  return count;
}

// The change of case that made the text of the dictionary's word, if it is one that channels
// make: all capitals (a shouting reply), or the first letter alone (a subject line, a keyboard,
// capitalised line starts). None for any other ("girth" made "garth", read as "Garth").
CaseChange case_change_of(std::string_view text, std::string_view word) {
  if (!holds_small_letter(text)) return cased_letters(text) >= 2 ? CaseChange::Capitals : CaseChange::FirstCapital;
  std::string capitalised(word);
  capitalise_first(capitalised.data(), capitalised.size());
  return capitalised == text ? CaseChange::FirstCapital : CaseChange::None;
}

// Whether the change is read back where the word stands; refusal tells why not. A damaged
// letter makes a single capitalised word, in any place; channels capitalise all of a word, the
// starts of lines, or every word of a line or text.
bool case_change_taken(const RunState& state, std::string_view text, CaseChange change, WordPlace place,
                       CaseRefusal& refusal) {
  refusal = CaseRefusal::NoChannels;
  if (change == CaseChange::Capitals) return true;
  if (change == CaseChange::None) return false;
  refusal = CaseRefusal::AfterMark;
  if (place.after_sentence_mark) return false;
  refusal = CaseRefusal::InsideLine;
  CaseChange run = state.repairs_seen.case_run;
  // A lone capital is both changes: it goes on a run of either.
  return place.line_start || place.first_word || run == CaseChange::FirstCapital ||
         (run == CaseChange::Capitals && !holds_small_letter(text));
}

// A first capital taken: the first one at a line start or on the first data word waits for
// another to bear it out. One capital on one word cannot be told from a damaged letter that made
// a proper noun of the list a capitalised common word ("Gaul" made "Haul").
void note_first_capital(RunState& state, std::string_view text, std::string_view word, WordPlace place) {
  RepairsSeen& seen = state.repairs_seen;
  bool in_run = seen.case_run != CaseChange::None;
  if (seen.first_capitals++ == 0 && (place.line_start || place.first_word) && !in_run) {
    seen.lone_capital_word = text;
    seen.lone_capital_read_as = word;
    seen.lone_capital_line = state.scan_line;
    seen.lone_capital_first_word = place.first_word;
    seen.lone_capital_one_letter = !holds_small_letter(text);
  }
}

// A curly apostrophe inside a word was read as ': where the word without it is a dictionary word
// too ("drop’s": "drop's" or "drops"), damage could have put it there as well as a channel;
// it stands only when another word of the text has one, since a channel curls them all.
void note_curly_apostrophe(RunState& state, const std::string& text, const Straightened& form, const std::string& read_as) {
  if (!form.inside) return;
  RepairsSeen& seen = state.repairs_seen;
  if (seen.curly_words++ > 0 || find_word(state.dictionary->index, form.without) < 0) return;
  seen.doubtful_word = text;
  seen.doubtful_read_as = read_as;
  seen.doubtful_twin = form.without;
  seen.doubtful_line = state.scan_line;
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
bool repair_piece(RunState& state, const std::string& piece, WordPlace place, WordRepair& repair) {
  if (take_if_found(state, piece, repair)) {
    note_found_word(state, piece);
    return true;
  }
  survey_once(state);
  Straightened form;
  if (apostrophes_held(state)) {
    form.straight = piece;
  } else {
    form = straighten_apostrophes(piece);
  }
  std::string straight = form.straight;
  if (straight.empty()) return true;  // a quote mark alone: no word
  if (straight != piece && take_if_found(state, straight, repair)) {
    note_curly_apostrophe(state, piece, form, straight);
    note_found_word(state, straight);
    return true;
  }
  std::string composed;
  if (state.dictionary->repairs.composed_words && normalise_to_nfc(straight, composed) && composed != straight) {
    if (take_if_found(state, composed, repair)) {
      note_curly_apostrophe(state, piece, form, composed);
      note_found_word(state, composed);
      return true;
    }
    straight = composed;
  }
  fold_once(state);
  const std::vector<FoldedWord>& words = state.dictionary->repairs.folded_words;
  std::string key = folded_key(state, straight);
  auto [first, last] = std::equal_range(words.begin(), words.end(), FoldedWord{key, {}, 0},
                                        [](const FoldedWord& a, const FoldedWord& b) { return a.folded < b.folded; });
  CaseChange change = last - first == 1 ? case_change_of(straight, first->text) : CaseChange::None;
  if (last - first == 1 && !case_change_taken(state, straight, change, place, repair.refusal)) {
    repair.result = RepairResult::CaseRefused;
    repair.matches = {std::string(first->text)};
    return false;
  }
  if (last - first == 1 && !state.dictionary->repairs.case_twins.empty()) {
    repair.result = RepairResult::CaseUnsafe;
    repair.matches = {std::string(first->text), state.dictionary->repairs.case_twins[0], state.dictionary->repairs.case_twins[1]};
    return false;
  }
  if (last - first == 1) {
    repair.indices.push_back(first->index);
    if (!repair.read_as.empty()) repair.read_as += ' ';
    repair.read_as += first->text;
    note_curly_apostrophe(state, piece, form, std::string(first->text));
    if (change == CaseChange::FirstCapital) note_first_capital(state, straight, first->text, place);
    if (change == CaseChange::Capitals) state.repairs_seen.capital_words++;
    state.repairs_seen.case_run = change;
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

void repair_word(RunState& state, std::string_view word, WordPlace place, WordRepair& repair) {
  repair = WordRepair{};
  if (!state.repairs) return;
  std::vector<Piece> pieces = may_hold_breaking_character(word) ? split_at_breaking_characters(state, word)
                                                                : std::vector<Piece>{Piece{std::string(word)}};
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The pieces after the first follow a space, or a line separator.
    if (i > 0) place = WordPlace{false, pieces[i].line_start, false};
    bool failed = !repair_piece(state, pieces[i].text, place, repair);
    if (failed) {
      repair.indices.clear();
      repair.read_as.clear();
      if (repair.result == RepairResult::Repaired) repair.result = RepairResult::NotFound;
      return;
    }
  }
  repair.result = RepairResult::Repaired;
}

void follow_case_run(RunState& state, std::string_view word) {
  CaseChange& run = state.repairs_seen.case_run;
  if (word.empty() || !begins_with_capital(word.data(), word.size()) || (run == CaseChange::Capitals && holds_small_letter(word)))
    run = CaseChange::None;
}

std::string unconfirmed_repair_message(const RunState& state) {
  const RepairsSeen& seen = state.repairs_seen;
  bool borne_out = seen.first_capitals > 1 || (seen.lone_capital_one_letter && seen.capital_words > 0);
  if (!seen.lone_capital_word.empty() && !borne_out)
    return "Word \"" + printable_word(seen.lone_capital_word) + "\" on line " + std::to_string(seen.lone_capital_line) +
           " was read as \"" + printable_word(seen.lone_capital_read_as) + "\" for a capital " +
           (seen.lone_capital_first_word ? "on the first word after the decoy" : "at the start of its line") +
           ", but no other word of the text needed its first letter made a capital: one capital alone may have been "
           "made by damage, not by a channel.\n";
  if (seen.doubtful_word.empty() || seen.curly_words > 1) return "";
  return "Word \"" + printable_word(seen.doubtful_word) + "\" on line " + std::to_string(seen.doubtful_line) +
         " was read as \"" + printable_word(seen.doubtful_read_as) + "\", but \"" + printable_word(seen.doubtful_twin) +
         "\" is a word too, and no other word of the text has a curly apostrophe: it may have been put there by "
         "damage, not by a channel.\n";
}

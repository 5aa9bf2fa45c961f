// Reading a cover-text word that a channel changed: a word not found as it stands is tried again
// with the changes that mail, editors and keyboards make undone, one step after the other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"

// Ambiguous: equal to several dictionary words but for case. CaseUnsafe: equal to one, but the
// dictionary holds words that differ only in case, so the channel that changed this word's case
// may have turned another word into its twin unseen: reading on could give wrong data.
enum class RepairResult { Repaired, NotFound, Ambiguous, CaseUnsafe };

struct WordRepair {
  RepairResult result = RepairResult::NotFound;
  std::vector<int32_t> indices;      // Repaired: the words read, in order; none when it held only spaces
  std::string read_as;               // Repaired: their texts, one space between them
  std::vector<std::string> matches;  // Ambiguous: the dictionary words it equals but for case;
                                     // CaseUnsafe: that word, then the two twins
};

// Tries the steps on a word that was not found: the spaces and invisible characters that the
// encoder never writes split or leave it (each piece must then be found), curly apostrophes are
// read as ', the word is put in normalisation form C, and at last its case is ignored where it is
// in capitals or only its first letter became one. A step is
// taken only when it gives exactly one dictionary word, and only when no dictionary word could be
// what the channel made of another: no word holds the character split at, dropped or read as ',
// every word is in form C, and no two words differ only in case.
// after_sentence_mark: a full stop, question or exclamation mark stands before the word. The
// encoder writes only capitalised words there, so a word there whose first letter alone became a
// capital was changed by damage, not by a channel, and its case is not ignored.
void repair_word(RunState& state, std::string_view word, bool after_sentence_mark, WordRepair& repair);

// Whether a word may hold a breaking character (a tab, or a lead byte of one): the cheap test
// that keeps the decoy's check off every ordinary word.
inline bool may_hold_breaking_character(std::string_view word) {
  for (char c : word) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == 0xC2 || byte == 0xE2 || byte == 0xE3 || byte == 0xEF) return true;
  }
  return false;
}

// A breaking character at the start of text[0..size), one that no dictionary word holds: its
// length (0 when there is none) and whether it splits the word (a space or tab) or only leaves it
// (a zero-width character, a soft hyphen).
size_t breaking_character_at(RunState& state, const unsigned char* text, size_t size, bool& splits);

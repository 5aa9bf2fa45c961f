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
// CaseRefused: equal to one but for case, in a place where no channel changes case (a single
// word inside a line, or a capital after a sentence mark, where the encoder writes capitals).
enum class RepairResult { Repaired, NotFound, Ambiguous, CaseUnsafe, CaseRefused };
// Why a change of case was not read back: a first capital after a sentence mark, a first capital
// on one word inside a line, or a change of case that no channel makes ("garth" for "Garth").
enum class CaseRefusal { AfterMark, InsideLine, NoChannels };

struct WordRepair {
  RepairResult result = RepairResult::NotFound;
  std::vector<int32_t> indices;      // Repaired: the words read, in order; none when it held only spaces
  std::string read_as;               // Repaired: their texts, one space between them
  std::vector<std::string> matches;  // Ambiguous: the dictionary words it equals but for case;
                                     // CaseUnsafe: that word, then the two twins; CaseRefused: that word
  CaseRefusal refusal = CaseRefusal::InsideLine;  // CaseRefused: why
};

// Where a word stands, as far as the case step needs to know it.
struct WordPlace {
  bool after_sentence_mark = false;  // a full stop, question or exclamation mark stands before it
  bool line_start = false;           // it begins a line
  bool first_word = false;           // it is the first data word
};

// Tries the steps on a word that was not found: the spaces and invisible characters that the
// encoder never writes split or leave it (each piece must then be found), curly apostrophes are
// read as ', the word is put in normalisation form C, and at last its case is ignored where a
// channel changes case. A step is taken only when it gives exactly one dictionary word, and only
// when no dictionary word could be what the channel made of another: no word holds the character
// split at, dropped or read as ', every word is in form C, and no two words differ only in case.
// The case step reads back what channels do to whole lines and texts, not to single words: a
// word in capitals (two letters or more), a first capital (or a lone one) at the start of a line
// or on the first data word, and one right after a word that needed the same change (a line in
// Title Case or in capitals). After a sentence mark the encoder writes capitalised words itself,
// so a first capital there was made by damage and is not read back. A first capital at a line
// start or on the first data word stands only when another word of the text needed one too (see
// unconfirmed_repair_message).
void repair_word(RunState& state, std::string_view word, WordPlace place, WordRepair& repair);

// A word found as it stands: a run of words in Title Case or capitals goes on through it when
// its case fits the run (a capitalised proper noun in a Title Case line), and ends otherwise.
void follow_case_run(RunState& state, std::string_view word);
inline void note_found_word(RunState& state, std::string_view word) {
  if (state.repairs_seen.case_run != CaseChange::None) follow_case_run(state, word);
}

// At the end of the text: the message for a repair that the rest of the text did not bear out,
// or "" when there is none. A curly apostrophe read as ' where the word without it is a word too,
// and a first capital at a line start or on the first data word, stand only beside another of
// their kind: alone, the word was as likely made by damage, and the data is not trusted.
std::string unconfirmed_repair_message(const RunState& state);

// Whether a word may hold a breaking character (a tab or vertical tab, or a lead byte of one): the cheap test
// that keeps the decoy's check off every ordinary word.
inline bool may_hold_breaking_character(std::string_view word) {
  for (char c : word) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == 0x0B || byte == 0xC2 || byte == 0xE2 || byte == 0xE3 || byte == 0xEF) return true;
  }
  return false;
}

// A breaking character at the start of text[0..size), one that no dictionary word holds: its
// length (0 when there is none) and whether it splits the word (a space or tab) or only leaves it
// (a zero-width character, a soft hyphen).
size_t breaking_character_at(RunState& state, const unsigned char* text, size_t size, bool& splits);

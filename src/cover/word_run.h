// The decoder's hot loop: a run of words between two zero bytes, once the decoy is behind, decoded
// with the keystream, the held values and the bit buffer kept in registers.
#pragma once

#include <cstddef>

#include "common/run_state.h"
#include "cover/decoder.h"

// Decodes the words of text[at, stop), stop being the first zero byte at or after at (the block
// ends in one). Returns where it stopped: stop, or the start of the word that stop ends, which the
// caller takes, since it may run on into the next block. The scan's line and sentence mark are
// brought up to that place. A word not found as it stands, or one that gives a value no encoder
// writes, goes through decode_found_word with the run state brought up to date, so it is read,
// reported and counted exactly as a word of the general scan; status is its failure, if any.
size_t decode_word_run(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status);

// The place of the first zero byte at or after at; text[size] is one.
size_t next_zero(const unsigned char* text, size_t at, size_t size);

// A piece of a run decoded by a thread of its own: it starts with no values held, the keystream
// where its first word's value is drawn, and its frames' bits at the phase within a byte that the
// pieces before leave; the caller joins the pieces in order.
struct WordPiece {
  // Given
  uint32_t keystream = 0;
  int32_t phase = 0;
  char* output = nullptr;  // room for every frame of the piece, and 8 bytes of slack
  size_t room = 0;
  // Found
  bool whole = false;   // every word was read; else the piece holds a word for the general path
  size_t resume = 0;    // as decode_word_run returns it
  int64_t values = 0;   // words decoded
  int64_t frames = 0;   // of them written: all but the last two
  size_t bytes = 0;     // whole bytes in output, the phase's zeros included
  uint64_t bits = 0;    // the bits of the last byte begun, in the low `held`
  int32_t held = 0;
  int32_t pending = -1;  // the last two values, held as the decoder holds them
  int32_t last = -1;
};

// Decodes the words of text[at, stop) into the piece; reads the state but never writes it, so
// that pieces can be decoded side by side.
void decode_piece(RunState& state, const unsigned char* text, size_t at, size_t stop, WordPiece& piece);

int64_t count_line_feeds(const unsigned char* text, size_t from, size_t to);
// The words that start in text[from, to), where no word runs in across from, and the line feeds
// there, in one pass: the wide compares where the processor has them. text[to] and the 63 bytes
// behind it must be readable. Returns false, counting nothing, where the machine has no such
// compares, for the caller to count its own way.
bool count_words_and_line_feeds(const unsigned char* text, size_t from, size_t to, int64_t& words, int64_t& line_feeds);
// Whether a full stop, question or exclamation mark stands between the last word before
// `position` and `position`, with mark_at_from telling what stood before `from`.
bool sentence_mark_before(const unsigned char* text, size_t from, size_t position, bool mark_at_from);

// After the hot loop decoded the `words` words of text[from, to), on one thread or in pieces: the
// words seen, a sentence mark before one of the last few and the line of the last word, as the
// general path keeps them; once a run, not once a word. line_at_to is the line at `to`.
void note_words_decoded_apart(RunState& state, const unsigned char* text, size_t from, size_t to, bool mark_at_from,
                              int64_t words, int64_t line_at_to);

// The encoder: turns the data on the input stream into cover text on the output stream,
// a decoy word first, then one word per frame, then the count word and a full stop.
#pragma once

#include <cstdint>

#include "common/run_state.h"
#include "dictionary/builtin_words.h"

// The line being filled: only its length is kept, since the text goes straight to the output.
struct CoverLine {
  OutputStream& out;
  int64_t length = 0;
};

// The characters a text takes on a line: its bytes, but in UTF-8 prose those that start a character.
int64_t width_of(const RunState& state, const char* text, size_t length);
// Starts the text with the decoy word, its first letter a capital; it depends on the clock alone.
void place_decoy(RunState& state, CoverLine& line, uint32_t clock_seconds);
// Attaches the punctuation that the style stream picks for the word before w.
void punctuate_before(RunState& state, CoverLine& line, const WordEntry& w);
// Puts w on the line, starting a new line when w would bring it to line_length or more.
void place_word(RunState& state, CoverLine& line, const WordEntry& w);

// The words of a batch of frames are picked while the batch before is laid out, and their texts
// asked for after that, so that the trips to memory for entries and texts overlap with useful work
// instead of following one another word by word. Only the keystream is drawn while picking; the
// style draws follow in the same order as ever.
struct FrameBatch {
  static constexpr int kSize = 32;
  uint32_t words[kSize];
  WordEntry entries[kSize];  // the words' texts, found when their memory is asked for
  int32_t data_bits[kSize];
  int count = 0;
};

// Where an encoding run stands between the pieces of its input.
struct EncoderProgress {
  uint32_t clock_seconds = 0;  // picks the decoy word, the only part of the text that depends on it
  int64_t line_length = 0;     // characters on the line being filled
  int32_t count_value = 0;     // the data bits of the last frame laid out
  bool holding = false;        // batches[current] is picked (and the decoy placed)
  bool unreadable = false;     // the input failed before one frame was read
  int current = 0;
  FrameBatch batches[2];
};

void start_encoder(EncoderProgress& progress, uint32_t clock_seconds);
// Lays out the frames of the bytes in the input block, leaving the last few for the next call
// (the input may go on); the caller then moves the rest to the block's front and feeds more.
// The list's word i: the built-in list keeps its words as starts in one text, a loaded list as
// entries. Chosen once per run, so that the word loops test nothing per word.
template <bool builtin>
WordEntry word_of(const WordList& list, uint32_t i) {
  if constexpr (builtin) {
    return word_at(list, i);
  } else {
    return list.entries[i];
  }
}

template <bool builtin>
const void* entry_of(const WordList& list, uint32_t i) {
  if constexpr (builtin) {
    return &list.builtin->starts[i];
  } else {
    return &list.entries[i];
  }
}

int encode_fed(RunState& state, EncoderProgress& progress);
// The input is at its end (a pulled input is read to it): the last frames, the count word and the
// full stop. kStatusFailure when the data cannot be read or the text cannot be written.
int finish_encoder(RunState& state, EncoderProgress& progress);
// Hands a fed run over to the threaded encoder: the batch picked ahead is laid out, and the data
// not yet in a frame (the bits left in the buffer, then the block's unread bytes, fewer than
// kHandOverBytes) go into rest, the first frame starting rest_phase bits into its first byte.
// Returns the bytes of rest.
inline constexpr size_t kHandOverBytes = 512;
size_t hand_over_encoder(RunState& state, EncoderProgress& progress, unsigned char* rest, int32_t& rest_phase);
// The whole run on a pulled input.
int run_encoder(RunState& state, uint32_t clock_seconds);

// The decoder: reads a cover text from the input stream and writes the data it carries to the
// output stream, dropping the decoy word and cutting the last frame as the count word says.
#pragma once

#include <string>
#include <string_view>

#include "common/run_state.h"
#include "cover/parallel_decoder.h"
#include "dictionary/word_index.h"

// A failure among the last few words points at words copied after the cover text (a signature).
inline constexpr int kLastWords = 4;

// Words waiting to be looked up together; they point into the current input block, so the batch
// is decoded before the block is read over.
struct WordBatch {
  static constexpr int kSize = 32;
  static constexpr int kTextLag = 8;
  std::string_view words[kSize];
  WordProbe probes[kSize];
  bool after_mark[kSize];  // a sentence mark stands before the word
  int64_t lines[kSize];    // the line each word starts on
  int count = 0;
};

struct TextScan {
  // A full stop, question or exclamation mark since the last word (the text's start counts as
  // one): the encoder writes only capitalised words there, so a word there whose first letter
  // alone became a capital was changed by damage, not by a channel.
  bool mark_before = true;
  bool carried_after_mark = false;  // the same for the word carried across blocks
  bool decoy_pending = true;  // until the first line ends, its first word is the decoy
  bool only_line_ends = true; // nothing but line feeds and carriage returns so far: empty lines
                              // a mail or chat client put on top do not end the decoy's line
  bool zero_on_top = false;   // a zero byte stood before the decoy: its line ends the search, as
                              // it always has, since what the zero hides is not read
  bool skip_line = false;     // a zero byte hides the rest of its line
  bool in_word = false;       // a word runs on past the end of the block
  std::string carried;        // the part of that word in earlier blocks
  bool carried_cut = false;   // the word was longer than what is carried of it
  int64_t line = 1;           // line feeds passed so far, plus one
  int64_t carried_line = 1;   // the line the carried word starts on
  int64_t word_line = 1;      // the line of the word being taken
  WordBatch batch;
  ParallelDecodingHandle parallel;  // the threads, once a run long enough for them is met
  // With threads, the text is decoded in blocks of this scan's own, larger than the input's.
  std::unique_ptr<unsigned char[]> wide_block;
  size_t wide_size = 0;
};


void start_decoder(RunState& state, TextScan& scan);
// Decodes the bytes in the input block (all of them: a word cut at the block's end is carried).
int decode_fed(RunState& state, TextScan& scan);
// Decodes the given bytes, all of them, through the scan's own block: with threads, the one way
// in, so that each thread gets a long piece.
int decode_bytes(RunState& state, TextScan& scan, const unsigned char* bytes, size_t size);
// The bytes decode_bytes takes at a time.
size_t wide_block_bytes(const RunState& state);
// The end of the text: the carried word, the last frame and the checks.
int finish_decoder(RunState& state, TextScan& scan);
// kStatusOk when the text decoded to its end as the encoder wrote it; kStatusFailure, with the
// bytes decoded so far written, when a word is unknown, the text is damaged or a read or write fails.
// The whole run on a pulled input.
int run_decoder(RunState& state);

// Maps one word of the text, already looked up (index -1: not in the dictionary), back to its
// value with the next keystream value. A word that is unknown, or gives a value no encoder
// writes, ends the run when verbose is off: a few words later (kStatusFailure then), or at the
// end of the text, so that its message can tell of words copied after the cover text.
// after_sentence_mark tells the repairs of a word not found that a sentence mark stands before it.
int decode_found_word(RunState& state, std::string_view word, int32_t index, bool after_sentence_mark = true);

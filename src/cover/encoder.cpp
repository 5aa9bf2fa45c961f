// Writes the cover text straight into the output block, keeping only the length of the line being
// filled: that is all line filling needs, and it spares copying every line through a line buffer.
// Every draw from the two sequences happens in a fixed order, since that order fixes the text.
#include "cover/encoder.h"

#include <cstring>
#include <utility>

#include "bits/bit_reader.h"
#include "common/word_modulus.h"
#include "common/messages.h"
#include "dictionary/builtin_words.h"
#include "dictionary/char_sets.h"
#include "random/generators.h"

namespace {

// Lines are filled by characters. A dictionary read as UTF-8 prose has words of several bytes a
// character, so there a word's width is the count of its bytes that start a character; in every
// other dictionary a byte is a character, as it always was.
bool counts_characters(const RunState& state) { return state.dictionary->reader.utf8_text; }

int64_t utf8_width(const char* text, size_t length) {
  int64_t width = 0;
  for (size_t i = 0; i < length; ++i) width += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return width;
}

}  // namespace

int64_t width_of(const RunState& state, const char* text, size_t length) {
  return counts_characters(state) ? utf8_width(text, length) : static_cast<int64_t>(length);
}

namespace {

void put_text(const RunState& state, CoverLine& line, const char* text, size_t length) {
  std::memcpy(output_room(line.out, length), text, length);
  line.out.used += length;
  line.length += width_of(state, text, length);
}

void end_line(CoverLine& line, const char* ending) {
  write_output(line.out, ending, std::strlen(ending));
  line.length = 0;
}

}  // namespace

void place_decoy(RunState& state, CoverLine& line, uint32_t clock_seconds) {
  const WordEntry decoy = word_at(state.dictionary->word_list, remainder_of(clock_seconds, state.word_modulus));
  char* first = output_room(line.out, decoy.length);
  put_text(state, line, decoy.text, decoy.length);
  capitalise_first(first, decoy.length);
}

namespace {

// Both terms are non-negative and far below 2^32, so the remainder is the ordinary one.
uint32_t word_index_for(RunState& state, int32_t value) {
  return remainder_of(static_cast<uint32_t>(value) + static_cast<uint32_t>(keystream_next(state)), state.word_modulus);
}


// Words up to 16 bytes are copied in one 16-byte move: the word store keeps slack behind its last
// word and the output block behind its end, so the move never leaves either.
void copy_text(char* to, const char* from, size_t length) {
  if (length <= 16) {
    std::memcpy(to, from, 16);
  } else {
    std::memcpy(to, from, length);
  }
}

}  // namespace

namespace {

// The layout steps write through a cursor into room made beforehand, so that a word costs one
// check of the output block: punctuation takes at most 3 bytes, a line break and a space 2 more,
// and the word itself up to 16 more than its length (see copy_text).
constexpr size_t kRoomBeyondWord = 24;

// Forced inline: there are two word loops (bytes, characters), and a call per word would cost the
// byte loop what it never paid before.
[[gnu::always_inline]] inline char* punctuate(RunState& state, int64_t& length, bool capital, char* at) {
  if (length == 0) return at;
  if (capital) {
    if (style_next(state) & 1) return at;
    *at++ = choose_punctuation(state)[0];
    if (style_next(state) & 3) {
      *at++ = ' ';
      length += 2;
    } else {
      *at++ = '\n';
      *at++ = '\n';
      length = 0;
    }
  } else if ((style_next(state) & 7) == 7) {
    *at++ = ',';
    length += 1;
  }
  return at;
}

// in_characters is a template argument so that the word loop of a byte dictionary stays as it was.
template <bool in_characters>
[[gnu::always_inline]] inline char* put_word(const RunState& state, int64_t& length, const WordEntry& w, char* at) {
  int64_t width = in_characters ? utf8_width(w.text, w.length) : static_cast<int64_t>(w.length);
  if (length != 0) {
    if (length + width > state.line_length - 1) {
      *at++ = '\n';
      length = 0;
    } else {
      *at++ = ' ';
      length += 1;
    }
  }
  copy_text(at, w.text, w.length);
  length += width;
  return at + w.length;
}

}  // namespace

// Punctuation goes on the word before w and is decided by w's first character: before a capital a
// sentence may end (and a paragraph with it), before anything else a comma may stand.
void punctuate_before(RunState& state, CoverLine& line, const WordEntry& w) {
  char* start = output_room(line.out, kRoomBeyondWord);
  line.out.used += static_cast<size_t>(punctuate(state, line.length, begins_with_capital(w.text, w.length), start) - start);
}

// A word that would bring the line to line_length characters or more starts a new line; the
// separating space is not counted. A character is a byte but in UTF-8 prose (see width_of).
void place_word(RunState& state, CoverLine& line, const WordEntry& w) {
  char* start = output_room(line.out, w.length + kRoomBeyondWord);
  char* end = counts_characters(state) ? put_word<true>(state, line.length, w, start)
                                       : put_word<false>(state, line.length, w, start);
  line.out.used += static_cast<size_t>(end - start);
}

namespace {

// Flattened: the frame reader lives in another file, and the linker would otherwise leave it a call
// per word.
template <bool builtin>
[[gnu::flatten]] void pick_words(RunState& state, FrameBatch& batch) {
  batch.count = 0;
  while (batch.count < FrameBatch::kSize) {
    int32_t frame = read_frame(state);
    if (frame == -1) break;
    uint32_t w = word_index_for(state, frame);
    __builtin_prefetch(entry_of<builtin>(state.dictionary->word_list, w));
    batch.words[batch.count] = w;
    batch.data_bits[batch.count++] = state.bits.last_frame_bits;
  }
}

template <bool builtin>
void prefetch_texts(const RunState& state, FrameBatch& batch) {
  for (int i = 0; i < batch.count; ++i) {
    batch.entries[i] = word_of<builtin>(state.dictionary->word_list, batch.words[i]);
    __builtin_prefetch(batch.entries[i].text);
  }
}

template <bool in_characters>
void lay_out_words(RunState& state, CoverLine& line, const FrameBatch& batch) {
  for (int i = 0; i < batch.count; ++i) {
    const WordEntry& w = batch.entries[i];
    char* start = output_room(line.out, w.length + kRoomBeyondWord);
    char* at = punctuate(state, line.length, begins_with_capital(w.text, w.length), start);
    line.out.used += static_cast<size_t>(put_word<in_characters>(state, line.length, w, at) - start);
  }
}

void lay_out(RunState& state, CoverLine& line, const FrameBatch& batch) {
  if (counts_characters(state)) {
    lay_out_words<true>(state, line, batch);
  } else {
    lay_out_words<false>(state, line, batch);
  }
}

// A batch is picked only while the block holds enough bytes that no frame of it can reach the
// block's end, unless the input is at its end: a frame takes at most eight bytes.
constexpr size_t kPickGuard = FrameBatch::kSize * 8 + 8;

bool can_pick(const RunState& state, bool at_end) {
  return at_end || state.input.size - state.input.position >= kPickGuard;
}

// Every frame but the last's count, as far as the input allows: the decoy is placed after the
// first batch is picked, so that an input that cannot be read at all leaves the output empty. One
// batch is picked ahead of the one laid out; a call that must stop keeps it for the next call, so
// that both sequences are drawn in the same order however the input is cut.
template <bool builtin>
void place_frames(RunState& state, EncoderProgress& progress, bool at_end) {
  CoverLine line{state.output, progress.line_length};
  FrameBatch* current = &progress.batches[progress.current];
  FrameBatch* next = &progress.batches[1 - progress.current];
  if (!progress.holding) {
    if (!can_pick(state, at_end)) return;
    pick_words<builtin>(state, *current);
    progress.holding = true;
    if (state.input.error != 0 && current->count == 0) {
      progress.unreadable = true;
      return;
    }
    place_decoy(state, line, progress.clock_seconds);
    prefetch_texts<builtin>(state, *current);
  }
  while (current->count > 0 && state.output.error == 0) {
    if (current->count == FrameBatch::kSize) {
      if (!can_pick(state, at_end)) break;
      pick_words<builtin>(state, *next);
    } else {
      next->count = 0;
    }
    progress.count_value = current->data_bits[current->count - 1];
    lay_out(state, line, *current);
    prefetch_texts<builtin>(state, *next);
    std::swap(current, next);
  }
  progress.current = current == &progress.batches[0] ? 0 : 1;
  progress.line_length = line.length;
}

void encode_available(RunState& state, EncoderProgress& progress, bool at_end) {
  // The decoy draws from neither sequence, so the text is the same whenever it is placed.
  if (state.dictionary->word_list.builtin != nullptr) {
    place_frames<true>(state, progress, at_end);
  } else {
    place_frames<false>(state, progress, at_end);
  }
}

int report_stream_failure(RunState& state, const EncoderProgress& progress) {
  if (progress.unreadable)
    return fail(state, "Cannot read %s: %s\n", input_label(state.input).c_str(), reason_text(state.input.error));
  if (state.output.error != 0)
    return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  if (state.input.error != 0)
    return fail(state, "Cannot read %s: %s\n", input_label(state.input).c_str(), reason_text(state.input.error));
  return kStatusOk;
}

}  // namespace

void start_encoder(EncoderProgress& progress, uint32_t clock_seconds) {
  progress = EncoderProgress{};
  progress.clock_seconds = clock_seconds;
}

int encode_fed(RunState& state, EncoderProgress& progress) {
  encode_available(state, progress, false);
  return report_stream_failure(state, progress);
}

int finish_encoder(RunState& state, EncoderProgress& progress) {
  encode_available(state, progress, true);
  int status = report_stream_failure(state, progress);
  if (status != kStatusOk) return status;
  int32_t count_value = progress.count_value;
  CoverLine line{state.output, progress.line_length};
  if (state.verbose) warn(state, "%d bits of data in last %d bit frame.\n", count_value, state.bits_per_word);
  place_word(state, line, word_at(state.dictionary->word_list, word_index_for(state, count_value)));
  end_line(line, ".\n");
  progress.line_length = line.length;
  if (state.verbose)
    warn(state, "Output: %lld bits, %lld bytes.\n", static_cast<long long>(state.bits.bit_count),
         static_cast<long long>(state.bits.byte_count));
  return kStatusOk;
}

size_t hand_over_encoder(RunState& state, EncoderProgress& progress, unsigned char* rest, int32_t& rest_phase) {
  CoverLine line{state.output, progress.line_length};
  FrameBatch& current = progress.batches[progress.current];
  if (progress.holding && current.count > 0) {
    progress.count_value = current.data_bits[current.count - 1];
    lay_out(state, line, current);
    current.count = 0;
  }
  progress.line_length = line.length;
  // The buffer's low bit_position bits are the next data: a part of a byte, then whole bytes.
  BitFields& bits = state.bits;
  const int whole = bits.bit_position / 8, part = bits.bit_position % 8;
  size_t size = 0;
  rest_phase = part != 0 ? 8 - part : 0;
  if (part != 0) rest[size++] = static_cast<unsigned char>(bits.bit_buffer >> (8 * whole));
  for (int i = whole - 1; i >= 0; --i) rest[size++] = static_cast<unsigned char>(bits.bit_buffer >> (8 * i));
  bits.bit_position = 0;
  InputStream& in = state.input;
  size_t unread = in.size - in.position;
  if (unread > kHandOverBytes - size) unread = kHandOverBytes - size;  // never: a feed leaves fewer
  std::memcpy(rest + size, in.block.get() + in.position, unread);
  in.position += unread;
  bits.byte_count += static_cast<int64_t>(unread);
  return size + unread;
}

int run_encoder(RunState& state, uint32_t clock_seconds) {
  EncoderProgress progress;
  start_encoder(progress, clock_seconds);
  return finish_encoder(state, progress);
}

// Encoding a stretch of data on several threads. A frame's word needs only the frame's bits and the
// keystream value of its place, which a jump of the generator reaches at once; what one word's
// layout leaves to the next (the style stream's place, the line's length) needs only each word's
// width and whether it starts with a capital. So the threads pick the words of their pieces, one
// thread lays out the whole stretch as a byte a word, and the threads write the pieces' texts.
#include "cover/parallel_encoder.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/messages.h"
#include "common/word_modulus.h"
#include "cover/encoder.h"
#include "cover/parallel_decoder.h"
#include "cover/worker_pool.h"
#include "dictionary/builtin_words.h"
#include "dictionary/char_sets.h"
#include "random/generators.h"

namespace {

// A word's layout, decided by the sequential pass: what punctuation goes on the word before it
// (bits 0-1), which sentence mark (bits 2-3), and what separates it from the text before (bits 4-5).
enum : uint8_t {
  kComma = 1,
  kMarkAndSpace = 2,
  kMarkAndParagraph = 3,
  kExclamation = 1 << 2,
  kQuestion = 2 << 2,
  kSpace = 1 << 4,
  kLineBreak = 2 << 4,
};

struct LayoutText {
  char bytes[4];
  uint8_t size;
};

constexpr LayoutText layout_text(uint8_t code) {
  LayoutText text{{0, 0, 0, 0}, 0};
  const char mark = (code & 12) == kExclamation ? '!' : (code & 12) == kQuestion ? '?' : '.';
  switch (code & 3) {
    case kComma: text.bytes[text.size++] = ','; break;
    case kMarkAndSpace:
      text.bytes[text.size++] = mark;
      text.bytes[text.size++] = ' ';
      break;
    case kMarkAndParagraph:
      text.bytes[text.size++] = mark;
      text.bytes[text.size++] = '\n';
      text.bytes[text.size++] = '\n';
      break;
    default: break;
  }
  if ((code & 48) == kSpace) text.bytes[text.size++] = ' ';
  if ((code & 48) == kLineBreak) text.bytes[text.size++] = '\n';
  return text;
}

struct LayoutTexts {
  LayoutText of[64];
};

constexpr LayoutTexts make_layout_texts() {
  LayoutTexts texts{};
  for (int code = 0; code < 64; ++code) texts.of[code] = layout_text(static_cast<uint8_t>(code));
  return texts;
}

constexpr LayoutTexts kLayoutTexts = make_layout_texts();

// The most frames a piece takes, and the least a piece is given when there are threads to share:
// fewer frames cost more to hand out and join than they save.
constexpr size_t kMostPieceFrames = 16384;
constexpr size_t kLeastPieceFrames = 8192;
// A piece's text stays within about this, whatever the longest word: a word takes at most its
// length and four bytes of punctuation and separator.
constexpr size_t kMostPieceText = 512 * 1024;
constexpr size_t kPiecesPerThread = 4;
// Bytes read behind the data: a frame is cut from an eight-byte load.
constexpr size_t kDataSlack = 8;
// Room a word's text asks for beyond its length: four bytes of layout, and the 16-byte move.
constexpr size_t kRoomBeyondWord = 24;

struct EncodedPiece {
  size_t first_frame = 0;
  size_t frames = 0;
  std::vector<uint32_t> capitals;  // the piece's words that start with a capital, from its start
  uint32_t style = 0;              // the style state before the piece's first word
  uint32_t end_style = 0;
  // Words from exact_from on are laid out and written by the piece's thread: the first paragraph
  // break of the piece starts its line afresh, whatever the pieces before left. The words before
  // it have their punctuation only, and are finished in order by one thread.
  size_t exact_from = 0;
  int64_t end_length = 0;
  std::unique_ptr<char[]> text;
  size_t text_capacity = 0;
  size_t text_size = 0;
};

// The generator's map of n steps, x -> multiplier x + increment, for the short runs of words
// between two capitals, whose one style draw each is taken in one step.
struct StepMaps {
  uint32_t multiplier[64];
  uint32_t increment[64];
};

constexpr StepMaps make_step_maps() {
  StepMaps maps{};
  maps.multiplier[0] = 1;
  maps.increment[0] = 0;
  for (int n = 1; n < 64; ++n) {
    maps.multiplier[n] = maps.multiplier[n - 1] * 1103515245u;
    maps.increment[n] = maps.increment[n - 1] * 1103515245u + 12345u;
  }
  return maps;
}

constexpr StepMaps kStepMaps = make_step_maps();

inline uint32_t style_after(uint32_t style, size_t steps) {
  if (steps < 64) return kStepMaps.multiplier[steps] * style + kStepMaps.increment[steps];
  return generator_jump(style, steps);
}

}  // namespace

struct ParallelEncoding {
  WorkerPool pool;
  bool pool_started = false;
  const RunState* state = nullptr;
  // The stretch: its data bytes (those held from before first), the bits of the first byte that
  // earlier frames took, and its frames, the last one short when the data ends within it.
  std::vector<unsigned char> data;
  size_t data_size = 0;
  int32_t phase = 0;
  size_t frames = 0;
  int32_t last_bits = 0;   // the data bits of the stretch's last frame
  uint32_t keystream = 0;  // the keystream state before the stretch's first frame
  std::vector<uint32_t> words;   // each frame's word
  std::vector<uint32_t> shapes;  // each word's width on the line, shifted left once, | 1 for a capital
  std::vector<uint8_t> layouts;  // the punctuation of the words a piece's thread cannot finish
  std::vector<EncodedPiece> pieces;
  std::atomic<bool> zero_width{false};  // a word takes no room on the line: one thread lays out all
  std::atomic<size_t> next_piece{0};
};

void ParallelEncodingRelease::operator()(ParallelEncoding* encoding) const {
  if (encoding->pool_started) stop_pool(encoding->pool);
  delete encoding;
}

namespace {

int64_t utf8_characters(const char* text, size_t length) {
  int64_t width = 0;
  for (size_t i = 0; i < length; ++i) width += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return width;
}

// The frame of width bits at the bit `bit` of the data, most significant bit first.
inline uint32_t frame_at(const unsigned char* data, uint64_t bit, int32_t width) {
  uint64_t chunk = load_big_endian_64(data + (bit >> 3)) << (bit & 7);
  return static_cast<uint32_t>(chunk >> (64 - width));
}

// The words of a piece's frames, their shapes, and which of them start with a capital.
template <bool builtin, bool in_characters>
void pick_piece(ParallelEncoding& encoding, EncodedPiece& piece) {
  const RunState& state = *encoding.state;
  const WordList& list = state.dictionary->word_list;
  const int32_t width = state.bits_per_word;
  uint32_t keystream = generator_jump(encoding.keystream, piece.first_frame);
  uint64_t bit = static_cast<uint64_t>(encoding.phase) + static_cast<uint64_t>(piece.first_frame) * static_cast<uint64_t>(width);
  const unsigned char* data = encoding.data.data();
  const size_t end = piece.first_frame + piece.frames;
  // Bits missing after the end of the data enter the last frame as 1-bits; those behind the data
  // are zero bytes, so they need only be set.
  const uint32_t fill = (uint32_t{1} << (width - encoding.last_bits)) - 1;
  piece.capitals.clear();
  bool zero_width = false;
  // The words of 32 frames are found and their entries asked for before any is read, so that the
  // trips to memory overlap.
  constexpr size_t kBatch = 32;
  for (size_t batch = piece.first_frame; batch < end; batch += kBatch) {
    const size_t batch_end = end - batch < kBatch ? end : batch + kBatch;
    for (size_t k = batch; k < batch_end; ++k, bit += static_cast<uint64_t>(width)) {
      uint32_t value = frame_at(data, bit, width);
      if (k + 1 == encoding.frames) value |= fill;
      uint32_t word = remainder_of(value + static_cast<uint32_t>(generator_step(keystream)), state.word_modulus);
      encoding.words[k] = word;
      __builtin_prefetch(entry_of<builtin>(list, word));
    }
    for (size_t k = batch; k < batch_end; ++k) {
      const WordEntry entry = word_of<builtin>(list, encoding.words[k]);
      const uint32_t characters = in_characters ? static_cast<uint32_t>(utf8_characters(entry.text, entry.length)) : entry.length;
      const bool capital = begins_with_capital(entry.text, entry.length);
      encoding.shapes[k] = characters << 1 | (capital ? 1u : 0u);
      if (capital) piece.capitals.push_back(static_cast<uint32_t>(k - piece.first_frame));
      zero_width |= characters == 0;
    }
  }
  if (zero_width) encoding.zero_width.store(true);
}

// The style stream's place before each piece: a word draws once, but a capital three times when
// its first draw says a sentence ends, so only the capitals need a look.
void place_style(RunState& state, ParallelEncoding& encoding) {
  uint32_t style = state.style_state;
  for (EncodedPiece& piece : encoding.pieces) {
    piece.style = style;
    size_t drawn = 0;  // the piece's words whose draws are taken
    for (uint32_t capital : piece.capitals) {
      // The words before the capital and its first draw in one step; the two more draws of a
      // sentence's end are chosen without a branch, which half the capitals would miss.
      style = style_after(style, capital - drawn + 1);
      const uint32_t ended = kStepMaps.multiplier[2] * style + kStepMaps.increment[2];
      style = ((style >> 16) & 1) == 0 ? ended : style;
      drawn = capital + 1;
    }
    style = style_after(style, piece.frames - drawn);
  }
  state.style_state = style;
}

// A word's punctuation, as the single-threaded encoder draws it: before a capital a sentence may
// end (and a paragraph with it), before anything else a comma may stand. Drawn only on a line
// begun, which every line is but after a paragraph's end.
[[gnu::always_inline]] inline uint8_t punctuation_of(uint32_t shape, uint32_t& style) {
  if ((shape & 1) != 0) {
    if ((generator_step(style) & 1) != 0) return 0;
    int pick = (generator_step(style) >> 6) & 15;
    uint8_t mark = pick == 2 ? kExclamation : pick == 6 ? kQuestion : 0;
    return (generator_step(style) & 3) != 0 ? (mark | kMarkAndSpace) : (mark | kMarkAndParagraph);
  }
  return (generator_step(style) & 7) == 7 ? kComma : 0;
}

// The rest of a word's layout from its punctuation and the line: a word that would bring the line
// to line_length characters or more starts a new line; the separating space is not counted.
[[gnu::always_inline]] inline uint8_t place_on_line(uint8_t code, int64_t characters, int64_t limit, int64_t& length) {
  switch (code & 3) {
    case kComma: length += 1; break;
    case kMarkAndSpace: length += 2; break;
    case kMarkAndParagraph: length = 0; break;
    default: break;
  }
  if (length != 0) {
    if (length + characters > limit) {
      code |= kLineBreak;
      length = 0;
    } else {
      code |= kSpace;
      length += 1;
    }
  }
  length += characters;
  return code;
}

// Words up to 16 bytes are copied in one 16-byte move: the word store keeps slack behind its last
// word, as the built-in list's text does, and the buffers written keep kRoomBeyondWord.
[[gnu::always_inline]] inline char* put_unit(char* at, uint8_t code, const WordEntry& entry) {
  const LayoutText& layout = kLayoutTexts.of[code];
  std::memcpy(at, layout.bytes, 4);
  at += layout.size;
  if (entry.length <= 16) {
    std::memcpy(at, entry.text, 16);
  } else {
    std::memcpy(at, entry.text, entry.length);
  }
  return at + entry.length;
}

void grow_piece_text(EncodedPiece& piece, size_t wanted) {
  size_t capacity = piece.text_capacity < 4096 ? 4096 : piece.text_capacity;
  while (capacity < wanted) capacity *= 2;
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (piece.text_size > 0) std::memcpy(bigger.get(), piece.text.get(), piece.text_size);
  piece.text = std::move(bigger);
  piece.text_capacity = capacity;
}

// A piece's layout and text. With the line's length unknown, the words up to the first
// paragraph break get their punctuation only; from there on (from the start when the length is
// known) each word is laid out and written into the piece's own text.
template <bool builtin>
void lay_out_piece(ParallelEncoding& encoding, EncodedPiece& piece, bool length_known, int64_t length) {
  const RunState& state = *encoding.state;
  const WordList& list = state.dictionary->word_list;
  const int64_t limit = state.line_length - 1;
  uint32_t style = piece.style;
  const size_t first = piece.first_frame, end = piece.first_frame + piece.frames;
  size_t k = first;
  int paragraph = -1;  // the punctuation of the first paragraph break, drawn already
  if (!length_known) {
    for (; k < end; ++k) {
      uint8_t code = punctuation_of(encoding.shapes[k], style);
      if ((code & 3) == kMarkAndParagraph) {
        paragraph = code;
        break;
      }
      encoding.layouts[k] = code;
    }
  }
  piece.exact_from = k - first;
  piece.text_size = 0;
  char* at = piece.text.get();
  char* room_end = at + piece.text_capacity;
  for (; k < end; ++k) {
    const uint32_t shape = encoding.shapes[k];
    uint8_t code = paragraph >= 0 ? static_cast<uint8_t>(paragraph) : length != 0 ? punctuation_of(shape, style) : 0;
    paragraph = -1;
    code = place_on_line(code, shape >> 1, limit, length);
    const WordEntry entry = word_of<builtin>(list, encoding.words[k]);
    if (static_cast<size_t>(room_end - at) < entry.length + kRoomBeyondWord) {
      piece.text_size = static_cast<size_t>(at - piece.text.get());
      grow_piece_text(piece, piece.text_size + (end - k) * 12 + entry.length + kRoomBeyondWord);
      at = piece.text.get() + piece.text_size;
      room_end = piece.text.get() + piece.text_capacity;
    }
    at = put_unit(at, code, entry);
  }
  piece.text_size = static_cast<size_t>(at - piece.text.get());
  piece.end_style = style;
  piece.end_length = length;
}

// The words before a piece's first paragraph break, in order, on the line the pieces before left.
template <bool builtin>
void finish_piece_start(RunState& state, const ParallelEncoding& encoding, const EncodedPiece& piece, int64_t& length) {
  const WordList& list = state.dictionary->word_list;
  const int64_t limit = state.line_length - 1;
  OutputStream& out = state.output;
  for (size_t k = piece.first_frame; k < piece.first_frame + piece.exact_from; ++k) {
    const WordEntry entry = word_of<builtin>(list, encoding.words[k]);
    uint8_t code = place_on_line(encoding.layouts[k], encoding.shapes[k] >> 1, limit, length);
    char* start = output_room(out, entry.length + kRoomBeyondWord);
    out.used += static_cast<size_t>(put_unit(start, code, entry) - start);
  }
}

// A piece's own text goes on after what the output block holds, handed on from where it is when
// the output goes to a callback.
void hand_on_piece(OutputStream& out, const EncodedPiece& piece) {
  if (out.sink == nullptr || piece.text_size < kStreamBlockSize / 4) {
    write_output(out, piece.text.get(), piece.text_size);
    return;
  }
  if (!flush_output(out)) return;
  out.error = out.sink(out.sink_context, piece.text.get(), piece.text_size);
}

enum class Stage { Pick, LayOut };

struct StageJob {
  ParallelEncoding* encoding;
  Stage stage;
  bool builtin;
  bool in_characters;
};

void run_piece(const StageJob& job, EncodedPiece& piece) {
  ParallelEncoding& encoding = *job.encoding;
  if (job.stage == Stage::LayOut) {
    if (job.builtin) lay_out_piece<true>(encoding, piece, false, 0);
    else lay_out_piece<false>(encoding, piece, false, 0);
  } else if (job.builtin) {
    if (job.in_characters) pick_piece<true, true>(encoding, piece);
    else pick_piece<true, false>(encoding, piece);
  } else {
    if (job.in_characters) pick_piece<false, true>(encoding, piece);
    else pick_piece<false, false>(encoding, piece);
  }
}

// A thread takes pieces one after the other until none is left; there are more pieces than
// threads, so that a thread the machine sets aside for a while holds up one piece, not a share.
void take_pieces(void* context, int) {
  const StageJob& job = *static_cast<const StageJob*>(context);
  ParallelEncoding& encoding = *job.encoding;
  for (size_t i; (i = encoding.next_piece.fetch_add(1)) < encoding.pieces.size();) run_piece(job, encoding.pieces[i]);
}

void run_stage(RunState& state, ParallelEncoding& encoding, Stage stage, bool threaded) {
  StageJob job{&encoding, stage, state.dictionary->word_list.builtin != nullptr, state.dictionary->reader.utf8_text};
  encoding.next_piece.store(0);
  if (threaded) {
    run_on_pool(encoding.pool, take_pieces, &job);
  } else {
    take_pieces(&job, 0);
  }
}

size_t piece_frames(const RunState& state) {
  size_t most = kMostPieceText / (static_cast<size_t>(state.dictionary->longest_word) + 4);
  if (most > kMostPieceFrames) most = kMostPieceFrames;
  return most < 8 ? 8 : most;
}

// Cuts the stretch's frames into pieces: as few as the most a piece takes allows when there are no
// threads to share them, else four for each thread, of kLeastPieceFrames frames or more.
bool cut_stretch(RunState& state, ParallelEncoding& encoding, int threads) {
  const size_t most = piece_frames(state);
  size_t count = (encoding.frames + most - 1) / most;
  bool threaded = threads >= 2 && encoding.frames >= 2 * kLeastPieceFrames;
  if (threaded) {
    const size_t shares = encoding.frames / kLeastPieceFrames;
    size_t wanted = kPiecesPerThread * static_cast<size_t>(threads);
    if (wanted > shares) wanted = shares;
    if (count < wanted) count = wanted;
  }
  if (count == 0) count = 1;
  if (encoding.pieces.size() < count) encoding.pieces.resize(count);
  while (encoding.pieces.size() > count) encoding.pieces.pop_back();
  for (size_t i = 0; i < count; ++i) {
    encoding.pieces[i].first_frame = encoding.frames * i / count;
    encoding.pieces[i].frames = encoding.frames * (i + 1) / count - encoding.pieces[i].first_frame;
  }
  return threaded;
}

bool start_threads(ParallelEncoding& encoding, int threads) {
  if (!encoding.pool_started) {
    start_pool(encoding.pool, threads - 1);
    encoding.pool_started = true;
  }
  return !encoding.pool.threads.empty();
}

// The memory the pieces can need is taken by the caller's thread, where a failure to get it is
// caught and reported: a piece's capitals, and its text, of at most its words' longest and four
// bytes each. Only what is written becomes resident.
void make_room_for_pieces(const RunState& state, ParallelEncoding& encoding) {
  const size_t most_unit = static_cast<size_t>(state.dictionary->longest_word) + 4;
  for (EncodedPiece& piece : encoding.pieces) {
    piece.capitals.reserve(piece.frames);
    piece.text_size = 0;
    const size_t most_text = piece.frames * most_unit + kRoomBeyondWord;
    if (piece.text_capacity < most_text) grow_piece_text(piece, most_text);
  }
}

void place_decoy_once(RunState& state, ParallelEncoderProgress& progress) {
  if (progress.begun) return;
  CoverLine line{state.output, 0};
  place_decoy(state, line, progress.clock_seconds);
  progress.line_length = line.length;
  progress.begun = true;
}

// Every piece laid out by one thread, in order, each from where the one before left the style
// stream and the line: for a list with a word that takes no room on the line, where the style
// stream's draws would depend on the line.
template <bool builtin>
void lay_out_in_order(RunState& state, ParallelEncoding& encoding, int64_t& length) {
  uint32_t style = state.style_state;
  for (EncodedPiece& piece : encoding.pieces) {
    piece.style = style;
    lay_out_piece<builtin>(encoding, piece, true, length);
    style = piece.end_style;
    length = piece.end_length;
    hand_on_piece(state.output, piece);
  }
  state.style_state = style;
}

template <bool builtin>
void join_pieces(RunState& state, ParallelEncoding& encoding, int64_t& length) {
  for (const EncodedPiece& piece : encoding.pieces) {
    finish_piece_start<builtin>(state, encoding, piece, length);
    if (piece.exact_from == piece.frames) continue;
    length = piece.end_length;
    hand_on_piece(state.output, piece);
  }
}

// Encodes the frames of the stretch now in encoding.data: every whole one, and at the end of the
// data the short last one.
void encode_stretch(RunState& state, ParallelEncoderProgress& progress, bool at_end) {
  ParallelEncoding& encoding = *progress.encoding;
  const int32_t width = state.bits_per_word;
  const uint64_t bits = 8 * static_cast<uint64_t>(encoding.data_size) - static_cast<uint64_t>(encoding.phase);
  encoding.frames = static_cast<size_t>(bits / static_cast<uint64_t>(width));
  encoding.last_bits = width;
  const int32_t rest = static_cast<int32_t>(bits % static_cast<uint64_t>(width));
  if (at_end && rest > 0) {
    encoding.frames++;
    encoding.last_bits = rest;
  }
  // What the frames leave unfinished waits for the next feed.
  const uint64_t next_bit = static_cast<uint64_t>(encoding.phase) + static_cast<uint64_t>(encoding.frames) * static_cast<uint64_t>(width);
  const size_t next_byte = static_cast<size_t>(next_bit >> 3);
  progress.held_size = at_end ? 0 : encoding.data_size - next_byte;
  progress.held_phase = static_cast<int32_t>(next_bit & 7);
  if (progress.held_size > 0) std::memcpy(progress.held, encoding.data.data() + next_byte, progress.held_size);
  state.bits.bit_count += static_cast<int64_t>(bits) - (at_end ? 0 : rest);
  if (encoding.frames == 0) return;

  place_decoy_once(state, progress);
  encoding.state = &state;
  encoding.keystream = state.keystream_state;
  if (encoding.words.size() < encoding.frames) {
    encoding.words.resize(encoding.frames);
    encoding.shapes.resize(encoding.frames);
    encoding.layouts.resize(encoding.frames);
  }
  const int threads = resolve_thread_count(state.threads);
  bool threaded = cut_stretch(state, encoding, threads) && start_threads(encoding, threads);
  encoding.zero_width.store(false);
  make_room_for_pieces(state, encoding);
  run_stage(state, encoding, Stage::Pick, threaded);
  state.keystream_state = generator_jump(encoding.keystream, encoding.frames);
  progress.count_value = encoding.last_bits;
  const bool builtin = state.dictionary->word_list.builtin != nullptr;
  if (encoding.zero_width.load()) {
    if (builtin) lay_out_in_order<true>(state, encoding, progress.line_length);
    else lay_out_in_order<false>(state, encoding, progress.line_length);
    return;
  }
  place_style(state, encoding);
  run_stage(state, encoding, Stage::LayOut, threaded);
  if (builtin) join_pieces<true>(state, encoding, progress.line_length);
  else join_pieces<false>(state, encoding, progress.line_length);
}

// The most data bytes a stretch takes: its pieces' frames, four pieces a thread.
size_t stretch_bytes(const RunState& state) {
  size_t threads = static_cast<size_t>(resolve_thread_count(state.threads));
  size_t frames = piece_frames(state) * kPiecesPerThread * threads;
  return frames * static_cast<size_t>(state.bits_per_word) / 8 + 8;
}

int report_write_failure(RunState& state) {
  if (state.output.error == 0) return kStatusOk;
  return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
}

// Fills the stretch with the bytes held from before and as many fed bytes as fit; returns how
// many of those it took.
size_t fill_stretch(ParallelEncoding& encoding, const ParallelEncoderProgress& progress, const unsigned char* bytes,
                    size_t size, size_t most) {
  size_t take = size < most - progress.held_size ? size : most - progress.held_size;
  const size_t data_size = progress.held_size + take;
  if (encoding.data.size() < data_size + kDataSlack) encoding.data.resize(data_size + kDataSlack);
  if (progress.held_size > 0) std::memcpy(encoding.data.data(), progress.held, progress.held_size);
  if (take > 0) std::memcpy(encoding.data.data() + progress.held_size, bytes, take);
  std::memset(encoding.data.data() + data_size, 0, kDataSlack);
  encoding.data_size = data_size;
  encoding.phase = progress.held_phase;
  return take;
}

void make_encoding(ParallelEncoderProgress& progress) {
  if (!progress.encoding) progress.encoding.reset(new ParallelEncoding);
}

}  // namespace

void start_parallel_encoder(ParallelEncoderProgress& progress, uint32_t clock_seconds) {
  progress.clock_seconds = clock_seconds;
  progress.begun = false;
  progress.line_length = 0;
  progress.count_value = 0;
  progress.held_size = 0;
  progress.held_phase = 0;
  progress.bytes_alone = 0;
  progress.taken_over = false;
}

void take_over_encoder(RunState& state, EncoderProgress& alone, ParallelEncoderProgress& progress) {
  progress.begun = alone.holding;  // the decoy is placed with the first batch picked
  progress.held_size = hand_over_encoder(state, alone, progress.held, progress.held_phase);
  progress.line_length = alone.line_length;
  progress.count_value = alone.count_value;
  progress.taken_over = true;
}

int parallel_encode_fed(RunState& state, ParallelEncoderProgress& progress, const unsigned char* bytes, size_t size) {
  make_encoding(progress);
  while (size > 0 && state.output.error == 0) {
    size_t taken = fill_stretch(*progress.encoding, progress, bytes, size, stretch_bytes(state));
    bytes += taken;
    size -= taken;
    state.bits.byte_count += static_cast<int64_t>(taken);
    encode_stretch(state, progress, false);
  }
  return report_write_failure(state);
}

int finish_parallel_encoder(RunState& state, ParallelEncoderProgress& progress) {
  make_encoding(progress);
  fill_stretch(*progress.encoding, progress, nullptr, 0, stretch_bytes(state));
  encode_stretch(state, progress, true);
  place_decoy_once(state, progress);
  int status = report_write_failure(state);
  if (status != kStatusOk) return status;
  const int32_t count_value = progress.count_value;
  CoverLine line{state.output, progress.line_length};
  if (state.verbose) warn(state, "%d bits of data in last %d bit frame.\n", count_value, state.bits_per_word);
  uint32_t word = remainder_of(static_cast<uint32_t>(count_value) + static_cast<uint32_t>(keystream_next(state)), state.word_modulus);
  place_word(state, line, word_at(state.dictionary->word_list, word));
  write_output(state.output, ".\n", 2);
  progress.line_length = 0;
  if (state.verbose)
    warn(state, "Output: %lld bits, %lld bytes.\n", static_cast<long long>(state.bits.bit_count),
         static_cast<long long>(state.bits.byte_count));
  return report_write_failure(state);
}

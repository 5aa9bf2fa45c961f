// Decoding a long run of words on several threads. A word's value needs only its own text and
// the keystream value of its place, which a jump of the generator reaches at once, and its frame
// goes to the bits of its place; so once each piece's words are counted, the pieces can be
// decoded apart and joined, the bytes of their seams put together.
#include "cover/parallel_decoder.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "bits/bit_writer.h"
#include "common/platform.h"
#include "cover/decoder.h"
#include "cover/delimiters.h"
#include "cover/worker_pool.h"
#include "cover/word_run.h"
#include "cover/word_scan.h"
#include "random/generators.h"

struct PieceCount {
  int64_t words = 0;
  int64_t line_feeds = 0;
};

struct ParallelDecoding {
  WorkerPool pool;
  std::vector<size_t> cuts;  // piece i is text[cuts[i], cuts[i + 1])
  std::vector<PieceCount> counts;
  std::atomic<int> next_count{0};   // the next piece a thread takes to count
  std::atomic<int> counted{0};      // pieces whose words are counted
  std::atomic<int> next_decode{0};  // the next piece a thread takes to decode
  std::vector<WordPiece> pieces;
  // Each piece's decoded bytes: made by the caller's thread, where a failure to get memory is
  // caught, as large as the piece's words can need; only what is written becomes resident.
  std::vector<std::unique_ptr<char[]>> outputs;
  std::vector<size_t> output_sizes;
  RunState* state = nullptr;
  const unsigned char* text = nullptr;
  // Where the run starts: the keystream, the values held and the bits of the last byte begun.
  uint32_t keystream = 0;
  int64_t held_values = 0;
  int32_t bit_position = 0;
};

namespace {

bool word_byte(unsigned char byte) { return kCoverByteClass[byte] == CoverByte::Word; }

constexpr size_t kPiecesPerThread = 4;

// The bits set in a 64-bit number, without the population count instruction the base set lacks.
int64_t bits_set(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int64_t>((x * 0x0101010101010101ull) >> 56);
}

// The words that start in text[from, to), where no word runs in across from.
int64_t count_words(const unsigned char* text, size_t from, size_t to) {
  int64_t words = 0;
  uint64_t stop_before = 1;  // the byte before from ends no word
  for (size_t base = from; base < to; base += 64) {
    uint64_t stops = uint64_t{word_stop_bits(text + base)} | (uint64_t{word_stop_bits(text + base + 16)} << 16) |
                     (uint64_t{word_stop_bits(text + base + 32)} << 32) | (uint64_t{word_stop_bits(text + base + 48)} << 48);
    uint64_t starts = ~stops & ((stops << 1) | stop_before);
    if (to - base < 64) starts &= (uint64_t{1} << (to - base)) - 1;
    words += bits_set(starts);
    stop_before = stops >> 63;
  }
  return words;
}

// A thread takes pieces to count, one after the other, until none is left; once every piece's
// words are counted it takes pieces to decode, each from where the words before it leave the
// keystream and the bits. There are more pieces than threads, so that a thread the machine sets
// aside for a while holds up one piece and not a share of the block. The threads wait for each
// other by spinning on a counter, since a sleep and a wake-up cost about as much as a piece.
void count_piece(ParallelDecoding& decoding, size_t piece_number) {
  size_t from = decoding.cuts[piece_number], to = decoding.cuts[piece_number + 1];
  PieceCount& count = decoding.counts[piece_number];
  if (count_words_and_line_feeds(decoding.text, from, to, count.words, count.line_feeds)) return;
  count.words = count_words(decoding.text, from, to);
  count.line_feeds = count_line_feeds(decoding.text, from, to);
}

void decode_counted_piece(ParallelDecoding& decoding, size_t piece_number) {
  int64_t words_before = 0;
  for (size_t i = 0; i < piece_number; ++i) words_before += decoding.counts[i].words;
  const RunState& state = *decoding.state;
  WordPiece& piece = decoding.pieces[piece_number];
  piece.keystream = generator_jump(decoding.keystream, static_cast<uint64_t>(words_before));
  piece.phase = static_cast<int32_t>((decoding.bit_position + (decoding.held_values + words_before) * state.bits_per_word) % 8);
  piece.output = decoding.outputs[piece_number].get();
  piece.room = decoding.output_sizes[piece_number];
  decode_piece(*decoding.state, decoding.text, decoding.cuts[piece_number], decoding.cuts[piece_number + 1], piece);
}

void count_and_decode_pieces(void* context, int) {
  ParallelDecoding& decoding = *static_cast<ParallelDecoding*>(context);
  const int pieces = static_cast<int>(decoding.cuts.size()) - 1;
  for (int i; (i = decoding.next_count.fetch_add(1)) < pieces;) {
    count_piece(decoding, static_cast<size_t>(i));
    decoding.counted.fetch_add(1, std::memory_order_acq_rel);
  }
  while (decoding.counted.load(std::memory_order_acquire) < pieces) std::this_thread::yield();
  for (int i; (i = decoding.next_decode.fetch_add(1)) < pieces;) decode_counted_piece(decoding, static_cast<size_t>(i));
}

// The pieces' seams fall behind a byte that ends no word, so that no word is cut.
void cut_run(ParallelDecoding& decoding, const unsigned char* text, size_t at, size_t stop, int pieces) {
  decoding.cuts.assign(1, at);
  for (int i = 1; i < pieces; ++i) {
    size_t cut = at + (stop - at) / static_cast<size_t>(pieces) * static_cast<size_t>(i);
    if (cut < decoding.cuts.back()) cut = decoding.cuts.back();
    while (cut > at && cut < stop && word_byte(text[cut - 1])) ++cut;
    decoding.cuts.push_back(cut);
  }
  decoding.cuts.push_back(stop);
}

// Hands the piece's whole bytes to the output block, which is handed on at the frames where the
// bit writer would hand it on (when a frame that completes a byte finds fewer than eight bytes of
// room), so that a write callback sees the same writes as from one thread.
void write_piece_bytes(RunState& state, const WordPiece& piece, const char* bytes) {
  OutputStream& out = state.output;
  const int64_t width = state.bits_per_word;
  size_t written = 0;
  int64_t frame = 1;  // the next frame whose room is to be judged
  while (written < piece.bytes) {
    // The block is grown whole first: it is handed on only at kStreamBlockSize, as from one thread.
    if (out.capacity < kStreamBlockSize) output_room(out, kStreamBlockSize - out.used);
    char* block = output_room(out, 0) - out.used;
    // Bytes of the piece complete before frame j: (phase + (j - 1) width) / 8.
    size_t room_left = out.used >= kStreamBlockSize - 7 ? 0 : kStreamBlockSize - 7 - out.used;
    uint64_t target = written + room_left;  // complete bytes at which the block is full
    int64_t before = static_cast<int64_t>((8 * target > static_cast<uint64_t>(piece.phase)
                                                ? (8 * target - static_cast<uint64_t>(piece.phase) + static_cast<uint64_t>(width) - 1) / static_cast<uint64_t>(width)
                                                : 0));
    if (before + 1 > frame) frame = before + 1;
    auto complete = [&](int64_t frames) { return static_cast<size_t>((piece.phase + frames * width) / 8); };
    while (frame <= piece.frames && complete(frame) == complete(frame - 1)) ++frame;
    if (frame > piece.frames) {
      std::memcpy(block + out.used, bytes + written, piece.bytes - written);
      out.used += piece.bytes - written;
      return;
    }
    size_t upto = complete(frame - 1);
    std::memcpy(block + out.used, bytes + written, upto - written);
    out.used += upto - written;
    written = upto;
    flush_output(out);
    out.used = 0;
  }
}

// Joins a piece decoded apart: first the values held before it are written, as its first words
// would have written them, then its own frames, the bits that the pieces before left in the last
// byte begun put into its first byte.
void join_piece(RunState& state, WordPiece& piece, char* bytes) {
  if (piece.values == 0) return;
  if (state.pending_frame != -1) write_frame(state, state.pending_frame);
  if (piece.values == 1) {
    state.pending_frame = state.last_value;
    state.last_value = piece.last;
    state.words_looked_up += 1;
    return;
  }
  if (state.last_value != -1) write_frame(state, state.last_value);
  BitFields& bits = state.bits;
  const int32_t phase = piece.phase;
  uint64_t lead = bits.bit_buffer & ((uint64_t{1} << phase) - 1);
  if (piece.bytes > 0) {
    bytes[0] = static_cast<char>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(lead << (8 - phase)));
    write_piece_bytes(state, piece, bytes);
    bits.bit_buffer = piece.bits;
  } else {
    bits.bit_buffer = (lead << (piece.held - phase)) | (piece.bits & ((uint64_t{1} << piece.held) - 1));
  }
  bits.bit_position = piece.held;
  bits.bit_count += piece.frames * state.bits_per_word;
  bits.byte_count += static_cast<int64_t>(piece.bytes);
  state.pending_frame = piece.pending;
  state.last_value = piece.last;
  state.words_looked_up += piece.values;
}

}  // namespace

void ParallelDecodingRelease::operator()(ParallelDecoding* decoding) const {
  stop_pool(decoding->pool);
  delete decoding;
}

int resolve_thread_count(int threads) {
  if (threads > 0) return threads;
  return static_cast<int>(usable_cores());
}

namespace {

// While words are watched (the first data words, a failure that waits, a run of capitals) they
// take the general path one after the other: the run's start is decoded by one thread, a little
// at a time, until watching ends, so that the pieces never meet a watched word.
constexpr size_t kWatchedStretchBytes = 512;

size_t decode_watched_start(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status) {
  status = kStatusOk;
  while (state.watch_words && status == kStatusOk && at < stop) {
    size_t cut = stop - at > kWatchedStretchBytes ? at + kWatchedStretchBytes : stop;
    // The stretch ends behind a byte that ends no word, so that no word is cut.
    while (cut < stop && word_byte(text[cut - 1])) ++cut;
    at = decode_word_run(state, scan, text, at, cut, status);
    // A word that the run's end cuts is the caller's.
    if (cut == stop) break;
  }
  return at;
}

}  // namespace

size_t decode_parallel_run(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status) {
  int threads = resolve_thread_count(state.threads);
  if (threads >= 2 && state.watch_words) {
    at = decode_watched_start(state, scan, text, at, stop, status);
    if (status != kStatusOk || state.watch_words) return at;
  }
  size_t most = (stop - at) / kParallelPieceBytes;
  if (threads < 2 || most < 2) return decode_word_run(state, scan, text, at, stop, status);
  if (!scan.parallel) {
    scan.parallel.reset(new ParallelDecoding);
    start_pool(scan.parallel->pool, threads - 1);
  }
  if (scan.parallel->pool.threads.empty()) return decode_word_run(state, scan, text, at, stop, status);
  const size_t wanted = kPiecesPerThread * (scan.parallel->pool.threads.size() + 1);
  int pieces = static_cast<int>(most < wanted ? most : wanted);

  ParallelDecoding& decoding = *scan.parallel;
  decoding.state = &state;
  decoding.text = text;
  // The word that the run's end cuts is the caller's, as in the single-threaded loop: the pieces
  // share out what stands before it.
  size_t resume = stop;
  while (resume > at && word_byte(text[resume - 1])) --resume;
  cut_run(decoding, text, at, resume, pieces);

  decoding.keystream = state.keystream_state;
  decoding.held_values = (state.pending_frame != -1) + (state.last_value != -1);
  decoding.bit_position = state.bits.bit_position;
  decoding.counts.assign(static_cast<size_t>(pieces), PieceCount{});
  decoding.pieces.assign(static_cast<size_t>(pieces), WordPiece{});
  decoding.outputs.resize(static_cast<size_t>(pieces));
  decoding.output_sizes.resize(static_cast<size_t>(pieces), 0);
  for (size_t i = 0; i < static_cast<size_t>(pieces); ++i) {
    // A word and the byte that ends it take two bytes at least; a frame, bits_per_word bits.
    uint64_t most_words = (decoding.cuts[i + 1] - decoding.cuts[i]) / 2 + 1;
    size_t room = static_cast<size_t>((7 + most_words * static_cast<uint64_t>(state.bits_per_word)) / 8) + 16;
    if (decoding.output_sizes[i] < room) {
      decoding.outputs[i].reset(new char[room]);
      decoding.output_sizes[i] = room;
    }
  }
  decoding.next_count.store(0);
  decoding.counted.store(0);
  decoding.next_decode.store(0);
  run_on_pool(decoding.pool, count_and_decode_pieces, &decoding);
  const uint32_t keystream = decoding.keystream;
  int64_t words_before = 0;
  for (const PieceCount& count : decoding.counts) words_before += count.words;

  const bool mark_at_start = scan.mark_before;
  int64_t line = scan.line;
  int64_t words_joined = 0;
  for (size_t i = 0; i < static_cast<size_t>(pieces); ++i) {
    WordPiece& piece = decoding.pieces[i];
    if (!piece.whole) {
      // A word the hot loop does not read itself: one thread goes on from the piece's start,
      // with the state the pieces before leave, and reads, reports and fails as it would have.
      note_words_decoded_apart(state, text, at, decoding.cuts[i], mark_at_start, words_joined, line);
      state.keystream_state = piece.keystream;
      scan.line = line;
      scan.mark_before = sentence_mark_before(text, at, decoding.cuts[i], mark_at_start);
      return decode_word_run(state, scan, text, decoding.cuts[i], stop, status);
    }
    join_piece(state, piece, decoding.outputs[i].get());
    line += decoding.counts[i].line_feeds;
    words_joined += decoding.counts[i].words;
  }
  note_words_decoded_apart(state, text, at, resume, mark_at_start, words_joined, line);
  state.keystream_state = generator_jump(keystream, static_cast<uint64_t>(words_before));
  status = kStatusOk;
  scan.line = line;
  scan.mark_before = sentence_mark_before(text, at, resume, mark_at_start);
  return resume;
}

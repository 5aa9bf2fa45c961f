// The decoder's hot loop. Words are found with masks of word starts and ends over 64 bytes kept
// across words, looked up 32 at a time (their table entries asked for ahead), and their frames
// leave four bytes at a store. Anything out of the ordinary goes to the general word path.
#include "cover/word_run.h"

#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bits/bit_writer.h"
#include "common/byte_order.h"
#include "cover/delimiters.h"
#include "cover/word_scan.h"
#include "dictionary/word_check.h"
#include "dictionary/word_index.h"

namespace {

constexpr int kRunBatch = 32;

struct RunWord {
  uint32_t start;
  uint32_t length;
  uint32_t check;
};

// The run's share of the RunState, in locals while plain words pass; written back before anything
// else reads the state.
struct RunRegisters {
  uint32_t keystream;
  int32_t pending;
  int32_t last;
  uint64_t bits;      // the bits not yet stored, in the low `held` bits
  int32_t held;
  char* block;        // the output stream's block
  char* guard;        // below it, a frame cannot fill the block
  char* out;          // where the next four bytes go
  char* out_begin;    // where out stood at the last read
  int64_t looked_up;
  // Frames gathered since the last write-back: the words looked up since, but for the few that
  // found no value held before them (the text's first two), counted apart so that the loop
  // keeps one count.
  int64_t looked_up_at_read;
  int64_t unframed;
};

// Counts line feeds as far as they are asked for, so that a word's line costs nothing until a
// message needs it, and the whole run's count is made once.
struct LineCount {
  size_t position;
  int64_t line;
};

int64_t line_at(const unsigned char* text, LineCount& count, size_t position) {
  size_t at = count.position;
  int64_t feeds = 0;
#if defined(__SSE2__)
  // Each lane counts its line feeds (a compare gives -1) for up to 255 steps; a sum of absolute
  // differences then adds the lanes up. The machine's population count is not in the base set.
  const __m128i feed = _mm_set1_epi8('\n');
  auto feeds_in = [&](size_t from) { return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)), feed); };
  while (at + 16 <= position) {
    __m128i lanes = _mm_setzero_si128();
    // 64 bytes a step while they last, so that the loop's own work is shared by four loads.
    int step = 0;
    for (; step < 252 && at + 64 <= position; step += 4, at += 64) {
      __m128i pair = _mm_add_epi8(feeds_in(at), feeds_in(at + 16));
      lanes = _mm_sub_epi8(lanes, _mm_add_epi8(pair, _mm_add_epi8(feeds_in(at + 32), feeds_in(at + 48))));
    }
    for (; step < 255 && at + 16 <= position; ++step, at += 16) lanes = _mm_sub_epi8(lanes, feeds_in(at));
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    feeds += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; at < position; ++at) feeds += text[at] == '\n';
  count.position = position;
  count.line += feeds;
  return count.line;
}

// Whether a full stop, question or exclamation mark stands between the last word before `position`
// and `position`; from the run's start, the scan's own flag goes on.
bool mark_before(const unsigned char* text, size_t run_start, size_t position, bool mark_at_start) {
  for (size_t at = position; at > run_start; --at) {
    unsigned char byte = text[at - 1];
    if (kCoverByteClass[byte] == CoverByte::Word) return false;
    if (byte == '.' || byte == '?' || byte == '!') return true;
  }
  return mark_at_start;
}

uint64_t stop_mask(const unsigned char* at) {
  return uint64_t{word_stop_bits(at)} | (uint64_t{word_stop_bits(at + 16)} << 16) |
         (uint64_t{word_stop_bits(at + 32)} << 32) | (uint64_t{word_stop_bits(at + 48)} << 48);
}

void read_registers(RunState& state, RunRegisters& r) {
  r.keystream = state.keystream_state;
  r.pending = state.pending_frame;
  r.last = state.last_value;
  r.bits = state.bits.bit_buffer;
  r.held = state.bits.bit_position;
  // The stores stay within the block and its slack: a frame is gathered only while fewer than
  // eight bytes from the block's end are taken, as the bit writer asks for room.
  // A run's output block starts small and grows towards kStreamBlockSize: the guard stands below
  // the block's present end, and a block not yet grown whole grows there instead of being handed on.
  if (state.output.capacity == 0) output_room(state.output, 16);
  r.block = state.output.block.get();
  r.out = r.out_begin = r.block + state.output.used;
  r.guard = r.block + (state.output.capacity - 16);
  r.looked_up = r.looked_up_at_read = state.words_looked_up;
  r.unframed = 0;
}

void store_whole_bytes(RunRegisters& r);

int64_t frames_gathered(const RunRegisters& r) { return r.looked_up - r.looked_up_at_read - r.unframed; }

void write_registers(RunState& state, RunRegisters& r) {
  // Whole bytes leave; 0 to 7 bits stay in the buffer, as the bit writer keeps them.
  store_whole_bytes(r);
  state.output.used = static_cast<size_t>(r.out - r.block);
  state.bits.byte_count += r.out - r.out_begin;
  state.bits.bit_count += frames_gathered(r) * state.bits_per_word;
  state.bits.bit_buffer = r.bits;
  state.bits.bit_position = r.held;
  state.keystream_state = r.keystream;
  state.pending_frame = r.pending;
  state.last_value = r.last;
  state.words_looked_up = r.looked_up;
}

// Whether a stored text is the word, for a word of up to sixteen bytes: two loads each side and
// no branch on the length. The stored text must end in `end` ('\n' in the built-in list, a zero
// elsewhere) and have sixteen readable bytes, as both stores keep; the word, eight past its end.
inline bool same_short_text(const char* text, const char* word, uint32_t n, char end) {
  const FirstPieces& kept = kFirstPieces[n];
  uint64_t first = (load_little_endian_64(text) ^ load_little_endian_64(word)) & kept.first;
  uint64_t second = (load_little_endian_64(text + 8) ^ load_little_endian_64(word + 8)) & kept.second;
  return ((first | second) == 0) & (text[n] == end);
}

// What a run reads of the lookup table for every word, taken out of the index once a batch, so
// that the stores of frames (which may alias anything) do not make the loop read them anew.
template <bool builtin>
struct RunTable;

template <>
struct RunTable<true> {
  const uint64_t* lookup;
  size_t mask;
  const char* text;
};

template <>
struct RunTable<false> {
  const LookupEntry* lookup;
  size_t mask;
};

template <bool builtin>
RunTable<builtin> run_table(const WordIndex& index) {
  if constexpr (builtin) {
    return RunTable<true>{index.builtin->lookup, index.builtin->lookup_size - size_t{1}, index.builtin->text};
  } else {
    return RunTable<false>{index.lookup, index.lookup_mask};
  }
}

// Asks for a word's home entry as soon as its check is known, so that the entry is in the cache
// when the batch is looked up. (Asking for the entry's text too, a few words on, cost more
// instructions than it saved in time.)
inline void ask_for_entry(const RunTable<true>& table, uint32_t check) { __builtin_prefetch(table.lookup + (check & table.mask)); }
inline void ask_for_entry(const RunTable<false>& table, uint32_t check) { __builtin_prefetch(table.lookup + (check & table.mask)); }

// Most words stand in one of the first four entries from their home: those four are read at once
// and the one whose check agrees is compared, so that no branch hangs on how far the word stands
// from its home. The others, and the few homes whose four entries wrap round the table's end,
// take the probe loop. An entry with the word's text is the word's, wherever it stands, so a free
// entry among the four changes nothing.
inline int32_t find_run_word(const RunTable<true>& table, const WordIndex& index, const char* word, uint32_t n, uint32_t check) {
  size_t home = check & table.mask;
  if (home <= table.mask - 3 && n <= 16) [[likely]] {
    const uint64_t* at = table.lookup + home;
    // An entry whose top bits are the check's: its xor with the check's part is below them.
    const uint64_t wanted = builtin_check_part(check);
    constexpr uint64_t kBelowCheck = uint64_t{1} << (kBuiltinStartBits + kBuiltinIndexBits);
    uint64_t e0 = at[0], e1 = at[1], e2 = at[2], e3 = at[3];
    uint64_t entry = (e3 ^ wanted) < kBelowCheck ? e3 : 0;
    entry = (e2 ^ wanted) < kBelowCheck ? e2 : entry;
    entry = (e1 ^ wanted) < kBelowCheck ? e1 : entry;
    entry = (e0 ^ wanted) < kBelowCheck ? e0 : entry;
    if (!builtin_entry_free(entry) && same_short_text(table.text + builtin_entry_start(entry), word, n, '\n')) [[likely]]
      return builtin_entry_index(entry);
  }
  return find_probed_padded_word(index, std::string_view(word, n), WordProbe{check});
}

inline int32_t find_run_word(const RunTable<false>& table, const WordIndex& index, const char* word, uint32_t n, uint32_t check) {
  size_t home = check & table.mask;
  // A stored text of fifteen bytes or less has its zero within the sixteen bytes read.
  if (home <= table.mask - 3 && n <= 15) [[likely]] {
    const LookupEntry* at = table.lookup + home;
    const LookupEntry* entry = at[3].check == check ? &at[3] : nullptr;
    entry = at[2].check == check ? &at[2] : entry;
    entry = at[1].check == check ? &at[1] : entry;
    entry = at[0].check == check ? &at[0] : entry;
    if (entry != nullptr && entry->text != nullptr && same_short_text(entry->text, word, n, '\0')) [[likely]]
      return entry->index;
  }
  return find_probed_padded_word(index, std::string_view(word, n), WordProbe{check});
}

constexpr size_t kNoWord = ~size_t{0};

struct RunText {
  const unsigned char* text;
  size_t start;       // where the run began
  bool start_mark;    // the scan's sentence mark there
  LineCount lines;
  size_t last_word = kNoWord;  // the start of the last word of the batches before
  int64_t words = 0;           // the words of those batches
};

// A word the loop does not read itself: the general path reads it from the state written back,
// with the lines of the word and of the word before it, as the general scan keeps them.
int take_general_word(RunState& state, RunRegisters& r, RunText& run, const RunWord* words, int i, int32_t index) {
  write_registers(state, r);
  const RunWord& word = words[i];
  size_t before = i > 0 ? words[i - 1].start : run.last_word;
  // Before the run's first word, the line the state holds is the word's before it.
  state.previous_line = before != kNoWord ? line_at(run.text, run.lines, before) : state.scan_line;
  state.scan_line = line_at(run.text, run.lines, word.start);
  bool after_mark = mark_before(run.text, run.start, word.start, run.start_mark);
  std::string_view text(reinterpret_cast<const char*>(run.text) + word.start, word.length);
  int status = decode_found_word(state, text, index, after_mark);
  // After a failure the state stays as the word left it: nothing more is asked of the output.
  if (status == kStatusOk) read_registers(state, r);
  return status;
}

// Looks up and decodes the batch, in order; stops at a failure. The loop works on a copy of the
// record whose address is never taken, so that its fields stay in registers; the record is
// brought up to date around anything that reads or writes the state.
// A piece decoded by a thread of its own meets a word it does not read itself: the piece is left
// to the single-threaded loop from its start.
constexpr int kOutOfTheWay = -1;

// Words from words[i] on take the general path while they are watched (see watch_words); returns
// the first word not taken. status: the failure, if any. The loop's own count stays in a register.
[[gnu::cold, gnu::noinline]] int take_watched_words(RunState& state, RunRegisters& r, RunText& run, const RunWord* words,
                                                    int count, int i, int& status) {
  const WordIndex& index = state.dictionary->index;
  status = kStatusOk;
  for (; i < count && state.watch_words; ++i) {
    const RunWord& word = words[i];
    // The general lookup, so that the loop's own stays inlined in the loop alone.
    std::string_view text(reinterpret_cast<const char*>(run.text) + word.start, word.length);
    status = take_general_word(state, r, run, words, i, find_probed_padded_word(index, text, WordProbe{word.check}));
    if (status != kStatusOk) break;
  }
  return i;
}

// Out of line, like the other loops over a batch, so that each is given the machine's registers
// to itself.
template <bool builtin>
[[gnu::noinline]] void look_up_run_words(const RunTable<builtin>& table, const WordIndex& index, const char* chars, const RunWord* words,
                                         int count, int32_t* indices) {
  for (int j = 0; j < count; ++j) indices[j] = find_run_word(table, index, chars + words[j].start, words[j].length, words[j].check);
}

// sixteen: the word's frame is sixteen bits, as with the built-in list and most large ones, so
// that the shifts are constants.
// GCC's pairing of scalars into vector registers takes the two held values for a pair and moves
// them through vector registers at every word; this loop is better without it.
#if defined(__GNUC__) && !defined(__clang__)
#define VERBIT_SCALAR_LOOP gnu::optimize("no-tree-slp-vectorize")
#else
#define VERBIT_SCALAR_LOOP
#endif

template <bool builtin, bool piece, bool sixteen>
[[VERBIT_SCALAR_LOOP]] int decode_words(RunState& state, RunRegisters& r, RunText& run, const RunWord* words, int count) {
  const WordIndex& index = state.dictionary->index;
  const RunTable<builtin> table = run_table<builtin>(index);
  const int32_t width = sixteen ? 16 : state.bits_per_word;
  const uint32_t frame_mask = static_cast<uint32_t>((uint64_t{1} << width) - 1);
  const WordModulus modulus = state.word_modulus;
  const char* chars = reinterpret_cast<const char*>(run.text);
  // A watched word takes the general path; only that path turns watching on or off, so the loop
  // asks only at the batch's start and after a word of that path.
  int i = 0;
  if (state.watch_words) [[unlikely]] {
    if constexpr (piece) return kOutOfTheWay;
    int status;
    i = take_watched_words(state, r, run, words, count, 0, status);
    if (status != kStatusOk) return status;
  }
  // The registers as plain locals, not a record, so that the compiler keeps each in a machine
  // register; they go back to r around anything that reads or writes the state.
  uint32_t keystream = r.keystream;
  int32_t pending = r.pending, last = r.last;
  uint64_t bits = r.bits;
  int32_t held = r.held;
  char* out = r.out;
  char* guard = r.guard;
  int64_t looked_up = r.looked_up;
  auto to_record = [&] {
    r.keystream = keystream, r.pending = pending, r.last = last, r.bits = bits, r.held = held;
    r.out = out, r.looked_up = looked_up;
  };
  auto from_record = [&] {
    keystream = r.keystream, pending = r.pending, last = r.last, bits = r.bits, held = r.held;
    out = r.out, guard = r.guard, looked_up = r.looked_up;
  };
  // The lookups first, each word's apart from the others' and from the registers below, so that
  // both loops keep what they use in machine registers.
  int32_t indices[kRunBatch];
  look_up_run_words(table, index, chars, words + i, count - i, indices + i);
  for (; i < count; ++i) {
    int32_t found = indices[i];
    uint32_t drawn = keystream * 1103515245u + 12345u;
    uint32_t shifted = static_cast<uint32_t>(found) + modulus.lift - ((drawn >> 16) & 0x7fff);
    uint32_t value = remainder_of(shifted, modulus);
    // A word not found, and a value that no encoder writes, are the general path's to judge.
    if (found < 0 || (value >> width) != 0) [[unlikely]] {
      if constexpr (piece) return kOutOfTheWay;
      to_record();
      int status = take_general_word(state, r, run, words, i, found);
      if (status == kStatusOk && state.watch_words) [[unlikely]]
        i = take_watched_words(state, r, run, words, count, i + 1, status) - 1;
      if (status != kStatusOk) return status;
      from_record();
      continue;
    }
    keystream = drawn;
    looked_up++;
    if (pending != -1) [[likely]] {
      // The bit writer hands its block on when a frame that completes a byte finds fewer than
      // eight bytes of room: so here, so that the writes are cut where they always were.
      if (!piece && out >= guard) [[unlikely]] {
        to_record();
        if (state.output.capacity < kStreamBlockSize) {
          write_registers(state, r);
          output_room(state.output, kStreamBlockSize - state.output.used);
          read_registers(state, r);
        }
        if (r.out >= r.guard && static_cast<size_t>(r.out - r.block) + static_cast<size_t>(r.held >> 3) > kStreamBlockSize - 8 &&
            (r.held & 7) + width >= 8) {
          write_registers(state, r);
          flush_output(state.output);
          state.output.used = 0;
          read_registers(state, r);
        }
        from_record();
      }
      bits = (bits << width) | (static_cast<uint32_t>(pending) & frame_mask);
      held += width;
      if (held >= 32) {
        store_big_endian_64(out, bits << (64 - held));
        out += 4;
        held -= 32;
      }
    } else {
      r.unframed++;
    }
    pending = last;
    last = static_cast<int32_t>(value);
  }
  to_record();
  return kStatusOk;
}

template <bool builtin, bool piece>
int decode_run_batch(RunState& state, RunRegisters& r, RunText& run, const RunWord* words, int count) {
  if (state.bits_per_word == 16) return decode_words<builtin, piece, true>(state, r, run, words, count);
  return decode_words<builtin, piece, false>(state, r, run, words, count);
}

// What the general path asks of the words before the next batch's; the rest is noted once the run
// ends (a failure ends the whole run, and nothing reads them before).
inline void count_run_batch(RunText& run, const RunWord* words, int count) {
  run.last_word = words[count - 1].start;
  run.words += count;
}

// 64 bytes of the run from base: where words start (a word byte after a stop byte, or after
// the byte before base when that one is no word byte) and where they end (the stop byte after a
// word byte). A word that runs on past the window ends in a later one; its start is here.
struct RunWindow {
  size_t base;
  uint64_t starts;
  uint64_t ends;
  uint64_t word_at_end;  // 1 when the window's last byte is a word byte
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VERBIT_WIDE_STOPS 1
// The same mask 32 bytes at a compare, on the processors that have them (chosen when a run starts,
// since the base instruction set has only 16): the same compares as word_stop_bits, so the same bits.
// The compares' bytes, 32 of each, as constants in memory: built in registers they cost three
// instructions each.
struct alignas(32) WideBytes {
  unsigned char bytes[32];
};

constexpr WideBytes wide(unsigned char byte) {
  WideBytes w{};
  for (unsigned char& b : w.bytes) b = byte;
  return w;
}

inline constexpr WideBytes kWideBytes[] = {wide(1),   wide(2),   wide(32),  wide(0),   wide('\n'), wide('\r'), wide('!'),
                                           wide('"'), wide(')'), wide('.'), wide(';'), wide('?'),  wide('`'),  wide('{'),
                                           wide('}')};

// The table's address goes through an empty asm statement, so that the compiler cannot see the
// values and fold them back into instructions that build them.
[[gnu::target("avx2")]] inline __m256i wide_byte_at(const WideBytes* table, int i) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table[i].bytes));
}

[[gnu::target("avx2")]] inline uint32_t wide_stop_bits(const unsigned char* at) {
  const WideBytes* table = kWideBytes;
  asm("" : "+r"(table));
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i low1 = _mm256_or_si256(bytes, wide_byte_at(table, 0));
  __m256i low2 = _mm256_or_si256(bytes, wide_byte_at(table, 1));
  __m256i bit5 = _mm256_or_si256(bytes, wide_byte_at(table, 2));
  __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, wide_byte_at(table, 3)), _mm256_cmpeq_epi8(bytes, wide_byte_at(table, 4)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bytes, wide_byte_at(table, 5)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(low1, wide_byte_at(table, 6)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bytes, wide_byte_at(table, 7)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(low1, wide_byte_at(table, 8)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(low2, wide_byte_at(table, 9)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(low1, wide_byte_at(table, 10)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bytes, wide_byte_at(table, 11)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bytes, wide_byte_at(table, 12)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bit5, wide_byte_at(table, 13)));
  hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(bit5, wide_byte_at(table, 14)));
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

[[gnu::target("avx2")]] inline uint64_t wide_stop_mask(const unsigned char* at) {
  return uint64_t{wide_stop_bits(at)} | (uint64_t{wide_stop_bits(at + 32)} << 32);
}
#endif

template <uint64_t (*stops_of)(const unsigned char*)>
inline void load_window(const unsigned char* text, size_t stop, RunWindow& w) {
  uint64_t stops = stops_of(text + w.base);
  uint64_t word_bytes = ~stops;
  uint64_t after_word = (word_bytes << 1) | w.word_at_end;
  w.starts = word_bytes & ~after_word;
  w.ends = stops & after_word;
  w.word_at_end = word_bytes >> 63;
  // Nothing at or past stop starts a word of the run (the bytes past it are another run's, or slack).
  if (stop - w.base < 64) w.starts &= (uint64_t{1} << (stop - w.base)) - 1;
}

// Takes the words from the window on, up to a batch, into words (their places; their checks
// come after); returns how many. done: the run has no more, and resume is where the caller goes
// on (stop, or the start of the word that stop ends). Starts and ends alternate, so each word
// takes the lowest bit of each mask. The window is a local copy while the loop runs, so that it
// stays in registers; the stop mask is made inline, with no call to make the loop keep its values
// in memory.
template <uint64_t (*stops_of)(const unsigned char*)>
inline int take_words_with(const unsigned char* text, size_t stop, RunWindow& window, RunWord* words, size_t& resume, bool& done) {
  RunWindow w = window;
  int count = 0;
  while (count < kRunBatch) {
    while (w.starts == 0) {
      w.base += 64;
      if (w.base >= stop) {
        done = true;
        window = w;
        return count;
      }
      load_window<stops_of>(text, stop, w);
    }
    size_t start = w.base + static_cast<size_t>(__builtin_ctzll(w.starts));
    w.starts &= w.starts - 1;
    // A stop byte stands at stop at the latest.
    while (w.ends == 0) {
      w.base += 64;
      load_window<stops_of>(text, stop, w);
    }
    size_t end = w.base + static_cast<size_t>(__builtin_ctzll(w.ends));
    w.ends &= w.ends - 1;
    if (end == stop) {
      resume = start;
      done = true;
      break;
    }
    words[count].start = static_cast<uint32_t>(start);
    words[count].length = static_cast<uint32_t>(end - start);
    ++count;
  }
  window = w;
  return count;
}

using TakeRunWords = int (*)(const unsigned char* text, size_t stop, RunWindow& window, RunWord* words, size_t& resume, bool& done);

[[gnu::noinline]] int take_run_words(const unsigned char* text, size_t stop, RunWindow& window, RunWord* words, size_t& resume,
                                     bool& done) {
  return take_words_with<stop_mask>(text, stop, window, words, resume, done);
}

#if defined(VERBIT_WIDE_STOPS)
// flatten: the wide compares are inlined into this one function, the only one built for them.
[[gnu::target("avx2"), gnu::noinline, gnu::flatten]] int take_run_words_wide(const unsigned char* text, size_t stop, RunWindow& window,
                                                                             RunWord* words, size_t& resume, bool& done) {
  return take_words_with<wide_stop_mask>(text, stop, window, words, resume, done);
}
#endif

// Chosen once a run: the wide compares where the processor has them.
TakeRunWords choose_take_run_words() {
#if defined(VERBIT_WIDE_STOPS)
  if (__builtin_cpu_supports("avx2")) return take_run_words_wide;
#endif
  return take_run_words;
}

// Each word's check, and its home entry asked for.
template <bool builtin>
[[gnu::noinline]] void check_run_words(const RunTable<builtin>& table, const unsigned char* text, RunWord* words, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t check = padded_word_check(reinterpret_cast<const char*>(text) + words[i].start, words[i].length);
    words[i].check = check;
    ask_for_entry(table, check);
  }
}

// Finds the words of text[at, stop) and decodes them in batches; returns where the caller goes
// on (stop, or the start of the word that stop ends). status: the first failure, or in a piece
// kOutOfTheWay.
template <bool builtin, bool piece>
size_t scan_run(RunState& state, RunRegisters& r, RunText& run, size_t at, size_t stop, int& status) {
  const unsigned char* text = run.text;
  status = kStatusOk;
  const RunTable<builtin> table = run_table<builtin>(state.dictionary->index);
  RunWord words[kRunBatch];
  // The byte before at is never a word's: the scan stands at a word's start or at a stop byte.
  RunWindow w{at, 0, 0, 0};
  load_window<stop_mask>(text, stop, w);
  const TakeRunWords take = choose_take_run_words();
  size_t resume = stop;
  bool done = false;
  while (!done) {
    int count = take(text, stop, w, words, resume, done);
    if (count == 0) break;
    check_run_words(table, text, words, count);
    status = decode_run_batch<builtin, piece>(state, r, run, words, count);
    count_run_batch(run, words, count);
    if (status != kStatusOk) return resume;  // the state is the failing word's
  }
  return resume;
}

template <bool piece>
size_t scan_run(RunState& state, RunRegisters& r, RunText& run, size_t at, size_t stop, int& status) {
  if (state.dictionary->index.builtin != nullptr) return scan_run<true, piece>(state, r, run, at, stop, status);
  return scan_run<false, piece>(state, r, run, at, stop, status);
}

// Whole bytes of the registers stored; 0 to 7 bits stay.
void store_whole_bytes(RunRegisters& r) {
  if (r.held >= 8) {
    store_big_endian_64(r.out, r.bits << (64 - r.held));
    r.out += r.held >> 3;
    r.held &= 7;
  }
}

}  // namespace

size_t next_zero(const unsigned char* text, size_t at, size_t size) {
  const void* zero = std::memchr(text + at, 0, size - at);
  return zero == nullptr ? size : static_cast<size_t>(static_cast<const unsigned char*>(zero) - text);
}

size_t decode_word_run(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status) {
  RunText run{text, at, scan.mark_before, LineCount{at, scan.line}};
  RunRegisters r;
  read_registers(state, r);
  size_t resume = scan_run<false>(state, r, run, at, stop, status);
  if (status != kStatusOk) return resume;
  write_registers(state, r);
  scan.line = line_at(text, run.lines, resume);
  note_words_decoded_apart(state, text, run.start, resume, run.start_mark, run.words, scan.line);
  scan.mark_before = mark_before(text, run.start, resume, run.start_mark);
  return resume;
}

void decode_piece(RunState& state, const unsigned char* text, size_t at, size_t stop, WordPiece& piece) {
  RunText run{text, at, false, LineCount{at, 0}};
  RunRegisters r{};
  r.keystream = piece.keystream;
  r.pending = -1;
  r.last = -1;
  r.bits = 0;
  r.held = piece.phase;  // zeros for the bits the pieces before leave in the last byte
  r.block = r.out = r.out_begin = piece.output;
  r.guard = piece.output + piece.room;  // the room holds the whole piece: no block is handed on
  int status = kStatusOk;
  piece.resume = scan_run<true>(state, r, run, at, stop, status);
  piece.whole = status == kStatusOk;
  store_whole_bytes(r);
  piece.values = r.looked_up;
  piece.frames = frames_gathered(r);
  piece.bytes = static_cast<size_t>(r.out - piece.output);
  piece.bits = r.bits;
  piece.held = r.held;
  piece.pending = r.pending;
  piece.last = r.last;
}

#if defined(VERBIT_WIDE_STOPS)
namespace {

[[gnu::target("avx2")]] inline uint64_t wide_feed_mask(const unsigned char* at) {
  const __m256i feed = _mm256_set1_epi8('\n');
  uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), feed)));
  uint64_t high =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), feed)));
  return low | (high << 32);
}

// Every processor with the wide compares counts bits in one instruction too.
[[gnu::target("avx2,popcnt"), gnu::flatten]] void count_wide(const unsigned char* text, size_t from, size_t to, int64_t& words,
                                                              int64_t& line_feeds) {
  int64_t starts_seen = 0, feeds_seen = 0;
  uint64_t stop_before = 1;  // the byte before from ends no word
  for (size_t base = from; base < to; base += 64) {
    uint64_t stops = wide_stop_mask(text + base);
    uint64_t feeds = wide_feed_mask(text + base);
    uint64_t starts = ~stops & ((stops << 1) | stop_before);
    if (to - base < 64) {
      uint64_t inside = (uint64_t{1} << (to - base)) - 1;
      starts &= inside;
      feeds &= inside;
    }
    starts_seen += __builtin_popcountll(starts);
    feeds_seen += __builtin_popcountll(feeds);
    stop_before = stops >> 63;
  }
  words = starts_seen;
  line_feeds = feeds_seen;
}

}  // namespace
#endif

bool count_words_and_line_feeds(const unsigned char* text, size_t from, size_t to, int64_t& words, int64_t& line_feeds) {
#if defined(VERBIT_WIDE_STOPS)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
    count_wide(text, from, to, words, line_feeds);
    return true;
  }
#endif
  (void)text, (void)from, (void)to, (void)words, (void)line_feeds;
  return false;
}

int64_t count_line_feeds(const unsigned char* text, size_t from, size_t to) {
  LineCount count{from, 0};
  return line_at(text, count, to);
}

bool sentence_mark_before(const unsigned char* text, size_t from, size_t position, bool mark_at_from) {
  return mark_before(text, from, position, mark_at_from);
}

void note_words_decoded_apart(RunState& state, const unsigned char* text, size_t from, size_t to, bool mark_at_from,
                              int64_t words, int64_t line_at_to) {
  if (words == 0) return;
  size_t position = to;
  for (int64_t k = 0; k < words && k < kLastWords; ++k) {
    while (position > from && kCoverByteClass[text[position - 1]] != CoverByte::Word) --position;
    while (position > from && kCoverByteClass[text[position - 1]] == CoverByte::Word) --position;
    // position: the start of the word k places before the last
    if (k == 0) state.scan_line = line_at_to - count_line_feeds(text, position, to);
    if (mark_before(text, from, position, mark_at_from)) {
      state.last_marked_word = state.words_seen + words - k;
      break;
    }
  }
  state.words_seen += words;
}

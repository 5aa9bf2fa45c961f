// Decoding a long run of words on several threads: the run is cut between words, the pieces' words
// are counted side by side, then decoded side by side into buffers of their own, and joined in order.
#pragma once

#include <cstddef>
#include <memory>

#include "common/run_state.h"

struct TextScan;

// The threads and the pieces' buffers of one decoder, made on first need and kept for its life.
struct ParallelDecoding;
struct ParallelDecodingRelease {
  void operator()(ParallelDecoding* decoding) const;
};
using ParallelDecodingHandle = std::unique_ptr<ParallelDecoding, ParallelDecodingRelease>;

// The least piece a thread takes: a run shorter than two is decoded by one thread, since its
// pieces would cost more to start and join than they save.
inline constexpr size_t kParallelPieceBytes = 128 * 1024;

// The bytes a threaded decoder reads and decodes at a time, for each thread: what it holds of the
// text, beside up to twice as much for its piece's decoded bytes.
inline constexpr size_t kParallelBlockBytes = 1024 * 1024;

// decode_word_run's contract, on up to state.threads threads: the same state afterwards, the
// same bytes out, and the same first failure (a piece that holds a word the hot loop does not
// read itself is decoded again from its start by one thread, after the pieces before it).
size_t decode_parallel_run(RunState& state, TextScan& scan, const unsigned char* text, size_t at, size_t stop, int& status);

// The number of threads `threads` asks for: 0 means as many as the machine has cores.
int resolve_thread_count(int threads);

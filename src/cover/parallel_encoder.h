// Encoding on several threads: the frames, keystream values and words of a stretch of data are
// found side by side, one thread draws the style stream and fills the lines from the words' widths,
// then the pieces' texts are written side by side at their places and handed on in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/run_state.h"
#include "cover/encoder.h"

// The threads and the stretch's buffers of one encoder, made on first need and kept for its life.
struct ParallelEncoding;
struct ParallelEncodingRelease {
  void operator()(ParallelEncoding* encoding) const;
};
using ParallelEncodingHandle = std::unique_ptr<ParallelEncoding, ParallelEncodingRelease>;

// Where a threaded encoding stands between feeds. The text is the one the single-threaded encoder
// writes, for every input and every way of cutting it into feeds.
struct ParallelEncoderProgress {
  uint32_t clock_seconds = 0;
  bool begun = false;         // the decoy is placed
  int64_t line_length = 0;    // characters on the line being filled
  int32_t count_value = 0;    // the data bits of the last frame laid out
  unsigned char held[kHandOverBytes] = {};  // the bytes of the frames that the data fed so far leaves unfinished
  size_t held_size = 0;
  int32_t held_phase = 0;     // the bits of held[0] that earlier frames took
  // The run's first kOneThreadBytes go to the single-threaded encoder, which then hands over.
  int64_t bytes_alone = 0;
  bool taken_over = false;
  ParallelEncodingHandle encoding;
};

// The first MiB of a run is encoded by the single-threaded encoder: a short input costs what it
// always cost, since threads, and the buffers they fill at once, would cost more than they save.
inline constexpr int64_t kOneThreadBytes = 1024 * 1024;

// Starts a run; the threads and buffers of a run before are kept.
void start_parallel_encoder(ParallelEncoderProgress& progress, uint32_t clock_seconds);
// Takes the run over from the single-threaded encoder, where its feeds left it.
void take_over_encoder(RunState& state, EncoderProgress& alone, ParallelEncoderProgress& progress);
// Lays out every whole frame of the bytes fed, on up to state.threads threads (one for a feed too
// short to gain), keeping the bits of an unfinished frame for the next call.
int parallel_encode_fed(RunState& state, ParallelEncoderProgress& progress, const unsigned char* bytes, size_t size);
// The last frames, the count word and the full stop; kStatusFailure when the text cannot be written.
int finish_parallel_encoder(RunState& state, ParallelEncoderProgress& progress);

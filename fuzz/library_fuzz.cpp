// Fuzz target: the C interface as another program uses it, with any dictionary and any options.
//
// The input chooses, in this order (libFuzzer's FuzzedDataProvider): the load flags (all eight
// combinations, the refused ones too), memory or a read callback that hands the bytes over in
// pieces of chosen sizes, the options (line length from -2 to 4100, clock, repairs, keep_partial,
// verbose, size hint), whether the encoder and decoder write through a callback or keep their
// output to be taken in chunks of chosen sizes, the dictionary bytes, the data, the sizes of the
// pieces the data and the text are fed in, and a text of its own to decode.
//
// Properties: every failing call gives a message ending in a line feed; pending() is what take()
// can move, and take() moves no more than it was offered; whenever an encoder is made and
// finishes, a decoder on the same dictionary (if it serves one) gives the data back exactly, fed
// in any pieces; the fuzzer's own text is decoded without a crash, leak or overrun, whatever comes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "verbit.h"

namespace {

struct Pieces {
  std::vector<size_t> sizes;
  size_t next = 0;
  size_t take() {
    if (sizes.empty()) return 4096;
    size_t size = sizes[next++ % sizes.size()];
    return size == 0 ? 1 : size;
  }
};

Pieces choose_pieces(FuzzedDataProvider& in) {
  Pieces pieces;
  size_t count = in.ConsumeIntegralInRange<size_t>(0, 6);
  for (size_t i = 0; i < count; ++i) pieces.sizes.push_back(in.ConsumeIntegralInRange<size_t>(1, 300));
  return pieces;
}

// The dictionary through a read callback, in pieces never larger than the room offered.
struct StreamSource {
  const std::string* bytes;
  size_t at = 0;
  Pieces pieces;
};

int read_piece(void* context, void* into, size_t room, size_t* got) {
  auto* source = static_cast<StreamSource*>(context);
  size_t size = std::min({room, source->pieces.take(), source->bytes->size() - source->at});
  std::memcpy(into, source->bytes->data() + source->at, size);
  source->at += size;
  *got = size;
  return 0;
}

int append_output(void* context, const char* bytes, size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

void check_error(verbit_status status, const verbit_error* error, const char* what) {
  if (status == VERBIT_OK) return;
  FUZZ_CHECK(error != nullptr, "%s failed (%d) without an error", what, static_cast<int>(status));
  FUZZ_CHECK(verbit_error_code(error) == status, "%s: the error's code is not the status", what);
  const char* message = verbit_error_message(error);
  size_t length = message != nullptr ? std::strlen(message) : 0;
  FUZZ_CHECK(length > 0 && message[length - 1] == '\n', "%s: a message without its line end", what);
}

// An encoder's or a decoder's calls: the two are driven alike.
template <typename Run>
struct Calls {
  verbit_status (*make)(const verbit_dictionary*, const verbit_options*, verbit_write_fn, void*, Run**, verbit_error**);
  verbit_status (*feed)(Run*, const void*, size_t);
  verbit_status (*finish)(Run*);
  size_t (*pending)(const Run*);
  size_t (*take)(Run*, void*, size_t);
  const verbit_error* (*error)(const Run*);
  void (*release)(Run*);
  const char* name;
};
const Calls<verbit_encoder> kEncoder = {verbit_encoder_new,     verbit_encoder_feed, verbit_encoder_finish,
                                        verbit_encoder_pending, verbit_encoder_take, verbit_encoder_error,
                                        verbit_encoder_free,    "the encoder"};
const Calls<verbit_decoder> kDecoder = {verbit_decoder_new,     verbit_decoder_feed, verbit_decoder_finish,
                                        verbit_decoder_pending, verbit_decoder_take, verbit_decoder_error,
                                        verbit_decoder_free,    "the decoder"};

// What the caller can take, taken in chunks of the chosen sizes.
template <typename Run>
void take_all(const Calls<Run>& calls, Run* run, Pieces& chunks, std::string& into) {
  char buffer[512];
  for (;;) {
    size_t waiting = calls.pending(run);
    if (waiting == 0) return;
    size_t room = std::min(chunks.take(), sizeof buffer);
    size_t moved = calls.take(run, buffer, room);
    FUZZ_CHECK(moved == std::min(room, waiting), "take moved %zu of %zu waiting with room %zu", moved, waiting, room);
    FUZZ_CHECK(calls.pending(run) == waiting - moved, "pending did not drop by what was taken");
    into.append(buffer, moved);
  }
}

struct Output {
  verbit_status status = VERBIT_OK;
  std::string bytes;
};

// The input fed in the chosen pieces, then its end; what comes out is written or kept and taken.
template <typename Run>
Output pass(const Calls<Run>& calls, const verbit_dictionary* dictionary, const verbit_options& options, bool keep,
            const std::string& input, Pieces& pieces) {
  Output output;
  Run* run = nullptr;
  verbit_error* error = nullptr;
  output.status = calls.make(dictionary, &options, keep ? nullptr : append_output, &output.bytes, &run, &error);
  check_error(output.status, error, calls.name);
  verbit_error_free(error);
  if (output.status != VERBIT_OK) return output;
  for (size_t at = 0; at < input.size() && output.status == VERBIT_OK;) {
    size_t size = std::min(pieces.take(), input.size() - at);
    output.status = calls.feed(run, input.data() + at, size);
    at += size;
    if (keep) take_all(calls, run, pieces, output.bytes);
  }
  if (output.status == VERBIT_OK) output.status = calls.finish(run);
  check_error(output.status, calls.error(run), calls.name);
  if (keep) take_all(calls, run, pieces, output.bytes);
  calls.release(run);
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  FuzzedDataProvider in(input, size);
  unsigned flags = in.ConsumeIntegralInRange<unsigned>(0, 7);
  bool through_stream = in.ConsumeBool();
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.line_length = in.ConsumeIntegralInRange<int32_t>(-2, 4100);
  options.clock_seconds = in.ConsumeIntegral<int64_t>();
  options.repairs = in.ConsumeBool() ? 1 : 0;
  options.keep_partial = in.ConsumeBool() ? 1 : 0;
  options.verbose = in.ConsumeBool() ? 1 : 0;
  options.size_hint = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint64_t>(0, 1u << 16) : 0;
  bool keep = in.ConsumeBool();
  Pieces pieces = choose_pieces(in);
  std::string dictionary_bytes = in.ConsumeRandomLengthString(8192);
  std::string data = in.ConsumeRandomLengthString(1024);
  std::string own_text = in.ConsumeRemainingBytesAsString();

  verbit_dictionary* dictionary = nullptr;
  verbit_error* error = nullptr;
  verbit_status loaded;
  if (through_stream) {
    StreamSource source{&dictionary_bytes, 0, pieces};
    loaded = verbit_dictionary_load_stream(read_piece, &source, "fuzz", flags, &options, &dictionary, &error);
  } else {
    loaded = verbit_dictionary_load_memory(dictionary_bytes.data(), dictionary_bytes.size(), "fuzz", flags, &options,
                                           &dictionary, &error);
  }
  check_error(loaded, error, "the load");
  verbit_error_free(error);
  if (loaded != VERBIT_OK) return 0;

  Output text = pass(kEncoder, dictionary, options, keep, data, pieces);
  if (text.status == VERBIT_OK && (flags & VERBIT_ENCODE_ONLY) == 0) {
    Output back = pass(kDecoder, dictionary, options, !keep, text.bytes, pieces);
    FUZZ_CHECK(back.status == VERBIT_OK, "a text the encoder made fails to decode (%d): %s", static_cast<int>(back.status),
               fuzz::shown(text.bytes).c_str());
    FUZZ_CHECK(back.bytes == data, "the data came back as %s instead of %s", fuzz::shown(back.bytes).c_str(),
               fuzz::shown(data).c_str());
  }
  pass(kDecoder, dictionary, options, keep, own_text, pieces);
  verbit_dictionary_free(dictionary);
  return 0;
}

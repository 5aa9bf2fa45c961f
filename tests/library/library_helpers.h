// What the library tests share: encoding and decoding through the C API in pieces of chosen sizes,
// with the output gathered through a write callback or taken from pending.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "verbit.h"

namespace library_test {

// Runs a string through the C API and gathers what a test may check, from status and output to
// error details and messages, in one Result. encode_in_pieces and decode_in_pieces create an
// object, feed it the cuts computed by pieces_of, finish it unless a feed failed, and copy the
// error details before freeing the object. Output reaches bytes through append_to_string or, with
// Cutting::pending set, through take_all. encode_whole and decode_whole fill the same Result from
// the one-call functions.
struct Result {
  verbit_status status = VERBIT_OK;
  std::string bytes;      // the text or the data
  std::string message;    // the failure's message, "" when none
  std::string word;       // an unknown word
  int64_t line = 0;
  int64_t word_number = 0;
  std::string messages;   // warnings and statistics
};

// Pieces: 0 feeds everything in one call; n > 0 feeds n bytes a call; -1 random sizes from seed.
struct Cutting {
  int64_t piece = 0;
  // Matters only when piece is negative; the same seed gives the same cuts again, so a failing run
  // can be repeated.
  uint32_t seed = 1;
  bool pending = false;  // take the output from pending rather than through a callback
};

// qemu-user for i386 (Debian 12's) never returns from a second thread's start: the tests that
// start threads are skipped there.
inline bool threads_run_here() { return std::string(VERBIT_RUNNER).find("qemu-i386") == std::string::npos; }

// verbit's own list, loaded once for every test of the program.
inline const verbit_dictionary* builtin() {
  // The initializer of a function-local static runs once, even if several threads arrive together.
  // The dictionary is not freed, so the pointer stays usable until the program ends.
  static verbit_dictionary* dictionary = [] {
    verbit_dictionary* made = nullptr;
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_dictionary_builtin(0, nullptr, &made, &error), VERBIT_OK);
    return made;
  }();
  return dictionary;
}

inline verbit_options options_with(int64_t clock, int verbose = 0) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  // Set after init, which fills the whole record with defaults and would overwrite it.
  options.clock_seconds = clock;
  options.verbose = verbose;
  return options;
}

inline int append_to_string(void* context, const char* bytes, size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

inline void append_message(void* context, const char* text) { *static_cast<std::string*>(context) += text; }

// The sizes add up to size exactly. A size of 0 gives an empty list, so the callers then go
// straight to finish without a feed.
inline std::vector<size_t> pieces_of(size_t size, const Cutting& cutting) {
  std::vector<size_t> pieces;
  uint32_t x = cutting.seed * 2654435761u + 1;
  for (size_t at = 0; at < size;) {
    size_t piece = size - at;
    if (cutting.piece > 0) piece = static_cast<size_t>(cutting.piece);
    if (cutting.piece < 0) {
      x = x * 1103515245u + 12345u;
      // Between 1 and 70000: the 1 keeps the loop moving, and the shift drops the generator's low
      // bits, which repeat after short periods.
      piece = 1 + (x >> 8) % 70000;
    }
    // Cuts the last piece to what is left: 10 bytes with piece 4 give 4, 4 and 2.
    if (piece > size - at) piece = size - at;
    pieces.push_back(piece);
    at += piece;
  }
  return pieces;
}

// Copies the texts into strings, so the Result outlives the error. A null error leaves the Result
// as it was.
inline void fill_error(Result& result, const verbit_error* error) {
  if (error == nullptr) return;
  result.message = verbit_error_message(error);
  size_t length = 0;
  const char* word = verbit_error_word(error, &length);
  if (word != nullptr) result.word.assign(word, length);
  result.line = verbit_error_line(error);
  result.word_number = verbit_error_word_number(error);
}

// Exactly one of encoder and decoder is expected to be non-null; the encoder is used if it is
// given.
inline void take_all(verbit_encoder* encoder, verbit_decoder* decoder, std::string& into) {
  char chunk[4096];
  for (;;) {
    size_t got = encoder != nullptr ? verbit_encoder_take(encoder, chunk, sizeof chunk)
                                    : verbit_decoder_take(decoder, chunk, sizeof chunk);
    if (got == 0) return;
    into.append(chunk, got);
  }
}

inline Result encode_in_pieces(const verbit_dictionary* dictionary, verbit_options options, const std::string& data,
                               const Cutting& cutting = {}) {
  Result result;
  // Replaces a message callback the caller may have set; options is a copy, so the caller's record
  // does not change.
  options.message = append_message;
  options.message_context = &result.messages;
  verbit_encoder* encoder = nullptr;
  verbit_error* error = nullptr;
  // A null write callback is what makes the output wait in pending.
  result.status = verbit_encoder_new(dictionary, &options, cutting.pending ? nullptr : append_to_string, &result.bytes,
                                     &encoder, &error);
  // There is no encoder to ask here: the error comes through the out-parameter and has to be freed
  // separately.
  if (result.status != VERBIT_OK) {
    fill_error(result, error);
    verbit_error_free(error);
    return result;
  }
  size_t at = 0;
  for (size_t piece : pieces_of(data.size(), cutting)) {
    result.status = verbit_encoder_feed(encoder, data.data() + at, piece);
    at += piece;
    // Taken before the status is looked at, so output made ahead of a failure is kept.
    if (cutting.pending) take_all(encoder, nullptr, result.bytes);
    if (result.status != VERBIT_OK) break;
  }
  // Skipped after a failed feed, so that the status stays the one feed gave.
  if (result.status == VERBIT_OK) result.status = verbit_encoder_finish(encoder);
  if (cutting.pending) take_all(encoder, nullptr, result.bytes);
  fill_error(result, verbit_encoder_error(encoder));
  verbit_encoder_free(encoder);
  return result;
}

// Goes step by step like encode_in_pieces; a change to the order in one usually belongs in the
// other too.
inline Result decode_in_pieces(const verbit_dictionary* dictionary, verbit_options options, const std::string& text,
                               const Cutting& cutting = {}) {
  Result result;
  options.message = append_message;
  options.message_context = &result.messages;
  verbit_decoder* decoder = nullptr;
  verbit_error* error = nullptr;
  result.status = verbit_decoder_new(dictionary, &options, cutting.pending ? nullptr : append_to_string, &result.bytes,
                                     &decoder, &error);
  if (result.status != VERBIT_OK) {
    fill_error(result, error);
    verbit_error_free(error);
    return result;
  }
  size_t at = 0;
  for (size_t piece : pieces_of(text.size(), cutting)) {
    result.status = verbit_decoder_feed(decoder, text.data() + at, piece);
    at += piece;
    if (cutting.pending) take_all(nullptr, decoder, result.bytes);
    if (result.status != VERBIT_OK) break;
  }
  if (result.status == VERBIT_OK) result.status = verbit_decoder_finish(decoder);
  if (cutting.pending) take_all(nullptr, decoder, result.bytes);
  // Has to come before the free, since the error is reached through the decoder.
  fill_error(result, verbit_decoder_error(decoder));
  verbit_decoder_free(decoder);
  return result;
}

// The one-call helpers, with their results as strings.
inline Result encode_whole(const verbit_dictionary* dictionary, const verbit_options& options, const std::string& data) {
  Result result;
  char* text = nullptr;
  size_t size = 0;
  verbit_error* error = nullptr;
  result.status = verbit_encode(dictionary, &options, data.data(), data.size(), &text, &size, &error);
  // Copied by size, before the buffer is freed below; a null text leaves bytes empty.
  if (text != nullptr) result.bytes.assign(text, size);
  fill_error(result, error);
  verbit_error_free(error);
  verbit_free(text);
  return result;
}

inline Result decode_whole(const verbit_dictionary* dictionary, const verbit_options& options, const std::string& text) {
  Result result;
  void* data = nullptr;
  size_t size = 0;
  verbit_error* error = nullptr;
  result.status = verbit_decode(dictionary, &options, text.data(), text.size(), &data, &size, &error);
  // The data may hold zero bytes, so its length comes from size and not from a terminator.
  if (data != nullptr) result.bytes.assign(static_cast<const char*>(data), size);
  fill_error(result, error);
  verbit_error_free(error);
  verbit_free(data);
  return result;
}

}  // namespace library_test

// Fuzz target: the decoder over arbitrary cover text, with the fixed 37-word list of
// fuzz/dictionary.txt read as a word list. The input is the cover text itself, so a seed or a crash
// file is exactly what `verbit -D -F fuzz/dictionary.txt` would read.
//
// Besides running clean under the sanitizers, each input must keep these properties:
// - status and output are those of a plain model of the decoder kept here: the text is split at
//   the delimiters, a zero byte hides the rest of its line, the first word of the first line
//   (empty lines before it do not count) is dropped, every other word w gives (index of w - keystream value) mod 37, or ends the run when
//   it is unknown (taken as index 0 under -V, which then fails at the end); all values but the
//   last two are written as 5-bit frames, then the top c bits of the last but one, c being the
//   last value; a run succeeds when every word was known, c lies in 1..5 (or one value 0 was
//   decoded) and the bits make whole bytes;
// - the status is 0 or 2, and a failure message is kept exactly when it is 2;
// - the bytes written are the whole bytes the bit writer counted, and a successful run leaves no
//   partial byte behind;
// - decoding with -V gives the same status as without; without -V the output is a prefix of the
//   output with -V, and the same output when no word was unknown;
// - where the text falls across the input's block boundary changes nothing: behind a first line
//   without words that puts one of its bytes at the start of the second 256 KiB block, the text
//   decodes as the model decodes it behind a first line of one space.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/streams.h"
#include "driver/run_modes.h"
#include "fixed_words.h"
#include "fuzz_support.h"
#include "random/keystream_seed.h"

namespace {

struct Decoded {
  int status = 0;
  std::string output;
  std::string failure;
  int64_t unknown_words = 0;
};

Decoded decode(const uint8_t* data, size_t size, bool verbose) {
  RunState state;
  fuzz::LentBlocks lent(state);
  fuzz::make_quiet(state);
  state.verbose = verbose ? 1 : 0;
  state.dictionary_name = "fuzz/dictionary.txt";
  FILE* input = fuzz::open_bytes(data, size);
  state.input.file = input;
  state.input.name = "fuzz-input";
  fuzz::Capture output;
  state.output.file = output.file;
  state.output.name = "fuzz-output";

  FILE* dictionary = fuzz::open_bytes(kFixedWordsText, std::strlen(kFixedWordsText));
  Decoded result;
  result.status = decode_mode(state, dictionary, false);  // closes the dictionary
  bool closed = close_output(state.output);
  std::fclose(input);
  result.output = output.text();
  result.failure = state.failure;
  result.unknown_words = state.unknown_words;

  FUZZ_CHECK(state.word_count == 37 && state.bits_per_word == 5, "fixed dictionary loaded as %d words, %d bits",
             state.word_count, state.bits_per_word);
  FUZZ_CHECK(closed, "closing the captured output failed");
  FUZZ_CHECK(result.status == kStatusOk || result.status == kStatusFailure, "status %d", result.status);
  FUZZ_CHECK((result.status == kStatusFailure) == !result.failure.empty(), "status %d with failure \"%s\"",
             result.status, result.failure.c_str());
  const BitFields& bits = state.bits;
  FUZZ_CHECK(static_cast<int64_t>(result.output.size()) == bits.byte_count, "wrote %zu bytes, counted %lld",
             result.output.size(), static_cast<long long>(bits.byte_count));
  FUZZ_CHECK(bits.bit_position >= 0 && bits.bit_position < 8 && bits.bit_count == 8 * bits.byte_count + bits.bit_position,
             "bit counters %lld bits, %lld bytes, position %d", static_cast<long long>(bits.bit_count),
             static_cast<long long>(bits.byte_count), bits.bit_position);
  if (result.status == kStatusOk) FUZZ_CHECK(bits.bit_position == 0, "success with a partial byte left");
  return result;
}

// The model of the decoder over the fixed word list.
struct ModelResult {
  int status = kStatusOk;
  std::string output;
};

ModelResult model_decode(const uint8_t* data, size_t size, bool verbose) {
  static const std::unordered_map<std::string_view, int32_t> index = [] {
    std::unordered_map<std::string_view, int32_t> words;
    std::string_view text(kFixedWordsText);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      words.emplace(text.substr(at, end - at), static_cast<int32_t>(words.size()));
      at = end + 1;
    }
    return words;
  }();
  constexpr int32_t kWords = 37;
  constexpr int32_t kBits = 5;

  ModelResult result;
  uint32_t keystream = kKeystreamSeed;
  std::vector<int32_t> values;
  bool unknown = false;
  uint64_t bits = 0;
  int32_t held = 0;  // bits gathered in `bits` and not yet written as a byte
  auto put = [&](int32_t value, int32_t k) {
    if (k <= 0) return;
    if (k > kBits) k = kBits;
    bits = bits << k | ((static_cast<uint32_t>(value) & ((1u << kBits) - 1)) >> (kBits - k));
    held += k;
    while (held >= 8) {
      held -= 8;
      result.output += static_cast<char>(bits >> held);
    }
  };
  bool first_line = true;
  bool only_line_ends = true;  // empty lines before the decoy do not end its line
  size_t at = 0;
  while (at < size) {
    unsigned char c = data[at];
    if (c != '\n' && c != '\r') only_line_ends = false;
    if (c == 0) {
      while (at < size && data[at] != '\n') ++at;  // the line feed itself is taken next
      continue;
    }
    if (fuzz::is_delimiter(c)) {
      if (c == '\n' && !only_line_ends) first_line = false;
      ++at;
      continue;
    }
    size_t end = at;
    while (end < size && data[end] != 0 && !fuzz::is_delimiter(data[end])) ++end;
    std::string_view word(reinterpret_cast<const char*>(data) + at, end - at);
    at = end;
    if (first_line) {
      first_line = false;
      continue;
    }
    auto found = index.find(word);
    int32_t i = 0;
    if (found != index.end()) {
      i = found->second;
    } else {
      unknown = true;
      if (!verbose) {
        result.status = kStatusFailure;
        return result;
      }
    }
    keystream = keystream * 1103515245u + 12345u;
    int32_t key = static_cast<int32_t>((keystream >> 16) & 0x7FFF);
    int32_t value = ((i - key) % kWords + kWords) % kWords;
    if (values.size() >= 2) put(values[values.size() - 2], kBits);
    values.push_back(value);
  }
  if (values.size() >= 2) put(values[values.size() - 2], values.back());
  // Every text the encoder writes has a decoy and a count word.
  bool damaged = values.empty() || held != 0 || (values.size() >= 2 && (values.back() == 0 || values.back() > kBits)) ||
                 (values.size() == 1 && values[0] > 0);
  if (unknown || damaged) result.status = kStatusFailure;
  return result;
}

void check_against_model(const uint8_t* data, size_t size, bool verbose, const Decoded& decoded) {
  ModelResult model = model_decode(data, size, verbose);
  FUZZ_CHECK(decoded.status == model.status && decoded.output == model.output,
             "%s: status %d and %zu bytes, the model %d and %zu bytes\n  out:   %s\n  model: %s",
             verbose ? "with -V" : "without -V", decoded.status, decoded.output.size(), model.status,
             model.output.size(), fuzz::shown(decoded.output).c_str(), fuzz::shown(model.output).c_str());
}

// A position inside the text, picked from its bytes, for the block-boundary comparison.
size_t split_point(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return 1 + h % (size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decoded quiet = decode(data, size, false);
  Decoded verbose = decode(data, size, true);
  check_against_model(data, size, false, quiet);
  check_against_model(data, size, true, verbose);

  FUZZ_CHECK(quiet.status == verbose.status, "status %d without -V, %d with", quiet.status, verbose.status);
  FUZZ_CHECK(verbose.output.compare(0, quiet.output.size(), quiet.output) == 0 &&
                 quiet.output.size() <= verbose.output.size(),
             "output without -V (%zu bytes) is not a prefix of the output with -V (%zu bytes)",
             quiet.output.size(), verbose.output.size());
  if (verbose.unknown_words == 0) {
    FUZZ_CHECK(quiet.output == verbose.output, "no unknown word, yet -V changes the output");
    FUZZ_CHECK(quiet.failure == verbose.failure, "no unknown word, yet -V changes the failure: \"%s\" / \"%s\"",
               quiet.failure.c_str(), verbose.failure.c_str());
  } else {
    FUZZ_CHECK(quiet.status == kStatusFailure, "%lld unknown words, yet success",
               static_cast<long long>(verbose.unknown_words));
  }

  // Where the text falls across the input's block boundary must change nothing. A first line of
  // a zero byte and filler holds no word, and the scan skips it in one search for its line feed;
  // it is made just long enough that byte `split` of the text starts the second block. Behind it
  // the text must decode as the model decodes it behind a first line without a word.
  if (size >= 2 && size < kStreamBlockSize - 2) {
    size_t split = split_point(data, size);
    size_t filler = kStreamBlockSize - split;
    static std::vector<uint8_t> moved_text;
    moved_text.assign(filler + size, 'x');
    moved_text[0] = 0;
    moved_text[filler - 1] = '\n';
    std::memcpy(moved_text.data() + filler, data, size);
    std::vector<uint8_t> after_wordless_line(size + 2, '\n');
    after_wordless_line[0] = ' ';
    std::memcpy(after_wordless_line.data() + 2, data, size);
    Decoded moved = decode(moved_text.data(), moved_text.size(), false);
    ModelResult model = model_decode(after_wordless_line.data(), after_wordless_line.size(), false);
    FUZZ_CHECK(moved.status == model.status && moved.output == model.output,
               "text split at its byte %zu by the block boundary: status %d and %zu bytes, the model %d and %zu "
               "bytes\n  out:   %s\n  model: %s",
               split, moved.status, moved.output.size(), model.status, model.output.size(),
               fuzz::shown(moved.output).c_str(), fuzz::shown(model.output).c_str());
  }
  return 0;
}

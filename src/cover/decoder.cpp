// Splits the cover text at the delimiters straight out of the input blocks, whatever the length of
// its lines, so a text re-wrapped into one long line decodes the same. Only the first line is
// special: its first word is the decoy and is never looked up.
#include "cover/decoder.h"

#include <cstring>
#include <string>

#include "bits/bit_writer.h"
#include "common/messages.h"
#include "cover/delimiters.h"
#include "dictionary/word_index.h"
#include "random/generators.h"

namespace {

// Words waiting to be looked up together; they point into the current input block, so the batch
// is decoded before the block is read over.
struct WordBatch {
  static constexpr int kSize = 32;
  std::string_view words[kSize];
  WordProbe probes[kSize];
  int count = 0;
};

struct TextScan {
  bool decoy_pending = true;  // until the first line ends, its first word is the decoy
  bool only_line_ends = true; // nothing but line feeds and carriage returns so far: empty lines
                              // a mail or chat client put on top do not end the decoy's line
  bool skip_line = false;     // a zero byte hides the rest of its line
  bool in_word = false;       // a word runs on past the end of the block
  std::string carried;        // the part of that word in earlier blocks
  WordBatch batch;
};

int decode_batch(RunState& state, WordBatch& batch) {
  for (int i = 0; i < batch.count; ++i) prefetch_candidate(state.index, batch.probes[i]);
  int status = kStatusOk;
  for (int i = 0; i < batch.count && status == kStatusOk; ++i)
    status = decode_found_word(state, batch.words[i], find_probed_word(state.index, batch.words[i], batch.probes[i]));
  batch.count = 0;
  return status;
}

int take_word(RunState& state, TextScan& scan, std::string_view word) {
  if (scan.decoy_pending) {
    scan.decoy_pending = false;
    return kStatusOk;
  }
  WordBatch& batch = scan.batch;
  batch.words[batch.count] = word;
  batch.probes[batch.count++] = probe_word(state.index, word);
  return batch.count == WordBatch::kSize ? decode_batch(state, batch) : kStatusOk;
}

// A word longer than every dictionary word cannot be found, so only enough of it is carried to
// show in its message and to stay too long to match: memory stays flat whatever the text holds.
size_t carried_limit(const RunState& state) {
  return (state.longest_word > kShownWordBytes ? state.longest_word : kShownWordBytes) + size_t{1};
}

void carry_part(const RunState& state, TextScan& scan, std::string_view part) {
  size_t limit = carried_limit(state);
  if (scan.carried.size() < limit) scan.carried.append(part.substr(0, limit - scan.carried.size()));
}

// A word that ran across blocks lives in the scan's own storage; it is decoded at once, after
// the words before it.
int finish_carried_word(RunState& state, TextScan& scan) {
  scan.in_word = false;
  int status = decode_batch(state, scan.batch);
  if (status == kStatusOk) status = take_word(state, scan, scan.carried);
  if (status == kStatusOk) status = decode_batch(state, scan.batch);
  scan.carried.clear();
  return status;
}

// Scans one block; a word cut by the block's end is carried into the next block.
int scan_block(RunState& state, TextScan& scan, const unsigned char* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (scan.skip_line) {
      const void* feed = std::memchr(text + at, '\n', size - at);
      if (feed == nullptr) break;
      at = static_cast<size_t>(static_cast<const unsigned char*>(feed) - text);
      scan.skip_line = false;
    }
    CoverByte kind = kCoverByteClass[text[at]];
    if (kind != CoverByte::Word) {
      if (scan.in_word) {
        int status = finish_carried_word(state, scan);
        if (status != kStatusOk) return status;
      }
      if (kind == CoverByte::LineEnd && !scan.only_line_ends) scan.decoy_pending = false;
      if (kind == CoverByte::Zero) scan.skip_line = true;
      if (text[at] != '\n' && text[at] != '\r') scan.only_line_ends = false;
      ++at;
      continue;
    }
    // The block ends in a zero byte that is not part of it, so the word loop needs no bound.
    scan.only_line_ends = false;
    size_t start = at;
    while (kCoverByteClass[text[at]] == CoverByte::Word) ++at;
    std::string_view part(reinterpret_cast<const char*>(text) + start, at - start);
    if (at == size || scan.in_word) {
      carry_part(state, scan, part);
      scan.in_word = true;
      if (at == size) break;
      int status = finish_carried_word(state, scan);
      if (status != kStatusOk) return status;
      continue;
    }
    int status = take_word(state, scan, part);
    if (status != kStatusOk) return status;
  }
  return decode_batch(state, scan.batch);
}

bool damaged(const RunState& state) {
  // The encoder always writes a decoy and a count word: a text of fewer words is what is left of one.
  if (state.last_value == -1) return true;
  if (state.bits.bit_position != 0) return true;
  if (state.pending_frame != -1) return state.last_value == 0 || state.last_value > state.bits_per_word;
  return state.last_value > 0;
}

}  // namespace

int decode_found_word(RunState& state, std::string_view word, int32_t index) {
  if (index < 0) {
    std::string shown = printable_word(word);
    if (!state.verbose) return fail(state, "Disaster!!  Word \"%s\" not found in dictionary.\n", shown.c_str());
    warn(state, "Disaster!!  Word \"%s\" not found in dictionary.\n", shown.c_str());
    state.unknown_words++;
    index = 0;
  }
  // One keystream value per word looked up, found or not, keeps the keystream in step. Adding a
  // multiple of word_count above any keystream value keeps the difference positive.
  uint32_t shifted = static_cast<uint32_t>(index) + state.word_modulus.lift - static_cast<uint32_t>(keystream_next(state));
  int32_t value = static_cast<int32_t>(remainder_of(shifted, state.word_modulus));
  if (state.pending_frame != -1) write_frame(state, state.pending_frame);
  state.pending_frame = state.last_value;
  state.last_value = value;
  return kStatusOk;
}

namespace {

// The end of the text: the top count-value bits of the last data word, then the checks.
int finish_decoding(RunState& state) {
  if (state.pending_frame != -1 && state.last_value != -1) {
    if (state.verbose) warn(state, "%d bits of data in last %d bit frame.\n", state.last_value, state.bits_per_word);
    write_bits(state, state.pending_frame, state.last_value);
  }
  if (state.verbose)
    warn(state, "Input:  %lld bits, %lld bytes.\n", static_cast<long long>(state.bits.bit_count),
         static_cast<long long>(state.bits.byte_count));
  // With -V every unknown word has been shown and taken as index 0, so the data is known to be wrong.
  if (state.unknown_words > 0)
    return fail(state, "Decoding of %s failed: %lld words not found in dictionary.\n", input_label(state.input).c_str(),
                static_cast<long long>(state.unknown_words));
  if (damaged(state))
    return fail(state, "Damaged or incomplete cover text in %s.\n", input_label(state.input).c_str());
  return kStatusOk;
}

}  // namespace

int run_decoder(RunState& state) {
  TextScan scan;
  InputStream& in = state.input;
  while (refill_input(in)) {
    int status = scan_block(state, scan, in.block.get(), in.size);
    if (status != kStatusOk) return status;
    if (state.output.error != 0)
      return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  }
  if (in.error != 0) return fail(state, "Cannot read %s: %s\n", input_label(in).c_str(), reason_text(in.error));
  if (scan.in_word) {
    int status = finish_carried_word(state, scan);
    if (status != kStatusOk) return status;
  }
  return finish_decoding(state);
}

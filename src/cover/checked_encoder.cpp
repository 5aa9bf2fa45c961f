// Symbols are laid out with the word engine's own steps: the keystream added to every value, the
// style stream's punctuation before each word and line filling. A block is written once it is
// whole, since the fields its check covers unsent include whether it is the last.
#include "cover/checked_encoder.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"
#include "common/messages.h"
#include "cover/checked_format.h"
#include "cover/encoder.h"
#include "dictionary/builtin_words.h"
#include "dictionary/char_sets.h"
#include "random/generators.h"

namespace {

std::string dictionary_label(const Dictionary& dictionary) {
  if (dictionary.builtin) return kBuiltinDictionaryName;
  return "word list file " + printable_name(dictionary.name);
}


// The marker and the identity: place_word copies words in 16-byte steps, so they are put where
// slack follows them, as dictionary words have.
void put_plain_word(RunState& state, CheckedEncoder& encoder, std::string_view word) {
  char padded[32] = {};
  std::memcpy(padded, word.data(), word.size());
  CoverLine line{state.output, encoder.line_length};
  place_word(state, line, WordEntry{padded, static_cast<uint32_t>(word.size())});
  encoder.line_length = line.length;
}

// Writes a code word: its data symbols, then the check symbols over the unsent fields and them
// (given, or computed here when null); a block's data symbols take a word each, the other
// symbols are wide. All its words are picked before any is laid out, and their
// memory asked for, so that the trips to memory overlap.
void put_code_word(RunState& state, CheckedEncoder& encoder, const ReedSolomonCode& code, const UnsentFields& unsent,
                   const uint16_t* data, int length, const uint16_t* given_check = nullptr) {
  // Only the blocks' payload is narrow: any other code word (the header) holds 16-bit fields. It
  // is told by its code, since a parameter for it costs the layout loop its inlining.
  const int narrow = &code == &encoder.code ? length : 0;
  uint16_t symbols[kBlockData + kMostCheckSymbols];
  std::memcpy(symbols, data, sizeof(uint16_t) * static_cast<size_t>(length));
  uint16_t* check = symbols + length;
  if (given_check != nullptr) {
    std::memcpy(check, given_check, sizeof(uint16_t) * static_cast<size_t>(code.check_count));
  } else {
    std::fill(check, check + code.check_count, uint16_t{0});
    reed_solomon_absorb_all(code, check, unsent.symbols, kUnsentSymbols);
    reed_solomon_absorb_all(code, check, data, static_cast<size_t>(length));
  }
  uint32_t values[kMostCodeWordWords];
  symbols_to_values(encoder.layout, symbols, narrow, length + code.check_count - narrow, values);
  const int n = code_word_words(encoder.layout, narrow, length + code.check_count - narrow);
  const WordList& list = state.dictionary->word_list;
  uint32_t indices[kMostCodeWordWords];
  for (int i = 0; i < n; ++i) {
    indices[i] = remainder_of(values[i] + static_cast<uint32_t>(keystream_next(state)), state.word_modulus);
    __builtin_prefetch(list.builtin != nullptr ? static_cast<const void*>(&list.builtin->starts[indices[i]])
                                               : static_cast<const void*>(&list.entries[indices[i]]));
  }
  WordEntry words[kMostCodeWordWords];
  for (int i = 0; i < n; ++i) {
    words[i] = word_at(list, indices[i]);
    __builtin_prefetch(words[i].text);
  }
  CoverLine line{state.output, encoder.line_length};
  for (int i = 0; i < n; ++i) {
    punctuate_before(state, line, words[i]);
    place_word(state, line, words[i]);
  }
  encoder.line_length = line.length;
}

void start_text(RunState& state, CheckedEncoder& encoder) {
  encoder.started = true;
  WordEntry decoy = word_at(state.dictionary->word_list, remainder_of(encoder.clock_seconds, state.word_modulus));
  // The decoy is capitalised in the output, as the plain format writes it.
  char* first = output_room(state.output, decoy.length + 16);
  std::memcpy(first, decoy.text, decoy.length);
  capitalise_first(first, decoy.length);
  state.output.used += decoy.length;
  encoder.line_length = decoy.length;
  put_plain_word(state, encoder, kCheckedMarker);
  std::string identity = identity_text(encoder.identity);
  put_plain_word(state, encoder, identity);
  const int part_flag = encoder.part_text ? kHeaderPartFlag : 0;
  uint16_t header[kHeaderData] = {static_cast<uint16_t>(kCheckedVersion << 8 | part_flag | encoder.preset)};
  put_code_word(state, encoder, encoder.header_code, header_fields(encoder.identity), header, kHeaderData);
}

void put_block(RunState& state, CheckedEncoder& encoder, const uint16_t* data, int length, bool last) {
  put_code_word(state, encoder, encoder.code, block_fields(encoder.identity, encoder.preset, encoder.block, last, length), data,
                length);
  encoder.block++;
}

// Four whole blocks at once: their check symbols are computed side by side.
void put_four_blocks(RunState& state, CheckedEncoder& encoder, const uint16_t* data) {
  uint16_t checks[4][kMostCheckSymbols] = {};
  uint16_t* registers[4];
  const uint16_t* messages[4];
  for (int w = 0; w < 4; ++w) {
    UnsentFields unsent = block_fields(encoder.identity, encoder.preset, encoder.block + static_cast<uint32_t>(w), false, kBlockData);
    reed_solomon_absorb_all(encoder.code, checks[w], unsent.symbols, kUnsentSymbols);
    registers[w] = checks[w];
    messages[w] = data + w * kBlockData;
  }
  reed_solomon_absorb_four(encoder.code, registers, messages, kBlockData);
  for (int w = 0; w < 4; ++w) {
    put_code_word(state, encoder, encoder.code, UnsentFields{}, messages[w], kBlockData, checks[w]);
    encoder.block++;
  }
}

// The data symbols of `blocks` whole blocks from the pending symbols at `stream`: the same ones
// when a word carries a symbol, else packed into `room`.
const uint16_t* block_data(const CheckedEncoder& encoder, const uint16_t* stream, int blocks, uint16_t* room) {
  if (layout_is_whole(encoder.layout)) return stream;
  pack_stream(encoder.layout, stream, blocks * stream_symbols_per_block(encoder.layout), room);
  return room;
}

// Every whole block of pending symbols is written: the trailer always follows, so none is the last.
void put_whole_blocks(RunState& state, CheckedEncoder& encoder) {
  size_t done = 0;
  const size_t step = static_cast<size_t>(stream_symbols_per_block(encoder.layout));
  uint16_t room[4 * kBlockData];
  while (encoder.pending.size() - done >= 4 * step) {
    put_four_blocks(state, encoder, block_data(encoder, encoder.pending.data() + done, 4, room));
    done += 4 * step;
  }
  while (encoder.pending.size() - done >= step) {
    put_block(state, encoder, block_data(encoder, encoder.pending.data() + done, 1, room), kBlockData, false);
    done += step;
  }
  encoder.pending.erase(encoder.pending.begin(), encoder.pending.begin() + static_cast<std::ptrdiff_t>(done));
}

int stream_status(RunState& state) {
  if (state.output.error != 0)
    return fail(state, "Cannot write %s: %s\n", output_label(state.output).c_str(), reason_text(state.output.error));
  return kStatusOk;
}

}  // namespace

int start_checked_encoder(RunState& state, CheckedEncoder& encoder, int preset, uint32_t clock_seconds) {
  Dictionary& dictionary = *state.dictionary;
  if (dictionary.word_count < kCheckedLeastWords)
    return fail(state, "The checked format needs a dictionary of at least %d words, one for every bit; %s has %d.\n",
                kCheckedLeastWords, dictionary_label(dictionary).c_str(), dictionary.word_count);
  if (dictionary_holds_marker(dictionary))
    return fail(state, "The checked format cannot use %s: it holds the word \"%s\", which marks checked texts.\n",
                dictionary_label(dictionary).c_str(), std::string(kCheckedMarker).c_str());
  encoder.preset = preset;
  encoder.clock_seconds = clock_seconds;
  encoder.code = make_reed_solomon(preset_checks(preset));
  encoder.header_code = make_reed_solomon(kHeaderChecks);
  encoder.identity = dictionary_identity(dictionary);
  encoder.layout = symbol_layout(dictionary.word_count);
  return kStatusOk;
}

int checked_encode_fed(RunState& state, CheckedEncoder& encoder) {
  InputStream& in = state.input;
  const unsigned char* bytes = in.block.get() + in.position;
  size_t size = in.size - in.position;
  in.position = in.size;
  if (size == 0) return kStatusOk;
  if (!encoder.started) start_text(state, encoder);
  encoder.crc = crc32_update(encoder.crc, bytes, size);
  encoder.byte_count += size;
  size_t at = 0;
  if (encoder.odd_byte_held) {
    encoder.pending.push_back(static_cast<uint16_t>(encoder.odd_byte << 8 | bytes[0]));
    encoder.odd_byte_held = false;
    at = 1;
  }
  for (; at + 1 < size; at += 2) encoder.pending.push_back(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]));
  if (at < size) {
    encoder.odd_byte_held = true;
    encoder.odd_byte = bytes[at];
  }
  put_whole_blocks(state, encoder);
  return stream_status(state);
}

int finish_checked_encoder(RunState& state, CheckedEncoder& encoder) {
  int status = checked_encode_fed(state, encoder);
  if (status != kStatusOk) return status;
  if (state.input.error != 0)
    return fail(state, "Cannot read %s: %s\n", input_label(state.input).c_str(), reason_text(state.input.error));
  if (!encoder.started) start_text(state, encoder);
  // A last odd byte is the high half of a symbol whose low half is zero; the length tells.
  if (encoder.odd_byte_held) encoder.pending.push_back(static_cast<uint16_t>(encoder.odd_byte << 8));
  uint64_t length = encoder.byte_count;
  const uint16_t trailer[kTrailerSymbols] = {static_cast<uint16_t>(length >> 32), static_cast<uint16_t>(length >> 16),
                                             static_cast<uint16_t>(length), static_cast<uint16_t>(encoder.crc >> 16),
                                             static_cast<uint16_t>(encoder.crc)};
  encoder.pending.insert(encoder.pending.end(), trailer, trailer + kTrailerSymbols);
  size_t done = 0;
  const size_t step = static_cast<size_t>(stream_symbols_per_block(encoder.layout));
  uint16_t room[kBlockData];
  while (encoder.pending.size() - done > step) {
    put_block(state, encoder, block_data(encoder, encoder.pending.data() + done, 1, room), kBlockData, false);
    done += step;
  }
  int rest = static_cast<int>(encoder.pending.size() - done);
  if (layout_is_whole(encoder.layout)) {
    put_block(state, encoder, encoder.pending.data() + done, rest, true);
  } else {
    put_block(state, encoder, room, pack_stream(encoder.layout, encoder.pending.data() + done, rest, room), true);
  }
  encoder.pending.clear();
  write_output(state.output, ".\n", 2);
  encoder.line_length = 0;
  if (state.verbose)
    warn(state, "Checked text (%s): %llu bytes in %u blocks.\n", preset_name(encoder.preset),
         static_cast<unsigned long long>(length), encoder.block);
  return stream_status(state);
}

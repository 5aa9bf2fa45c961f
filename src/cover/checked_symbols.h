// How the 16-bit symbols of a checked text stand in its words: one word a symbol with 65,536 words
// or more; with fewer, data symbols of as many bits as a word holds, and wide symbols over words.
#pragma once

#include <cstdint>

// A dictionary of at least 2^16 words carries every symbol in one word. A smaller one of at least
// 2^s words carries s-bit data symbols, one a word; the header's symbols and the check symbols,
// which are any element of the field, are wide: each is cut, highest bits first, into `pieces`
// words of piece_bits[j] bits. The 16 bits are shared as evenly as the pieces allow.
struct SymbolLayout {
  int symbol_bits = 16;
  int pieces = 1;
  int piece_bits[16] = {16};
};

// The fewest words a checked text can be written with: one bit a word.
inline constexpr int32_t kLayoutLeastWords = 2;
// The most words a code word takes: a full block with the most check symbols at one bit a word.
inline constexpr int kMostCodeWordWords = 240 + 64 * 16;
// The value of a slot whose word is missing or not in the dictionary.
inline constexpr uint32_t kNoWordValue = 0xFFFFFFFFu;

SymbolLayout symbol_layout(int32_t word_count);
inline bool layout_is_whole(const SymbolLayout& layout) { return layout.symbol_bits == 16; }

// The words of a code word of `narrow` data symbols, one word each, and `wide` symbols after them.
inline int code_word_words(const SymbolLayout& layout, int narrow, int wide) { return narrow + wide * layout.pieces; }

// The values the words of a code word carry, slot by slot.
void symbols_to_values(const SymbolLayout& layout, const uint16_t* symbols, int narrow, int wide, uint32_t* values);
// The symbols back from the slots' values. A symbol is erased when one of its words is missing or
// gives a value too large for its place, which no encoder writes; its position plus `first` is
// put in erasures once. Returns the number of erasures, or -1 as soon as there are more than `most`.
int values_to_symbols(const SymbolLayout& layout, const uint32_t* values, int narrow, int wide, uint16_t* symbols,
                      uint32_t* erasures, uint32_t first, int most);

// The payload, 16-bit symbols, is a stream of bits cut into data symbols: a full block of 240
// data symbols holds 15 * symbol_bits of them exactly, so blocks begin on symbol boundaries.
inline int stream_symbols_per_block(const SymbolLayout& layout) { return 15 * layout.symbol_bits; }
// Packs `count` stream symbols into data symbols, the last filled up with 0-bits; returns their number.
int pack_stream(const SymbolLayout& layout, const uint16_t* stream, int count, uint16_t* data);
// Whether a last block of `data` data symbols is one an encoder writes: its fill is under one symbol.
bool is_packed_length(const SymbolLayout& layout, int data);

// The reader's side: data symbols in, whole stream symbols out, the bits of a part symbol held.
struct StreamUnpacker {
  uint32_t bits = 0;
  int count = 0;
};
// Returns the number of stream symbols written to `stream`.
int unpack_data(const SymbolLayout& layout, StreamUnpacker& unpacker, const uint16_t* data, int count, uint16_t* stream);
// After the last block: what is left must be the encoder's fill, fewer bits than a data symbol, all 0.
inline bool unpacker_holds_fill(const SymbolLayout& layout, const StreamUnpacker& unpacker) {
  return unpacker.count < layout.symbol_bits && unpacker.bits == 0;
}

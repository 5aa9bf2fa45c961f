// The word layout of checked texts: which bits of which symbol each word carries, and the payload
// cut into data symbols of the width a dictionary's words hold.
#include "cover/checked_symbols.h"

// Turns 16-bit symbols into one value per word and back, and re-cuts a payload's bit stream into
// narrower data symbols and back. The other functions work from the layout derived here from the
// dictionary size, so both directions need the same word count. values_to_symbols and unpack_data
// undo symbols_to_values and pack_stream, in that order. Only unpack_data keeps state between
// calls, in the caller's StreamUnpacker.
SymbolLayout symbol_layout(int32_t word_count) {
  SymbolLayout layout;
  // Ends at the largest s up to 16 with 2^s <= word_count: 10,000 words give 13 bits, since 8,192
  // fits and 16,384 does not.
  layout.symbol_bits = 1;
  while (layout.symbol_bits < 16 && word_count >= (int32_t{2} << layout.symbol_bits)) layout.symbol_bits++;
  layout.pieces = (16 + layout.symbol_bits - 1) / layout.symbol_bits;
  // The first 16 mod pieces pieces take one bit more than the others.
  for (int j = 0; j < layout.pieces; ++j) layout.piece_bits[j] = 16 / layout.pieces + (j < 16 % layout.pieces ? 1 : 0);
  return layout;
}

void symbols_to_values(const SymbolLayout& layout, const uint16_t* symbols, int narrow, int wide, uint32_t* values) {
  // Every word a symbol: the encoder's usual case, kept to a plain copy.
  if (layout.pieces == 1) {
    for (int i = 0; i < narrow + wide; ++i) values[i] = symbols[i];
    return;
  }
  for (int i = 0; i < narrow; ++i) values[i] = symbols[i];
  uint32_t* slot = values + narrow;
  for (int i = 0; i < wide; ++i) {
    int left = 16;
    for (int j = 0; j < layout.pieces; ++j) {
      // With 64 words the pieces are 6, 5 and 5 bits, so the shifts are 10, 5 and 0.
      left -= layout.piece_bits[j];
      *slot++ = (uint32_t{symbols[narrow + i]} >> left) & ((uint32_t{1} << layout.piece_bits[j]) - 1);
    }
  }
}

int values_to_symbols(const SymbolLayout& layout, const uint32_t* values, int narrow, int wide, uint16_t* symbols,
                      uint32_t* erasures, uint32_t first, int most) {
  int erased = 0;
  const uint32_t narrow_limit = uint32_t{1} << layout.symbol_bits;
  for (int i = 0; i < narrow; ++i) {
    uint32_t value = values[i];
    symbols[i] = static_cast<uint16_t>(value);
    // kNoWordValue is above every limit, so a missing word is erased here too.
    if (value < narrow_limit) continue;
    if (erased == most) return -1;
    erasures[erased++] = first + static_cast<uint32_t>(i);
    symbols[i] = 0;
  }
  const uint32_t* slot = values + narrow;
  for (int i = 0; i < wide; ++i) {
    uint32_t symbol = 0;
    bool whole = true;
    for (int j = 0; j < layout.pieces; ++j) {
      // The slot advances even after a bad piece, which keeps the next symbol aligned.
      uint32_t value = *slot++;
      whole = whole && value < (uint32_t{1} << layout.piece_bits[j]);
      symbol = symbol << layout.piece_bits[j] | (value & ((uint32_t{1} << layout.piece_bits[j]) - 1));
    }
    symbols[narrow + i] = whole ? static_cast<uint16_t>(symbol) : 0;
    if (whole) continue;
    if (erased == most) return -1;
    erasures[erased++] = first + static_cast<uint32_t>(narrow + i);
  }
  return erased;
}

int pack_stream(const SymbolLayout& layout, const uint16_t* stream, int count, uint16_t* data) {
  const int bits = layout.symbol_bits;
  const uint32_t mask = (uint32_t{1} << bits) - 1;
  uint32_t held = 0;
  int held_count = 0;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    // Fewer than `bits` bits are left over, so at most 15 + 16 = 31 are held.
    held = held << 16 | stream[i];
    held_count += 16;
    while (held_count >= bits) {
      held_count -= bits;
      data[written++] = static_cast<uint16_t>((held >> held_count) & mask);
    }
    held &= (uint32_t{1} << held_count) - 1;
  }
  if (held_count > 0) data[written++] = static_cast<uint16_t>((held << (bits - held_count)) & mask);
  return written;
}

// At 4 bits, 5 data symbols hold one stream symbol, which needs only 4, so 5 is refused.
bool is_packed_length(const SymbolLayout& layout, int data) {
  const int stream = data * layout.symbol_bits / 16;
  return stream >= 1 && (16 * stream + layout.symbol_bits - 1) / layout.symbol_bits == data;
}

int unpack_data(const SymbolLayout& layout, StreamUnpacker& unpacker, const uint16_t* data, int count, uint16_t* stream) {
  const int bits = layout.symbol_bits;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    unpacker.bits = unpacker.bits << bits | data[i];
    unpacker.count += bits;
    // One test is enough: a data symbol adds at most 16 bits to at most 15 held.
    if (unpacker.count >= 16) {
      unpacker.count -= 16;
      stream[written++] = static_cast<uint16_t>(unpacker.bits >> unpacker.count);
      // Clearing the bits already handed out lets unpacker_holds_fill compare the rest with 0.
      unpacker.bits &= (uint32_t{1} << unpacker.count) - 1;
    }
  }
  return written;
}

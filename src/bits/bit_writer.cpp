// Gathers bits in a 64-bit buffer and hands each completed byte to the output block, so that a
// whole frame is written with a few shifts. bit_position stays 0 to 7 between calls.
#include "bits/bit_writer.h"

#include "common/byte_order.h"

namespace {

// At most 8 + 31 bits are gathered, so at most four bytes leave per call.
void gather(RunState& state, uint64_t value, int32_t k) {
  BitFields& bits = state.bits;
  uint64_t buffer = (bits.bit_buffer << k) | value;
  int32_t position = bits.bit_position + k;
  bits.bit_count += k;
  if (position >= 8) {
    // The completed bytes leave in one eight-byte store, top byte first; the room asked for holds
    // all eight, and the bytes behind the completed ones are written over by the next call.
    OutputStream& out = state.output;
    char* at = output_room(out, 8);
    int32_t bytes = position >> 3;
    position &= 7;
    store_big_endian_64(at, (buffer >> position) << (64 - 8 * bytes));
    out.used += static_cast<size_t>(bytes);
    bits.byte_count += bytes;
  }
  bits.bit_buffer = buffer;
  bits.bit_position = position;
}

}  // namespace

void write_bit(RunState& state, int bit) { gather(state, bit != 0 ? 1 : 0, 1); }

void write_bits(RunState& state, int32_t value, int32_t k) {
  const int32_t width = state.bits_per_word;
  if (k <= 0) return;
  if (k > width) k = width;
  uint64_t frame = static_cast<uint32_t>(value) & ((uint64_t{1} << width) - 1);
  gather(state, frame >> (width - k), k);
}

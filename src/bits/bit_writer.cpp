// Gathers bits in a 64-bit buffer and hands each completed byte to the output block, so that a
// whole frame is written with a few shifts. bit_position stays 0 to 7 between calls.
#include "bits/bit_writer.h"

namespace {

void gather(RunState& state, uint64_t value, int32_t k) {
  BitFields& bits = state.bits;
  bits.bit_buffer = (bits.bit_buffer << k) | value;
  bits.bit_position += k;
  bits.bit_count += k;
  while (bits.bit_position >= 8) {
    bits.bit_position -= 8;
    write_output_byte(state.output, static_cast<char>(bits.bit_buffer >> bits.bit_position));
    bits.byte_count++;
  }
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

// Frames are cut from a 64-bit buffer that is topped up a byte at a time, so a frame costs a couple
// of shifts rather than one call per bit. The end of the input is noticed only when a byte is needed.
#include "bits/bit_reader.h"

#include "common/byte_order.h"

namespace {

// The next input byte, or -1 at the end of the input (or after a read error).
inline int fetch_byte(RunState& state) {
  InputStream& in = state.input;
  if (in.position >= in.size && !refill_input(in)) return -1;
  return in.block[in.position++];
}

// Takes one more byte into the buffer; false when the input has ended.
inline bool take_byte(RunState& state) {
  BitFields& bits = state.bits;
  int byte = fetch_byte(state);
  if (byte < 0) {
    bits.end_of_input = true;
    return false;
  }
  bits.bit_buffer = (bits.bit_buffer << 8) | static_cast<uint64_t>(byte);
  bits.bit_position += 8;
  bits.byte_count++;
  return true;
}

}  // namespace

int read_bit(RunState& state) {
  BitFields& bits = state.bits;
  if (bits.end_of_input) return -1;
  if (bits.bit_position <= 0 && !take_byte(state)) return -1;
  bits.bit_position--;
  bits.bit_count++;
  return static_cast<int>((bits.bit_buffer >> bits.bit_position) & 1);
}

// With eight bytes at hand in the block, as many whole bytes as the buffer has room for go in at
// once. The end of the input cannot be near then, so nothing is noticed early.
inline void take_bytes_at_once(RunState& state) {
  BitFields& bits = state.bits;
  InputStream& in = state.input;
  // The first byte of the input is the most significant of the chunk, whatever the machine.
  uint64_t chunk = load_big_endian_64(in.block.get() + in.position);
  int take = (64 - bits.bit_position) / 8;
  if (take > 7) take = 7;
  bits.bit_buffer = (bits.bit_buffer << (8 * take)) | (chunk >> (64 - 8 * take));
  bits.bit_position += 8 * take;
  bits.byte_count += take;
  in.position += static_cast<size_t>(take);
}

int32_t read_frame(RunState& state) {
  BitFields& bits = state.bits;
  const int32_t width = state.bits_per_word;
  bits.last_frame_bits = 0;
  if (bits.end_of_input) return -1;
  if (bits.bit_position < width && state.input.size - state.input.position >= 8) take_bytes_at_once(state);
  while (bits.bit_position < width && take_byte(state)) {
  }
  int32_t taken = bits.bit_position < width ? bits.bit_position : width;
  if (taken == 0) return -1;
  bits.bit_position -= taken;
  bits.bit_count += taken;
  bits.last_frame_bits = taken;
  uint64_t data = (bits.bit_buffer >> bits.bit_position) & ((uint64_t{1} << taken) - 1);
  // Bits missing after the end of the input enter the frame as 1-bits.
  int32_t fill = width - taken;
  return static_cast<int32_t>((data << fill) | ((uint64_t{1} << fill) - 1));
}

// Decoded frames gathered back into bytes; a partial last byte never leaves.
#include "bits/bit_writer.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

// Checks how bits, parts of frames and whole frames are packed into bytes, most significant bit
// first. Each test writes through a RunState and compares the bytes that left, the counters or the
// bits still held in the buffer.
TEST(WriteBit, EightBitsMakeOneByte) {
  TestRun state_run;
  RunState& state = state_run.state;
  CapturedOutput out(state);
  // The last value is 7 to show that only its lowest bit is used: 10000001 is 81.
  for (int b : {1, 0, 0, 0, 0, 0, 0, 7}) write_bit(state, b);
  EXPECT_EQ(out.text(state), "\x81");
  EXPECT_EQ(state.bits.bit_count, 8);
  EXPECT_EQ(state.bits.byte_count, 1);
  EXPECT_EQ(state.bits.bit_position, 0);
}

// At width 3 the value 5 is 101, and its top two bits are 10. In 13, binary 1101, the bit above
// the width is dropped; a count of 9 is cut to 3, and 0 or less writes nothing.
TEST(WriteBits, TopBitsOfTheFrameOnly) {
  struct Case {
    int32_t value, k;
    std::vector<int> bits;
  } cases[] = {{5, 2, {1, 0}}, {5, 3, {1, 0, 1}}, {13, 3, {1, 0, 1}}, {5, 0, {}}, {5, -1, {}}, {5, 9, {1, 0, 1}}};
  for (const Case& c : cases) {
    TestRun state_run;
    RunState& state = state_run.state;
    state.bits_per_word = 3;
    CapturedOutput out(state);
    write_bits(state, c.value, c.k);
    EXPECT_EQ(state.bits.bit_count, static_cast<int64_t>(c.bits.size())) << c.value << "," << c.k;
    int gathered = 0;
    for (int b : c.bits) gathered = (gathered << 1) | b;
    // No case fills a byte, so the bits are still in the buffer, the newest lowest.
    EXPECT_EQ(static_cast<int>(state.bits.bit_buffer & ((1u << c.bits.size()) - 1)), gathered);
  }
}

TEST(WriteFrame, PartialByteStaysAndFramesJoin) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.bits_per_word = 12;
  CapturedOutput out(state);
  // AB leaves as a byte, while the four bits of C wait: 12 bits counted, one byte.
  write_frame(state, 0xABC);
  EXPECT_EQ(out.text(state), "\xAB");
  EXPECT_EQ(state.bits.bit_count, 12);
  EXPECT_EQ(state.bits.byte_count, 1);

  TestRun joined_run;
  RunState& joined = joined_run.state;
  joined.bits_per_word = 15;
  CapturedOutput joined_out(joined);
  // Fifteen ones, fifteen zeros and the top two ones of a third frame make exactly 32 bits, FF FE
  // 00 03.
  write_frame(joined, 0x7FFF);
  write_frame(joined, 0);
  write_bits(joined, 0x7FFF, 2);
  EXPECT_EQ(joined_out.text(joined), std::string("\xFF\xFE\x00\x03", 4));
  EXPECT_EQ(joined.bits.byte_count, 4);
}

TEST(WriteFrame, WriteFailureIsKeptForTheCaller) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.bits_per_word = 16;
  // This device opens normally but refuses written data with ENOSPC.
  write_to_file(state.output, std::fopen("/dev/full", "w"));
  ASSERT_NE(output_file(state.output), nullptr);
  // That is 600,000 bytes, meant to outgrow the buffering so that a write reaches the device
  // without a flush. Writing goes on after the failure, and the error must still be there at the
  // end.
  for (int i = 0; i < 300000; ++i) write_frame(state, i);
  EXPECT_EQ(state.output.error, ENOSPC);
  std::fclose(output_file(state.output));
}

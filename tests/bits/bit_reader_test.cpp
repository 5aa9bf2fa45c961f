// Frames cut from the data: most significant bit first, a short last frame filled with 1-bits.
#include "bits/bit_reader.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Checks read_frame and read_bit against worked values, against each other and on a failing read.
// A Frame pairs the value read with the number of its bits that came from the data, so a filled
// last frame can be told from a full one. Each test sets the width where frames are read, attaches
// an input and reads until -1.
struct Frame {
  int32_t value, data_bits;
  bool operator==(const Frame&) const = default;
};

// Reads to the end, then checks that no data bits are reported there and that a further read gives
// -1 again. The state keeps its counters for the caller to inspect.
std::vector<Frame> frames_of(const std::string& bytes, int32_t width, RunState& state) {
  state.bits_per_word = width;
  set_input_text(state, bytes);
  std::vector<Frame> frames;
  for (int32_t v; (v = read_frame(state)) != -1;) frames.push_back({v, state.bits.last_frame_bits});
  EXPECT_EQ(state.bits.last_frame_bits, 0);
  EXPECT_EQ(read_frame(state), -1);  // and it stays at the end
  std::fclose(input_file(state.input));
  return frames;
}

}  // namespace

// A5 0C at width 14 shows the filling: the top 14 of 16 bits are 42252 >> 2 = 10563, then the last
// two bits 00 are followed by twelve 1-bits, giving 4095 with 2 data bits. A zero byte at width 3
// ends in 00 plus one fill bit, so 1.
TEST(ReadFrame, WorkedFrames) {
  struct Case {
    std::string bytes;
    int32_t width;
    std::vector<Frame> frames;
  } cases[] = {
      {"", 3, {}},
      {std::string(1, '\0'), 3, {{0, 3}, {0, 3}, {1, 2}}},
      {"\xFF", 3, {{7, 3}, {7, 3}, {7, 2}}},
      {"\xA5\x0C", 14, {{10563, 14}, {4095, 2}}},
      {"abc", 12, {{1558, 12}, {611, 12}}},
      {"\x81", 1, {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}},
      {"\x12\x34", 16, {{0x1234, 16}}},
      {"\x12\x34\x56", 16, {{0x1234, 16}, {0x56FF, 8}}},
      {"\xFF\xFF\xFF\xFF", 30, {{0x3FFFFFFF, 30}, {0x3FFFFFFF, 2}}},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, because the byte and bit counts are compared with this case's
    // input alone.
    TestRun state_run;
    RunState& state = state_run.state;
    EXPECT_EQ(frames_of(c.bytes, c.width, state), c.frames) << c.width << " bits, " << c.bytes.size() << " bytes";
    EXPECT_EQ(state.bits.byte_count, static_cast<int64_t>(c.bytes.size()));
    // Fill bits are not counted: two bytes at width 14 make 16 bits, although two frames span 28.
    EXPECT_EQ(state.bits.bit_count, 8 * state.bits.byte_count);
  }
}

// As a signed char, FF equals -1, the value that marks the end; five such bytes must still come
// out as five frames.
TEST(ReadFrame, ByteValue255IsData) {
  TestRun state_run;
  RunState& state = state_run.state;
  std::vector<Frame> frames = frames_of(std::string(5, '\xFF'), 8, state);
  EXPECT_EQ(frames.size(), 5u);
}

TEST(ReadBit, MostSignificantFirstThenEnd) {
  TestRun state_run;
  RunState& state = state_run.state;
  set_input_text(state, "\xA0");
  std::vector<int> bits;
  for (int b; (b = read_bit(state)) != -1;) bits.push_back(b);
  EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(read_bit(state), -1);
  EXPECT_EQ(state.bits.bit_count, 8);
  EXPECT_EQ(state.bits.byte_count, 1);
  std::fclose(input_file(state.input));
}

TEST(ReadFrame, FramesAcrossManyBlocksMatchBitByBitReading) {
  std::string bytes = random_bytes(700000, 3);
  // The input has 5,600,000 bits. Widths 5 and 16 divide that evenly, while 13 leaves 3 bits and
  // 23 leaves 6, so both full and short endings are met.
  for (int32_t width : {5, 13, 16, 23}) {
    TestRun framed_run;
    RunState& framed = framed_run.state;
    TestRun bitwise_run;
    RunState& bitwise = bitwise_run.state;
    framed.bits_per_word = bitwise.bits_per_word = width;
    set_input_text(framed, bytes);
    set_input_text(bitwise, bytes);
    for (;;) {
      int32_t v = read_frame(framed);
      int32_t expected = 0, data = 0;
      for (int i = 0; i < width; ++i) {
        int b = read_bit(bitwise);
        if (b >= 0) data++;
        // Past the end each missing bit counts as 1, the same filling read_frame must do, and data
        // counts the real bits only.
        expected = (expected << 1) | (b < 0 ? 1 : b);
      }
      // A frame without a single data bit is the end itself, not a frame of fill.
      if (data == 0) {
        ASSERT_EQ(v, -1);
        break;
      }
      ASSERT_EQ(v, expected);
      ASSERT_EQ(framed.bits.last_frame_bits, data);
    }
    std::fclose(input_file(framed.input));
    std::fclose(input_file(bitwise.input));
  }
}

TEST(ReadFrame, ReadErrorEndsTheInputAndIsKept) {
  TestRun state_run;
  RunState& state = state_run.state;
  state.bits_per_word = 8;
  // Opening a directory for reading succeeds and the first read fails with EISDIR. The frame
  // reader returns -1 as at a normal end, so only input.error tells the two apart.
  read_from_file(state.input, std::fopen("/tmp", "r"));
  ASSERT_NE(input_file(state.input), nullptr);
  EXPECT_EQ(read_frame(state), -1);
  EXPECT_EQ(state.input.error, EISDIR);
  std::fclose(input_file(state.input));
}

// The two generators step like the ISO C sample rand, each on its own state.
#include "random/generators.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(StyleStream, FirstValuesFromItsInitialState) {
  TestRun state_run;
  RunState& state = state_run.state;
  EXPECT_EQ(style_next(state), 12787);
  EXPECT_EQ(style_next(state), 16944);
  EXPECT_EQ(style_next(state), 21766);
}

TEST(Generators, DrawsFromOneLeaveTheOtherWhereItWas) {
  TestRun state_run;
  RunState& state = state_run.state;
  uint32_t keystream = state.keystream_state;
  for (int i = 0; i < 5; ++i) style_next(state);
  EXPECT_EQ(state.keystream_state, keystream);
  uint32_t style = state.style_state;
  for (int i = 0; i < 5; ++i) keystream_next(state);
  EXPECT_EQ(state.style_state, style);
}

TEST(Generators, ResultIsBitsSixteenToThirtyOfTheNewState) {
  uint32_t s = 0xFFFFFFFFu;
  int result = generator_step(s);
  EXPECT_EQ(s, 0xFFFFFFFFu * 1103515245u + 12345u);
  EXPECT_EQ(result, static_cast<int>((s >> 16) & 0x7fff));
  for (int i = 0; i < 1000; ++i) {
    int r = generator_step(s);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
  }
}

// Sets the style state so that the next draw gives the wanted value's bits 6 to 9.
TEST(ChoosePunctuation, MarkFollowsBitsSixToNine) {
  TestRun state_run;
  RunState& state = state_run.state;
  int counts[3] = {0, 0, 0};  // ".", "?", "!"
  for (int i = 0; i < 32768; ++i) {
    uint32_t before = state.style_state;
    uint32_t peek = before;
    int pick = (generator_step(peek) >> 6) & 15;
    const char* mark = choose_punctuation(state);
    EXPECT_EQ(state.style_state, peek);  // exactly one draw
    char expected = pick == 2 ? '!' : pick == 6 ? '?' : '.';
    ASSERT_EQ(mark[0], expected) << "pick " << pick;
    ASSERT_EQ(mark[1], '\0');
    counts[expected == '.' ? 0 : expected == '?' ? 1 : 2]++;
  }
  // Over many draws the odds come out near 14, 1 and 1 in 16.
  EXPECT_NEAR(counts[1] / 32768.0, 1.0 / 16, 0.01);
  EXPECT_NEAR(counts[2] / 32768.0, 1.0 / 16, 0.01);
}

TEST(ChoosePunctuation, ReturnsTheSameStorageOverwrittenByTheNextCall) {
  TestRun state_run;
  RunState& state = state_run.state;
  const char* first = choose_punctuation(state);
  char kept = first[0];
  const char* second = choose_punctuation(state);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, state.punctuation_text);
  (void)kept;
}

TEST(GeneratorJump, TheNthStateByJumpingIsTheNthByStepping) {
  // One pass of 2^32 + 5 steps, compared with the jump at every n up to 2^16, at every power of
  // two and its neighbours, and at the last values: the walk wraps the full period of 2^32 once.
  const uint64_t last = (uint64_t{1} << 32) + 5;
  uint32_t stepped = kKeystreamSeed;
  uint64_t next_power = uint64_t{1} << 16;
  for (uint64_t n = 0;; ++n) {
    bool check = n <= (uint64_t{1} << 16) || n + 1 == next_power || n == next_power || n == next_power + 1 ||
                 n + 16 > last;
    if (n == next_power + 1) next_power <<= 1;
    if (check) {
      ASSERT_EQ(generator_jump(kKeystreamSeed, n), stepped) << "after " << n << " steps";
    }
    if (n == last) break;
    generator_step(stepped);
  }
  EXPECT_EQ(stepped, generator_jump(kKeystreamSeed, 5));  // the period is 2^32
}

TEST(GeneratorJump, JumpsAddUp) {
  for (uint64_t a : {uint64_t{0}, uint64_t{1}, uint64_t{12345}, uint64_t{1} << 40})
    for (uint64_t b : {uint64_t{0}, uint64_t{7}, uint64_t{999983}, (uint64_t{1} << 33) + 3})
      EXPECT_EQ(generator_jump(generator_jump(11821, a), b), generator_jump(11821, a + b)) << a << " + " << b;
}

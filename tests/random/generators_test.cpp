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

// Words shown in messages: control bytes escaped, every other byte as it is.
#include "common/messages.h"

#include <gtest/gtest.h>

TEST(PrintableWord, EscapesControlBytesOnly) {
  EXPECT_EQ(printable_word("plain"), "plain");
  EXPECT_EQ(printable_word(std::string("a\x1B[31mb", 7)), "a\\x1B[31mb");
  EXPECT_EQ(printable_word(std::string("\0\t\r\x7F", 4)), "\\x00\\x09\\x0D\\x7F");
  EXPECT_EQ(printable_word("na\xEFve \xC3\xA9 ~"), "na\xEFve \xC3\xA9 ~");
}

TEST(Fail, KeepsTheFirstMessage) {
  RunState state;
  EXPECT_EQ(fail(state, "first %d\n", 1), kStatusFailure);
  fail(state, "second\n");
  EXPECT_EQ(state.failure, "first 1\n");
}

// A message in parts through the command line: -E --parts=N+R writes numbered part files, any N
// of them joined with -D --parts give the data back in any order, damaged parts are mended by
// their own checks, and every way of giving the wrong parts fails with a message that names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;

// Writes data into the folder and encodes it into base's numbered parts.
void encode_parts(const Scratch& scratch, const std::string& data, const std::string& shape, const std::string& base = "out.txt") {
  // The input is always named data, so a test can encode the same bytes again after this call, as
  // the one with strangers among the parts does.
  scratch.write("data", data);
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "--parts=" + shape, "data", base});
  // A failed ASSERT returns from this helper only: the calling test goes on and fails again at its
  // own checks. The macro also needs the function to return void.
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.err, "");
}

// Names no output, so the joined data comes back in out. The status is left to the caller, since
// failing joins are run through here too.
ProcessResult join(const Scratch& scratch, const std::vector<std::string>& inputs, const std::string& stdin_data = "") {
  std::vector<std::string> arguments = {"-D", "--parts"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  return e2e::run_verbit_in(scratch.dir(), arguments, stdin_data);
}

// Fits only the default base out.txt: part(4) is out.4.txt. A test that encodes to another base
// has to spell its part names itself.
std::string part(int number) { return "out." + std::to_string(number) + ".txt"; }

// The text with one symbol word (past the decoy, marker and identity) on its third line replaced.
std::string with_word_replaced(const std::string& text, const std::string& by) {
  std::vector<e2e::WordSpan> spans = e2e::word_spans(text);
  // The inner find ends the first line and the outer one the second, so one past that is where the
  // third begins. With fewer than two newlines npos + 1 wraps to 0, and the first word after the
  // skipped three is taken.
  size_t third_line = text.find('\n', text.find('\n') + 1) + 1;
  for (size_t i = 3; i < spans.size(); ++i)
    if (spans[i].begin >= third_line) return e2e::replace_word(text, i, by);
  // With no word to replace the text comes back unchanged; a caller notices only because it
  // expects a correction to be reported.
  return text;
}

}  // namespace

// Runs through every subset of the parts that is large enough: 4 for 2+1, 16 for 3+2 (10 of three,
// 5 of four, 1 of five) and the single full set for 2+0.
TEST(Parts, EveryChoiceOfNPartsInAnyOrderGivesTheDataBack) {
  struct Shape {
    const char* shape;
    int data;
    int recovery;
  };
  // 1001 bytes: rows of symbols over several blocks, an odd last byte and a short last row.
  const Shape shapes[] = {{"2+1", 2, 1}, {"3+2", 3, 2}, {"2+0", 2, 0}};
  // The fixed seed repeats the same shuffles on every run with the same library, so a failure can
  // be reproduced.
  std::mt19937 random(7);
  for (const Shape& shape : shapes) {
    Scratch scratch;
    std::string data = random_bytes(1001, 11);
    encode_parts(scratch, data, shape.shape);
    const int count = shape.data + shape.recovery;
    // Numbering has to stop at N+R: for 2+1 there must be no out.4.txt.
    EXPECT_FALSE(scratch.exists(part(count + 1)));
    // Bit i of the mask stands for part i + 1: mask 5 of 2+1 is binary 101, parts 1 and 3.
    // Starting from 1 leaves out the empty set.
    for (unsigned mask = 1; mask < (1u << count); ++mask) {
      // Sets smaller than N cannot be joined; their messages are checked in
      // TooFewPartsNameThoseMissing.
      if (__builtin_popcount(mask) < shape.data) continue;
      std::vector<std::string> inputs;
      for (int i = 0; i < count; ++i)
        if (mask & (1u << i)) inputs.push_back(part(i + 1));
      std::shuffle(inputs.begin(), inputs.end(), random);
      ProcessResult back = join(scratch, inputs);
      ASSERT_EQ(back.status, 0) << shape.shape << " mask " << mask << ": " << back.err;
      EXPECT_EQ(back.err, "");
      ASSERT_EQ(back.out, data) << shape.shape << " mask " << mask;
    }
  }
}

TEST(Parts, SizesAtTheEdgesOfARow) {
  // Size 0 must succeed with empty output, not count as an error. 480 divides evenly among the 3
  // data parts, while 1441 leaves one byte over.
  for (size_t size : {0, 1, 2, 5, 6, 7, 480, 1441}) {
    Scratch scratch;
    std::string data = random_bytes(size, static_cast<uint32_t>(size) + 3);
    encode_parts(scratch, data, "3+1");
    // Part 3 is left out and the rest are out of order: exactly the three parts needed, with none
    // to spare.
    ProcessResult back = join(scratch, {part(4), part(2), part(1)});
    ASSERT_EQ(back.status, 0) << size << ": " << back.err;
    ASSERT_EQ(back.out, data) << size;
  }
}

TEST(Parts, WithOneDataPartEachPartIsTheWholeMessageAlone) {
  Scratch scratch;
  std::string data = random_bytes(777, 5);
  encode_parts(scratch, data, "1+2");
  for (int i = 1; i <= 3; ++i) {
    // Plain -D without --parts: as N is 1, no part has to wait for others, unlike the 3+2 part
    // that is refused alone further down.
    ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", part(i)});
    ASSERT_EQ(back.status, 0) << i << ": " << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(back.out, data) << i;
  }
  ProcessResult joined = join(scratch, {part(3)});
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, data);
}

TEST(Parts, OutputsAndInputsByName) {
  Scratch scratch;
  std::string data = random_bytes(300, 8);
  encode_parts(scratch, data, "2+1", "plain");
  // With no extension in the output's name the number goes at its end, where out.txt takes it
  // before .txt.
  for (const char* name : {"plain.1", "plain.2", "plain.3"}) EXPECT_TRUE(scratch.exists(name)) << name;
  // --output writes a named file the safe way; "-" among the inputs is standard input.
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "--parts", "plain.3", "-", "--output=copy"}, scratch.read("plain.1"));
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "");
  EXPECT_EQ(scratch.read("copy"), data);
  // No part is overwritten by the data, named or through standard output.
  ProcessResult over = e2e::run_verbit_in(scratch.dir(), {"-D", "--parts", "plain.1", "plain.2", "--output=plain.2"});
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.err, "Output file plain.2 is the same file as input file plain.2.\n");
  // The shell is needed to set up the redirection. It must be >>, because > would empty plain.3
  // before the program could refuse.
  ProcessResult appended = run_process("/bin/sh", {"-c", "cd " + e2e::quoted(scratch.dir()) + " && " + e2e::verbit_command() +
                                                             " -D --parts plain.1 plain.3 >> plain.3"});
  EXPECT_EQ(appended.status, 2);
  EXPECT_EQ(appended.err, "Standard output is the same file as input file plain.3.\n");
  // Without plain.3 both of these parts are needed, so the join also proves that the refused
  // --output=plain.2 left that file's bytes alone.
  ProcessResult again = join(scratch, {"plain.1", "plain.2"});
  EXPECT_EQ(again.out, data);
}

TEST(Parts, RefusedCommandLinesWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string needs = " needs N+R, N data parts and R recovery parts, at most 64 in all (as 3+2), not ";
  const std::string no_file =
      "Parts go to files numbered from the output's name (out.txt: out.1.txt, out.2.txt, ...); standard output cannot hold them.\n";
  // Failures are labelled with arguments[1], so each row needs at least two arguments. 60+5 is
  // refused for its sum, 65, which is over the limit of 64.
  const Case cases[] = {
      {{"-E", "--parts=3+2", "data"}, no_file},
      {{"-E", "--parts=3+2", "data", "-"}, no_file},
      {{"-E", "--parts=0+2", "data", "out.txt"}, "--parts" + needs + "\"0+2\".\n"},
      {{"-E", "--parts=3", "data", "out.txt"}, "--parts" + needs + "\"3\".\n"},
      {{"-E", "--parts=60+5", "data", "out.txt"}, "--parts" + needs + "\"60+5\".\n"},
      {{"-E", "--parts=2+-1", "data", "out.txt"}, "--parts" + needs + "\"2+-1\".\n"},
      {{"-E", "--parts", "data", "out.txt"}, "--parts needs N+R when encoding, as --parts=3+2 for 3 data and 2 recovery parts.\n"},
      {{"-D", "--parts=3+2", "out.1.txt"},
       "--parts takes no value when decoding: each part says which it is. Give every part as an input.\n"},
      {{"-D", "--output=x", "out.1.txt"}, "--output names the output of -D --parts; otherwise the output is the second file name.\n"},
      {{"-D", "--parts"}, "-D --parts needs the parts as file names.\n"},
      // Without --parts before them, a third file name is one too many, as it always was.
      {{"-D", "a", "b", "c", "--parts"}, "Too many file names specified.\n"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("data", "abc");
    ProcessResult result = e2e::run_verbit_in(scratch.dir(), c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments[1];
    EXPECT_EQ(result.err, c.message) << c.arguments[1];
    EXPECT_EQ(result.out, "");
    // One row names out.1.txt as an input though it does not exist; its message is about the
    // option's value, so the command line is judged before that file is missed.
    EXPECT_FALSE(scratch.exists("out.1.txt"));
    EXPECT_FALSE(scratch.exists("x"));
  }
}

TEST(Parts, APartAloneNamesItselfAndTheOthersNeeded) {
  Scratch scratch;
  encode_parts(scratch, random_bytes(600, 4), "3+2");
  ProcessResult alone = e2e::run_verbit_in(scratch.dir(), {"-D", part(4), "copy"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err,
            "Checked text in input file out.4.txt is part 4 of 3+2 of a message: 3 of its parts are needed, read together with "
            "verbit -D --parts.\n");
  EXPECT_FALSE(scratch.exists("copy"));
  // The same refusal when the part arrives on standard input; only the status and the empty output
  // are checked here, not the wording.
  ProcessResult piped = e2e::run_verbit_in(scratch.dir(), {"-D"}, scratch.read(part(1)));
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.out, "");
}

TEST(Parts, TooFewPartsNameThoseMissing) {
  Scratch scratch;
  encode_parts(scratch, random_bytes(600, 4), "3+2");
  // Given as 5 then 2 but reported as 2 and 5: the message lists parts by number, not in the order
  // of the inputs.
  ProcessResult few = join(scratch, {part(5), part(2)});
  EXPECT_EQ(few.status, 2);
  EXPECT_EQ(few.err, "Cannot rebuild the message: it needs 3 of its 3+2 parts, and only parts 2 and 5 are whole; parts 1, 3 and 4 "
                     "are missing.\n");
  // The same part twice is still one part.
  ProcessResult twice = join(scratch, {part(1), part(1), part(3)});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "Cannot rebuild the message: it needs 3 of its 3+2 parts, and only parts 1 and 3 are whole; parts 2, 4 and 5 "
                       "are missing.\n");
  // A long message is given up as soon as every input has named its part, not at the end.
  Scratch long_scratch;
  encode_parts(long_scratch, random_bytes(60000, 5), "3+2");
  // The wording tells the two cases apart: parts are "given" when the join stops early, and
  // "whole" when they were read through, as with the 600 bytes above.
  ProcessResult early = join(long_scratch, {part(5), part(2)});
  EXPECT_EQ(early.status, 2);
  EXPECT_EQ(early.out, "");
  EXPECT_EQ(early.err, "Cannot rebuild the message: it needs 3 of its 3+2 parts, and only parts 2 and 5 are given; parts 1, 3 and 4 "
                       "are missing.\n");
}

TEST(Parts, WrongTextsAmongThePartsAreRefusedByName) {
  Scratch scratch;
  encode_parts(scratch, random_bytes(600, 4), "2+1");
  // Same data and same shape, yet it must count as another message: parts belong together by the
  // encoding run that made them, not by their contents.
  ProcessResult other = e2e::run_verbit_in(scratch.dir(), {"-E", "--parts=2+1", "data", "other.txt"});
  ASSERT_EQ(other.status, 0) << other.err;
  ASSERT_EQ(e2e::run_verbit_in(scratch.dir(), {"-EC", "data", "checked.txt"}).status, 0);
  ASSERT_EQ(e2e::run_verbit_in(scratch.dir(), {"-E", "data", "plain.txt"}).status, 0);
  struct Case {
    std::string stranger;
    std::string message_start;
  };
  const Case cases[] = {
      {"other.2.txt", "Input file other.2.txt is part 2 of 2+1 of message "},
      {"checked.txt", "Input file checked.txt is a checked text of its own, not a part of a message.\n"},
      {"plain.txt", "Input file plain.txt is not a checked text.\n"},
  };
  for (const Case& c : cases) {
    // Parts 1 and 3 would be enough for 2+1 by themselves, so the failure is due to the stranger
    // alone: it is refused, not skipped as a part beyond repair is.
    ProcessResult mixed = join(scratch, {part(1), c.stranger, part(3)});
    EXPECT_EQ(mixed.status, 2) << c.stranger;
    // rfind from position 0 tests for a prefix. The first case gives only the start of its message
    // because what follows names the message itself, which the test does not know.
    EXPECT_EQ(mixed.err.rfind(c.message_start, 0), 0u) << mixed.err;
    EXPECT_EQ(mixed.out, "");
  }
  ProcessResult other_message = join(scratch, {part(1), "other.2.txt"});
  EXPECT_NE(other_message.err.find(", not a part of message "), std::string::npos) << other_message.err;
  EXPECT_NE(other_message.err.find(" in input file out.1.txt.\n"), std::string::npos) << other_message.err;
}

TEST(Parts, ADamagedPartIsMendedByItsOwnChecks) {
  Scratch scratch;
  std::string data = random_bytes(900, 6);
  encode_parts(scratch, data, "2+1");
  scratch.write("damaged.txt", with_word_replaced(scratch.read(part(2)), "Zzyzx"));
  // Only two parts are given and two are needed, so the damaged one has to be mended; it cannot be
  // passed over.
  ProcessResult back = join(scratch, {"damaged.txt", part(3)});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, data);
  EXPECT_EQ(back.err, "Input file damaged.txt: 1 word corrected, on line 3.\n");
}

TEST(Parts, APartThatCannotBeMendedCountsAsMissing) {
  Scratch scratch;
  std::string data = random_bytes(2000, 12);
  encode_parts(scratch, data, "2+1");
  // Every other line of part 1 lost from its fourth on: far more than a block's checks mend.
  std::istringstream lines(scratch.read(part(1)));
  std::string wrecked, line;
  for (int n = 1; std::getline(lines, line); ++n)
    if (n < 4 || n % 2 == 0) wrecked += line + "\n";
  scratch.write("wrecked.txt", wrecked);
  // Parts 2 and 3 make up the two needed, so the wrecked one costs a notice but not the run.
  ProcessResult spared = join(scratch, {"wrecked.txt", part(2), part(3)});
  ASSERT_EQ(spared.status, 0) << spared.err;
  EXPECT_EQ(spared.out, data);
  EXPECT_EQ(spared.err.rfind("Input file wrecked.txt was left out:\nChecked text in input file wrecked.txt cannot be corrected:\n", 0), 0u)
      << spared.err;
  // Now only one whole part remains. Part 1 is listed as missing although its file was given, and
  // the sentence is searched for anywhere in standard error, not just at the start.
  ProcessResult short_of_one = join(scratch, {"wrecked.txt", part(3)});
  EXPECT_EQ(short_of_one.status, 2);
  EXPECT_NE(short_of_one.err.find("Cannot rebuild the message: it needs 2 of its 2+1 parts, and only part 3 is whole; parts 1 and 2 are "
                                  "missing.\n"),
            std::string::npos)
      << short_of_one.err;
}

TEST(Parts, AFailedEncodingLeavesThePartFilesAsTheyWere) {
  Scratch scratch;
  scratch.write("out.1.txt", "old part\n");
  // A list that holds the checked format's marker cannot write checked texts, parts included.
  scratch.write("marked", e2e::word_list_text(e2e::generated_words(1000, 3)) + "verbit-2\n");
  // The text to encode comes from standard input, named by "-". The old out.1.txt must keep its
  // bytes, and out.2.txt, which did not exist, must not appear.
  ProcessResult refused = e2e::run_verbit_in(scratch.dir(), {"-E", "--parts=2+1", "-F", "marked", "-", "out.txt"}, "data");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(scratch.read("out.1.txt"), "old part\n");
  EXPECT_FALSE(scratch.exists("out.2.txt"));
  // A second way to fail, with the default word list: the input cannot be opened, and the old part
  // must survive that as well.
  ProcessResult unreadable = e2e::run_verbit_in(scratch.dir(), {"-E", "--parts=2+1", "missing", "out.txt"});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "Cannot open input file missing: No such file or directory\n");
  EXPECT_EQ(scratch.read("out.1.txt"), "old part\n");
}

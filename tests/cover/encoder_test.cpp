// The encoder's exact text: decoy, punctuation and paragraphs from the style stream, line filling,
// and the count word. A plain model built on a line buffer, one bit at a time, checks the fast encoder.
#include "cover/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bits/bit_reader.h"
#include "dictionary/char_sets.h"
#include "dictionary/word_list.h"
#include "random/generators.h"
#include "support/test_support.h"

namespace {

// ASSERT_EQ returns from the function it stands in, so this helper has to be void, and a failed
// load leaves the caller running. The bits per word follow from the number of words, so they are
// computed after the list is in.
void load(RunState& state, const std::string& list) {
  FILE* file = memory_file(list);
  ASSERT_EQ(load_word_list(state, file), kStatusOk);
  std::fclose(file);
  compute_bits_per_word(state);
}

// Each call starts from a fresh state, so the keystream and the style stream begin at the same
// place every time. Two calls with the same list, data and line length can therefore differ only
// through clock, which picks the decoy.
std::string encode(const std::string& list, const std::string& data, int32_t line_length, uint32_t clock) {
  TestRun state_run;
  RunState& state = state_run.state;
  load(state, list);
  state.line_length = line_length;
  set_input_text(state, data);
  CapturedOutput out(state);
  EXPECT_EQ(run_encoder(state, clock), kStatusOk);
  std::fclose(input_file(state.input));
  return out.text(state);
}

// The layout written the plain way: a line buffer, strlen, and one bit at a time.
std::string model_encode(const std::vector<std::string>& words, const std::string& data, int32_t line_length,
                         uint32_t clock) {
  // The model takes its keystream, style draws and punctuation marks from the same functions as
  // the encoder. It therefore checks bit packing, order of draws and layout, not the generators.
  // It needs only the word count in the state, since the words themselves come from the vector.
  TestRun state_run;
  RunState& state = state_run.state;
  state.dictionary->word_count = static_cast<int32_t>(words.size());
  compute_bits_per_word(state);
  int n = state.bits_per_word;
  std::vector<int> bits;
  for (unsigned char byte : data)
    for (int i = 7; i >= 0; --i) bits.push_back((byte >> i) & 1);
  // The decoy is the word at clock modulo the number of words: clock 12345 with 37 words gives
  // index 24. It takes nothing from the keystream, so the data words come out the same whatever
  // the clock.
  std::string text, line = words[clock % words.size()];
  if (!line.empty()) line[0] = static_cast<char>(capitalise(static_cast<unsigned char>(line[0])));
  auto fill = [&](const std::string& w) {
    // The 1 taken off is the space before the word. With line_length 65, a line of 60 takes a word
    // of 4 and is then exactly 65 long, while a word of 5 goes to the next line. An empty line
    // takes a word of any length and writes no newline first.
    if (line.size() + w.size() > static_cast<size_t>(line_length - 1)) {
      if (!line.empty()) text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += " ";
    line += w;
  };
  // Declared outside the loop because the count word needs the value left by the last frame; with
  // no data the loop never runs and it stays 0.
  int count = 0;
  for (size_t at = 0; at < bits.size(); at += static_cast<size_t>(n)) {
    int value = 0;
    count = 0;
    for (int i = 0; i < n; ++i) {
      bool data_bit = at + static_cast<size_t>(i) < bits.size();
      // Bits past the end of the data are filled with ones, and count leaves them out. With 9 bits
      // a word, the single byte 0x5A becomes 010110101, value 181, with a count of 8.
      value = value * 2 + (data_bit ? bits[at + static_cast<size_t>(i)] : 1);
      count += data_bit;
    }
    const std::string& w = words[(static_cast<size_t>(value) + static_cast<size_t>(keystream_next(state))) % words.size()];
    if (!line.empty()) {
      // The order of draws must match the encoder's, because one draw more or less shifts all
      // later punctuation. A capital costs one draw when it is odd; when it is even, a mark is
      // chosen and a further draw ends the paragraph one time in four.
      if (in_set(kUpperSet, static_cast<unsigned char>(w.c_str()[0]))) {
        if (style_next(state) % 2 == 0) {
          line += choose_punctuation(state);
          if (style_next(state) & 3) {
            // fill adds its own space as well, so a mark inside a line is followed by two.
            line += " ";
          } else {
            text += line + "\n\n";
            line.clear();
          }
        }
      } else if ((style_next(state) & 7) == 7) {
        // Marks and commas are added with no length test, so a line that is already full can end
        // up longer than line_length. Only the next word's fill sees the extra length.
        line += ",";
      }
    }
    fill(w);
  }
  // The count word takes a keystream value like a data word but no style draw, so no punctuation
  // is put before it.
  fill(words[(static_cast<size_t>(count) + static_cast<size_t>(keystream_next(state))) % words.size()]);
  return text + line + ".\n";
}

// The index inside each word keeps the words distinct whatever the random bytes are. The first
// byte picks the kind of initial: a capital, a small letter, or a byte from 0xC0 to 0xD6, which
// are accented capitals in Latin-1. A byte of 5, for example, gives 0xC5. The second byte adds 0
// to 8 letters, to vary the line breaks.
std::vector<std::string> made_words(size_t count, uint32_t seed) {
  std::vector<std::string> words;
  std::string bytes = random_bytes(count * 4, seed);
  for (size_t i = 0; i < count; ++i) {
    unsigned char a = static_cast<unsigned char>(bytes[i * 4]);
    std::string w(1, static_cast<char>(a % 3 == 0 ? 'A' + a % 26 : a % 3 == 1 ? 'a' + a % 26 : 0xC0 + a % 23));
    w += std::to_string(i);
    words.push_back(w + std::string(static_cast<unsigned char>(bytes[i * 4 + 1]) % 9, 'x'));
  }
  return words;
}

}  // namespace

// The sizes cover full and partial last frames. 3000 bytes at 16 bits a word fill 1500 frames
// exactly, while 5000 bytes at 14 bits leave 2 bits in the last one. Line length 1 puts each word
// on its own line.
TEST(RunEncoder, MatchesThePlainModel) {
  struct Case {
    size_t words;
    size_t bytes;
    int32_t line_length;
  } cases[] = {{2, 3, 65},    {5, 17, 20},    {37, 1, 65},     {37, 0, 65},   {1024, 4096, 65},
               {1000, 999, 1}, {26000, 5000, 72}, {300, 2000, 4096}, {65537, 3000, 30}, {9, 100, 7}};
  for (const Case& c : cases) {
    std::vector<std::string> words = made_words(c.words, static_cast<uint32_t>(c.words));
    std::string data = random_bytes(c.bytes, static_cast<uint32_t>(c.bytes + 1));
    for (uint32_t clock : {0u, 12345u, 4294967295u}) {
      ASSERT_EQ(encode(lines_of(words), data, c.line_length, clock), model_encode(words, data, c.line_length, clock))
          << c.words << " words, " << c.bytes << " bytes, line " << c.line_length << ", clock " << clock;
    }
  }
}

// All four words have five letters, so the sizes hold whichever word the keystream picks for the
// count.
TEST(RunEncoder, EmptyDataIsDecoyAndCountWord) {
  std::vector<std::string> words = {"apple", "grape", "lemon", "melon"};
  std::string text = encode(lines_of(words), "", 65, 0);
  EXPECT_EQ(text, model_encode(words, "", 65, 0));
  EXPECT_EQ(text.substr(0, 6), "Apple ");
  EXPECT_EQ(text.size(), 13u);  // "Apple " + five letters + ".\n"
  // When the two words reach the line length the count word goes to the second line.
  std::string split = encode(lines_of(words), "", 10, 0);
  // 5 + 5 is more than 10 - 1, so the line breaks. The newline takes the place of the space, which
  // keeps the size at 13.
  EXPECT_EQ(split.substr(0, 6), "Apple\n");
  EXPECT_EQ(split.size(), 13u);
}

// Clock i makes word i the decoy. Bytes with no single-byte capital in Latin-1 (0xDF, 0xFF),
// digits and apostrophes must stay as they are. The split literals stop the hex escape from taking
// in the letter after it.
TEST(RunEncoder, DecoyCapitalisation) {
  struct Case {
    std::string word;
    std::string first;
  } cases[] = {{"\xE9t\xE9", "\xC9"}, {"\xDF" "a", "\xDF"}, {"\xFF" "b", "\xFF"}, {"7up", "7"},
               {"zed", "Z"},          {"Abc", "A"},         {"'tis", "'"},         {"\xF8" "r", "\xD8"}};
  std::vector<std::string> words;
  for (const Case& c : cases) words.push_back(c.word);
  for (uint32_t i = 0; i < words.size(); ++i)
    EXPECT_EQ(encode(lines_of(words), "x", 65, i).substr(0, 1), cases[i].first) << cases[i].word;
}

TEST(RunEncoder, SameDataGivesTheSameTextButForTheDecoy) {
  std::vector<std::string> words = made_words(500, 9);
  // The initial and up to three digits fit within 8 characters, so cutting the words leaves them
  // distinct.
  for (std::string& w : words) w.resize(8, 'q');  // equal lengths: the decoy moves no line break
  std::string data = random_bytes(3000, 5);
  std::string one = encode(lines_of(words), data, 65, 1), two = encode(lines_of(words), data, 65, 2);
  ASSERT_EQ(one.size(), two.size());
  EXPECT_NE(one.substr(0, 8), two.substr(0, 8));
  EXPECT_EQ(one.substr(8), two.substr(8));
}

TEST(RunEncoder, VerboseStatistics) {
  CapturedState captured;
  RunState& state = captured.state;
  load(state, lines_of(made_words(26000, 1)));
  state.verbose = 1;
  set_input_text(state, "\xA5");
  CapturedOutput out(state);
  ASSERT_EQ(run_encoder(state, 0), kStatusOk);
  // The totals count the data taken in, not the cover text written.
  EXPECT_EQ(captured.messages(), "8 bits of data in last 14 bit frame.\nOutput: 8 bits, 1 bytes.\n");
  std::fclose(input_file(state.input));
}

TEST(RunEncoder, CountersGoPastThirtyTwoBitsOnEveryMachine) {
  // A run that has already taken 3 GiB: its counters must not wrap, on 32-bit machines either.
  CapturedState captured;
  RunState& state = captured.state;
  load(state, lines_of(made_words(26000, 1)));
  state.verbose = 1;
  // The shift is done in 64 bits, as 3 << 30 overflows a 32-bit int. One more byte gives
  // 3221225473 bytes and 25769803776 + 8 bits.
  state.bits.byte_count = int64_t{3} << 30;
  state.bits.bit_count = int64_t{3} << 33;
  set_input_text(state, "\xA5");
  CapturedOutput out(state);
  ASSERT_EQ(run_encoder(state, 0), kStatusOk);
  EXPECT_EQ(captured.messages(), "8 bits of data in last 14 bit frame.\nOutput: 25769803784 bits, 3221225473 bytes.\n");
  std::fclose(input_file(state.input));
}

TEST(RunEncoder, ReadAndWriteFailuresAreReported) {
  TestRun reading_run;
  RunState& reading = reading_run.state;
  load(reading, "a\nb\nc\n");
  // On Linux a directory opens for reading and fails only at the first read, so the error arises
  // inside run_encoder.
  read_from_file(reading.input, std::fopen("/tmp", "r"));
  reading.input.name = "/tmp";
  CapturedOutput out(reading);
  EXPECT_EQ(run_encoder(reading, 0), kStatusFailure);
  EXPECT_EQ(reading.failure, "Cannot read input file /tmp: Is a directory\n");
  std::fclose(input_file(reading.input));

  TestRun writing_run;
  RunState& writing = writing_run.state;
  load(writing, "a\nb\nc\n");
  set_input_text(writing, random_bytes(200000, 1));
  // Every write to /dev/full fails for lack of space. The encoder leaves both files open, even on
  // failure, so the test closes them.
  write_to_file(writing.output, std::fopen("/dev/full", "w"));
  writing.output.name = "/dev/full";
  EXPECT_EQ(run_encoder(writing, 0), kStatusFailure);
  EXPECT_EQ(writing.failure, "Cannot write output file /dev/full: No space left on device\n");
  std::fclose(input_file(writing.input));
  std::fclose(output_file(writing.output));
}

namespace {

struct Filling {
  int64_t before;
  std::string word;
  int32_t line_length;
  bool breaks;
};

}  // namespace

TEST(PlaceWord, LineFilling) {
  Filling cases[] = {{60, "four", 65, false}, {60, "fiver", 65, true}, {0, "long", 1, false},
                     {4, "next", 1, true},    {0, std::string(80, 'w'), 65, false}, {3, std::string(80, 'w'), 65, true}};
  for (const Filling& c : cases) {
    TestRun state_run;
    RunState& state = state_run.state;
    state.line_length = c.line_length;
    CapturedOutput out(state);
    // The line claims a length though nothing has been written, so the output holds only what
    // place_word adds.
    CoverLine line{state.output, c.before};
    place_word(state, line, WordEntry{c.word.c_str(), static_cast<uint32_t>(c.word.size())});
    std::string text = out.text(state);
    EXPECT_EQ(text, (c.breaks ? "\n" : c.before ? " " : "") + c.word) << c.before << "+" << c.word.size();
    EXPECT_EQ(line.length, static_cast<int64_t>(c.breaks || c.before == 0 ? c.word.size() : c.before + 1 + c.word.size()));
  }
}

TEST(PunctuateBefore, DrawsInOrder) {
  // Before a capital: one draw when odd, then mark and paragraph test when even.
  TestRun state_run;
  RunState& state = state_run.state;
  CapturedOutput out(state);
  CoverLine line{state.output, 10};
  std::string capital = "Zed", lower = "zed";
  uint32_t start = state.style_state;
  // Stepping a copy shows the coming draw without using it up. An even draw makes three in all:
  // the parity test, the mark and the paragraph test.
  uint32_t probe = start;
  int first = generator_step(probe);
  punctuate_before(state, line, WordEntry{capital.c_str(), 3});
  uint32_t expected_state = start;
  int draws = first % 2 ? 1 : 3;
  for (int i = 0; i < draws; ++i) generator_step(expected_state);
  EXPECT_EQ(state.style_state, expected_state);
  // Before any other word: one draw, a comma when its low three bits are all set.
  probe = state.style_state;
  int comma_test = generator_step(probe);
  std::string before = out.text(state);
  punctuate_before(state, line, WordEntry{lower.c_str(), 3});
  EXPECT_EQ(state.style_state, probe);
  EXPECT_EQ(out.text(state).size() - before.size(), (comma_test & 7) == 7 ? 1u : 0u);
  // An empty line draws nothing.
  CoverLine empty{state.output, 0};
  uint32_t unchanged = state.style_state;
  punctuate_before(state, empty, WordEntry{capital.c_str(), 3});
  EXPECT_EQ(state.style_state, unchanged);
}

// Fed in pieces, the encoder lays out what no later byte can change and keeps the rest; the text
// is the one a whole input gives, whatever the pieces.
TEST(EncoderPieces, FedPiecesGiveTheWholeInputsText) {
  // 37 shares no factor with 1000, so the 300 numbers are all different. No word begins with a
  // capital, so the style stream can add only commas here.
  std::string list;
  for (int i = 0; i < 300; ++i) list += "w" + std::to_string(i * 37 % 1000) + (i % 5 == 0 ? "X" : "") + "\n";
  std::string data = random_bytes(50000, 8);
  std::string whole = encode(list, data, 50, 123);
  for (size_t piece : {size_t{1}, size_t{263}, size_t{264}, size_t{1000}, size_t{40000}}) {
    TestRun state_run;
    RunState& state = state_run.state;
    load(state, list);
    state.line_length = 50;
    CapturedOutput out(state);
    // The progress carries the unfinished layout from call to call: start_encoder once, encode_fed
    // after each intake, then finish_encoder for what was held back.
    EncoderProgress progress;
    start_encoder(progress, 123);
    for (size_t at = 0; at < data.size(); at += piece) {
      const char* from = data.data() + at;
      size_t left = std::min(piece, data.size() - at);
      while (left > 0) {
        // take_input may accept less than it is offered, so the loop moves on by what was taken
        // and lets encode_fed use that up before offering the rest.
        size_t taken = take_input(state.input, from, left);
        from += taken;
        left -= taken;
        ASSERT_EQ(encode_fed(state, progress), kStatusOk);
      }
    }
    ASSERT_EQ(finish_encoder(state, progress), kStatusOk);
    EXPECT_EQ(out.text(state), whole) << piece;
  }
}

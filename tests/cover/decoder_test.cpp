// The decoder: the decoy dropped, values held one word behind, the last frame cut by the count
// word, and every way a text can fail to be one the encoder wrote.
#include "cover/decoder.h"

#include <gtest/gtest.h>

#include "cover/cover_runs.h"
#include "cover/encoder.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/word_list.h"
#include "support/test_support.h"

namespace {

using cover_runs::Decoded;

std::vector<std::string> word_set(size_t count) {
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) words.push_back((i % 5 == 0 ? "W" : "w") + std::to_string(i));
  return words;
}

std::string encode(const std::vector<std::string>& words, const std::string& data, int32_t line_length = 65) {
  TestRun state_run;
  RunState& state = state_run.state;
  FILE* file = memory_file(lines_of(words));
  EXPECT_EQ(load_word_list(state, file), kStatusOk);
  std::fclose(file);
  compute_bits_per_word(state);
  state.line_length = line_length;
  set_input_text(state, data);
  CapturedOutput out(state);
  EXPECT_EQ(run_encoder(state, 7), kStatusOk);
  std::fclose(input_file(state.input));
  return out.text(state);
}

// The decoder as it runs for a user, repairs and all.
Decoded decode(const std::vector<std::string>& words, const std::string& text, bool verbose = false) {
  return cover_runs::decode(words, text, true, verbose);
}

// Words of the text in order, as the decoder splits them.
std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> tokens;
  std::string word;
  for (char c : text) {
    if (std::string(" .?!\"`;:,()[]{}\n\r").find(c) != std::string::npos) {
      if (!word.empty()) tokens.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) tokens.push_back(word);
  return tokens;
}

std::string join(const std::vector<std::string>& tokens, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < tokens.size(); ++i) text += (i ? separator : "") + tokens[i];
  return text;
}

}  // namespace

TEST(RunDecoder, GivesBackWhatTheEncoderWrote) {
  for (size_t count : {2u, 3u, 37u, 1024u, 26000u}) {
    std::vector<std::string> words = word_set(count);
    for (size_t size : {0u, 1u, 2u, 3u, 7u, 1000u, 300000u}) {
      std::string data = random_bytes(size, static_cast<uint32_t>(size * 31 + count));
      Decoded d = decode(words, encode(words, data));
      ASSERT_EQ(d.status, kStatusOk) << count << " words, " << size << " bytes: " << d.failure;
      ASSERT_EQ(d.data, data) << count << " words, " << size << " bytes";
    }
  }
}

TEST(RunDecoder, OutcomeByNumberOfWords) {
  // 1024 words: 9 bits a word. Values are taken as word index minus the keystream; rather than
  // work them out, take real texts and cut them down.
  std::vector<std::string> words = word_set(1024);
  std::vector<std::string> one_byte = tokens_of(encode(words, "\x5A"));  // decoy, 1 data word, count word
  ASSERT_EQ(one_byte.size(), 3u);
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string data;
  } cases[] = {
      // The encoder always writes a decoy and a count word.
      {"no text", "", kStatusFailure, ""},
      {"only delimiters", " ,.\n\n;", kStatusFailure, ""},
      {"decoy only", one_byte[0] + "\n", kStatusFailure, ""},
      {"decoy and count word of empty data", encode(words, ""), kStatusOk, ""},
      {"one data word", join(one_byte, " ") + ".\n", kStatusOk, "\x5A"},
  };
  for (const Case& c : cases) {
    Decoded d = decode(words, c.text);
    EXPECT_EQ(d.status, c.status) << c.name << ": " << d.failure;
    EXPECT_EQ(d.data, c.data) << c.name;
  }
}

TEST(RunDecoder, LayoutIsIgnored) {
  std::vector<std::string> words = word_set(26000);
  std::string data = random_bytes(5000, 77);
  std::string text = encode(words, data);
  std::vector<std::string> tokens = tokens_of(text);
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string one_line = join(tokens, " ") + "\n";
  ASSERT_GT(one_line.size(), 4096u * 4);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF line ends", crlf},
      {"one long line", one_line},
      {"one word a line", join(tokens, "\n")},
      {"punctuation removed", join(tokens, "  ")},
      {"other delimiters", join(tokens, "\";(`)[]{}: ")},
      {"re-wrapped at 4096", encode(words, data, 4096)},
  };
  for (const Case& c : cases) {
    Decoded d = decode(words, c.text);
    EXPECT_EQ(d.status, kStatusOk) << c.name << ": " << d.failure;
    EXPECT_EQ(d.data, data) << c.name;
  }
}

TEST(RunDecoder, TheDecoyDropBelongsToTheFirstLine) {
  std::vector<std::string> words = word_set(1024);
  std::string data = "payload";
  std::string text = encode(words, data);
  std::vector<std::string> tokens = tokens_of(text);
  // The decoy alone on the first line: nothing of that line is looked up.
  Decoded alone = decode(words, tokens[0] + "\n" + join(std::vector<std::string>(tokens.begin() + 1, tokens.end()), " "));
  EXPECT_EQ(alone.data, data);
  // A decoy not in the dictionary is never looked up.
  Decoded unknown = decode(words, "Zzzz " + join(std::vector<std::string>(tokens.begin() + 1, tokens.end()), " "));
  EXPECT_EQ(unknown.status, kStatusOk);
  EXPECT_EQ(unknown.data, data);
  // Lines before the decoy that hold no word (empty, or delimiters, tabs and no-break spaces
  // alone) do not take the drop; a line with a zero byte, which hides the rest of it, does, and
  // then the decoy is decoded as data and the keystream is a word out.
  for (std::string top : {"\r\n\n", " \n", "\t.\n \xC2\xA0\n", "\xEF\xBB\xBF\n"}) {
    Decoded blank = decode(words, top + text);
    EXPECT_EQ(blank.status, kStatusOk) << blank.failure;
    EXPECT_EQ(blank.data, data);
  }
  Decoded shifted = decode(words, std::string("\0x\n", 3) + text);
  EXPECT_NE(shifted.data, data);
}

TEST(RunDecoder, ZeroByteHidesTheRestOfItsLine) {
  std::vector<std::string> words = word_set(1024);
  std::string data = "zero";
  std::vector<std::string> tokens = tokens_of(encode(words, data));
  std::string text = tokens[0];
  for (size_t i = 1; i < tokens.size(); ++i) text += "\n" + tokens[i] + std::string("\0 w1 w2 w3", 10);
  Decoded d = decode(words, text);
  EXPECT_EQ(d.status, kStatusOk) << d.failure;
  EXPECT_EQ(d.data, data);
}

TEST(RunDecoder, UnknownWordStopsAndKeepsTheWholeBytesBefore) {
  std::vector<std::string> words = word_set(65537);  // 16 bits a word
  std::string data = "ABCDEFGH";
  std::vector<std::string> tokens = tokens_of(encode(words, data));
  // Decoy, three data words, then a stranger: only the first frame has been written.
  std::vector<std::string> cut(tokens.begin(), tokens.begin() + 4);
  cut.push_back("stran\x1Bger");
  Decoded d = decode(words, join(cut, " "));
  EXPECT_EQ(d.status, kStatusFailure);
  EXPECT_EQ(d.data, "AB");
  EXPECT_EQ(d.failure, "Disaster!!  Word \"stran\\x1Bger\" not found in dictionary.\n");
  EXPECT_EQ(d.messages, "");
}

TEST(RunDecoder, VerboseGoesOnPastUnknownWordsThenFails) {
  std::vector<std::string> words = word_set(65537);
  std::vector<std::string> tokens = tokens_of(encode(words, "ABCDEFGH"));
  tokens[2] = "nope";
  tokens[4] = "nada";
  Decoded d = decode(words, join(tokens, " "), true);
  EXPECT_EQ(d.status, kStatusFailure);
  EXPECT_EQ(d.messages,
            "65537 words in dictionary: 16 bits per word\n"
            "Disaster!!  Word \"nope\" not found in dictionary.\n"
            "Disaster!!  Word \"nada\" not found in dictionary.\n"
            "16 bits of data in last 16 bit frame.\n"
            "Input:  64 bits, 8 bytes.\n");
  EXPECT_EQ(d.failure,
            "Decoding of input file cover.txt failed: 2 words not found in dictionary.\n"
            "The text may have been made with another dictionary.\n");
  EXPECT_EQ(d.data.size(), 8u);
}

// -V takes an unknown word as the first word of the dictionary: the bytes it gives are those of a
// text with that word in its place (read with -V too, which takes the low bits of a value that no
// encoder writes where the run without -V stops).
TEST(RunDecoder, VerboseTakesAnUnknownWordAsTheFirstWord) {
  std::vector<std::string> words = word_set(1024);
  std::vector<std::string> tokens = tokens_of(encode(words, random_bytes(40, 8)));
  for (size_t at : {size_t{1}, size_t{5}, tokens.size() - 2}) {
    std::vector<std::string> unknown = tokens, first = tokens;
    unknown[at] = "nope";
    first[at] = words[0];
    Decoded verbose = decode(words, join(unknown, " "), true);
    Decoded plain = decode(words, join(first, " "), true);
    EXPECT_EQ(verbose.status, kStatusFailure) << at;
    EXPECT_EQ(verbose.data, plain.data) << at;
  }
}

// A count word that gives 0 bits after data words is damage: the encoder writes 1 or more there.
TEST(RunDecoder, CountOfNoBitsAfterDataIsDamage) {
  std::vector<std::string> words = word_set(1024);  // 9 bits a word; word i is "w" or "W" then i
  for (const std::string& data : {std::string("\x5A"), std::string("ABCDEFGH"), random_bytes(9, 3)}) {
    std::vector<std::string> tokens = tokens_of(encode(words, data));
    int count = static_cast<int>(data.size() * 8 % 9);
    if (count == 0) count = 9;
    // The count word's value is its index less the keystream: this index gives the value 0.
    int index = (std::stoi(tokens.back().substr(1)) - count + 1024) % 1024;
    tokens.back() = words[static_cast<size_t>(index)];
    Decoded d = decode(words, join(tokens, " "));
    EXPECT_EQ(d.status, kStatusFailure) << data.size();
    EXPECT_EQ(d.failure, "Damaged or incomplete cover text in input file cover.txt.\n");
  }
}

// A lost data word with a count word still in range: with 6 words (2 bits each, count values 0 to
// 5) the count after the lost word is 1 or 2 about half the time, and only the bits that make no
// whole byte tell the damage, unless a word after the loss gives a value (4 or 5) that no encoder
// writes.
TEST(RunDecoder, LostWordWithACountInRangeLeavesNoWholeBytes) {
  const std::string refused_end = " gives a value that no encoder writes: the text was changed, or made with another dictionary.\n";
  std::vector<std::string> words = word_set(6);
  for (uint32_t seed = 0; seed < 60; ++seed) {
    std::string data = random_bytes(1 + seed % 7, seed);
    std::vector<std::string> tokens = tokens_of(encode(words, data));
    tokens.erase(tokens.end() - 2);
    Decoded d = decode(words, join(tokens, " "));
    EXPECT_EQ(d.status, kStatusFailure) << "seed " << seed;
    bool refused = d.failure.starts_with("Word \"") && d.failure.ends_with(refused_end);
    if (!refused) {
      EXPECT_EQ(d.failure, "Damaged or incomplete cover text in input file cover.txt.\n") << "seed " << seed;
    }
    EXPECT_EQ(d.data, data.substr(0, d.data.size())) << "seed " << seed;
  }
}

TEST(RunDecoder, VerboseStatisticsOfAnEmptyText) {
  Decoded d = decode(word_set(4), "", true);
  EXPECT_EQ(d.status, kStatusFailure);
  EXPECT_EQ(d.messages, "4 words in dictionary: 1 bits per word\nInput:  0 bits, 0 bytes.\n");
  EXPECT_EQ(d.failure, "Damaged or incomplete cover text in input file cover.txt.\n");
}

TEST(RunDecoder, DamagedTextsAreReported) {
  std::vector<std::string> words = word_set(65537);
  std::string data = random_bytes(101, 4);  // 808 bits: 50 full frames and 8 bits
  std::vector<std::string> tokens = tokens_of(encode(words, data));
  ASSERT_EQ(tokens.size(), 53u);
  const std::string damaged = "Damaged or incomplete cover text in input file cover.txt.\n";
  int cut_caught = 0;
  for (size_t keep = 3; keep < tokens.size(); ++keep) {
    Decoded d = decode(words, join(std::vector<std::string>(tokens.begin(), tokens.begin() + keep), " "));
    // What was decoded before the end is kept, whatever the verdict.
    EXPECT_EQ(d.data, data.substr(0, d.data.size())) << keep;
    if (d.status != kStatusOk) {
      EXPECT_EQ(d.failure, damaged);
      cut_caught++;
    }
  }
  // A count value of 1 to 16 bits that makes whole bytes passes: 2 in 16 cut texts on average.
  EXPECT_GE(cut_caught, 40);
  // The text of empty data with a count word that cannot be 0.
  std::vector<std::string> empty = tokens_of(encode(words, ""));
  empty[1] = tokens[5];
  Decoded lone = decode(words, join(empty, " "));
  EXPECT_EQ(lone.status, kStatusFailure);
  EXPECT_EQ(lone.failure, damaged);
}

TEST(RunDecoder, ReadAndWriteFailures) {
  std::vector<std::string> words = word_set(16);
  {
    CapturedState captured;
    RunState& state = captured.state;
    FILE* file = memory_file(lines_of(words));
    ASSERT_EQ(build_dictionary(state, file, false, false, false), kStatusOk);
    std::fclose(file);
    read_from_file(state.input, std::fopen("/tmp", "r"));
    state.input.name = "/tmp";
    CapturedOutput out(state);
    EXPECT_EQ(run_decoder(state), kStatusFailure);
    EXPECT_EQ(state.failure, "Cannot read input file /tmp: Is a directory\n");
    std::fclose(input_file(state.input));
  }
  {
    TestRun state_run;
    RunState& state = state_run.state;
    FILE* file = memory_file(lines_of(words));
    ASSERT_EQ(build_dictionary(state, file, false, false, false), kStatusOk);
    std::fclose(file);
    set_input_text(state, encode(words, random_bytes(600000, 2)));
    write_to_file(state.output, std::fopen("/dev/full", "w"));
    state.output.name = "/dev/full";
    EXPECT_EQ(run_decoder(state), kStatusFailure);
    EXPECT_EQ(state.failure, "Cannot write output file /dev/full: No space left on device\n");
    std::fclose(input_file(state.input));
    std::fclose(output_file(state.output));
  }
}

namespace {

int collect(void* context, const char* bytes, size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

}  // namespace

// A failure waits for a few words after it, to tell of words copied after the cover text; a
// caller who takes the output as it comes gets no more meanwhile than a failure at once gives,
// and the run ends holding what it held when the failure began.
TEST(RunDecoder, AFailureThatWaitsHandsOutNoMoreOutput) {
  std::vector<std::string> words = word_set(1024);
  const std::string data = random_bytes(40, 8);
  std::vector<std::string> tokens = tokens_of(encode(words, data));
  ASSERT_GT(tokens.size(), 30u);
  // Among the last words, so that the failure waits for the end of the text.
  const size_t unknown = tokens.size() - 3;
  tokens[unknown] = "nope";
  const std::string text = join(tokens, " ") + ".\n";
  CapturedState captured;
  RunState& state = captured.state;
  FILE* file = memory_file(lines_of(words));
  ASSERT_EQ(build_dictionary(state, file, false, false, false), kStatusOk);
  std::fclose(file);
  std::string handed_out;
  state.output.sink = collect;
  state.output.sink_context = &handed_out;
  TextScan scan;
  start_decoder(state, scan);
  ASSERT_EQ(take_input(state.input, text.data(), text.size()), text.size());
  EXPECT_EQ(decode_fed(state, scan), kStatusOk);
  ASSERT_TRUE(flush_output(state.output));
  EXPECT_EQ(handed_out, "");
  EXPECT_EQ(finish_decoder(state, scan), kStatusFailure);
  EXPECT_EQ(state.failure, "Disaster!!  Word \"nope\" not found in dictionary.\n");
  // 9 bits a word: the words two and more before the unknown one, in whole bytes.
  ASSERT_TRUE(flush_output(state.output));
  size_t kept = (unknown - 3) * 9 / 8;
  EXPECT_TRUE(handed_out == data.substr(0, kept)) << handed_out.size() << " bytes, not " << kept;
}

TEST(RunDecoder, WordsOfEveryLengthAroundTheEightByteStepsAreFoundAndTheirNeighboursAreNot) {
  // The hot loop compares a word of up to sixteen bytes in two eight-byte steps and longer ones
  // apart: words of each length around the steps decode, and a word one byte shorter or longer
  // than dictionary words, or differing from one in its last byte only, is not found.
  std::vector<std::string> words = word_set(300);
  for (size_t n = 1; n <= 26; ++n) {
    if (n % 2 == 0) words.push_back(std::string(n, 'q'));
    words.push_back(std::string(n - 1, 'z') + "y");
  }
  std::string data = random_bytes(4000, 5);
  std::string text = encode(words, data);
  Decoded d = decode(words, text);
  ASSERT_EQ(d.status, kStatusOk) << d.failure;
  EXPECT_EQ(d.data, data);
  for (size_t n : {7u, 8u, 9u, 15u, 16u, 17u, 24u, 25u}) {
    std::vector<std::string> strangers = {std::string(n - 1, 'z') + "x"};
    if (n % 2 == 1) strangers.push_back(std::string(n, 'q'));
    for (const std::string& stranger : strangers) {
      std::string damaged = text;
      damaged.insert(damaged.find('\n') + 1, stranger + " ");
      Decoded bad = decode(words, damaged);
      EXPECT_EQ(bad.status, kStatusFailure) << stranger;
      EXPECT_EQ(bad.failure, "Disaster!!  Word \"" + stranger + "\" not found in dictionary.\n") << stranger;
    }
  }
}

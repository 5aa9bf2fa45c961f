// Decoding with threads gives what one thread gives, byte for byte: the data, the exit status and
// every message, for clean texts and damaged ones, whatever falls on the seams of the pieces.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;
using e2e::threads_run_here;

// The driver hands a decoder with n threads n * 512 KiB at a time; two threads' block is 1 MiB.
constexpr size_t kTwoThreadBlock = 1024 * 1024;

struct Texts {
  Scratch scratch;
  e2e::DictionaryFile nine_bits = e2e::make_dictionary(e2e::DictionaryKind::PowerOfTwo, scratch);
  std::string data = random_bytes(1100 * 1000, 28);   // some 5 MB of text: every thread has pieces
  std::string small = random_bytes(200 * 1000, 29);   // some 940 KB: less than two threads' block
  std::string text = encode(data, {});
  std::string nine_bit_text = encode(data, {nine_bits.option, nine_bits.path});
  std::string small_text = encode(small, {});

  std::string encode(const std::string& bytes, std::vector<std::string> dictionary) {
    std::vector<std::string> arguments = {"-E"};
    arguments.insert(arguments.end(), dictionary.begin(), dictionary.end());
    ProcessResult result = run_verbit(arguments, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
};

// Made once for all the cases; its folder goes when the tests end.
Texts& texts() {
  static Texts shared;
  return shared;
}

// The text with `insert` put behind the word that stands at the given share of it.
std::string with_word_at(const std::string& text, double share, const std::string& insert) {
  size_t at = text.find(' ', static_cast<size_t>(static_cast<double>(text.size()) * share));
  return text.substr(0, at + 1) + insert + text.substr(at + 1);
}

std::string with_crlf_lines(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

// The clean text padded with spaces, which separate words and carry nothing, to exactly `size` bytes.
std::string padded_to(const std::string& text, size_t size) { return text + std::string(size - text.size(), ' '); }

struct ThreadCase {
  const char* name;
  std::function<std::string()> text;
  bool nine_bits = false;  // decoded with the 1024-word list: frames that end inside bytes
  bool verbose = false;
  bool clean = false;      // decodes to the data (the small data for the small text)
  const char* says = "";   // a line the message of one thread holds
};

std::vector<ThreadCase> thread_cases() {
  return {
      {"Empty", [] { return std::string(); }},
      {"OneByte", [] { return texts().encode("A", {}); }, false, false, true},
      {"Clean", [] { return texts().text; }, false, false, true},
      {"CleanNineBitFrames", [] { return texts().nine_bit_text; }, true, false, true},
      {"CleanVerbose", [] { return texts().nine_bit_text; }, true, true, true},
      {"BlockSizedLessOne", [] { return padded_to(texts().small_text, kTwoThreadBlock - 1); }, false, false, true},
      {"BlockSized", [] { return padded_to(texts().small_text, kTwoThreadBlock); }, false, false, true},
      {"BlockSizedAndOne", [] { return padded_to(texts().small_text, kTwoThreadBlock + 1); }, false, false, true},
      // A word runs across the block's end, or the block ends on a mark or a line end.
      {"CutInsideAWordAtTheBlock", [] { return texts().text.substr(0, kTwoThreadBlock + 3); }},
      {"CutAtTheBlock", [] { return texts().text.substr(0, kTwoThreadBlock); }},
      {"CrLfLines", [] { return with_crlf_lines(texts().nine_bit_text); }, true, false, true},
      // A decoy longer than a block: nothing of it is looked up.
      {"DecoyAcrossBlocks", [] {
         const std::string& text = texts().text;
         return std::string(kTwoThreadBlock + 5000, 'X') + text.substr(text.find_first_of(" \n"));
       }, false, false, true},
      {"UnknownWordInTheFirstPiece", [] { return with_word_at(texts().nine_bit_text, 0.01, "zzqqzz"); }, true},
      {"UnknownWordInAMiddlePiece", [] { return with_word_at(texts().nine_bit_text, 0.5, "zzqqzz"); }, true},
      {"UnknownWordInTheLastPiece", [] { return with_word_at(texts().nine_bit_text, 0.97, "zzqqzz"); }, true},
      {"UnknownWordsVerbose", [] {
         return with_word_at(with_word_at(texts().nine_bit_text, 0.3, "zzqqzz"), 0.8, "qqzzqq");
       }, true, true},
      {"UnknownWordBuiltInList", [] { return with_word_at(texts().text, 0.5, "zzqqzz"); }},
      // Repairs: a no-break space between two words, and a word in capitals, in a later piece.
      {"NoBreakSpaceInALaterPiece", [] {
         const std::string& text = texts().text;
         size_t at = text.find(' ', text.size() * 7 / 10);
         return text.substr(0, at) + "\xC2\xA0" + text.substr(at + 1);
       }, false, true, true},
      {"CapitalsInALaterPiece", [] {
         std::string text = texts().text;
         size_t at = text.find(' ', text.size() * 8 / 10) + 1;
         for (size_t i = at; i < text.size() && text[i] >= 'a' && text[i] <= 'z'; ++i) text[i] = static_cast<char>(text[i] - 32);
         return text;
       }, false, true, true},
      // A line in Title Case far into the text: its words are read with their line's case.
      {"TitleCaseLineInALaterPiece", [] {
         std::string text = texts().text;
         size_t at = text.find('\n', text.size() * 8 / 10) + 1;
         for (size_t i = at; i < text.size() && text[i] != '\n'; ++i)
           if (text[i - 1] == ' ' || i == at) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
         return text;
       }, false, true, true},
      // Words after the text's last full stop: every word before them was counted, fast or not.
      {"SignatureOfUnknownWords", [] { return texts().text + "\nCheers,\nMary\n"; }, false, false, false,
       "Words after the cover text (a signature, say) may have been copied with it"},
      {"SignatureOfDictionaryWords", [] { return texts().text + "\nlemon apple\n"; }, false, false, false,
       "Words after the cover text (a signature, say) may have been copied with it"},
      {"ZeroByteHidesTheRestOfALine", [] {
         const std::string& text = texts().nine_bit_text;
         return text.substr(0, text.size() * 4 / 10) + std::string(1, '\0') + text.substr(text.size() * 4 / 10);
       }, true},
      {"CutOff", [] { return texts().nine_bit_text.substr(0, texts().nine_bit_text.size() * 6 / 10); }, true},
  };
}

void PrintTo(const ThreadCase& c, std::ostream* out) { *out << c.name; }

class DecoderThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(DecoderThreads, GiveTheBytesStatusAndMessagesOfOneThread) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  const ThreadCase& c = GetParam();
  Texts& shared = texts();
  std::string cover = shared.scratch.write(std::string("cover-") + c.name, c.text());
  std::vector<std::string> base = {"-D"};
  if (c.verbose) base.push_back("-V");
  if (c.nine_bits) {
    base.push_back(shared.nine_bits.option);
    base.push_back(shared.nine_bits.path);
  }
  auto decode = [&](int threads) {
    std::vector<std::string> arguments = base;
    arguments.push_back("--threads=" + std::to_string(threads));
    arguments.push_back(cover);
    return run_verbit(arguments);
  };
  ProcessResult one = decode(1);
  if (c.clean) {
    EXPECT_EQ(one.status, 0) << one.err;
    std::string name = c.name;
    const std::string data = name == "OneByte" ? "A" : name.rfind("BlockSized", 0) == 0 ? shared.small : shared.data;
    EXPECT_TRUE(one.out == data) << "the data do not come back";
  } else {
    EXPECT_EQ(one.status, 2) << "a damaged text fails";  // the empty text too: no decoy, no count word
  }
  EXPECT_NE(one.err.find(c.says), std::string::npos) << one.err;
  for (int threads : {2, 3, 8}) {
    ProcessResult many = decode(threads);
    EXPECT_EQ(many.status, one.status) << threads << " threads";
    EXPECT_EQ(many.err, one.err) << threads << " threads";
    EXPECT_TRUE(many.out == one.out) << threads << " threads: " << many.out.size() << " bytes, one thread "
                                     << one.out.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecoderThreads, testing::ValuesIn(thread_cases()),
                         [](const testing::TestParamInfo<ThreadCase>& info) { return std::string(info.param.name); });

TEST(DecoderThreadsOption, ThroughAPipeAndStandardInputAndOutput) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  Texts& shared = texts();
  std::string cover = shared.scratch.write("piped", shared.nine_bit_text);
  for (const char* threads : {"-J2", "--threads=8", "-j 3"}) {
    ProcessResult result = run_shell("cat " + e2e::quoted(cover) + " | " + e2e::verbit_command() + " -D " + threads + " " +
                                     shared.nine_bits.option + " " + e2e::quoted(shared.nine_bits.path) + " - -");
    EXPECT_EQ(result.status, 0) << threads << ": " << result.err;
    EXPECT_EQ(result.err, "") << threads;
    EXPECT_TRUE(result.out == shared.data) << threads;
  }
}

TEST(DecoderThreadsOption, RefusesWhatIsNotACount) {
  for (const char* value : {"0", "257", "x", "", "-1", "2a"}) {
    ProcessResult result = run_verbit({"-D", std::string("--threads=") + value});
    EXPECT_EQ(result.status, 2) << value;
    EXPECT_EQ(result.err, std::string("--threads needs a number from 1 to 256, not \"") + value + "\".\n") << value;
  }
  ProcessResult grouped = run_verbit({"-DJ0"});
  EXPECT_EQ(grouped.err, "-J needs a number from 1 to 256, not \"0\".\n");
}

}  // namespace

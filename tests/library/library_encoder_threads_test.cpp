// Encoding with threads writes the text of one thread, byte for byte, for every list, line length,
// size and way of feeding: the style stream and the lines cross the pieces' seams as they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::Cutting;
using library_test::Result;
using library_test::encode_in_pieces;
using library_test::options_with;
using library_test::threads_run_here;

namespace {

// Runs that are compared must share one clock second, since the text depends on it.
constexpr int64_t kClock = 987654;

// The values index Dictionaries::of, so Builtin has to stay 0. A new kind needs a larger array
// there, an entry in the constructor's loop and a case in list_text.
enum class List {
  Builtin,
  Lower,      // no capitals: no sentence ends, so no piece has a paragraph break to start from
  Capitals,   // every word a capital: sentences and paragraphs end often
  TwoWords,   // one bit a word: eight frames a byte, long words copied whole
  Prose,      // UTF-8 prose read with VERBIT_PROSE: lines are filled by characters, not bytes
};

// Gives the bytes to load for a list: one word a line, except for Prose, which is running text.
// Builtin would give no words; the Dictionaries constructor never asks for it.
std::string list_text(List list) {
  std::vector<std::string> words;
  switch (list) {
    case List::Lower:
      // 7919 and 100003 share no factor, so the 600 words are all different, and their lengths
      // vary: i = 12 gives "w95028", i = 13 gives "w2944" (102947 - 100003).
      for (int i = 0; i < 600; ++i) words.push_back("w" + std::to_string(i * 7919 % 100003));
      break;
    case List::Capitals:
      for (int i = 0; i < 300; ++i) words.push_back("Cap" + std::to_string(i));
      break;
    case List::TwoWords: return lines_of({"a", "extraordinarily-long-hyphenated-word"});
    case List::Prose: {
      std::string prose;
      // The accented letters take two bytes each, so counting bytes and counting characters fill a
      // line differently: the first word is four characters in six bytes.
      for (int i = 0; i < 400; ++i) prose += "\xC3\xA9t\xC3\xA9" + std::to_string(i) + " Caf\xC3\xA9" + std::to_string(i) + " na\xC3\xAFve ";
      return prose;
    }
    case List::Builtin: break;
  }
  return lines_of(words);
}

// Owns one loaded dictionary for each List value. The built-in one goes to index 0, the others to
// the index of their enum value.
struct Dictionaries {
  verbit_dictionary* of[5] = {};
  Dictionaries() {
    EXPECT_EQ(verbit_dictionary_builtin(0, nullptr, &of[0], nullptr), VERBIT_OK);
    for (List list : {List::Lower, List::Capitals, List::TwoWords, List::Prose}) {
      std::string text = list_text(list);
      unsigned flags = list == List::Prose ? VERBIT_PROSE : 0u;
      EXPECT_EQ(verbit_dictionary_load_memory(text.data(), text.size(), "list.txt", flags, nullptr,
                                              &of[static_cast<int>(list)], nullptr),
                VERBIT_OK);
    }
  }
  ~Dictionaries() {
    for (verbit_dictionary* dictionary : of) verbit_dictionary_free(dictionary);
  }
};

// The first call loads all five dictionaries; later calls reuse them, and they are freed when the
// program exits. Callers must not free what they get.
const verbit_dictionary* dictionary(List list) {
  static Dictionaries shared;
  return shared.of[static_cast<int>(list)];
}

struct EncodeCase {
  const char* name;
  List list;
  int line_length;
  size_t size;
  Cutting cutting;
};

// The first MiB of a run is encoded by one thread; then two threads take 4 pieces each of up to
// 16384 frames at a time: 262144 bytes of 16-bit frames.
constexpr size_t kAlone = 1024 * 1024;
constexpr size_t kTwoThreadStretch = 4 * 2 * 16384 * 2;

// With two threads, the first stretch after the lone MiB ends at 1048576 + 262144 = 1310720 bytes;
// the Stretch cases stand one byte before it, on it and one byte past it. SeveralStretches fills
// four stretches and part of a fifth. FedByteByByte, at 40000 bytes, stays within the first MiB.
std::vector<EncodeCase> encode_cases() {
  return {
      {"Empty", List::Builtin, 65, 0, {}},
      {"OneByte", List::Builtin, 65, 1, {}},
      {"AloneAndOne", List::Builtin, 65, kAlone + 1, {}},
      {"StretchLessOne", List::Builtin, 65, kAlone + kTwoThreadStretch - 1, {}},
      {"Stretch", List::Builtin, 65, kAlone + kTwoThreadStretch, {}},
      {"StretchAndOne", List::Builtin, 65, kAlone + kTwoThreadStretch + 1, {}},
      {"SeveralStretches", List::Builtin, 65, kAlone + 1100 * 1000, {}},
      {"FedInOddPieces", List::Builtin, 65, kAlone + 700 * 1000, {-1, 5, false}},
      {"FedByteByByte", List::Builtin, 65, 40 * 1000, {1, 1, false}},
      {"TakenFromPending", List::Builtin, 65, kAlone + 600 * 1000, {100 * 1000, 1, true}},
      {"LineOfOneCharacter", List::Builtin, 1, kAlone + 500 * 1000, {}},
      {"LongLines", List::Builtin, 4096, kAlone + 500 * 1000, {}},
      {"NoCapitals", List::Lower, 65, kAlone + 500 * 1000, {-1, 9, false}},
      {"NoCapitalsShortLines", List::Lower, 7, kAlone + 300 * 1000, {}},
      {"AllCapitals", List::Capitals, 65, kAlone + 500 * 1000, {-1, 3, false}},
      {"AllCapitalsLongLines", List::Capitals, 4096, kAlone + 300 * 1000, {}},
      {"OneBitFrames", List::TwoWords, 65, kAlone + 100 * 1000, {-1, 4, false}},
      {"OneBitFramesShortLines", List::TwoWords, 20, kAlone + 100 * 1000, {}},
      {"ProseByCharacters", List::Prose, 65, kAlone + 400 * 1000, {-1, 6, false}},
      {"ProseShortLines", List::Prose, 12, kAlone + 300 * 1000, {}},
  };
}

// GoogleTest finds this overload through the type's namespace, so it must stay beside EncodeCase.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }

class LibraryEncoderThreads : public testing::TestWithParam<EncodeCase> {};

TEST_P(LibraryEncoderThreads, WriteTheTextOfOneThread) {
  // GTEST_SKIP returns from the test body, so it has to come before any encoder is made.
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  const EncodeCase& c = GetParam();
  const std::string data = random_bytes(c.size, static_cast<uint32_t>(c.size) + 11);
  verbit_options options = options_with(kClock, 1);
  options.line_length = c.line_length;
  // The reference for the loop below. ASSERT ends the test if this run fails, as there would be
  // nothing to compare with.
  Result one = encode_in_pieces(dictionary(c.list), options, data, c.cutting);
  ASSERT_EQ(one.status, VERBIT_OK) << one.message;
  for (int threads : {2, 3, 8, 0}) {
    options.threads = threads;
    Result many = encode_in_pieces(dictionary(c.list), options, data, c.cutting);
    EXPECT_EQ(many.status, VERBIT_OK) << threads << " threads: " << many.message;
    EXPECT_EQ(many.messages, one.messages) << threads << " threads";
    // A plain == inside EXPECT_TRUE keeps megabytes of text out of the failure report, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(many.bytes == one.bytes) << threads << " threads: " << many.bytes.size() << " bytes, one thread "
                                         << one.bytes.size() << ", first difference at "
                                         << std::mismatch(many.bytes.begin(), many.bytes.end(), one.bytes.begin(),
                                                          one.bytes.end()).first - many.bytes.begin();
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryEncoderThreads, testing::ValuesIn(encode_cases()),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// An encoder made new by reset keeps its threads and writes the same text again.
TEST(LibraryEncoderThreadsReset, WritesTheSameTextAgain) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  const std::string data = random_bytes(kAlone + 400 * 1000, 41);
  verbit_options options = options_with(kClock);
  const std::string one = encode_in_pieces(dictionary(List::Builtin), options, data).bytes;
  // Set only after the reference text was made, so the reference does not use these four threads.
  options.threads = 4;
  std::string text;
  verbit_encoder* encoder = nullptr;
  ASSERT_EQ(verbit_encoder_new(dictionary(List::Builtin), &options, library_test::append_to_string, &text, &encoder, nullptr),
            VERBIT_OK);
  for (int run = 0; run < 2; ++run) {
    // The callback appends to the same string in both runs, since the encoder keeps its callback
    // and context through a reset. Without the clear, run 1 would be compared with two texts in a
    // row.
    text.clear();
    EXPECT_EQ(verbit_encoder_feed(encoder, data.data(), data.size()), VERBIT_OK);
    EXPECT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
    EXPECT_TRUE(text == one) << "run " << run;
    // Reset comes after finish and readies the encoder for the next round; after the last round it
    // is followed only by the free.
    EXPECT_EQ(verbit_encoder_reset(encoder), VERBIT_OK);
  }
  verbit_encoder_free(encoder);
}

// A write that fails fails the run with the message of one thread, wherever the text then stands.
struct FailingSink {
  size_t room;
  std::string written;
};

// Refuses a write that does not fit as a whole and keeps none of it: with room for 100 bytes and
// 60 written, 50 more give 110 and fail. The returned errno value is what the library's message is
// worded from. With room 0, the first write that holds any bytes fails.
int write_until_full(void* context, const char* bytes, size_t size) {
  FailingSink& sink = *static_cast<FailingSink*>(context);
  if (sink.written.size() + size > sink.room) return 28;  // ENOSPC
  sink.written.append(bytes, size);
  return 0;
}

// Returns the status number and the message as one string, so that a single comparison covers
// both.
std::string failed_encoding(int threads, size_t room, const std::string& data) {
  verbit_options options = options_with(kClock);
  options.threads = threads;
  options.output_name = "out.txt";
  FailingSink sink{room, {}};
  verbit_encoder* encoder = nullptr;
  EXPECT_EQ(verbit_encoder_new(dictionary(List::Builtin), &options, write_until_full, &sink, &encoder, nullptr), VERBIT_OK);
  verbit_status status = verbit_encoder_feed(encoder, data.data(), data.size());
  // The sink may fail during feed or only at finish, so finish is called only while no failure has
  // been seen.
  if (status == VERBIT_OK) status = verbit_encoder_finish(encoder);
  const verbit_error* error = verbit_encoder_error(encoder);
  // The message is copied into `said` before the encoder that holds the error is freed.
  std::string said = std::to_string(static_cast<int>(status)) + " " + (error != nullptr ? verbit_error_message(error) : "");
  verbit_encoder_free(encoder);
  return said;
}

TEST(LibraryEncoderThreadsFailure, AFailedWriteIsTheFailureOfOneThread) {
  if (!threads_run_here()) GTEST_SKIP() << "threads hang under qemu-i386";
  const std::string data = random_bytes(900 * 1000, 77);
  // Each room must be smaller than the whole text, or the run would succeed. The three values make
  // the write fail at the very start, soon after it and millions of bytes in.
  for (size_t room : {size_t{0}, size_t{100}, size_t{3000000}}) {
    std::string one = failed_encoding(1, room, data);
    // Checks the reference itself; otherwise runs that all succeeded, or all failed for another
    // reason, would compare equal and pass.
    EXPECT_NE(one.find("Cannot write output file out.txt: No space left on device"), std::string::npos) << one;
    for (int threads : {2, 8}) EXPECT_EQ(failed_encoding(threads, room, data), one) << threads << " threads, room " << room;
  }
}

}  // namespace

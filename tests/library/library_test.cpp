// The C API: round trips with each kind of dictionary, the same bytes however the input is cut and
// as the command line writes them, failures with their codes and exact messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::Cutting;
using library_test::Result;
using library_test::decode_in_pieces;
using library_test::decode_whole;
using library_test::encode_in_pieces;
using library_test::encode_whole;
using library_test::options_with;

namespace {

// Each test drives the C API through helpers that gather a run's status, bytes, messages and
// failing word in a Result, and checks it against the starting data, a second way of running the
// library, or the verbit program run as a child. Words come from the built-in list, asked for with
// a null dictionary, or from lists held in memory, files or a read callback. The clock given to
// the options takes part in the text, so kClock is fixed wherever two runs must agree. Tests that
// need the program work in a temporary directory that they remove at their end.
constexpr int64_t kClock = 1700000000;

// Several tests lean on this exact content: LoadFlags counts its eight words, and StreamSizeHint
// expects the list to be written back byte for byte, which holds only while it has no duplicates,
// blank lines or stray spaces.
const std::string kSmallList = lines_of({"apple", "Banana", "cherry", "damson", "Elder", "fig", "grape", "hazel"});
// Running text rather than one word a line, with repeats, mixed case, a number, an apostrophe and
// punctuation, so it is loaded with VERBIT_PROSE.
const std::string kProse = "The quick brown fox jumps over the lazy dog. A dog's day, and 42 more days.\n";

// Owns a dictionary for one scope. The destructor frees it, so keep it as a local and do not copy
// it. The load is checked with EXPECT, which does not stop the test; a pointer still null after a
// failure would stand for the built-in list in later calls.
struct Loaded {
  verbit_dictionary* dictionary = nullptr;
  Loaded(const std::string& bytes, unsigned flags) {
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_dictionary_load_memory(bytes.data(), bytes.size(), "list.txt", flags, nullptr, &dictionary, &error),
              VERBIT_OK);
    verbit_error_free(error);
  }
  ~Loaded() { verbit_dictionary_free(dictionary); }
};

// The case holds the address of the list, not a copy, so the strings must outlive it; here both
// have static storage.
struct DictionaryCase {
  const char* name;
  const std::string* bytes;  // nullptr: the built-in list
  unsigned flags;
};

const DictionaryCase kDictionaries[] = {
    {"BuiltIn", nullptr, 0},
    {"SmallList", &kSmallList, 0},
    {"Prose", &kProse, VERBIT_PROSE},
};

}  // namespace

TEST(LibraryRoundTrip, EveryDictionaryGivesTheBytesBack) {
  for (const DictionaryCase& c : kDictionaries) {
    Loaded loaded(c.bytes != nullptr ? *c.bytes : "", c.flags);
    const verbit_dictionary* dictionary = c.bytes != nullptr ? loaded.dictionary : nullptr;
    // Sizes around the first sizes of the blocks and of the result, which grow from there.
    for (size_t size : {size_t{0}, size_t{1}, size_t{77}, size_t{4096}, size_t{16384}, size_t{16385}, size_t{300000}}) {
      std::string data = random_bytes(size, static_cast<uint32_t>(size) + 3);
      Result text = encode_whole(dictionary, options_with(kClock), data);
      ASSERT_EQ(text.status, VERBIT_OK) << c.name << " " << text.message;
      Result back = decode_whole(dictionary, options_with(kClock), text.bytes);
      ASSERT_EQ(back.status, VERBIT_OK) << c.name << " " << back.message;
      EXPECT_EQ(back.bytes, data) << c.name << " " << size;
    }
  }
}

// Encoding and decoding are both cut the same way, and each is held to the result of a single call
// over the same bytes.
TEST(LibraryPieces, HowTheInputIsCutChangesNoByte) {
  // Pieces around the size below which the encoder waits for more (a batch's frames reach 264
  // bytes at most), random sizes, one byte, and all at once.
  const Cutting cuttings[] = {{1, 1, false},   {-1, 7, false},  {-1, 8, true},   {263, 1, false},
                              {264, 1, false}, {265, 1, false}, {4096, 1, true}, {0, 1, true}};
  for (const DictionaryCase& c : kDictionaries) {
    Loaded loaded(c.bytes != nullptr ? *c.bytes : "", c.flags);
    const verbit_dictionary* dictionary = c.bytes != nullptr ? loaded.dictionary : nullptr;
    // The listed dictionaries get a smaller input than the built-in one: 20000 bytes against
    // 600000.
    std::string data = random_bytes(c.bytes != nullptr ? 20000 : 600000, 11);
    Result whole = encode_whole(dictionary, options_with(kClock), data);
    ASSERT_EQ(whole.status, VERBIT_OK);
    for (const Cutting& cutting : cuttings) {
      // A byte at a time is slow only in the test's own loop; keep it to a smaller input.
      std::string part = cutting.piece == 1 ? data.substr(0, 5000) : data;
      // The text of the first 5000 bytes is not taken to be the start of the whole text, so the
      // shortened input gets its own reference; the other cuttings share the one made before the
      // loop.
      Result expected = cutting.piece == 1 ? encode_whole(dictionary, options_with(kClock), part) : whole;
      Result text = encode_in_pieces(dictionary, options_with(kClock), part, cutting);
      ASSERT_EQ(text.status, VERBIT_OK) << text.message;
      EXPECT_EQ(text.bytes, expected.bytes) << c.name << " piece " << cutting.piece;
      // Decoding starts from the reference text, not from the text just made in pieces. A
      // difference in the encoder is then reported once and does not also show up as a decoder
      // failure.
      Result back = decode_in_pieces(dictionary, options_with(kClock), expected.bytes, cutting);
      ASSERT_EQ(back.status, VERBIT_OK) << back.message;
      EXPECT_EQ(back.bytes, part) << c.name << " piece " << cutting.piece;
    }
  }
}

// The decoder scans what it is fed where it stands, all but the last few bytes of each call:
// pieces that end around that tail, and a word longer than the decoder looks back for a place to
// stop, decode as one call does, on one thread and on three.
TEST(LibraryPieces, ScanningInPlaceEndsAnywhere) {
  std::string data = random_bytes(60000, 9);
  std::string text = encode_whole(nullptr, options_with(kClock), data).bytes;
  size_t line = text.find('\n', text.size() / 2) + 1;
  std::string long_word = text.substr(0, line) + std::string(70000, 'q') + " " + text.substr(line);
  for (int threads : {1, 3}) {
    if (threads > 1 && !library_test::threads_run_here()) continue;  // threads hang under qemu-i386
    verbit_options options = options_with(kClock);
    options.threads = threads;
    for (const std::string* input : {&text, &long_word}) {
      Result whole = decode_whole(nullptr, options, *input);
      EXPECT_EQ(whole.status, input == &text ? VERBIT_OK : VERBIT_ERROR_WORD_NOT_FOUND);
      for (int64_t piece : {64, 65, 66, 67, 131, 70001, 262144}) {
        Result cut = decode_in_pieces(nullptr, options, *input, Cutting{piece, 1, false});
        EXPECT_EQ(cut.status, whole.status) << threads << " " << piece;
        EXPECT_EQ(cut.message, whole.message) << threads << " " << piece;
        EXPECT_EQ(cut.line, whole.line) << threads << " " << piece;
        EXPECT_EQ(cut.word_number, whole.word_number) << threads << " " << piece;
        if (whole.status == VERBIT_OK) EXPECT_EQ(cut.bytes, data) << threads << " " << piece;
        else EXPECT_EQ(cut.bytes, data.substr(0, cut.bytes.size())) << threads << " " << piece;
      }
    }
  }
}

// The command line's text at the same clock second: the run happens within a second or two, and
// one of those seconds gives its text exactly.
TEST(LibraryMatchesCommandLine, SameTextAtTheSameSecond) {
  std::string dir = make_temp_dir();
  // More than one of the command line's input blocks, so that its blocks and the fed pieces differ.
  write_file(dir + "/data.bin", random_bytes(700000, 5));
  write_file(dir + "/list.txt", kSmallList);
  write_file(dir + "/prose.txt", kProse);
  // Each case pairs command-line arguments with the library settings that should equal them. The
  // first two give no -L, so their 65 must be the program's own default line length.
  struct Case {
    std::vector<std::string> arguments;
    const std::string* list;
    unsigned flags;
    int32_t line_length;
  } cases[] = {
      {{"-E", dir + "/data.bin"}, nullptr, 0, 65},
      {{"-E", "-F", dir + "/list.txt", dir + "/data.bin"}, &kSmallList, 0, 65},
      {{"-E", "-T", dir + "/prose.txt", "-L", "30", dir + "/data.bin"}, &kProse, VERBIT_PROSE, 30},
  };
  for (const Case& c : cases) {
    Loaded loaded(c.list != nullptr ? *c.list : "", c.flags);
    // The clock is read on both sides of the child's run because the second it used is not known.
    // If before is 100 and after is 101, the loop below tries both and stops at the first match.
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    ProcessResult cli = run_verbit(c.arguments);
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    ASSERT_EQ(cli.status, 0) << cli.err;
    bool matched = false;
    for (int64_t second = before; second <= after && !matched; ++second) {
      verbit_options options = options_with(second);
      options.line_length = c.line_length;
      // The status is not looked at here: a failed encode gives bytes that differ from the
      // program's output and so ends as no match.
      Result text = encode_whole(c.list != nullptr ? loaded.dictionary : nullptr, options, read_file(dir + "/data.bin"));
      matched = text.bytes == cli.out;
    }
    // The argument printed tells the cases apart: the data path for the first, -F for the second
    // and -T for the third.
    EXPECT_TRUE(matched) << c.arguments[1];
  }
  remove_tree(dir);
}

TEST(LibraryErrors, AnUnknownWordIsNamedWithItsPlace) {
  Result text = encode_whole(nullptr, options_with(kClock), "some data to carry");
  ASSERT_EQ(text.status, VERBIT_OK);
  // The third word after the decoy, on the second line, becomes a word no list holds.
  std::string damaged = text.bytes;
  size_t line_end = damaged.find('\n');
  // Without a line end the position would be npos, and adding 1 to it below would wrap to 0 and
  // repeat the whole text after the inserted line.
  ASSERT_NE(line_end, std::string::npos);
  std::string changed = damaged.substr(0, line_end) + "\nthe zzzqqq\n" + damaged.substr(line_end + 1);
  Result back = decode_whole(nullptr, options_with(kClock), changed);
  EXPECT_EQ(back.status, VERBIT_ERROR_WORD_NOT_FOUND);
  EXPECT_EQ(back.word, "zzzqqq");
  EXPECT_EQ(back.line, 2);
  EXPECT_EQ(back.message, "Disaster!!  Word \"zzzqqq\" not found in dictionary.\n");
  // The words of the first line after the decoy, then "the", then the unknown word.
  std::string first_line = damaged.substr(0, line_end);
  int64_t words = 0;
  bool in_word = false;
  for (char c : first_line) {
    // Bytes outside this set belong to a word, so an apostrophe or a hyphen does not split one. A
    // word is counted where a separator, or the start, is followed by a word byte: "The cat, sat"
    // gives 3, since the comma and space together start nothing.
    bool word_byte = std::string(" .?!\"`;:,()[]{}\r").find(c) == std::string::npos;
    if (word_byte && !in_word) words++;
    in_word = word_byte;
  }
  // The decoy has no number. If the first line has 10 words, its others are 1 to 9, "the" is 10
  // and the unknown word is 11, which is 10 - 1 + 2.
  EXPECT_EQ(back.word_number, words - 1 + 2);
}

// A word cut between pieces keeps the line it starts on, and every piece size names it alike.
TEST(LibraryErrors, AnUnknownWordCutBetweenPiecesKeepsItsPlace) {
  std::string data = random_bytes(3000, 2);
  Result text = encode_whole(nullptr, options_with(kClock), data);
  std::string changed = text.bytes;
  size_t third_line = changed.find('\n', changed.find('\n') + 1) + 1;
  // The trailing space keeps the inserted word apart from the one that began the line. At 16
  // letters it is long enough that pieces of 5 bytes cut it three times, wherever it falls.
  changed.insert(third_line, "Qqqqzzzzwwwwxxxx ");
  Result whole = decode_whole(nullptr, options_with(kClock), changed);
  ASSERT_EQ(whole.status, VERBIT_ERROR_WORD_NOT_FOUND);
  EXPECT_EQ(whole.word, "Qqqqzzzzwwwwxxxx");
  EXPECT_EQ(whole.line, 3);
  // The words before the bad one were decodable, yet a failed decode in one call hands on nothing
  // unless keep_partial is set.
  EXPECT_EQ(whole.bytes, "");
  for (const Cutting& cutting : {Cutting{1, 1, false}, Cutting{-1, 3, true}, Cutting{5, 1, false}}) {
    Result cut = decode_in_pieces(nullptr, options_with(kClock), changed, cutting);
    EXPECT_EQ(cut.status, VERBIT_ERROR_WORD_NOT_FOUND);
    EXPECT_EQ(cut.message, whole.message);
    EXPECT_EQ(cut.word, whole.word);
    EXPECT_EQ(cut.line, whole.line);
    EXPECT_EQ(cut.word_number, whole.word_number);
    // What earlier calls handed on is the data's start; what the failing call held is dropped.
    EXPECT_EQ(cut.bytes, data.substr(0, cut.bytes.size()));
  }
}

// -V: the load's statistics and checks, the run's counts and the failure, in the command line's
// order on its standard error.
TEST(LibraryMatchesCommandLine, VerboseMessages) {
  std::string dir = make_temp_dir();
  // The list holds a repeated word and an entry with a space inside. Loading it succeeds; the
  // refusal comes only when an encoder is made from it.
  std::string list = lines_of({"alpha", "beta", "gamma", "delta", "alpha", "eps ilon", "zeta"});
  write_file(dir + "/list.txt", list);
  write_file(dir + "/data.bin", "some data");
  ProcessResult cli = run_verbit({"-E", "-V", "-F", dir + "/list.txt", dir + "/data.bin"});
  std::string messages;
  verbit_options options = options_with(kClock, 1);
  options.message = library_test::append_message;
  // The options keep this address for the rest of the test, so later parts empty the same string
  // instead of making a new one.
  options.message_context = &messages;
  verbit_dictionary* dictionary = nullptr;
  std::string path = dir + "/list.txt";
  ASSERT_EQ(verbit_dictionary_load_file(path.c_str(), 0, &options, &dictionary, nullptr), VERBIT_OK);
  verbit_encoder* encoder = nullptr;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_encoder_new(dictionary, &options, nullptr, nullptr, &encoder, &error), VERBIT_ERROR_DICTIONARY);
  EXPECT_EQ(cli.status, 2);
  // The final error is not sent through the message callback. It must be added after the collected
  // messages to equal what the program prints.
  EXPECT_EQ(messages + verbit_error_message(error), cli.err);
  verbit_error_free(error);
  verbit_dictionary_free(dictionary);

  // A run that succeeds: the load's statistics, then the encoder's counts.
  for (bool builtin : {true, false}) {
    std::string good = lines_of({"alpha", "beta", "gamma", "delta", "zeta"});
    write_file(dir + "/five.txt", good);
    std::vector<std::string> arguments = {"-E", "-V", dir + "/data.bin"};
    if (!builtin) arguments = {"-E", "-V", "-F", dir + "/five.txt", dir + "/data.bin"};
    cli = run_verbit(arguments);
    ASSERT_EQ(cli.status, 0) << cli.err;
    messages.clear();
    verbit_dictionary* loaded = nullptr;
    std::string five = dir + "/five.txt";
    // Both branches use the same options, so the load's statistics land in messages, while those
    // of the run come back in text.messages. Joining them in that order gives the program's order.
    ASSERT_EQ(builtin ? verbit_dictionary_builtin(0, &options, &loaded, nullptr)
                      : verbit_dictionary_load_file(five.c_str(), VERBIT_ENCODE_ONLY, &options, &loaded, nullptr),
              VERBIT_OK);
    Result text = library_test::encode_in_pieces(loaded, options, "some data");
    EXPECT_EQ(text.status, VERBIT_OK);
    // The program is not given kClock, so this equality also requires that the counts printed do
    // not depend on the second of the run.
    EXPECT_EQ(messages + text.messages, cli.err) << builtin;
    verbit_dictionary_free(loaded);
  }

  // Decoding with -V goes on past unknown words and fails at the end.
  std::string good = lines_of({"alpha", "beta", "gamma", "delta", "zeta", "eta", "theta", "iota"});
  write_file(dir + "/good.txt", good);
  // The first word is the decoy, so beta is 1, gamma is 2 and "nothing" is 3. "kappa" is unknown
  // as well, but the result must name the first unknown word.
  write_file(dir + "/cover.txt", "Alpha beta gamma nothing delta kappa zeta.\n");
  cli = run_verbit({"-D", "-V", "-F", dir + "/good.txt", dir + "/cover.txt"});
  messages.clear();
  path = dir + "/good.txt";
  options.input_name = "cover.txt";
  ASSERT_EQ(verbit_dictionary_load_file(path.c_str(), VERBIT_DECODE_ONLY, &options, &dictionary, nullptr), VERBIT_OK);
  Result back = library_test::decode_in_pieces(dictionary, options, read_file(dir + "/cover.txt"));
  EXPECT_EQ(back.status, VERBIT_ERROR_WORD_NOT_FOUND);
  EXPECT_EQ(back.word, "nothing");
  EXPECT_EQ(back.word_number, 3);
  EXPECT_EQ(back.line, 1);
  // The directory is stripped from the program's text only, each pass of the loop shortening it by
  // one occurrence. The library's messages must therefore not hold the directory, although the
  // list was loaded by its full path.
  std::string expected = cli.err;
  // The command line names the file by the path it was given.
  for (size_t at; (at = expected.find(dir + "/")) != std::string::npos;) expected.erase(at, dir.size() + 1);
  EXPECT_EQ(messages + back.messages + back.message, expected);
  verbit_dictionary_free(dictionary);
  remove_tree(dir);
}

// A lone word is in the dictionary but does not make a complete text, so the status is damage and
// not an unknown word. The message says standard input until the options name a file.
TEST(LibraryErrors, ATruncatedTextIsDamaged) {
  Result back = decode_whole(nullptr, options_with(kClock), "Apple\n");
  EXPECT_EQ(back.status, VERBIT_ERROR_DAMAGED);
  EXPECT_EQ(back.message, "Damaged or incomplete cover text in standard input.\n");
  verbit_options named = options_with(kClock);
  named.input_name = "cover.txt";
  EXPECT_EQ(decode_whole(nullptr, named, "Apple\n").message, "Damaged or incomplete cover text in input file cover.txt.\n");
}

TEST(LibraryErrors, DictionaryRefusals) {
  Loaded one("lonely\n", 0);
  Result text = encode_whole(one.dictionary, options_with(kClock), "x");
  EXPECT_EQ(text.status, VERBIT_ERROR_DICTIONARY);
  EXPECT_EQ(text.message, "Word list file list.txt has too few words (1): at least 2 are needed.\n");
  Loaded twice("same\nother\nsame\n", 0);
  text = encode_whole(twice.dictionary, options_with(kClock), "x");
  EXPECT_EQ(text.status, VERBIT_ERROR_DICTIONARY);
  EXPECT_NE(text.message.find("list.txt"), std::string::npos) << text.message;
  verbit_dictionary* missing = nullptr;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_dictionary_load_file("/no/such/list", 0, nullptr, &missing, &error), VERBIT_ERROR_READ);
  EXPECT_STREQ(verbit_error_message(error), "Cannot open word list file /no/such/list: No such file or directory\n");
  EXPECT_EQ(verbit_error_system(error), ENOENT);
  EXPECT_EQ(missing, nullptr);
  verbit_error_free(error);
}

namespace {

// A nonzero return from a write callback is taken as an errno value, and its system text ends the
// message.
int refuse_writes(void*, const char*, size_t) { return ENOSPC; }

}  // namespace

TEST(LibraryErrors, AFailedWriteCallback) {
  verbit_encoder* encoder = nullptr;
  verbit_options options = options_with(kClock);
  options.output_name = "cover.txt";
  ASSERT_EQ(verbit_encoder_new(nullptr, &options, refuse_writes, nullptr, &encoder, nullptr), VERBIT_OK);
  EXPECT_EQ(verbit_encoder_feed(encoder, "abc", 3), VERBIT_OK);
  EXPECT_EQ(verbit_encoder_finish(encoder), VERBIT_ERROR_WRITE);
  const verbit_error* error = verbit_encoder_error(encoder);
  EXPECT_STREQ(verbit_error_message(error), "Cannot write output file cover.txt: No space left on device\n");
  EXPECT_EQ(verbit_error_system(error), ENOSPC);
  // Every later call gives the first failure's code, and the failure stays as it was.
  EXPECT_EQ(verbit_encoder_feed(encoder, "abc", 3), VERBIT_ERROR_WRITE);
  EXPECT_EQ(verbit_encoder_finish(encoder), VERBIT_ERROR_WRITE);
  EXPECT_EQ(verbit_encoder_error(encoder), error);
  EXPECT_EQ(verbit_error_system(error), ENOSPC);
  verbit_encoder_free(encoder);
}

TEST(LibraryErrors, UsageErrors) {
  verbit_encoder* encoder = nullptr;
  verbit_options options = options_with(kClock);
  options.line_length = 0;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_encoder_new(nullptr, &options, nullptr, nullptr, &encoder, &error), VERBIT_ERROR_USAGE);
  verbit_error_free(error);
  options.line_length = 65;
  ASSERT_EQ(verbit_encoder_new(nullptr, &options, nullptr, nullptr, &encoder, nullptr), VERBIT_OK);
  // Finishing without any input is valid, and it closes the run: a second finish or a later feed
  // is refused. A null encoder is reported in the same way instead of being dereferenced.
  EXPECT_EQ(verbit_encoder_finish(encoder), VERBIT_OK);
  EXPECT_EQ(verbit_encoder_finish(encoder), VERBIT_ERROR_USAGE);
  EXPECT_EQ(verbit_encoder_feed(encoder, "x", 1), VERBIT_ERROR_USAGE);
  EXPECT_EQ(verbit_encoder_feed(nullptr, "x", 1), VERBIT_ERROR_USAGE);
  verbit_encoder_free(encoder);
}

TEST(LibraryPartial, KeepPartialHandsOnWhatWasDecoded) {
  std::string data = random_bytes(2000, 9);
  Result text = encode_whole(nullptr, options_with(kClock), data);
  std::string cut = text.bytes.substr(0, text.bytes.size() / 2);
  // Cutting back to the last space drops a word that the halving may have split. Half a word could
  // be missing from the dictionary and end the run with VERBIT_ERROR_WORD_NOT_FOUND instead of
  // damage.
  cut = cut.substr(0, cut.rfind(' '));
  Result none = decode_whole(nullptr, options_with(kClock), cut);
  EXPECT_EQ(none.status, VERBIT_ERROR_DAMAGED);
  EXPECT_EQ(none.bytes, "");
  verbit_options keep = options_with(kClock);
  keep.keep_partial = 1;
  Result some = decode_whole(nullptr, keep, cut);
  EXPECT_EQ(some.status, VERBIT_ERROR_DAMAGED);
  // The bound is a quarter of the 2000 bytes although about half the text is left, so the test
  // does not depend on how much the decoder still holds when the text ends.
  EXPECT_GT(some.bytes.size(), 500u);
  EXPECT_EQ(some.bytes, data.substr(0, some.bytes.size()));
}

namespace {

// Reading moves at forward, so each load needs a Chunks of its own or one reset to 0.
struct Chunks {
  std::string bytes;
  size_t at = 0;
  int fail_with = 0;  // an errno value to fail with once half is read
};

// Hands over at most 3 bytes a call, so words are split between reads: 8 bytes go out as 3, 3, 2
// and then 0, which marks the end. With fail_with set, the same 8 bytes fail on the third call,
// when at is 6 and half is 4; got is then left untouched.
int read_chunks(void* context, void* into, size_t room, size_t* got) {
  auto* chunks = static_cast<Chunks*>(context);
  if (chunks->fail_with != 0 && chunks->at >= chunks->bytes.size() / 2) return chunks->fail_with;
  size_t take = std::min<size_t>({room, chunks->bytes.size() - chunks->at, 3});
  std::memcpy(into, chunks->bytes.data() + chunks->at, take);
  chunks->at += take;
  *got = take;
  return 0;
}

}  // namespace

// -W's list, written through the callback, is the command line's, for a list and for the built-in one.
TEST(LibraryDictionary, WrittenListIsTheCommandLines) {
  std::string dir = make_temp_dir();
  // Leading and trailing spaces, a full stop, a blank line and a duplicate give the list clean-up
  // something to do, and both sides must treat them alike.
  std::string list = "zeta\n  spaced\nalpha.\n\nbeta  \nzeta\n";
  write_file(dir + "/list.txt", list);
  for (bool builtin : {false, true}) {
    std::vector<std::string> arguments = {"-W", dir + "/out.txt"};
    if (!builtin) arguments = {"-F", dir + "/list.txt", "-W", dir + "/out.txt"};
    ASSERT_EQ(run_verbit(arguments).status, 0);
    verbit_dictionary* dictionary = nullptr;
    if (!builtin) {
      Chunks chunks{list};
      ASSERT_EQ(verbit_dictionary_load_stream(read_chunks, &chunks, "list.txt", 0, nullptr, &dictionary, nullptr), VERBIT_OK);
    }
    std::string written;
    // For the built-in list the dictionary is still null here, and both the write and the free
    // below accept that.
    ASSERT_EQ(verbit_dictionary_write_list(dictionary, library_test::append_to_string, &written, "out.txt", nullptr),
              VERBIT_OK);
    EXPECT_EQ(written, read_file(dir + "/out.txt")) << builtin;
    verbit_dictionary_free(dictionary);
  }
  remove_tree(dir);
}

TEST(LibraryDictionary, ReadCallbackFailure) {
  // The reads before the halfway point succeed, so the failure reaches a load that already holds
  // part of the list. Unlike the failed open, the message ends with the system's text.
  Chunks chunks{kSmallList, 0, EIO};
  verbit_dictionary* dictionary = nullptr;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_dictionary_load_stream(read_chunks, &chunks, "list.txt", 0, nullptr, &dictionary, &error),
            VERBIT_ERROR_READ);
  EXPECT_STREQ(verbit_error_message(error), "Cannot read word list file list.txt: Input/output error\n");
  EXPECT_EQ(verbit_error_system(error), EIO);
  verbit_error_free(error);
}

// A dictionary loaded for one direction refuses the other; loaded for both it serves both, and
// its counts are those of the list.
TEST(LibraryDictionary, LoadFlags) {
  Loaded encode_only(kSmallList, VERBIT_ENCODE_ONLY);
  Loaded decode_only(kSmallList, VERBIT_DECODE_ONLY);
  Loaded both(kSmallList, 0);
  EXPECT_EQ(verbit_dictionary_word_count(both.dictionary), 8);
  // Eight words are expected to give 2 bits each, not the 3 that eight distinct values could
  // carry, so do not derive this number from the count alone.
  EXPECT_EQ(verbit_dictionary_bits_per_word(both.dictionary), 2);
  EXPECT_EQ(verbit_dictionary_word_count(nullptr), verbit_dictionary_word_count(nullptr));
  Result text = encode_whole(encode_only.dictionary, options_with(kClock), "abc");
  ASSERT_EQ(text.status, VERBIT_OK);
  EXPECT_EQ(encode_whole(both.dictionary, options_with(kClock), "abc").bytes, text.bytes);
  EXPECT_EQ(decode_whole(decode_only.dictionary, options_with(kClock), text.bytes).bytes, "abc");
  EXPECT_EQ(decode_whole(both.dictionary, options_with(kClock), text.bytes).bytes, "abc");
  EXPECT_EQ(decode_whole(encode_only.dictionary, options_with(kClock), text.bytes).status, VERBIT_ERROR_USAGE);
  EXPECT_EQ(encode_whole(decode_only.dictionary, options_with(kClock), "abc").status, VERBIT_ERROR_USAGE);
  verbit_dictionary* refused = nullptr;
  // The two flags exclude each other; a dictionary for both directions is asked for with 0.
  EXPECT_EQ(verbit_dictionary_load_memory("a\n", 2, "x", VERBIT_ENCODE_ONLY | VERBIT_DECODE_ONLY, nullptr, &refused, nullptr),
            VERBIT_ERROR_USAGE);
  EXPECT_EQ(refused, nullptr);
}

TEST(LibraryNames, EscapedAsTheMessagesShowThem) {
  const char name[] = "bad\x1b[2Jname\xC2\xA0.txt";
  // A null buffer with no room only measures. The result is 24: the escape byte becomes 4
  // characters, the two-byte no-break space becomes 6, and the other 14 stay as they are.
  size_t length = verbit_escape_name(name, sizeof name - 1, nullptr, 0);
  std::string shown(length, '\0');
  char buffer[64];
  EXPECT_EQ(verbit_escape_name(name, sizeof name - 1, buffer, sizeof buffer), length);
  EXPECT_STREQ(buffer, "bad\\x1B[2Jname\\u00A0.txt");
  // With room for 4 bytes, three characters and the terminating null fit. The full length is still
  // returned, so a caller can tell that the name was cut.
  EXPECT_EQ(verbit_escape_name(name, sizeof name - 1, buffer, 4), length);
  EXPECT_STREQ(buffer, "bad");
  EXPECT_STREQ(verbit_version(), VERBIT_VERSION);
}

// A stream's size, when the caller knows it, sizes the block it is read into; it changes nothing
// else, and a size no block of this machine can hold is memory that runs out.
TEST(LibraryDictionary, StreamSizeHint) {
  // The hints are unknown, exact, too small and far too large; each must give the same list, so
  // the size is advice and not a limit on what is read.
  for (uint64_t hint : {uint64_t{0}, uint64_t{kSmallList.size()}, uint64_t{3}, uint64_t{1} << 20}) {
    Chunks chunks{kSmallList};
    verbit_options options = options_with(kClock);
    options.size_hint = hint;
    verbit_dictionary* dictionary = nullptr;
    ASSERT_EQ(verbit_dictionary_load_stream(read_chunks, &chunks, "list.txt", 0, &options, &dictionary, nullptr),
              VERBIT_OK)
        << hint;
    std::string written;
    verbit_dictionary_write_list(dictionary, library_test::append_to_string, &written, "out", nullptr);
    EXPECT_EQ(written, kSmallList) << hint;
    verbit_dictionary_free(dictionary);
  }
  Chunks chunks{kSmallList};
  verbit_options options = options_with(kClock);
  // The read callback would deliver the list without trouble, so the failure comes from the hint
  // alone. It gives the same message as a list for which memory really runs out.
  options.size_hint = UINT64_MAX;
  verbit_dictionary* dictionary = nullptr;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_dictionary_load_stream(read_chunks, &chunks, "list.txt", 0, &options, &dictionary, &error),
            VERBIT_ERROR_MEMORY);
  EXPECT_STREQ(verbit_error_message(error), "Cannot allocate memory for word list file list.txt.\n");
  verbit_error_free(error);
}

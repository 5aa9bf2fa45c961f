// The options record as programs built with other headers hand it in: a shorter one keeps the
// memory behind it and gets the defaults of the fields it lacks, a longer or unfilled one is
// refused; and the version and status names a program compiles against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/library_helpers.h"
#include "library/library_options.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::Result;
using library_test::decode_whole;
using library_test::encode_whole;
using library_test::options_with;

namespace {

constexpr int64_t kClock = 1700000000;
constexpr unsigned char kPoison = 0xA5;

// The record as a header with only its first three fields declared it, with memory of the
// program's own right behind it.
struct FewerFields {
  size_t struct_size;
  int32_t line_length;
  int64_t clock_seconds;
};
struct FewerFieldsOnTheStack {
  FewerFields options;
  uint64_t canary;
};
static_assert(offsetof(FewerFields, line_length) == offsetof(verbit_options, line_length));
static_assert(offsetof(FewerFields, clock_seconds) == offsetof(verbit_options, clock_seconds));

// The record as a newer header declares it, with a field this library has never heard of.
struct MoreFields {
  verbit_options options;
  int64_t newer_field;
};

// The sizes of every layout the library takes, shortest first: each field's end, rounded as the
// compiler rounds a struct.
std::vector<size_t> layout_sizes() {
  std::vector<size_t> sizes;
  for (size_t size = sizeof(size_t) + 1; size <= sizeof(verbit_options); ++size) {
    verbit_options probe;
    if (verbit_options_init(&probe, size) == VERBIT_OK) sizes.push_back(size);
  }
  return sizes;
}

std::string bytes_of(const void* memory, size_t size) { return std::string(static_cast<const char*>(memory), size); }

}  // namespace

TEST(LibraryOptions, InitWritesOnlyTheSizeItIsGiven) {
  FewerFieldsOnTheStack stack;
  std::memset(&stack, kPoison, sizeof stack);
  stack.canary = 0x1122334455667788u;
  ASSERT_EQ(verbit_options_init(reinterpret_cast<verbit_options*>(&stack.options), sizeof stack.options), VERBIT_OK);
  EXPECT_EQ(stack.canary, 0x1122334455667788u);
  EXPECT_EQ(stack.options.struct_size, sizeof(FewerFields));
  EXPECT_EQ(stack.options.line_length, 65);
  EXPECT_EQ(stack.options.clock_seconds, -1);
}

// What a shorter record lacks comes from the defaults, never from the memory behind it: the
// bytes past each layout's size are poison, and the options read are the defaults there.
TEST(LibraryOptions, EveryShorterLayoutReadsOnlyItsOwnFields) {
  std::vector<size_t> sizes = layout_sizes();
  ASSERT_GE(sizes.size(), 6u);  // fewer where int32_t fields pair up in 8-byte alignment (armhf)
  EXPECT_EQ(sizes.front(), offsetof(verbit_options, clock_seconds));
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), sizeof(FewerFields)), sizes.end());
  EXPECT_EQ(sizes.back(), sizeof(verbit_options));
  verbit_options defaults = default_options();
  for (size_t size : sizes) {
    verbit_options given;
    std::memset(&given, kPoison, sizeof given);
    ASSERT_EQ(verbit_options_init(&given, size), VERBIT_OK) << size;
    given.line_length = 20;
    verbit_options read;
    ASSERT_EQ(read_options(&given, read), "") << size;
    EXPECT_EQ(read.struct_size, sizeof(verbit_options));
    EXPECT_EQ(read.line_length, 20) << size;
    EXPECT_EQ(bytes_of(reinterpret_cast<const char*>(&read) + size, sizeof read - size),
              bytes_of(reinterpret_cast<const char*>(&defaults) + size, sizeof defaults - size))
        << "layout of " << size << " bytes";
  }
}

// The same through the public calls: a record that ends before `repairs` decodes with repairs
// on and names standard input, whatever the memory behind it says.
TEST(LibraryOptions, AShorterRecordRunsWithTheDefaultsItLacks) {
  Result text = encode_whole(nullptr, options_with(kClock), random_bytes(300, 4));
  ASSERT_EQ(text.status, VERBIT_OK);
  std::string changed = text.bytes;
  size_t space = changed.find(' ', changed.find('\n'));
  ASSERT_NE(space, std::string::npos);
  changed.replace(space, 1, "\xC2\xA0");  // a no-break space, as a mail client may put there
  verbit_options strict = options_with(kClock);
  strict.repairs = 0;
  ASSERT_NE(decode_whole(nullptr, strict, changed).status, VERBIT_OK);

  verbit_options shorter;
  std::memset(&shorter, kPoison, sizeof shorter);
  ASSERT_EQ(verbit_options_init(&shorter, sizeof(FewerFields)), VERBIT_OK);
  shorter.repairs = 0;
  shorter.keep_partial = 1;
  shorter.input_name = "poison";
  Result back = decode_whole(nullptr, shorter, changed);
  EXPECT_EQ(back.status, VERBIT_OK) << back.message;
  EXPECT_EQ(back.bytes, random_bytes(300, 4));
  Result damaged = decode_whole(nullptr, shorter, text.bytes.substr(0, text.bytes.size() / 2));
  EXPECT_EQ(damaged.message, "Damaged or incomplete cover text in standard input.\n");
  EXPECT_EQ(damaged.bytes, "");  // keep_partial stays off
}

TEST(LibraryOptions, ALongerRecordIsRefusedAndLeftAsItWas) {
  MoreFields newer;
  std::memset(&newer, kPoison, sizeof newer);
  std::string before = bytes_of(&newer, sizeof newer);
  EXPECT_EQ(verbit_options_init(&newer.options, sizeof newer), VERBIT_ERROR_USAGE);
  EXPECT_EQ(bytes_of(&newer, sizeof newer), before);
  ASSERT_EQ(verbit_options_init(&newer.options, sizeof newer.options), VERBIT_OK);
  newer.options.struct_size = sizeof newer;
  Result text = encode_whole(nullptr, newer.options, "data");
  EXPECT_EQ(text.status, VERBIT_ERROR_USAGE);
  EXPECT_EQ(text.message, "The options have struct_size " + std::to_string(sizeof newer) +
                              ", the size of no verbit_options this library knows: fill them with "
                              "verbit_options_init(&options, sizeof options).\n");
}

// Sizes no layout has: init writes nothing, and every call that takes such options refuses them,
// among them the record never filled ({0}) whatever its other fields say.
TEST(LibraryOptions, UnknownSizesAreRefusedEverywhere) {
  const size_t sizes[] = {0, 1, sizeof(size_t), sizeof(size_t) + 4 + 2, sizeof(verbit_options) - 1,
                          sizeof(verbit_options) + 1, sizeof(verbit_options) + 8, SIZE_MAX};
  for (size_t size : sizes) {
    verbit_options options;
    std::memset(&options, kPoison, sizeof options);
    std::string before = bytes_of(&options, sizeof options);
    EXPECT_EQ(verbit_options_init(&options, size), VERBIT_ERROR_USAGE) << size;
    EXPECT_EQ(bytes_of(&options, sizeof options), before) << size;

    verbit_options handmade = options_with(kClock);
    handmade.struct_size = size;
    std::string expected = "The options have struct_size " + std::to_string(size) +
                           ", the size of no verbit_options this library knows: fill them with "
                           "verbit_options_init(&options, sizeof options).\n";
    EXPECT_EQ(encode_whole(nullptr, handmade, "data").message, expected);
    EXPECT_EQ(decode_whole(nullptr, handmade, "Apple.\n").status, VERBIT_ERROR_USAGE);
    verbit_encoder* encoder = nullptr;
    verbit_decoder* decoder = nullptr;
    verbit_dictionary* dictionary = nullptr;
    EXPECT_EQ(verbit_encoder_new(nullptr, &handmade, nullptr, nullptr, &encoder, nullptr), VERBIT_ERROR_USAGE);
    EXPECT_EQ(verbit_decoder_new(nullptr, &handmade, nullptr, nullptr, &decoder, nullptr), VERBIT_ERROR_USAGE);
    EXPECT_EQ(verbit_dictionary_builtin(0, &handmade, &dictionary, nullptr), VERBIT_ERROR_USAGE);
    EXPECT_EQ(verbit_dictionary_load_memory("a\nb\n", 4, "x", 0, &handmade, &dictionary, nullptr), VERBIT_ERROR_USAGE);
    EXPECT_EQ(dictionary, nullptr);
  }
  EXPECT_EQ(verbit_options_init(nullptr, sizeof(verbit_options)), VERBIT_ERROR_USAGE);
}

// A record filled by hand: a line length it sets is not dropped in silence, nor one out of range
// put back to the default.
TEST(LibraryOptions, ARecordNotFilledByInitIsNotTakenForTheDefaults) {
  for (int32_t line_length : {20, 5000}) {
    verbit_options options = {};
    options.line_length = line_length;
    Result text = encode_whole(nullptr, options, "data");
    EXPECT_EQ(text.status, VERBIT_ERROR_USAGE) << line_length;
    EXPECT_EQ(text.bytes, "");
  }
}

TEST(LibraryVersion, TheHeaderAndTheLibraryAgree) {
  char shown[32];
  std::snprintf(shown, sizeof shown, "%d.%d.%d", VERBIT_VERSION_MAJOR, VERBIT_VERSION_MINOR, VERBIT_VERSION_PATCH);
  EXPECT_STREQ(shown, VERBIT_VERSION);
  EXPECT_STREQ(verbit_version(), VERBIT_VERSION);
  EXPECT_EQ(verbit_version_number(), static_cast<unsigned>(VERBIT_VERSION_NUMBER));
  EXPECT_EQ(VERBIT_VERSION_NUMBER, VERBIT_VERSION_MAJOR * 10000 + VERBIT_VERSION_MINOR * 100 + VERBIT_VERSION_PATCH);
}

TEST(LibraryVersion, StatusNames) {
  const struct {
    int status;
    const char* name;
  } cases[] = {
      {VERBIT_OK, "success"},
      {VERBIT_ERROR_USAGE, "invalid use of the library"},
      {VERBIT_ERROR_MEMORY, "out of memory"},
      {VERBIT_ERROR_READ, "read failed"},
      {VERBIT_ERROR_WRITE, "write failed"},
      {VERBIT_ERROR_DICTIONARY, "dictionary unfit for the run"},
      {VERBIT_ERROR_WORD_NOT_FOUND, "word not found in the dictionary"},
      {VERBIT_ERROR_DAMAGED, "damaged or incomplete cover text"},
  };
  for (const auto& c : cases) EXPECT_STREQ(verbit_status_string(static_cast<verbit_status>(c.status)), c.name);
}

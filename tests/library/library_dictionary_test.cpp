// Dictionary loads that go wrong before or while they read: a read callback that claims more than
// it was offered, an empty buffer without bytes, and the out parameters every early failure clears.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/library_helpers.h"
#include "support/test_support.h"
#include "verbit.h"

using library_test::encode_whole;
using library_test::options_with;

namespace {

const std::string kList = lines_of({"apple", "banana", "cherry", "damson"});

// Gives the list in pieces, then once claims `extra` bytes more than the room it was offered.
struct Liar {
  std::string bytes;
  size_t at = 0;
  size_t lie_after = 0;  // bytes given truthfully first
  size_t extra = 1;  // 0: claims SIZE_MAX
};

int read_and_lie(void* context, void* into, size_t room, size_t* got) {
  auto* liar = static_cast<Liar*>(context);
  if (liar->at >= liar->lie_after) {
    *got = liar->extra == 0 ? SIZE_MAX : room + liar->extra;  // nothing written: the claim must not be believed
    return 0;
  }
  size_t take = std::min(room, std::min(liar->bytes.size() - liar->at, liar->lie_after - liar->at));
  std::memcpy(into, liar->bytes.data() + liar->at, take);
  liar->at += take;
  *got = take;
  return 0;
}

verbit_dictionary* const kStale = reinterpret_cast<verbit_dictionary*>(0x1);

}  // namespace

TEST(LibraryDictionary, AReadCallbackThatClaimsTooMuchIsARead) {
  const struct {
    size_t lie_after;
    size_t extra;
    uint64_t size_hint;
  } cases[] = {{0, 1, 0}, {10, 1, 0}, {10, 1, 0x10000}, {kList.size(), 1, kList.size()}, {3, 0, 0}};
  for (const auto& c : cases) {
    Liar liar{kList, 0, c.lie_after, c.extra};
    verbit_options options = options_with(5);
    options.size_hint = c.size_hint;
    verbit_dictionary* dictionary = kStale;
    verbit_error* error = nullptr;
    EXPECT_EQ(verbit_dictionary_load_stream(read_and_lie, &liar, "list.txt", 0, &options, &dictionary, &error),
              VERBIT_ERROR_READ)
        << c.lie_after;
    EXPECT_STREQ(verbit_error_message(error),
                 "Cannot read word list file list.txt: read callback returned more than it was asked for\n");
    EXPECT_EQ(dictionary, nullptr);
    verbit_error_free(error);
  }
}

// No bytes and no pointer is an empty list, which loads and is refused by the runs for its size.
TEST(LibraryDictionary, AnEmptyBufferNeedsNoPointer) {
  verbit_dictionary* dictionary = kStale;
  ASSERT_EQ(verbit_dictionary_load_memory(nullptr, 0, "empty.txt", 0, nullptr, &dictionary, nullptr), VERBIT_OK);
  ASSERT_NE(dictionary, nullptr);
  library_test::Result text = encode_whole(dictionary, options_with(5), "x");
  EXPECT_EQ(text.status, VERBIT_ERROR_DICTIONARY);
  EXPECT_EQ(text.message.rfind("Word list file empty.txt has too few words", 0), 0u) << text.message;
  verbit_dictionary_free(dictionary);
}

// Every call that fails before it starts clears what it would have made, and says why.
TEST(LibraryDictionary, EarlyFailuresClearTheOutParameter) {
  verbit_options unfilled = {};
  const struct {
    const char* name;
    verbit_status (*load)(verbit_dictionary**, verbit_error**, const verbit_options*);
  } cases[] = {
      {"no path", [](verbit_dictionary** d, verbit_error** e, const verbit_options*) {
         return verbit_dictionary_load_file(nullptr, 0, nullptr, d, e);
       }},
      {"no bytes", [](verbit_dictionary** d, verbit_error** e, const verbit_options*) {
         return verbit_dictionary_load_memory(nullptr, 4, "x", 0, nullptr, d, e);
       }},
      {"no callback", [](verbit_dictionary** d, verbit_error** e, const verbit_options*) {
         return verbit_dictionary_load_stream(nullptr, nullptr, "x", 0, nullptr, d, e);
       }},
      {"both directions", [](verbit_dictionary** d, verbit_error** e, const verbit_options*) {
         return verbit_dictionary_builtin(VERBIT_ENCODE_ONLY | VERBIT_DECODE_ONLY, nullptr, d, e);
       }},
      {"unknown flag", [](verbit_dictionary** d, verbit_error** e, const verbit_options*) {
         return verbit_dictionary_load_memory("a\nb\n", 4, "x", 8, nullptr, d, e);
       }},
      {"options not filled, built-in", [](verbit_dictionary** d, verbit_error** e, const verbit_options* o) {
         return verbit_dictionary_builtin(0, o, d, e);
       }},
      {"options not filled, file", [](verbit_dictionary** d, verbit_error** e, const verbit_options* o) {
         return verbit_dictionary_load_file("/no/such/list", 0, o, d, e);
       }},
  };
  for (const auto& c : cases) {
    verbit_dictionary* dictionary = kStale;
    verbit_error* error = nullptr;
    EXPECT_EQ(c.load(&dictionary, &error, &unfilled), VERBIT_ERROR_USAGE) << c.name;
    EXPECT_EQ(dictionary, nullptr) << c.name;
    EXPECT_EQ(verbit_error_code(error), VERBIT_ERROR_USAGE) << c.name;
    EXPECT_NE(std::string(verbit_error_message(error)), "") << c.name;
    verbit_error_free(error);
  }
  char* text = reinterpret_cast<char*>(0x1);
  void* data = reinterpret_cast<void*>(0x1);
  size_t size = 7;
  EXPECT_EQ(verbit_encode(nullptr, nullptr, nullptr, 3, &text, &size, nullptr), VERBIT_ERROR_USAGE);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(verbit_decode(nullptr, nullptr, nullptr, 3, &data, &size, nullptr), VERBIT_ERROR_USAGE);
  EXPECT_EQ(data, nullptr);
  verbit_encoder* encoder = reinterpret_cast<verbit_encoder*>(0x1);
  EXPECT_EQ(verbit_encoder_new(nullptr, &unfilled, nullptr, nullptr, &encoder, nullptr), VERBIT_ERROR_USAGE);
  EXPECT_EQ(encoder, nullptr);
  verbit_decoder* decoder = reinterpret_cast<verbit_decoder*>(0x1);
  EXPECT_EQ(verbit_decoder_new(nullptr, &unfilled, nullptr, nullptr, &decoder, nullptr), VERBIT_ERROR_USAGE);
  EXPECT_EQ(decoder, nullptr);
}

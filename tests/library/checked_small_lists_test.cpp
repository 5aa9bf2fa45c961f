// Checked texts with lists under 65,536 words through the C interface, which Python and JavaScript
// share: the documented vector of a 4,096-word list, and a list of exactly 65,536 words writing
// what it wrote before lists under that size could be used.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "library/library_helpers.h"
#include "support/test_support.h"

namespace {

using library_test::Result;

// The first or last `count` lines of the built-in list's file.
std::string lines_of_builtin_list(size_t count, bool last) {
  std::ifstream in(std::string(VERBIT_SOURCE_DIR) + "/data/words", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word);) words.push_back(word);
  std::string text;
  size_t from = last ? words.size() - count : 0;
  for (size_t i = from; i < from + count; ++i) text += words[i] + "\n";
  return text;
}

verbit_dictionary* loaded(const std::string& list) {
  verbit_dictionary* dictionary = nullptr;
  verbit_error* error = nullptr;
  EXPECT_EQ(verbit_dictionary_load_memory(list.data(), list.size(), "list", 0, nullptr, &dictionary, &error), VERBIT_OK);
  verbit_error_free(error);
  return dictionary;
}

verbit_options checked_at_clock_zero() {
  verbit_options options = library_test::options_with(0);
  options.checked = VERBIT_CHECKED;
  return options;
}

// docs/format.md's vector of the last 4,096 words of the built-in list.
constexpr const char* kSmallListText =
    "Undulation verbit-2 bf1e6960 wannabes wanna wises xxii, vitiate\n"
    "wearying, vendettas windward untouchables unsophisticated\n"
    "waterworks whiskeys wrests whys warehouse upwards voluntarily\n"
    "winched vertebrae unknowings yessed, young wiled youngish,\n"
    "unpainted witlessly wigwams wide wails wire vaccine unkindlier\n"
    "withhold vanish vintages unworthier verandahs unsweetened veggies\n"
    "used wooding, waistlines wheelbarrows, xi yeasts warbles\n"
    "widowhood waxed wordy whimseys wrist, withdrawal, vegans, weaken\n"
    "woodwork xenophobia warily vantages wonderfully, wiretapping yuk\n"
    "unreliable waterspout viaducts vestry winced unlikely voiced\n"
    "vociferate wimpling, unwillingness yogin usable yaps verbs\n"
    "unkindness uvular willow unrepentant woody wilted, walleyed.\n";

// A list of exactly 65,536 words: one word a symbol, as before.
constexpr const char* kWholeListText =
    "Aachen verbit-2 534b35bc amble especially nitrate bobolinks\n"
    "Vivaldi amino, terminate bacterias hiccoughs plaything always\n"
    "removers roughneck exorcised illnesses Lucien dredge fertility\n"
    "pharmacy impropriety congested, immoderately pouring imposition\n"
    "Karla.  Fukuoka deliberate markup soporific at.\n"
    "\n"
    "Avis hierarchically.\n"
    "\n"
    "Pickett requires.  Benton, kneaded commotions resurrections Blu\n"
    "instinct licentiously incurables moreover, joys, prelude.\n";

}  // namespace

TEST(CheckedSmallListsLibrary, TheDocumentedVectorAndALargeListsOutput) {
  struct Case {
    size_t words;
    bool last;
    const char* text;
  };
  const Case cases[] = {{4096, true, kSmallListText}, {65536, false, kWholeListText}};
  for (const Case& c : cases) {
    verbit_dictionary* dictionary = loaded(lines_of_builtin_list(c.words, c.last));
    ASSERT_NE(dictionary, nullptr);
    Result made = library_test::encode_in_pieces(dictionary, checked_at_clock_zero(), "Hello, world!\n");
    ASSERT_EQ(made.status, VERBIT_OK) << made.message;
    EXPECT_EQ(made.bytes, c.text) << c.words;
    // Fed a few bytes at a time, the reader gives the data back.
    Result back = library_test::decode_in_pieces(dictionary, library_test::options_with(0), c.text, {7, 1, false});
    ASSERT_EQ(back.status, VERBIT_OK) << back.message;
    EXPECT_EQ(back.bytes, "Hello, world!\n");
    EXPECT_EQ(back.messages, "");
    verbit_dictionary_free(dictionary);
  }
}

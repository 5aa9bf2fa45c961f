// The built-in list and its build-time lookup table against the word-list file they were made
// from, loaded the ordinary way: the same words at the same indices, found the same.
#include "dictionary/builtin_words.h"

#include <gtest/gtest.h>

#include <string>

#include "dictionary/decodable_words.h"
#include "dictionary/dictionary_builder.h"
#include "dictionary/word_index.h"
#include "dictionary/word_list.h"
#include "support/test_support.h"

namespace {

// The macro must expand to a string literal, as it is joined to the path at compile time.
const std::string kWordListFile = VERBIT_SOURCE_DIR "/data/words";

}  // namespace

TEST(BuiltinWords, AreTheShippedFile) {
  std::string file = read_file(kWordListFile);
  ASSERT_EQ(kBuiltinWords.size, file.size());
  EXPECT_TRUE(std::string(kBuiltinWords.text, kBuiltinWords.size) == file);
  // These sixteen bytes lie past size, so the array has to be longer than size says, with zeros
  // behind the text.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kBuiltinWords.text[kBuiltinWords.size + i], '\0');
}

TEST(BuiltinWords, GiveTheLoadedListsWordsIndicesAndBits) {
  TestRun loaded_run;
  RunState& loaded = loaded_run.state;
  FILE* list = std::fopen(kWordListFile.c_str(), "rb");
  ASSERT_NE(list, nullptr);
  // Line mode with the list kept: the entries are needed for the comparison below.
  ASSERT_EQ(build_dictionary(loaded, list, false, true, false), kStatusOk);
  std::fclose(list);
  // The shipped list must itself pass the encoder's check, so it has no empty or repeated word.
  EXPECT_EQ(check_decodable_words(loaded), kStatusOk);

  TestRun builtin_run;
  RunState& builtin = builtin_run.state;
  use_builtin_words(builtin);
  // The loop below indexes the built-in list by the loaded count, so unequal counts must stop
  // here.
  ASSERT_EQ(builtin.dictionary->word_count, loaded.dictionary->word_count);
  EXPECT_EQ(builtin.bits_per_word, loaded.bits_per_word);
  EXPECT_EQ(builtin.dictionary->longest_word, loaded.dictionary->longest_word);
  for (int32_t i = 0; i < loaded.dictionary->word_count; ++i) {
    WordEntry expected = loaded.dictionary->word_list.entries[static_cast<size_t>(i)];
    WordEntry got = word_at(builtin.dictionary->word_list, static_cast<uint32_t>(i));
    std::string_view text(got.text, got.length);
    ASSERT_EQ(text, std::string_view(expected.text, expected.length)) << i;
    // Expecting exactly i works because no word stands twice; a repeated word would be found at
    // its first index.
    ASSERT_EQ(find_word(builtin.dictionary->index, text), i) << text;
  }
  // Near misses such as a cut word or one with a space behind it. Both lookups must agree,
  // whatever the answer.
  for (const char* stranger : {"", "zz9zz", "Aarhu", "aardvarks ", "Zürich", "a\nb"})
    EXPECT_EQ(find_word(builtin.dictionary->index, stranger), find_word(loaded.dictionary->index, stranger)) << stranger;
}

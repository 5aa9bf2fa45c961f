// verbit's own word list, data/words: frozen, because stored cover texts depend on every word and
// its place. Its checksum and counts are pinned, every word follows the recipe it was made by, and
// the program loads it with no warning.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "e2e/e2e_helpers.h"

namespace {

const std::string kShippedList = std::string(VERBIT_SOURCE_DIR) + "/data/words";

std::vector<std::string> shipped_words() {
  std::istringstream lines(read_file(kShippedList));
  std::vector<std::string> words;
  for (std::string line; std::getline(lines, line);) words.push_back(line);
  return words;
}

bool all_lowercase(const std::string& word, size_t from) {
  for (size_t i = from; i < word.size(); ++i)
    if (word[i] < 'a' || word[i] > 'z') return false;
  return true;
}

TEST(ShippedWordList, IsFrozen) {
  EXPECT_EQ(e2e::sha256_of_file(kShippedList), "287c85a4bdec40b524c639b39a68e351eaaff17ce74fe40e046e6c7d762f26fe");
  std::vector<std::string> words = shipped_words();
  EXPECT_EQ(words.size(), 72514u);
  size_t capitalised = 0;
  for (const std::string& word : words) capitalised += !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
  EXPECT_EQ(capitalised, 8997u);
  EXPECT_EQ(read_file(kShippedList).back(), '\n');
}

// One word of ASCII letters, all lowercase or a capital and then lowercase; no capitalised word
// whose lowercase form is also in the list; no word twice. (The words the recipe then leaves out
// as profane are checked by the recipe itself, which holds the map they come from.)
TEST(ShippedWordList, EveryWordFollowsTheRecipe) {
  std::vector<std::string> words = shipped_words();
  std::set<std::string> seen;
  for (const std::string& word : words) {
    ASSERT_FALSE(word.empty());
    bool capital = word[0] >= 'A' && word[0] <= 'Z';
    EXPECT_TRUE(all_lowercase(word, capital ? 1 : 0)) << word;
    EXPECT_TRUE(seen.insert(word).second) << word << " stands twice";
  }
  for (const std::string& word : words) {
    if (word[0] < 'A' || word[0] > 'Z') continue;
    std::string lower = word;
    lower[0] = static_cast<char>(lower[0] + 32);
    EXPECT_EQ(seen.count(lower), 0u) << word << " and " << lower;
  }
}

// -V checks every word and warns of any that would damage a cover text: it finds none. The list
// gives 16 bits a word, and a file survives the round trip through it.
TEST(ShippedWordList, LoadsWithNoWarning) {
  e2e::Scratch scratch;
  std::string data = random_bytes(5000, 10);
  scratch.write("data", data);
  ProcessResult encoded = e2e::run_verbit_in(scratch.dir(), {"-V", "-E", "-F", kShippedList, "data", "cover"});
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.err.find("Disaster"), std::string::npos) << encoded.err;
  EXPECT_NE(encoded.err.find("72514 words in dictionary: 16 bits per word\n"), std::string::npos) << encoded.err;
  ProcessResult decoded = e2e::run_verbit_in(scratch.dir(), {"-V", "-D", "-F", kShippedList, "cover", "copy"});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.err.find("Disaster"), std::string::npos) << decoded.err;
  EXPECT_EQ(scratch.read("copy"), data);
}

}  // namespace

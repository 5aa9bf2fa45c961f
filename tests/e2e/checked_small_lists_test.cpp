// Checked texts with lists under 65,536 words through the command line: lists of every width round
// trip, the damage rows are mended with a small word list and a small prose dictionary, and
// another list of the same size is refused naming both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>

#include "e2e/e2e_helpers.h"

namespace {

using e2e::Scratch;
using Lines = std::vector<std::vector<std::string>>;

// Whitespace runs collapse, while an empty line stays as an empty vector, so line indexes still
// match the text: "a b\n\nc\n" gives {a, b}, {}, {c}. The newline at the very end adds no extra
// line.
Lines split_lines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  }
  return lines;
}

// Undoes split_lines after a test has edited the words: single spaces between words and a newline
// after each line, empty ones included.
std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& words : lines) {
    for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? " " : "") + words[i];
    text += "\n";
  }
  return text;
}

// Every symbol word's line and place: all words but the decoy, the marker and the identity.
std::vector<std::pair<size_t, size_t>> symbol_words(const Lines& lines) {
  // Places are gathered in reading order, so neighbours here are neighbours in the text even
  // across a line break. The swap case below relies on that.
  std::vector<std::pair<size_t, size_t>> places;
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t w = (l == 0 ? 3 : 0); w < lines[l].size(); ++w) places.emplace_back(l, w);
  return places;
}

// Takes the arguments by value because the dictionary's option and file name are appended to them.
// The mode thus comes first, and a relative dictionary name is looked up in the scratch folder.
ProcessResult run_in(const Scratch& scratch, std::vector<std::string> arguments, const std::vector<std::string>& dictionary,
                     const std::string& input) {
  arguments.insert(arguments.end(), dictionary.begin(), dictionary.end());
  return e2e::run_verbit_in(scratch.dir(), arguments, input);
}

}  // namespace

TEST(CheckedSmallLists, ListsOfEveryWidthRoundTrip) {
  // Around the smallest list, the widths where a wide symbol takes fewer words, and 16 bits.
  const int32_t sizes[] = {2, 3, 4, 255, 256, 257, 4095, 4096, 4097, 32767, 32768, 65535, 65536};
  // Picked by k % 3, so each size runs with one strength and neighbouring sizes differ: 2 words
  // use light, 3 use -C, 4 use heavy.
  const char* strengths[] = {"--checks=light", "-C", "--checks=heavy"};
  Scratch scratch;
  // Generated once at the largest size. Each list is a prefix of it and overwrites the file "list"
  // of the size before.
  std::vector<std::string> words = e2e::generated_words(65536, 12);
  for (size_t k = 0; k < std::size(sizes); ++k) {
    const int32_t size = sizes[k];
    std::vector<std::string> list(words.begin(), words.begin() + size);
    scratch.write("list", e2e::word_list_text(list));
    // Ends as the whole bits one word can carry, capped at 16: 255 words give 7, 256 give 8, 65535
    // give 15 and 65536 give 16.
    int bits = 1;
    while (bits < 16 && size >= (int32_t{2} << bits)) bits++;
    // A block carries 30 bytes a bit of a word: no data, a byte, a last block the trailer
    // straddles, and several blocks.
    const size_t block = static_cast<size_t>(30 * bits);
    // With 2 words a block is 30 bytes and the lengths are 0, 1, 25 and 91; with 65536 words it is
    // 480 and they are 0, 1, 475 and 1441. The smallest block is 30, so block - 5 cannot wrap
    // around.
    for (size_t length : {size_t{0}, size_t{1}, block - 5, 3 * block + 1}) {
      std::string data = random_bytes(length, static_cast<uint32_t>(length + k));
      ProcessResult made = run_in(scratch, {"-E", strengths[k % 3]}, {"-F", "list"}, data);
      ASSERT_EQ(made.status, 0) << size << " words: " << made.err;
      // The strength is not repeated here, so decoding has to work from the text and the list
      // alone.
      ProcessResult back = run_in(scratch, {"-D"}, {"-F", "list"}, made.out);
      ASSERT_EQ(back.status, 0) << size << " words, " << length << " bytes: " << back.err;
      // Undamaged text must decode silently; a correction reported here would be a failure even if
      // the data came back right.
      EXPECT_EQ(back.err, "");
      ASSERT_EQ(back.out, data) << size << " words, " << length << " bytes";
    }
  }
}

TEST(CheckedSmallLists, DamageIsMendedWithSmallListsAndProse) {
  Scratch scratch;
  scratch.write("list", e2e::word_list_text(e2e::generated_words(4096, 21)));
  e2e::DictionaryFile prose = e2e::make_dictionary(e2e::DictionaryKind::Prose, scratch);
  const std::vector<std::vector<std::string>> dictionaries = {{"-F", "list"}, {prose.option, prose.path}};
  for (const std::vector<std::string>& dictionary : dictionaries) {
    // Words of the same list replace words: no erasure tells where they are.
    ASSERT_EQ(run_in(scratch, {"-W", "written"}, dictionary, "").status, 0);
    // Reading back the list the program wrote gives both dictionaries one form: the prose file's
    // own words are never worked out here.
    std::istringstream all(scratch.read("written"));
    std::vector<std::string> words{std::istream_iterator<std::string>(all), std::istream_iterator<std::string>()};
    ASSERT_LT(words.size(), 65536u);
    using Damage = std::function<void(Lines&, std::mt19937&)>;
    // The returned callable outlives this call, so it copies count. It refers to words, which must
    // stay in scope and unshuffled until the cases have run.
    auto replace = [&](int count) {
      return Damage([&words, count](Lines& l, std::mt19937& r) {
        std::vector<std::pair<size_t, size_t>> places = symbol_words(l);
        // Shuffling all places and taking the first few keeps them distinct, so no place is
        // replaced twice.
        std::shuffle(places.begin(), places.end(), r);
        for (int i = 0; i < count; ++i) l[places[i].first][places[i].second] = words[r() % words.size()];
      });
    };
    auto place = [](const Lines& l, std::mt19937& r) {
      std::vector<std::pair<size_t, size_t>> places = symbol_words(l);
      return places[r() % places.size()];
    };
    const std::pair<const char*, Damage> cases[] = {
        {"one word replaced", replace(1)},
        {"two words replaced", replace(2)},
        {"five words replaced", replace(5)},
        {"a word dropped", [&](Lines& l, std::mt19937& r) { auto [line, w] = place(l, r); l[line].erase(l[line].begin() + static_cast<long>(w)); }},
        {"a word added",
         [&](Lines& l, std::mt19937& r) { auto [line, w] = place(l, r); l[line].insert(l[line].begin() + static_cast<long>(w), words[r() % words.size()]); }},
        {"two words swapped",
         [&](Lines& l, std::mt19937& r) {
           std::vector<std::pair<size_t, size_t>> places = symbol_words(l);
           // Stops one short of the last place so that k + 1 exists. The pair may lie on two
           // different lines.
           size_t k = r() % (places.size() - 1);
           std::swap(l[places[k].first][places[k].second], l[places[k + 1].first][places[k + 1].second]);
         }},
        {"one line lost",
         [](Lines& l, std::mt19937& r) {
           // Draws from 1 to size - 2, so the first line, which holds the identity, and the last
           // are kept: of 10 lines, one of 1 to 8 goes. It needs at least three lines, and an
           // empty line is drawn again.
           size_t line = 1 + r() % (l.size() - 2);
           while (l[line].empty()) line = 1 + r() % (l.size() - 2);
           l.erase(l.begin() + static_cast<long>(line));
         }},
    };
    // One generator serves all cases and rounds of a dictionary, so adding or reordering a case
    // changes the damage done in those after it.
    std::mt19937 random(4096);
    for (const auto& [name, damage] : cases) {
      for (uint32_t round = 0; round < 2; ++round) {
        std::string data = random_bytes(1200 + round * 517, round + 60);
        ProcessResult made = run_in(scratch, {"-E", "-C"}, dictionary, data);
        ASSERT_EQ(made.status, 0) << made.err;
        Lines lines = split_lines(made.out);
        damage(lines, random);
        ProcessResult back = run_in(scratch, {"-D"}, dictionary, joined(lines));
        ASSERT_EQ(back.status, 0) << dictionary[0] << ", " << name << ", round " << round << ": " << back.err;
        ASSERT_EQ(back.out, data) << dictionary[0] << ", " << name << ", round " << round;
        // Mending must not be silent: the status is 0 and the data is whole, yet standard error
        // has to report the correction.
        EXPECT_NE(back.err.find(" corrected, on line"), std::string::npos) << dictionary[0] << ", " << name << ": " << back.err;
      }
    }
    // Another list of the same size: the same words in another order.
    std::shuffle(words.begin(), words.end(), random);
    scratch.write("other", e2e::word_list_text(words));
    ProcessResult made = run_in(scratch, {"-E", "-C"}, dictionary, random_bytes(700, 70));
    ASSERT_EQ(made.status, 0) << made.err;
    // The text is left undamaged, so the refusal below can only come from the list. The identity
    // is the third word of the first line.
    const std::string identity = split_lines(made.out)[0][2];
    ProcessResult other = run_in(scratch, {"-D"}, {"-F", "other"}, made.out);
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.out, "");
    // Position 0 means the message begins with this text. The identity of the refused list follows
    // it and is not pinned.
    EXPECT_EQ(other.err.find("Checked text in standard input was made with dictionary " + identity + "; this list is "), 0u)
        << other.err;
  }
}

// Normalisation form C and case folding of single words: the canonical order of marks, their
// composition with a starter, Hangul syllables by their formula, and Latin-1 bytes that fold.
#include "common/unicode_forms.h"

#include <gtest/gtest.h>

namespace {

struct FormCase {
  const char* name;
  std::string word;
  std::string nfc;
};

TEST(NormaliseToNfc, ComposesInCanonicalOrder) {
  const FormCase cases[] = {
      {"two marks on one letter", "e\xCC\x82\xCC\x81", "\xE1\xBA\xBF"},                     // e, U+0302, U+0301: U+1EBF
      {"marks of one class keep their order", "a\xCC\x96\xCC\xA3", "a\xCC\x96\xCC\xA3"},    // U+0316, U+0323 (both 220)
      {"a lower class is put first", "a\xCC\x81\xCC\x96", "\xC3\xA1\xCC\x96"},              // U+0301 (230), U+0316 (220)
      {"a mark of the same class between blocks", "a\xCD\x86\xCC\x81", "a\xCD\x86\xCC\x81"},    // U+0346, U+0301
      {"two compositions in a row", "a\xCC\x88\xCC\x84", "\xC7\x9F"},                         // U+0308, U+0304: U+01DF
      {"a Hangul lead and vowel", "\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},               // U+1100 U+1161: U+AC00
      {"a Hangul syllable as it is", "\xEA\xB0\x80", "\xEA\xB0\x80"},
      {"a Hangul syllable and a trailing consonant", "\xEA\xB0\x80\xE1\x86\xA8", "\xEA\xB0\x81"},  // + U+11A8: U+AC01
      {"U+11A7 is no trailing consonant", "\xEA\xB0\x80\xE1\x86\xA7", "\xEA\xB0\x80\xE1\x86\xA7"},
      {"a mark with no starter before it", "\xCC\x81" "a", "\xCC\x81" "a"},
      {"a precomposed letter decomposed and back", "\xC7\x95", "\xC7\x95"},                   // U+01D5
      {"plain ASCII", "apple", "apple"},
  };
  for (const FormCase& c : cases) {
    std::string out;
    ASSERT_TRUE(normalise_to_nfc(c.word, out)) << c.name;
    EXPECT_EQ(out, c.nfc) << c.name;
  }
}

TEST(NormaliseToNfc, RefusesWhatIsNotUtf8) {
  std::string out = "kept";
  EXPECT_FALSE(normalise_to_nfc("caf\xE9", out));
  EXPECT_FALSE(normalise_to_nfc(std::string("a\0b", 3), out));
  EXPECT_EQ(out, "kept");
}

// A long run of marks with alternating classes, as a hostile text can hold, comes out in
// canonical order: the marks of the lower class first, each class in its own order.
TEST(NormaliseToNfc, SortsALongRunOfMarksStably) {
  std::string word = "a", expected_marks_low, expected_marks_high;
  for (int i = 0; i < 2000; ++i) {
    word += i % 2 == 0 ? "\xCC\x81" : "\xCC\x96";
  }
  for (int i = 0; i < 1000; ++i) expected_marks_low += "\xCC\x96";
  for (int i = 0; i < 999; ++i) expected_marks_high += "\xCC\x81";
  std::string out;
  ASSERT_TRUE(normalise_to_nfc(word, out));
  // The first U+0301 joins the a, which no mark of class 230 blocks after the 220s.
  EXPECT_EQ(out, "\xC3\xA1" + expected_marks_low + expected_marks_high);
}

TEST(FoldCase, FoldsUtf8ByUnicodeAndOtherBytesAsLatin1) {
  const std::pair<std::string, std::string> cases[] = {
      {"APPLE", "apple"},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // Été
      {"\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x82\xC3\xB3" "d\xC5\xBA"},
      {"\xD7", "\xD7"},                                  // Latin-1 multiplication sign: no letter
      {"\xC0\xDE\xDF", "\xE0\xFE\xDF"},                  // Latin-1 capitals, and sharp s as it is
      {"\xCE\xA3", "\xCF\x83"},                          // Greek capital sigma
  };
  for (const auto& [word, folded] : cases) {
    std::string out;
    fold_case(word, out);
    EXPECT_EQ(out, folded) << word;
  }
}

}  // namespace

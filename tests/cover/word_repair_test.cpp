// The decoder's repairs of words a channel changed: each step, where it must not be taken, what
// -V says, and the messages of a word that stays unknown.
#include "cover/word_repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cover/cover_runs.h"

namespace {

using cover_runs::decode;
using cover_runs::Decoded;
using cover_runs::encode;
using cover_runs::replaced;

// "dog's" beside "dog": an apostrophe step that dropped "'s" with the apostrophe would read the
// one as the other.
const std::vector<std::string> kWords = {"apple", "banana", "cherry", "date", "l'une", "extr\xC3\xAAmes",
                                         "\xC5\x81\xC3\xB3" "d\xC5\xBA", "Turlock", "kiwi", "lemon", "mango",
                                         "nut", "olive", "peach", "quince", "raisin", "dog", "dog's"};

// The text in capitals, as a shouting reply has it: ASCII letters and the accented ones of kWords.
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The loop changes single ASCII bytes, and no byte of a multi-byte UTF-8 letter lies in a to z.
  // So ê, ó and ź are replaced here as whole two-byte sequences; the Ł of Łódź is a capital
  // already.
  return replaced(replaced(replaced(text, "\xC3\xAA", "\xC3\x8A"), "\xC3\xB3", "\xC3\x93"), "\xC5\xBA", "\xC5\xB9");
}

// Puts a character after the first letter of every word of four letters or more.
std::string inside_words(const std::string& text, const std::string& mark) {
  std::string out;
  size_t run = 0;
  for (char c : text) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Any byte outside A to Z and a to z starts the count again, so an apostrophe or an accented
    // letter splits a word into runs of its own.
    run = letter ? run + 1 : 0;
    out += c;
    // The mark goes in once per run, behind its second letter: apple becomes ap, mark, ple, and
    // l'une becomes l'un, mark, e. A run of one letter, such as the d of Łódź, gets none.
    if (run == 2) out += mark;
  }
  return out;
}

// One kind of channel damage: change takes the encoder's text and returns what the reader would
// receive, and name labels the failed check.
struct StepCase {
  const char* name;
  std::function<std::string(const std::string&)> change;
};

TEST(WordRepair, EachStepGivesTheDataBackWhereTheDecoderFailedBefore) {
  const std::string data = random_bytes(60, 5);
  const std::string text = encode(kWords, data);
  ASSERT_NE(text.find("dog's"), std::string::npos);
  ASSERT_NE(text.find("\n\n"), std::string::npos);
  const StepCase cases[] = {
      {"no-break spaces", [](const std::string& t) { return replaced(t, " ", "\xC2\xA0"); }},
      {"a no-break space after the decoy", [](const std::string& t) { return t.substr(0, t.find(' ')) + "\xC2\xA0" + t.substr(t.find(' ') + 1); }},
      {"tabs", [](const std::string& t) { return replaced(t, " ", "\t"); }},
      {"ideographic spaces", [](const std::string& t) { return replaced(t, " ", "\xE3\x80\x80"); }},
      {"figure and narrow spaces", [](const std::string& t) { return replaced(replaced(t, "  ", "\xE2\x80\x87 "), " ", "\xE2\x80\xAF"); }},
      {"zero-width spaces", [](const std::string& t) { return inside_words(t, "\xE2\x80\x8B"); }},
      {"soft hyphens", [](const std::string& t) { return inside_words(t, "\xC2\xAD"); }},
      {"word joiners", [](const std::string& t) { return inside_words(t, "\xE2\x81\xA0"); }},
      {"curly apostrophes", [](const std::string& t) { return replaced(t, "'", "\xE2\x80\x99"); }},
      {"quoted words", [](const std::string& t) { return replaced(t, "kiwi", "\xE2\x80\x98kiwi\xE2\x80\x99"); }},
      {"modifier apostrophes", [](const std::string& t) { return replaced(t, "'", "\xCA\xBC"); }},
      {"left single quotes as apostrophes", [](const std::string& t) { return replaced(t, "'", "\xE2\x80\x98"); }},
      {"line separators", [](const std::string& t) { return replaced(t, "\n", "\xE2\x80\xA8"); }},
      {"paragraph separators", [](const std::string& t) { return replaced(t, "\n\n", "\xE2\x80\xA9"); }},
      {"vertical tabs", [](const std::string& t) { return replaced(t, "\n", "\v"); }},
      {"next-line characters", [](const std::string& t) { return replaced(t, "\n", "\xC2\x85"); }},
      {"decomposed accents", [](const std::string& t) { return replaced(replaced(t, "\xC3\xAA", "e\xCC\x82"), "\xC3\xB3", "o\xCC\x81"); }},
      {"capitals", [](const std::string& t) { return upper_ascii(t); }},
      {"a first line of a space", [](const std::string& t) { return " \n" + t; }},
      {"first lines of delimiters, tabs and no-break spaces", [](const std::string& t) { return ".\n\t\n\xC2\xA0 ,\n" + t; }},
      {"curly apostrophes, decomposed and in capitals", [](const std::string& t) {
         return upper_ascii(replaced(replaced(t, "'", "\xE2\x80\x99"), "\xC3\xAA", "e\xCC\x82"));
       }},
  };
  for (const StepCase& c : cases) {
    std::string changed = c.change(text);
    ASSERT_NE(changed, text) << c.name;
    Decoded repaired = decode(kWords, changed);
    EXPECT_EQ(repaired.status, kStatusOk) << c.name << ": " << repaired.failure;
    EXPECT_EQ(repaired.messages, "") << c.name;
    EXPECT_TRUE(repaired.data == data) << c.name;
    Decoded before = decode(kWords, changed, false);
    EXPECT_FALSE(before.status == kStatusOk && before.data == data) << c.name;
  }
}

TEST(WordRepair, VerboseTellsWhatAWordWasReadAs) {
  const std::string text = encode(kWords, "ab");
  std::vector<std::string> tokens;
  // Cuts the text at spaces, sentence marks, commas and line ends. The last token may have no
  // delimiter behind it: next then becomes the text's size, and at steps past it to end the loop.
  // Two delimiters in a row give an empty piece, which is skipped.
  for (size_t at = 0, next; at < text.size(); at = next + 1) {
    next = text.find_first_of(" .,!?\n", at);
    if (next == std::string::npos) next = text.size();
    if (next > at) tokens.push_back(text.substr(at, next - at));
  }
  // Tokens 0 to 2 are indexed directly below, so a shorter text must stop the test first.
  ASSERT_GE(tokens.size(), 4u);
  // Token 0 is the decoy. Tokens 1 and 2 become one unknown word that needs two repairs at once, a
  // no-break space split and a change of case.
  std::string changed = tokens[0] + " " + upper_ascii(tokens[1]) + "\xC2\xA0" + tokens[2];
  for (size_t i = 3; i < tokens.size(); ++i) changed += " " + tokens[i];
  Decoded d = decode(kWords, changed + ".\n", true, true);
  EXPECT_EQ(d.status, kStatusOk) << d.failure;
  EXPECT_EQ(d.data, "ab");
  EXPECT_NE(d.messages.find("Word \"" + upper_ascii(tokens[1]) + "\\u00A0" + tokens[2] + "\" read as \"" + tokens[1] +
                            " " + tokens[2] + "\".\n"),
            std::string::npos)
      << d.messages;
}

TEST(WordRepair, AWordFoundAsItStandsIsTakenAsItStands) {
  // "Apple" is a word of its own: a text that holds it decodes to what it always did.
  std::vector<std::string> words = {"apple", "Apple", "banana", "cherry"};
  std::string text = encode(words, random_bytes(20, 9));
  // The space in the pattern limits the swap to words that follow a space. Since Apple is in the
  // list too, the swap may change the data, but it leaves no unknown word to repair.
  std::string swapped = replaced(text, " apple", " Apple");
  Decoded with = decode(words, swapped);
  Decoded without = decode(words, swapped, false);
  // The results are compared with each other and not with the original bytes: repairs on or off,
  // the outcome must be the same, whatever it is.
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(with.data, without.data);
  EXPECT_EQ(with.failure, without.failure);
}

// Each case brings its own word list, because most refusals depend on what else the dictionary
// holds.
struct RefusedCase {
  const char* name;
  std::vector<std::string> words;
  std::string text;
  std::string failure;
};

TEST(WordRepair, StepsNotTakenLeaveTheWordUnknown) {
  const RefusedCase cases[] = {
      {"a piece that is no word", kWords, "Decoy apple\xC2\xA0" "bxnana date.\n",
       "Disaster!!  Word \"apple\\u00A0bxnana\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      // A dictionary word holds a no-break space: it is then no space, and splits nothing.
      {"a no-break space the dictionary holds", {"apple", "banana", "a\xC2\xA0" "b", "date"},
       "Decoy apple\xC2\xA0" "banana date.\n",
       "Disaster!!  Word \"apple\\u00A0banana\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      // Any of the three that a dictionary word holds keeps all three from being read as '.
      {"a left single quote the dictionary holds", {"l'une", "l\xE2\x80\x98" "autre", "date", "apple"},
       "Decoy l\xE2\x80\x99une date.\n",
       "Disaster!!  Word \"l\xE2\x80\x99une\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a curly apostrophe the dictionary holds", {"l'une", "l\xE2\x80\x99" "autre", "date", "apple"},
       "Decoy l\xE2\x80\x98une date.\n",
       "Disaster!!  Word \"l\xE2\x80\x98une\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a modifier apostrophe the dictionary holds", {"l'une", "l\xCA\xBC" "autre", "date", "apple"},
       "Decoy l\xE2\x80\x99une date.\n",
       "Disaster!!  Word \"l\xE2\x80\x99une\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a dictionary word not in form C", {"extr\xC3\xAAmes", "e\xCC\x81t\xC3\xA9", "date", "apple"},
       "Decoy extre\xCC\x82mes date.\n",
       "Disaster!!  Word \"extre\\u0302mes\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      // After a sentence mark the encoder writes capitalised words itself: a capital there that
      // is no word is damage ("Connors" made "Condors"), not a channel's capital.
      {"a capital after a full stop", {"condors", "Connors", "date", "apple"}, "Decoy.  Condors apple.\n",
       "Disaster!!  Word \"Condors\" not found in dictionary.\n"
       "Word \"Condors\" would be \"condors\" with its case ignored, but after a sentence mark the encoder writes "
       "capitalised words itself, so this capital came from damage.\n"},
      {"a lowercase letter made of a capital", {"condors", "Garth", "date", "apple"}, "Decoy garth apple.\n",
       "Disaster!!  Word \"garth\" not found in dictionary.\n"
       "Word \"garth\" would be \"Garth\" with its case ignored, but no channel changes case that way.\n"},
      {"a capital inside a word", {"condors", "Garth", "date", "apple"}, "Decoy conDors apple.\n",
       "Disaster!!  Word \"conDors\" not found in dictionary.\n"
       "Word \"conDors\" would be \"condors\" with its case ignored, but no channel changes case that way.\n"},
      {"a case that names two words", {"Polish", "polish", "date", "apple"}, "Decoy POLISH date.\n",
       "Disaster!!  Word \"POLISH\" not found in dictionary.\n"
       "Word \"POLISH\" would have matched more than one word when case is ignored: \"Polish\", \"polish\".\n"},
      {"a case change where words differ in case alone", {"Polish", "polish", "date", "apple"}, "Decoy APPLE date.\n",
       "Disaster!!  Word \"APPLE\" not found in dictionary.\n"
       "Word \"APPLE\" would be \"apple\" with its case ignored, but the dictionary holds words that differ only "
       "in case (\"Polish\", \"polish\"), so a change of case cannot be read back safely.\n"},
  };
  for (const RefusedCase& c : cases) {
    Decoded d = decode(c.words, c.text);
    EXPECT_EQ(d.status, kStatusFailure) << c.name;
    EXPECT_EQ(d.failure, c.failure) << c.name;
  }
}

// The words of an encoded text with where they stand, for changing one of them.
struct PlacedWord {
  size_t begin, end;
  bool line_start;  // first on its line
  bool after_mark;  // a full stop, question or exclamation mark stands before it
};

std::vector<PlacedWord> placed_words(const std::string& text) {
  std::vector<PlacedWord> words;
  const std::string delimiters = " .?!,\n";
  bool line_start = true, after_mark = false;
  for (size_t at = 0; at < text.size();) {
    if (delimiters.find(text[at]) != std::string::npos) {
      if (text[at] == '\n') line_start = true;
      if (text[at] == '.' || text[at] == '?' || text[at] == '!') after_mark = true;
      ++at;
      continue;
    }
    size_t end = text.find_first_of(delimiters, at);
    if (end == std::string::npos) end = text.size();
    words.push_back({at, end, line_start, after_mark});
    line_start = after_mark = false;
    at = end;
  }
  return words;
}

std::string capitalised(std::string word) {
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Each word i of the text that fits: its first letter made a capital.
std::string capitalise_where(const std::string& text, const std::function<bool(size_t, const PlacedWord&)>& fits) {
  std::vector<PlacedWord> words = placed_words(text);
  std::string out = text;
  for (size_t i = 1; i < words.size(); ++i)
    if (fits(i, words[i]) && out[words[i].begin] >= 'a' && out[words[i].begin] <= 'z')
      out[words[i].begin] = static_cast<char>(out[words[i].begin] - 'a' + 'A');
  return out;
}

// The first data word inside the first line that is in small letters and follows no mark.
size_t word_inside_a_line(const std::string& text) {
  std::vector<PlacedWord> words = placed_words(text);
  for (size_t i = 2; i < words.size(); ++i)
    if (!words[i].line_start && !words[i].after_mark && !words[i - 1].line_start && text[words[i].begin] >= 'a' &&
        text[words[i].begin] <= 'z' && text[words[i - 1].begin] >= 'a' && text[words[i - 1].begin] <= 'z')
      return i;
  return 0;
}

struct CaseCase {
  const char* name;
  std::function<std::string(const std::string&)> change;
  bool read_back;
};

// Channels capitalise whole words, line starts, or every word of a line or text; one letter of
// damage makes a single capital anywhere. Only the first are read back.
TEST(WordRepair, ACapitalIsReadBackWhereAChannelPutsOne) {
  const std::string data = random_bytes(60, 5);
  const std::string text = encode(kWords, data);
  size_t inside = word_inside_a_line(text);
  ASSERT_GT(inside, 0u);
  std::vector<PlacedWord> words = placed_words(text);
  size_t second_line = 0;
  while (!words[second_line + 1].line_start) ++second_line;
  ++second_line;
  const CaseCase cases[] = {
      {"every line start", [](const std::string& t) { return capitalise_where(t, [](size_t, const PlacedWord& w) { return w.line_start; }); }, true},
      {"the first data word and every line start",
       [](const std::string& t) { return capitalise_where(t, [](size_t i, const PlacedWord& w) { return i == 1 || w.line_start; }); },
       true},
      {"every word: Title Case", [](const std::string& t) { return capitalise_where(t, [](size_t, const PlacedWord&) { return true; }); }, true},
      {"every word of the second line",
       [&](const std::string& t) {
         return capitalise_where(t, [&](size_t i, const PlacedWord&) {
           return i >= second_line && (i == second_line || !words[i].line_start) &&
                  std::all_of(words.begin() + static_cast<long>(second_line), words.begin() + static_cast<long>(i) + 1,
                              [&](const PlacedWord& w) { return &w == &words[second_line] || !w.line_start; });
         });
       },
       true},
      {"one word inside a line in capitals",
       [&](const std::string& t) {
         std::string out = t;
         for (size_t at = words[inside].begin; at < words[inside].end; ++at)
           if (out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 'a' + 'A');
         return out;
       },
       true},
      {"one word inside a line with a first capital",
       [&](const std::string& t) { return capitalise_where(t, [&](size_t i, const PlacedWord&) { return i == inside; }); }, false},
      {"a word after a full stop put in",
       [&](const std::string& t) {
         std::string out = capitalise_where(t, [&](size_t i, const PlacedWord&) { return i == inside; });
         return out.substr(0, words[inside].begin - 1) + ".  " + out.substr(words[inside].begin);
       },
       false},
  };
  for (const CaseCase& c : cases) {
    std::string changed = c.change(text);
    ASSERT_NE(changed, text) << c.name;
    Decoded d = decode(kWords, changed);
    if (c.read_back) {
      EXPECT_EQ(d.status, kStatusOk) << c.name << ": " << d.failure;
      EXPECT_TRUE(d.data == data) << c.name;
    } else {
      std::string word = text.substr(words[inside].begin, words[inside].end - words[inside].begin);
      EXPECT_EQ(d.status, kStatusFailure) << c.name;
      EXPECT_EQ(d.failure.find("Disaster!!  Word \"" + capitalised(word) + "\" not found in dictionary.\nWord \"" +
                               capitalised(word) + "\" would be \"" + word + "\" with its case ignored, but "),
                0u)
          << c.name << ": " << d.failure;
    }
  }
  // A first capital on the first data word alone is no channel's mark: one damaged letter makes a
  // proper noun of the list a capitalised common word there as well ("Gaul" made "Haul"). The
  // data is not trusted, and the end of the text says what the word was read as.
  std::string first = text.substr(words[1].begin, words[1].end - words[1].begin);
  Decoded alone = decode(kWords, capitalise_where(text, [](size_t i, const PlacedWord&) { return i == 1; }));
  EXPECT_EQ(alone.status, kStatusFailure);
  EXPECT_EQ(alone.failure, "Word \"" + capitalised(first) + "\" on line 1 was read as \"" + first +
                               "\" for a capital on the first word after the decoy, but no other word of the text needed its "
                               "first letter made a capital: one capital alone may have been made by damage, not by a channel.\n");
}

// A lone capital is a first capital: read back at a line start, refused inside a line, where
// damage to a word of two letters ("Os" made "Is") gives one as easily.
TEST(WordRepair, ALoneCapitalIsReadBackOnlyWhereAFirstCapitalIs) {
  std::vector<std::string> words = {"a", "b", "Os", "is", "date", "apple", "kiwi", "fig"};
  const std::string data = random_bytes(40, 3);
  const std::string text = encode(words, data);
  Decoded starts = decode(words, capitalise_where(text, [](size_t, const PlacedWord& w) { return w.line_start; }));
  EXPECT_EQ(starts.status, kStatusOk) << starts.failure;
  EXPECT_TRUE(starts.data == data);
  size_t inside = 0;
  std::vector<PlacedWord> placed = placed_words(text);
  for (size_t i = 2; i < placed.size() && inside == 0; ++i)
    if (!placed[i].line_start && !placed[i].after_mark && placed[i].end - placed[i].begin == 1) inside = i;
  ASSERT_GT(inside, 0u);
  std::string changed = text;
  changed[placed[inside].begin] = static_cast<char>(changed[placed[inside].begin] - 'a' + 'A');
  Decoded d = decode(words, changed);
  EXPECT_EQ(d.status, kStatusFailure);
  EXPECT_NE(d.failure.find("but channels capitalise whole words, line starts or every word of a line, not one word "
                           "inside a line.\n"),
            std::string::npos)
      << d.failure;
}

// Words that differ only by an apostrophe ("a'b" and "ab"): a curly apostrophe is read as ' where
// the text's others bear it out, and refused where it stands alone, since damage puts in one.
TEST(WordRepair, ACurlyApostropheThatCouldBeDamageNeedsAnotherBesideIt) {
  std::vector<std::string> words;
  for (const char* pair : {"ab", "cd", "ef", "gh", "ij", "kl", "mn", "op"}) {
    words.push_back(pair);
    words.push_back(std::string(1, pair[0]) + "'" + pair[1]);
  }
  const std::string data = random_bytes(30, 4);
  const std::string text = encode(words, data);
  ASSERT_GE(std::count(text.begin(), text.end(), '\''), 2);
  Decoded curled = decode(words, replaced(text, "'", "\xE2\x80\x99"));
  EXPECT_EQ(curled.status, kStatusOk) << curled.failure;
  EXPECT_TRUE(curled.data == data);
  // One apostrophe put into a word without one: the text's own stay straight.
  std::vector<PlacedWord> placed = placed_words(text);
  size_t at = 1;
  while (text.substr(placed[at].begin, placed[at].end - placed[at].begin).find('\'') != std::string::npos) ++at;
  std::string word = text.substr(placed[at].begin, placed[at].end - placed[at].begin);
  std::string damaged = text.substr(0, placed[at].begin + 1) + "\xE2\x80\x99" + text.substr(placed[at].begin + 1);
  int64_t line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(placed[at].begin), '\n');
  const std::string refusal = "Word \"" + word.substr(0, 1) + "\xE2\x80\x99" + word.substr(1) + "\" on line " +
                              std::to_string(line) + " was read as \"" + word.substr(0, 1) + "'" + word.substr(1) +
                              "\", but \"" + word + "\" is a word too, and no other word of the text has a curly "
                              "apostrophe: it may have been put there by damage, not by a channel.\n";
  for (const std::string& changed : {damaged, replaced(damaged, "'", "")}) {
    Decoded d = decode(words, changed);
    EXPECT_EQ(d.status, kStatusFailure);
    EXPECT_TRUE(d.failure == refusal || d.failure.find(" gives a value that no encoder writes") != std::string::npos)
        << d.failure;
  }
  Decoded refused = decode(words, damaged);
  EXPECT_EQ(refused.failure, refusal);
}

TEST(WordRepair, TurnedOffTheDecoderReadsAsBefore) {
  const std::string data = random_bytes(30, 6);
  const std::string text = encode(kWords, data);
  Decoded shifted = decode(kWords, " \n" + text, false);
  // Only the data is checked, since a text shifted by an extra first line need not end in a
  // failure.
  EXPECT_NE(shifted.data, data);
  Decoded tab = decode(kWords, replaced(text, " ", "\t"), false);
  EXPECT_EQ(tab.status, kStatusFailure);
  // Only the start of the message is fixed; the word it goes on to name depends on the encoded
  // text.
  EXPECT_EQ(tab.failure.find("Disaster!!  Word \""), 0u) << tab.failure;
}

TEST(OtherDictionaryNote, FollowsAnEarlyUnknownWordOnly) {
  std::vector<std::string> words = {"apple", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi"};
  const std::string text = encode(words, random_bytes(10, 8));
  const std::string note = "The text may have been made with another dictionary.\n";
  std::vector<std::string> other = {"north", "east", "south", "west"};
  // Compares the end of the message with the note. The message must be at least as long as the
  // note, or the subtraction wraps round and substr throws.
  EXPECT_EQ(decode(other, text).failure.substr(decode(other, text).failure.size() - note.size()), note);
  // The fourth word unknown: damage as likely anywhere, so no note.
  size_t at = 0;
  // Stops at the fourth space. The first space ends the decoy, so with single spaces the word
  // behind the fourth one is the fourth that carries data.
  for (int word = 0; word < 4; ++word) at = text.find(' ', at + 1);
  // The tail starts at the delimiter behind the old word, so the spacing and punctuation stay and
  // just one word changes.
  std::string damaged = text.substr(0, at + 1) + "zzz" + text.substr(text.find_first_of(" ,.", at + 1));
  Decoded d = decode(words, damaged);
  EXPECT_EQ(d.status, kStatusFailure);
  // Comparing the full message also proves that the note is absent.
  EXPECT_EQ(d.failure, "Disaster!!  Word \"zzz\" not found in dictionary.\n") << damaged;
}

}  // namespace

// The decoder's repairs of words a channel changed: each step, where it must not be taken, what
// -V says, and the messages of a word that stays unknown.
#include "cover/word_repair.h"

#include <gtest/gtest.h>

#include <functional>

#include "cover/cover_runs.h"

namespace {

using cover_runs::decode;
using cover_runs::Decoded;
using cover_runs::encode;
using cover_runs::replaced;

// Sixteen words picked for the steps below: l'une has an apostrophe, extrêmes and Łódź have
// accents, kiwi gets quoted. No two differ only in case, which would block the capitals step. The
// literal of Łódź is split because a d right after \xB3 would be read as part of the escape.
const std::vector<std::string> kWords = {"apple", "banana", "cherry", "date", "l'une", "extr\xC3\xAAmes",
                                         "\xC5\x81\xC3\xB3" "d\xC5\xBA", "Turlock", "kiwi", "lemon", "mango",
                                         "nut", "olive", "peach", "quince", "raisin"};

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

// Each case runs the decoder twice on the same changed text. With repairs it must give the data
// back without a message; without them it must not, which shows that the repair did the work.
TEST(WordRepair, EachStepGivesTheDataBackWhereTheDecoderFailedBefore) {
  const std::string data = random_bytes(60, 5);
  const std::string text = encode(kWords, data);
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
    // A change that found nothing to replace, say because the text holds no kiwi, would prove
    // nothing, so it ends the test here.
    ASSERT_NE(changed, text) << c.name;
    Decoded repaired = decode(kWords, changed);
    EXPECT_EQ(repaired.status, kStatusOk) << c.name << ": " << repaired.failure;
    EXPECT_EQ(repaired.messages, "") << c.name;
    EXPECT_TRUE(repaired.data == data) << c.name;
    Decoded before = decode(kWords, changed, false);
    // Without repairs the decoder may fail or may finish with other data. Either will do, so only
    // success with the right data is ruled out.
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
  // Decoy is in none of the lists and is never the word complained of, since the first word
  // carries no data. The two cases about words that differ only in case end with their own
  // explanation in place of the note on another dictionary.
  const RefusedCase cases[] = {
      {"a piece that is no word", kWords, "Decoy apple\xC2\xA0" "bxnana date.\n",
       "Disaster!!  Word \"apple\\u00A0bxnana\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      // A dictionary word holds a no-break space: it is then no space, and splits nothing.
      {"a no-break space the dictionary holds", {"apple", "banana", "a\xC2\xA0" "b", "date"},
       "Decoy apple\xC2\xA0" "banana date.\n",
       "Disaster!!  Word \"apple\\u00A0banana\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a curly apostrophe the dictionary holds", {"l'une", "l\xE2\x80\x99" "autre", "date", "apple"},
       "Decoy l\xE2\x80\x99une date.\n",
       "Disaster!!  Word \"l\xE2\x80\x99une\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a dictionary word not in form C", {"extr\xC3\xAAmes", "e\xCC\x81t\xC3\xA9", "date", "apple"},
       "Decoy extre\xCC\x82mes date.\n",
       "Disaster!!  Word \"extre\\u0302mes\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      // After a sentence mark the encoder writes capitalised words itself: a capital there that
      // is no word is damage ("Connors" made "Condors"), not a channel's capital.
      {"a capital after a full stop", {"condors", "Connors", "date", "apple"}, "Decoy date.  Condors apple.\n",
       "Disaster!!  Word \"Condors\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
      {"a lowercase letter made of a capital", {"condors", "Garth", "date", "apple"}, "Decoy date garth apple.\n",
       "Disaster!!  Word \"garth\" not found in dictionary.\n"
       "The text may have been made with another dictionary.\n"},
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

TEST(WordRepair, ACapitalIsReadBackWhereNoSentenceMarkStandsBefore) {
  std::vector<std::string> words = {"condors", "Connors", "date", "apple"};
  // One Condors follows a comma and the other a line end. Neither is a sentence mark, so both are
  // read as condors, unlike the one after a full stop in the refused cases.
  Decoded d = decode(words, "Decoy date, Condors apple\nCondors date.\n", true, true);
  // One search for both lines together proves that the messages stand next to each other, one for
  // each occurrence.
  EXPECT_NE(d.messages.find("Word \"Condors\" read as \"condors\".\nWord \"Condors\" read as \"condors\".\n"),
            std::string::npos)
      << d.messages;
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

// Helpers of the end-to-end tests. The layout reader works from the cover text alone: it knows the
// rules the encoder lays words out by, not the pseudo-random draws that choose between them.
#include "e2e/e2e_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dictionary/char_sets.h"

namespace e2e {

Scratch::Scratch() : dir_(make_temp_dir()) {}

// Copying is deleted in the header, so one object owns the folder and it is removed once.
Scratch::~Scratch() { remove_tree(dir_); }

std::string Scratch::write(const std::string& name, const std::string& bytes) const {
  std::string file = path(name);
  write_file(file, bytes);
  return file;
}

// Between single quotes the shell takes every character literally except the quote itself, so that
// is the one character that needs work.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

std::string runner_command() {
  std::string command;
  // Each word brings its own trailing space, so with no runner the result is empty and callers can
  // put it straight before the binary.
  for (const std::string& word : verbit_runner()) command += quoted(word) + " ";
  return command;
}

std::string verbit_command() {
  std::string command = runner_command() + quoted(VERBIT_BINARY);
  // These are added as they stand, unlike the runner's words and the binary, so the shell still
  // interprets them.
  for (const std::string& argument : verbit_fixed_arguments()) command += " " + argument;
  return command;
}

bool threads_run_here() { return std::string(VERBIT_RUNNER).find("qemu-i386") == std::string::npos; }

ProcessResult run_verbit_in(const std::string& dir, const std::vector<std::string>& arguments,
                            const std::string& stdin_data) {
  // If cd fails, && keeps verbit from running in the wrong folder. exec replaces the shell, so no
  // extra shell process stays between the test and the command.
  std::string command = "cd " + quoted(dir) + " && exec " + verbit_command();
  for (const std::string& a : arguments) command += " " + quoted(a);
  return run_shell(command, stdin_data);
}

// The search goes on in the original text behind each mark, never in the result, so a folder whose
// own name holds the mark is not expanded again.
std::string with_dir(const std::string& text, const std::string& dir) {
  std::string result;
  const std::string mark = "{dir}";
  size_t at = 0;
  for (;;) {
    size_t found = text.find(mark, at);
    if (found == std::string::npos) break;
    result += text.substr(at, found - at) + dir;
    at = found + mark.size();
  }
  return result + text.substr(at);
}

std::string usage_text(const std::string& program_name) {
  return program_name + "  --  Encode binary file as words.  Call\n" +
         "           with " + program_name + " [input [output]]\n" +
         "\n"
         "   Options:\n"
         "             -C      Checked text that mends damage (--checks=light|heavy)\n"
         "             -D      Decode\n"
         "             -E      Encode\n"
         "             -F file Use <file> as dictionary\n"
         "             -J n    Use n threads (default: one a core, up to 8)\n"
         "             -L n    Break lines at n characters (1 <= n <= 4096)\n"
         "             -T file Take dictionary from text file\n"
         "             -U      Print this message\n"
         "             -V      Verbose/verify: make extra checks, show all warnings\n"
         "             -W file Write dictionary to file\n"
         "\n"
         "   Flags may be grouped (-DV), values attached (-L40, -Fwords), and every option\n"
         "   has a long form: --checked --decode --encode --file=file --line-length=n\n"
         "   --text=file --threads=n --help (-h) --verbose --write=file --version.\n"
         "   -- ends the options.  Parts: -E --parts=N+R, then -D --parts any N of them.\n"
         "\n"
         "Default dictionary: verbit's own word list (built in)\n"
         "verbit " VERBIT_VERSION " by the verbit authors; see README.md for contact and bug reports.\n";
}

std::string word_list_text(const std::vector<std::string>& words) { return lines_of(words); }

// Writes a number derived from i in base 26, one letter a digit. The words stay distinct while
// count is at most 26^length, and that power fits 64 bits up to length 13.
std::vector<std::string> equal_length_words(size_t count, size_t length, size_t capital_every) {
  uint64_t span = 1;
  for (size_t i = 0; i < length; ++i) span *= 26;
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) {
    // 7919 is prime to 26, so distinct i give distinct letter strings while i < 26^length.
    uint64_t code = (i * 7919 + 12345) % span;
    std::string word(length, 'a');
    for (size_t k = 0; k < length; ++k) {
      // Digits are filled in from the last letter to the first. For length 3 and i = 0, the code
      // 12345 is 18*676 + 6*26 + 21, which gives "sgv".
      word[length - 1 - k] = static_cast<char>('a' + code % 26);
      code /= 26;
    }
    // With capital_every 5 this picks i = 4, 9, 14 and so on. Subtracting 32 turns an ASCII
    // lowercase letter into its capital.
    if (capital_every != 0 && i % capital_every == capital_every - 1) word[0] = static_cast<char>(word[0] - 32);
    words.push_back(word);
  }
  return words;
}

namespace {

// A small xorshift generator in fixed-width arithmetic, so a seed gives the same words and prose
// on every platform. Changing a step or a constant changes all the test dictionaries made from it.
struct Draw {
  uint64_t x;
  // A state of zero would stay zero under the shifts and xors, so seed 0 starts from the added
  // constant.
  explicit Draw(uint32_t seed) : x(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<uint32_t>(x >> 32);
  }
  // n must not be 0. The result lies in 0 to n - 1.
  uint32_t below(uint32_t n) { return next() % n; }
};

}  // namespace

// Duplicates are drawn again until count distinct words are found. The length is drawn before the
// letters, and this order is part of what a seed stands for.
std::vector<std::string> generated_words(size_t count, uint32_t seed) {
  Draw draw(seed);
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (words.size() < count) {
    size_t length = 2 + draw.below(8);
    std::string word;
    for (size_t k = 0; k < length; ++k) word += static_cast<char>('a' + draw.below(26));
    // The position among accepted words decides, so when a duplicate is dropped, its replacement
    // is capitalised in its place. Distinctness is judged after this step, so two words may differ
    // in the case of their first letter alone.
    if (words.size() % 5 == 4) word[0] = static_cast<char>(word[0] - 32);
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

std::vector<std::string> system_words() {
  std::vector<std::string> words;
  if (!file_exists(kSystemWords)) {
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets an
    // empty list and must cope with it.
    ADD_FAILURE() << kSystemWords << " is missing: install the wamerican package";
    return words;
  }
  std::string text = read_file(kSystemWords);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a line feed still counts. Setting at to one past the end then stops the
    // loop.
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string prose_from(const std::vector<std::string>& vocabulary, uint32_t seed) {
  Draw draw(seed);
  // Repeated entries act as weights: a plain space is 4 of the 13 choices. The bounds given to
  // draw.below must match the lengths of these two tables.
  static const char* const kBetween[] = {" ", " ", " ", " ", ", ", "; ", " -- ", " (", ") ", " \"", "\" ", ": ", " 1984 "};
  static const char* const kEnds[] = {". ", ". ", ". ", "? ", "! ", ".\n\n"};
  std::string text;
  size_t line_start = 0;
  size_t in_sentence = 0;
  auto put_word = [&](const std::string& word) {
    text += word;
    ++in_sentence;
    // The limit is drawn anew after every word, so a sentence can end at its fourth word at the
    // earliest and ends at its thirteenth at the latest, since 3 + 9 is the highest limit.
    if (in_sentence > 3 + draw.below(10)) {
      text += kEnds[draw.below(6)];
      in_sentence = 0;
    } else {
      text += kBetween[draw.below(13)];
    }
    if (text.size() - line_start > 70) {
      text += "\n";
      line_start = text.size();
    }
  };
  for (size_t i = 0; i < vocabulary.size(); ++i) {
    put_word(vocabulary[i]);
    // Words seen before may come again; they never change the order of first appearance.
    for (uint32_t again = draw.below(3); again > 0; --again) put_word(vocabulary[draw.below(static_cast<uint32_t>(i + 1))]);
  }
  return text + "\n";
}

// The bit counts follow from the word counts by the rule in bits_per_word_for: 1024 is 2^10, so 9;
// 26000 needs 2^15, so 14; 5000 needs 2^13, so 12. Change a count and its bits together.
DictionaryFile make_dictionary(DictionaryKind kind, const Scratch& scratch) {
  switch (kind) {
    case DictionaryKind::PowerOfTwo:
      return {"-F", scratch.write("words-1024", word_list_text(generated_words(1024, 101))), 9};
    case DictionaryKind::Generated:
      return {"-F", scratch.write("words-26000", word_list_text(generated_words(26000, 102))), 14};
    case DictionaryKind::System:
      // A missing list fails the test here, but the entry is returned all the same because
      // EXPECT_TRUE does not stop the function.
      EXPECT_TRUE(file_exists(kSystemWords)) << kSystemWords << " is missing: install the wamerican package";
      return {"-F", kSystemWords, 16};
    case DictionaryKind::Prose:
      return {"-T", scratch.write("prose", prose_from(generated_words(5000, 103), 104)), 12};
  }
  // Reached only by a value outside the enumeration.
  return {};
}

const char* name_of(DictionaryKind kind) {
  switch (kind) {
    case DictionaryKind::PowerOfTwo: return "PowerOfTwo";
    case DictionaryKind::Generated: return "Generated26000";
    case DictionaryKind::System: return "SystemList";
    case DictionaryKind::Prose: return "Prose";
  }
  return "";
}

// 2L << bits is 2^(bits+1). For 1024 words the loop stops at 9, since 2 << 9 is 1024; for 1025 it
// goes on to 10. Lists of up to 4 words give 1.
int bits_per_word_for(long word_count) {
  int bits = 1;
  while (word_count > (2L << bits)) ++bits;
  return bits;
}

// strchr also finds the terminating zero of its string, so without the first test a zero byte
// would count as a delimiter. Bytes from 0x80 up are not in the set, so UTF-8 letters stay inside
// their words.
bool is_delimiter(unsigned char c) { return c != 0 && std::strchr(" .?!\"`;:,()`[]{}\n\r", c) != nullptr; }

// Above ASCII the ranges are those of ISO 8859-1, where 0xD7 is the multiplication sign and, in
// the lowercase range below, 0xF7 is the division sign; neither is a letter.
bool is_upper_set(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

bool is_lower_set(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7); }

bool starts_with_capital(const std::string& word) { return begins_with_capital(word.data(), word.size()); }

// The change is made within the bytes of a copy, so the result is as long as the word.
std::string with_capital_first(const std::string& word) {
  std::string capitalised = word;
  capitalise_first(capitalised.data(), capitalised.size());
  return capitalised;
}

std::vector<std::string> cover_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (unsigned char c : text) {
    if (is_delimiter(c)) {
      // A run of delimiters, such as a full stop and two spaces, yields no empty words.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::vector<WordSpan> word_spans(const std::string& text) {
  std::vector<WordSpan> spans;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_delimiter(static_cast<unsigned char>(text[at]))) ++at;
    // Delimiters at the end of the text lead here, which keeps an empty span out of the result.
    if (at == text.size()) break;
    size_t begin = at;
    while (at < text.size() && !is_delimiter(static_cast<unsigned char>(text[at]))) ++at;
    spans.push_back({begin, at});
  }
  return spans;
}

// The spans are worked out anew on each call, so indexes refer to the text passed in. An index
// past the last word throws std::out_of_range through at().
std::string replace_word(const std::string& text, size_t index, const std::string& by) {
  WordSpan span = word_spans(text).at(index);
  return text.substr(0, span.begin) + by + text.substr(span.end);
}

// The removed word no longer counts, so in the result every later word has an index one lower.
std::string remove_word(const std::string& text, size_t index) { return replace_word(text, index, ""); }

std::string keep_words(const std::string& text, size_t count) {
  // Without this, count - 1 would wrap round to a huge index.
  if (count == 0) return "";
  WordSpan span = word_spans(text).at(count - 1);
  // The cut falls right behind the word, before its own punctuation, so the closing full stop is
  // never doubled.
  return text.substr(0, span.end) + ".\n";
}

std::string join_words(const std::string& text, const std::string& separator) {
  std::string joined;
  for (const std::string& word : cover_words(text)) {
    // An empty result means no word has been added yet; this works because cover_words returns no
    // empty words.
    if (!joined.empty()) joined += separator;
    joined += word;
  }
  return joined;
}

std::string mask_decoy(const std::string& text) {
  std::string masked = text;
  // The length is kept, and the loop stops at the first delimiter, so the rest of the text is
  // untouched.
  for (size_t i = 0; i < masked.size() && !is_delimiter(static_cast<unsigned char>(masked[i])); ++i) masked[i] = '#';
  return masked;
}

namespace {

bool is_sentence_mark(char c) { return c == '.' || c == '?' || c == '!'; }

bool ends_word(char c) { return is_delimiter(static_cast<unsigned char>(c)); }

// What separates a word from the next one. LineFull is provisional while lines are read: it
// becomes Paragraph when an empty line follows and End for the last word.
enum class Break { OneSpace, TwoSpaces, LineFull, Paragraph, End };

struct Token {
  std::string word;
  char punctuation = 0;
  // Counts from 0 and includes empty lines, so it indexes the lines of the text, not
  // Layout::lines.
  size_t line = 0;
  size_t end = 0;  // position in its line just behind the word, before its punctuation
  bool first_on_line = false;
  Break after = Break::End;
  size_t trailing_spaces = 0;  // spaces behind the punctuation when the line ends there
};

std::string shown(const std::string& word) { return "\"" + word + "\""; }

// The dictionary word that the decoy was made from: its first letter may have been capitalised.
bool decoy_in_dictionary(const std::string& decoy, const std::set<std::string>& dictionary) {
  // A decoy found as it stands must already have its capital, or the encoder would have changed
  // it.
  if (dictionary.count(decoy) != 0) return with_capital_first(decoy) == decoy;
  for (const std::string& word : dictionary)
    if (with_capital_first(word) == decoy) return true;
  return false;
}

}  // namespace

// Splits the text into lines, then into tokens, then checks each pair of neighbouring tokens.
// Problems are collected rather than stopping the reading, so one call can report several; only a
// text of fewer than two words ends it early.
Layout read_layout(const std::string& text, const std::set<std::string>& dictionary, bool in_characters) {
  Layout layout;
  auto width = [&](const std::string& bytes, size_t end) {
    if (!in_characters) return static_cast<long>(end);
    long characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters.
    for (size_t i = 0; i < end; ++i) characters += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
    return characters;
  };
  auto problem = [&](const std::string& what) { layout.problems.push_back(what); };
  // The size test comes first because size() - 2 would wrap for a shorter text.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, ".\n") != 0) problem("the text does not end with \".\\n\"");
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Token> tokens;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty()) {
      // The test for n == 0 must come first, as it guards lines[n - 1]. A final line feed adds no
      // entry to lines, so an empty last entry means the text ends with an empty line.
      if (n == 0 || lines[n - 1].empty() || n + 1 == lines.size()) {
        problem("empty line " + std::to_string(n + 1) + " does not stand between two lines of text");
      } else if (!tokens.empty()) {
        tokens.back().after = Break::Paragraph;
        ++layout.paragraphs;
      }
      continue;
    }
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
      size_t start = pos;
      while (pos < line.size() && !ends_word(line[pos])) ++pos;
      // A delimiter stands where a word should start, such as the second comma in "Hello,, world",
      // reported at column 7. The rest of the line is left unread.
      if (pos == start) {
        problem("line " + std::to_string(n + 1) + " has no word at column " + std::to_string(start + 1));
        break;
      }
      Token token;
      token.word = line.substr(start, pos - start);
      token.line = n;
      token.end = pos;
      token.first_on_line = words.empty();
      // Takes one mark at most and accepts any delimiter but a space; whether it is allowed is
      // judged once its neighbour is known.
      if (pos < line.size() && line[pos] != ' ') token.punctuation = line[pos++];
      size_t spaces = 0;
      while (pos < line.size() && line[pos] == ' ') ++spaces, ++pos;
      if (pos == line.size()) {
        token.after = Break::LineFull;  // a paragraph break or the end replaces this below
        token.trailing_spaces = spaces;
      } else {
        // Any other number of spaces is reported and then treated as one, so the later checks can
        // go on.
        token.after = spaces == 2 ? Break::TwoSpaces : Break::OneSpace;
        if (spaces != 1 && spaces != 2)
          problem("line " + std::to_string(n + 1) + ": " + std::to_string(spaces) + " spaces after " + shown(token.word));
      }
      words.push_back(token.word);
      tokens.push_back(token);
    }
    layout.lines.push_back(words);
  }
  if (tokens.size() < 2) {
    problem("fewer than two words");
    return layout;
  }
  tokens.back().after = Break::End;
  layout.decoy = tokens.front().word;
  layout.count_word = tokens.back().word;
  layout.data_words = tokens.size() - 2;
  if (!dictionary.empty()) {
    if (!decoy_in_dictionary(layout.decoy, dictionary)) problem("the decoy " + shown(layout.decoy) + " is not a dictionary word");
    // Starts at 1 because the decoy may be a capitalised form that the dictionary lacks.
    for (size_t i = 1; i < tokens.size(); ++i)
      if (dictionary.count(tokens[i].word) == 0) problem(shown(tokens[i].word) + " is not a dictionary word");
  }
  if (with_capital_first(layout.decoy) != layout.decoy)
    problem("the decoy " + shown(layout.decoy) + " is not capitalised");
  const Token& last = tokens.back();
  if (last.punctuation != '.' || last.trailing_spaces != 0) problem("the count word is not closed by \".\"");

  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const Token& next = tokens[i + 1];
    const std::string where = "after " + shown(t.word) + " (line " + std::to_string(t.line + 1) + ")";
    bool next_capital = starts_with_capital(next.word);
    // i + 2 == tokens.size() picks the word just before the count word; with two words that is the
    // decoy.
    if (t.punctuation != 0 && i + 2 == tokens.size()) problem("punctuation before the count word, " + where);
    if (is_sentence_mark(t.punctuation)) {
      ++layout.sentence_marks;
      if (!next_capital) problem("a sentence mark before " + shown(next.word) + ", " + where);
      // The mark brings one space and the next word another. When the line breaks there, the
      // second is never written, so a single trailing space is right.
      bool spaced = t.after == Break::TwoSpaces || (t.after == Break::LineFull && t.trailing_spaces == 1);
      if (!spaced && t.after != Break::Paragraph) problem("a sentence mark without its space or paragraph, " + where);
      if (t.after == Break::Paragraph && t.trailing_spaces != 0) problem("a space before the paragraph break, " + where);
    } else {
      if (t.punctuation == ',') {
        ++layout.commas;
        if (next_capital) problem("a comma before the capital " + shown(next.word) + ", " + where);
      } else if (t.punctuation != 0) {
        problem(std::string("the character '") + t.punctuation + "' " + where);
      }
      if (t.after == Break::TwoSpaces) problem("two spaces without a sentence mark, " + where);
      if (t.after == Break::Paragraph) problem("a paragraph break without a sentence mark, " + where);
      if (t.after == Break::LineFull && t.trailing_spaces != 0) problem("a space at the end of the line, " + where);
    }
    // Line filling: a word joins the line while the line (before the separating space) and the
    // word stay below the line length; a line that is full breaks before the next word.
    if (!next.first_on_line) {
      // A word that joined its line shows that the line length is at least the word's end: "Foo
      // bar" on one line means 7 or more.
      layout.lowest_line_length = std::max(layout.lowest_line_length, width(lines[next.line], next.end));
    } else if (t.after == Break::LineFull) {
      const std::string& line = lines[t.line];
      // A break shows that the next word did not fit: "Foo" broken before "bar" means at most 3 +
      // 3 = 6. Trailing punctuation and space count as part of the line. Paragraph breaks say
      // nothing about the length and are passed over.
      long filled = width(line, line.size()) + width(next.word, next.word.size());
      layout.highest_line_length = std::min(layout.highest_line_length, filled);
    }
  }
  // Some line was then broken too early or filled too far, whatever length was asked for.
  if (layout.lowest_line_length > layout.highest_line_length)
    problem("no line length agrees with the line breaks (" + std::to_string(layout.lowest_line_length) + " > " +
            std::to_string(layout.highest_line_length) + ")");
  return layout;
}

// Draws are taken only where a choice arises, so their number and order shape everything that
// follows: one draw more or less shifts all later punctuation.
std::string lay_out(const std::vector<std::string>& words, long line_length) {
  uint32_t style = 11821;
  auto style_next = [&style]() {
    style = style * 1103515245u + 12345u;
    return static_cast<int>((style >> 16) & 0x7fff);
  };
  std::string text;
  std::string line = words.empty() ? std::string() : words.front();
  auto place = [&](const std::string& word) {
    // The 1 is for the separating space. At length 10, a line of 5 takes a word of 4 and ends at
    // 10, but a word of 5 goes to the next line. A word longer than the limit gets a line to
    // itself.
    if (static_cast<long>(line.size() + word.size()) > line_length - 1 && !line.empty()) {
      text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  // Covers the data words only. Writing i + 1 < size rather than i < size - 1 keeps an empty list
  // from wrapping round.
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    const std::string& word = words[i];
    if (!line.empty()) {
      if (starts_with_capital(word)) {
        if ((style_next() & 1) == 0) {
          int mark = (style_next() >> 6) & 15;
          // Of the 16 possible values one gives '!', one gives '?' and the other 14 give a full
          // stop.
          line += mark == 2 ? '!' : mark == 6 ? '?' : '.';
          // Three draws in four stay in the paragraph. The space added here and the one from place
          // make the two spaces after a sentence.
          if (style_next() & 3) {
            line += ' ';
          } else {
            text += line + "\n\n";
            line.clear();
          }
        }
      } else if ((style_next() & 7) == 7) {
        line += ',';
      }
    }
    place(word);
  }
  // The count word takes no draw and gets no punctuation before it. A single word is the decoy
  // alone, already in line.
  if (words.size() >= 2) place(words.back());
  return text + line + ".\n";
}

std::string sha256_of_file(const std::string& path) {
  ProcessResult result = run_shell("sha256sum " + quoted(path));
  // sha256sum prints the digest first and the file name after it, so the first 64 characters are
  // the hex digits.
  return result.out.substr(0, 64);
}

}  // namespace e2e

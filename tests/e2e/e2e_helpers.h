// What the end-to-end tests share: a scratch folder per test, running verbit in a chosen folder,
// the dictionaries the tests write, and a reader of cover text that checks its layout.
#pragma once

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace e2e {

inline constexpr const char* kSystemWords = "/usr/share/dict/words";

// A folder of its own for one test, removed when the test ends.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes the file and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const { return read_file(path(name)); }
  bool exists(const std::string& name) const { return file_exists(path(name)); }

 private:
  std::string dir_;
};

// The text in single quotes for /bin/sh.
std::string quoted(const std::string& text);
// The programs that start verbit (a memory checker, an emulator), quoted for /bin/sh and followed by a space; or "".
std::string runner_command();
// The built verbit, quoted for /bin/sh, behind its runner.
std::string verbit_command();
// Whether verbit may start threads here: qemu-user for i386 (Debian 12's) never returns from a
// second thread's start, so there the threads' tests are skipped.
bool threads_run_here();
// Runs verbit with these arguments inside the folder (so relative names such as "-" are files
// there); argv[0] is still the path verbit was built at.
ProcessResult run_verbit_in(const std::string& dir, const std::vector<std::string>& arguments,
                            const std::string& stdin_data = "");
// Every occurrence of {dir} in the text replaced by the folder.
std::string with_dir(const std::string& text, const std::string& dir);

// The usage text as verbit prints it when invoked under this name.
std::string usage_text(const std::string& program_name);

// Words joined by line feeds, each line ended: a word-list file.
std::string word_list_text(const std::vector<std::string>& words);
// count distinct words of exactly `length` lowercase letters; every `capital_every`-th one (0: none)
// starts with a capital letter instead.
std::vector<std::string> equal_length_words(size_t count, size_t length, size_t capital_every);
// count distinct words of 2 to 9 letters drawn from a seed; every fifth one is capitalised.
std::vector<std::string> generated_words(size_t count, uint32_t seed);
// The system word list, one word per line; fails the test when it is missing.
std::vector<std::string> system_words();
// Prose built from the vocabulary: every word appears at least once, in the vocabulary's order
// of first appearance, and many appear again; sentences carry commas, full stops and other marks.
std::string prose_from(const std::vector<std::string>& vocabulary, uint32_t seed);

// The dictionaries most tests share, written into the scratch folder (the system list is used
// where it lies).
enum class DictionaryKind {
  PowerOfTwo,  // 1024 generated words: 9 bits per word
  Generated,   // 26000 generated words: 14 bits per word
  System,      // the system word list: 16 bits per word
  Prose,       // prose whose 5000 distinct words give 12 bits per word, read with -T
};
struct DictionaryFile {
  std::string option;  // "-F" or "-T"
  std::string path;
  int bits = 0;
};
DictionaryFile make_dictionary(DictionaryKind kind, const Scratch& scratch);
const char* name_of(DictionaryKind kind);

// Data bits per word for a dictionary of this many words: the smallest n >= 1 with
// count <= 2^(n+1).
int bits_per_word_for(long word_count);

// The words of a cover text, split at the characters that separate words.
std::vector<std::string> cover_words(const std::string& text);
bool is_delimiter(unsigned char c);
bool is_upper_set(unsigned char c);
bool is_lower_set(unsigned char c);
// The encoder's rules for a word's first character, from the program's own character classes:
// whether it is a capital (a sentence may end before it), and the word as a decoy is capitalised.
bool starts_with_capital(const std::string& word);
std::string with_capital_first(const std::string& word);
// Where each word of a text stands: [begin, end) byte positions, words split as cover_words does.
struct WordSpan {
  size_t begin;
  size_t end;
};
std::vector<WordSpan> word_spans(const std::string& text);
// The text with its word number `index` (0 is the decoy) replaced, or removed with the
// delimiters around it left in place.
std::string replace_word(const std::string& text, size_t index, const std::string& by);
std::string remove_word(const std::string& text, size_t index);
// The text cut off after its first `count` words, closed by ".\n" as a text would be.
std::string keep_words(const std::string& text, size_t count);
// The words of the text joined by one separator.
std::string join_words(const std::string& text, const std::string& separator);

// The first word of a cover text with every byte replaced by '#', so that texts from different
// seconds compare equal.
std::string mask_decoy(const std::string& text);

// What a cover text's layout shows, and what is wrong with it.
struct Layout {
  std::vector<std::string> problems;  // empty when every layout rule holds
  std::vector<std::vector<std::string>> lines;  // the words of every line that is not empty
  std::string decoy;
  std::string count_word;
  size_t data_words = 0;
  size_t sentence_marks = 0;
  size_t commas = 0;
  size_t paragraphs = 1;
  // The line lengths the line breaks agree with: every length L with lowest <= L <= highest.
  long lowest_line_length = 1;
  long highest_line_length = LONG_MAX;  // no break bounds it from above
};
// Reads a cover text as the encoder lays it out: a capitalised decoy, words separated by one space
// (two after a sentence mark), a sentence mark only before a capital, a comma only before another
// word, nothing before the count word, a paragraph break only after a sentence mark, and the count
// word closed by ".". When `dictionary` is not empty, every word must be one of its words. Line
// lengths are counted in bytes, or in UTF-8 characters when `in_characters` (UTF-8 prose).
Layout read_layout(const std::string& text, const std::set<std::string>& dictionary = {}, bool in_characters = false);

// The cover text that these words make when laid out as the encoder does: punctuation and
// paragraphs drawn from the style stream (the ISO C sample generator from 11821), lines filled to
// the line length. The first word is the decoy, as it stands; the last is the count word.
std::string lay_out(const std::vector<std::string>& words, long line_length);

// The SHA-256 of a file, through sha256sum, as 64 hex digits.
std::string sha256_of_file(const std::string& path);

}  // namespace e2e

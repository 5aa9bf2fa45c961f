// The safety table: random texts through each channel change and through random damage, decoded
// with the repairs and without them. A text that decoded before must give the same bytes; a
// failure may become the right bytes, never other bytes with status 0, so the repairs never add
// a wrong result. 500 texts a row here, in a few seconds; VERBIT_SAFETY_TEXTS sets another number
// (scripts/safety-table runs 20,000), and VERBIT_SAFETY_TABLE prints the table:
//   VERBIT_SAFETY_TABLE=1 build/cover_tests --gtest_filter='ChannelSafety.*'
// The dictionary stays loaded across the runs of a row; each run resets what a run changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "cover/cover_runs.h"
#include "random/keystream_seed.h"

namespace {

using Rng = std::mt19937;

// One loaded dictionary, kept across runs: each encode or decode resets only what a run changes.
struct Loaded {
  // Each reference is bound to the run declared just before it, and members are initialised in
  // that order, so a run must stay ahead of its reference. Loaded is handed on by reference, as a
  // copy's references would still lead to the first object's states.
  TestRun encoder_run;
  RunState& encoder = encoder_run.state;
  TestRun decoder_run;
  RunState& decoder = decoder_run.state;
};

// The file is read twice, once for each direction, into two separate states. The function returns
// void because the ASSERT macros need that, so the result goes into the caller's object.
void load(Loaded& loaded, const std::string& path, bool text_mode) {
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(build_dictionary(loaded.encoder, file, false, true, text_mode), kStatusOk);
  std::fclose(file);
  file = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(build_dictionary(loaded.decoder, file, false, false, text_mode), kStatusOk);
  std::fclose(file);
}

// The stream reads the string's own memory, so bytes must outlive it; both callers close the file
// before their argument goes away. Empty input takes another way because fmemopen may refuse a
// size of 0. The const_cast only suits its signature, as the stream is opened for reading.
FILE* bytes_file(const std::string& bytes) {
  return bytes.empty() ? memory_file(bytes) : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

std::string run_encode(RunState& state, const std::string& data, uint32_t clock) {
  // Puts back what an earlier encode moved on, so the text depends on the data and the clock and
  // not on how many texts came before it.
  state.keystream_state = kKeystreamSeed;
  state.style_state = 11821;
  state.punctuation_text[0] = '.';
  state.bits = BitFields{};
  state.input = InputStream{};
  state.output = OutputStream{};
  read_from_file(state.input, bytes_file(data));
  CapturedOutput out(state);
  EXPECT_EQ(run_encoder(state, clock), kStatusOk);
  std::fclose(input_file(state.input));
  return out.text(state);
}

struct Result {
  int status;
  std::string data;
};

Result run_decode(RunState& state, const std::string& text, bool repairs) {
  // Everything a decode leaves behind is set back here. A field added to RunState that decoding
  // changes needs a line here as well, or the second decode of a text would start from what the
  // first one left and the comparison in run_table would mean nothing.
  state.keystream_state = kKeystreamSeed;
  state.bits = BitFields{};
  state.pending_frame = state.last_value = -1;
  state.unknown_words = state.words_looked_up = 0;
  state.first_doubt = -1;
  state.unknown_word_number = 0;
  state.scan_line = 1;
  state.previous_line = 1;
  state.watch_words = true;
  state.first_line_words = -1;
  state.unwritten_values = 0;
  state.failure_waiting = false;
  state.held_output.clear();
  state.words_after_failure = state.words_seen = state.last_marked_word = 0;
  state.quoted_text = false;
  state.repairs_seen = RepairsSeen{};
  state.failure.clear();
  // The one setting that differs between the two decodes of a text.
  state.repairs = repairs;
  state.input = InputStream{};
  state.output = OutputStream{};
  read_from_file(state.input, bytes_file(text));
  // Set after the stream was replaced and attached, since a fresh InputStream would drop the name.
  state.input.name = "cover.txt";
  CapturedOutput out(state);
  // Braces evaluate their parts from left to right, so the decoder has run before its output is
  // collected. With a plain function call's parentheses that order would not be given.
  Result result{run_decoder(state), out.text(state)};
  std::fclose(input_file(state.input));
  return result;
}

// Setting bit 0x20 folds capitals onto small letters: 'G', 0x47, becomes 0x67. '@' and '[' land
// just outside the range, and the bytes of accented UTF-8 letters stay above 'z', so they do not
// count as letters.
bool is_letter_byte(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_capital_byte(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The spans of the words in a text: runs of bytes that are no delimiter.
std::vector<std::pair<size_t, size_t>> word_spans(const std::string& text) {
  // Spans are half open, from the first byte to one past the last: "A cat." gives 0 to 1 and 2 to
  // 5.
  std::vector<std::pair<size_t, size_t>> spans;
  // Apostrophes and hyphens are missing here, so "don't" is one word. Bytes of UTF-8 characters
  // also stay inside their words.
  const std::string delimiters(" .?!\"`;:,()[]{}\n\r");
  for (size_t at = 0; at < text.size();) {
    // Finds nothing when just delimiters are left, which ends the loop without an empty span.
    size_t begin = text.find_first_not_of(delimiters, at);
    if (begin == std::string::npos) break;
    size_t end = text.find_first_of(delimiters, begin);
    if (end == std::string::npos) end = text.size();
    spans.emplace_back(begin, end);
    at = end;
  }
  return spans;
}

// The accented letters of French and German prose, precomposed and decomposed.
const std::pair<const char*, const char*> kDecomposed[] = {
    {"\xC3\xA9", "e\xCC\x81"}, {"\xC3\xA8", "e\xCC\x80"}, {"\xC3\xAA", "e\xCC\x82"}, {"\xC3\xA0", "a\xCC\x80"},
    {"\xC3\xA2", "a\xCC\x82"}, {"\xC3\xA7", "c\xCC\xA7"}, {"\xC3\xAE", "i\xCC\x82"}, {"\xC3\xB4", "o\xCC\x82"},
    {"\xC3\xBB", "u\xCC\x82"}, {"\xC3\xA4", "a\xCC\x88"}, {"\xC3\xB6", "o\xCC\x88"}, {"\xC3\xBC", "u\xCC\x88"},
    {"\xC3\x9C", "U\xCC\x88"}, {"\xC3\x84", "A\xCC\x88"}, {"\xC3\x96", "O\xCC\x88"}, {"\xC3\xAF", "i\xCC\x88"}};

using Change = std::function<std::string(const std::string&, Rng&)>;

// A change may hand back the text as it was when it finds nothing to act on; such a text still
// counts in the row. Changes that need no chance ignore the generator.
struct Row {
  const char* name;
  Change change;
};

// Accented letters keep their case, because just the bytes from 'a' to 'z' are changed.
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return text;
}

const Row kRows[] = {
    {"no-break spaces", [](const std::string& t, Rng&) { return cover_runs::replaced(t, " ", "\xC2\xA0"); }},
    {"first space a no-break space",
     [](const std::string& t, Rng&) { return t.find(' ') == std::string::npos ? t : t.substr(0, t.find(' ')) + "\xC2\xA0" + t.substr(t.find(' ') + 1); }},
    {"tabs", [](const std::string& t, Rng&) { return cover_runs::replaced(t, " ", "\t"); }},
    {"curly apostrophes", [](const std::string& t, Rng&) { return cover_runs::replaced(t, "'", "\xE2\x80\x99"); }},
    {"decomposed accents",
     [](const std::string& t, Rng&) {
       std::string out = t;
       for (const auto& [composed, decomposed] : kDecomposed) out = cover_runs::replaced(out, composed, decomposed);
       return out;
     }},
    {"capitals everywhere", [](const std::string& t, Rng&) { return upper_ascii(t); }},
    {"capital at line starts",
     [](const std::string& t, Rng&) {
       std::string out = t;
       for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
         if (out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 0x20);
         // After the last newline, find would give npos, and the loop's + 1 would wrap it to 0 and
         // start over at the first line without end.
         if (out.find('\n', at) == std::string::npos) break;
       }
       return out;
     }},
    {"first line of a space", [](const std::string& t, Rng&) { return " \n" + t; }},
    {"zero-width space in a word",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       // With a single word the modulus below would be 0, so at least two are needed. The draw
       // then covers every word but the first: of five words, indices 1 to 4.
       if (spans.size() < 2) return t;
       auto [begin, end] = spans[1 + rng() % (spans.size() - 1)];
       (void)end;
       return t.substr(0, begin + 1) + "\xE2\x80\x8B" + t.substr(begin + 1);
     }},
    {"damage: a letter changed",
     [](const std::string& t, Rng& rng) {
       std::string out = t;
       std::vector<size_t> letters;
       // Starts at the first space, so the first word keeps its letters. A text without a space
       // yields no letters and is returned unchanged.
       for (size_t i = out.find(' '); i != std::string::npos && i < out.size(); ++i)
         if (is_letter_byte(static_cast<unsigned char>(out[i]))) letters.push_back(i);
       if (letters.empty()) return out;
       size_t at = letters[rng() % letters.size()];
       char c;
       // Draws again until the letter differs, so the text is really damaged. The new letter is a
       // small one, even where a capital stood.
       do c = static_cast<char>('a' + rng() % 26);
       while (c == out[at]);
       out[at] = c;
       return out;
     }},
    {"damage: a word dropped",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       if (spans.size() < 2) return t;
       auto [begin, end] = spans[1 + rng() % (spans.size() - 1)];
       // The delimiters on both sides stay, so dropping "cat" from "the cat sat" leaves two spaces
       // in a row.
       return t.substr(0, begin) + t.substr(end);
     }},
    // The damage that a careless repair turns into other data: a proper noun made a capitalised
    // common word ("Gaul" made "Haul"), a line cut inside a word ("Cathleen" made "Ca"), a curly
    // apostrophe that makes another word ("drops" made "drop\u2019s"), and words out of order.
    {"damage: a letter changed in a capitalised word",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       std::vector<std::pair<size_t, size_t>> capitalised;
       for (size_t i = 1; i < spans.size(); ++i)
         if (is_capital_byte(static_cast<unsigned char>(t[spans[i].first]))) capitalised.push_back(spans[i]);
       if (capitalised.empty()) return t;
       auto [begin, end] = capitalised[rng() % capitalised.size()];
       // Cannot stay empty: the span was chosen because its first byte is an ASCII capital.
       std::vector<size_t> letters;
       for (size_t i = begin; i < end; ++i)
         if (is_letter_byte(static_cast<unsigned char>(t[i]))) letters.push_back(i);
       std::string out = t;
       size_t at = letters[rng() % letters.size()];
       // Keeps the case of the letter replaced, so a capitalised word stays capitalised, as when
       // "Gaul" becomes "Haul".
       char base = is_capital_byte(static_cast<unsigned char>(out[at])) ? 'A' : 'a';
       char c;
       do c = static_cast<char>(base + rng() % 26);
       while (c == out[at]);
       out[at] = c;
       return out;
     }},
    {"damage: a line cut short",
     [](const std::string& t, Rng& rng) {
       std::vector<size_t> starts = {0};
       // A newline that ends the text starts no further line, hence the test of at + 1.
       for (size_t at = t.find('\n'); at != std::string::npos && at + 1 < t.size(); at = t.find('\n', at + 1))
         starts.push_back(at + 1);
       size_t line = starts[rng() % starts.size()];
       size_t end = t.find('\n', line);
       if (end == std::string::npos) end = t.size();
       if (end - line < 2) return t;
       // At least one byte of the line stays and at least one goes: a line of 10 bytes keeps 1 to
       // 9. The newline itself is kept, as the remainder is taken from end.
       size_t cut = line + 1 + rng() % (end - line - 1);
       return t.substr(0, cut) + t.substr(end);
     }},
    {"damage: a curly apostrophe put into a word",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       std::vector<std::pair<size_t, size_t>> long_enough;
       for (size_t i = 1; i < spans.size(); ++i)
         if (spans[i].second - spans[i].first >= 2) long_enough.push_back(spans[i]);
       if (long_enough.empty()) return t;
       auto [begin, end] = long_enough[rng() % long_enough.size()];
       size_t at = begin + 1 + rng() % (end - begin - 1);
       return t.substr(0, at) + "\xE2\x80\x99" + t.substr(at);
     }},
    {"damage: two words swapped",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       if (spans.size() < 3) return t;
       // Stops at the last word but one so that i + 1 exists; with three words i is always 1.
       size_t i = 1 + rng() % (spans.size() - 2);
       auto [b1, e1] = spans[i];
       auto [b2, e2] = spans[i + 1];
       std::string first = t.substr(b1, e1 - b1), second = t.substr(b2, e2 - b2);
       if (first == second) return t;
       // The words change places while the delimiters between and around them stay, so the
       // punctuation keeps its position.
       return t.substr(0, b1) + second + t.substr(e1, b2 - e1) + first + t.substr(e2);
     }},
    {"damage: a word's case changed",
     [](const std::string& t, Rng& rng) {
       auto spans = word_spans(t);
       if (spans.size() < 2) return t;
       auto [begin, end] = spans[1 + rng() % (spans.size() - 1)];
       std::string out = t;
       // Flips each ASCII letter, so "Gaul" becomes "gAUL"; other bytes are left alone.
       for (size_t i = begin; i < end; ++i)
         if (is_letter_byte(static_cast<unsigned char>(out[i]))) out[i] = static_cast<char>(out[i] ^ 0x20);
       return out;
     }},
};

// Exact, loud and wrong exclude one another and together make up texts, once for the decodes
// before and once for those after. The last four fields count how single texts moved between these
// outcomes.
struct Counts {
  int texts = 0;
  int exact_before = 0, exact_after = 0;
  int loud_before = 0, loud_after = 0;    // status 2
  int wrong_before = 0, wrong_after = 0;  // status 0 with other bytes
  int repaired = 0;                      // failed before, exact after
  int broken = 0;                        // the data before, other bytes or a failure after: never allowed
  int failure_made_wrong = 0;            // failed before, other bytes with status 0 after: never allowed
  int wrong_made_right = 0;              // other bytes with status 0 before (the decoy swallowed the words
                                         // behind a no-break space, or a first line took the decoy's
                                         // drop), the data after
};

void run_table(const char* dictionary_name, const std::string& path, bool text_mode, int texts_per_row) {
  Loaded loaded;
  load(loaded, path, text_mode);
  // Applies to the word lists; in text mode the line length stays as it was.
  if (!text_mode) loaded.encoder.line_length = 65;
  bool print = std::getenv("VERBIT_SAFETY_TABLE") != nullptr;
  // The heading is printed with the first table alone, so the rows of the later ones continue
  // under it. Renaming that table in its test would lose the heading.
  if (print && std::string(dictionary_name) == "shipped list")
    std::printf("| dictionary | change | texts | repairs off: right / loud / wrong | repairs on: right / loud / wrong | "
                "made right | data lost | failure made other bytes |\n|---|---|---|---|---|---|---|---|\n");
  for (const Row& row : kRows) {
    // Each row starts from the same seed, so it can be repeated and does not depend on the rows
    // before it. The changes draw from this generator too, so the data of two rows may part after
    // the first text.
    Rng rng(1234);
    Counts c;
    for (int i = 0; i < texts_per_row; ++i) {
      // From 1 to 120 bytes of any value; empty data are not tried.
      std::string data(1 + rng() % 120, '\0');
      for (char& b : data) b = static_cast<char>(rng());
      std::string text = run_encode(loaded.encoder, data, static_cast<uint32_t>(rng()));
      std::string changed = row.change(text, rng);
      // Both decodes get the same changed text and the same dictionary, so a difference between
      // their results comes from the repairs.
      Result before = run_decode(loaded.decoder, changed, false);
      Result after = run_decode(loaded.decoder, changed, true);
      bool exact_before = before.status == kStatusOk && before.data == data;
      bool exact_after = after.status == kStatusOk && after.data == data;
      c.texts++;
      c.exact_before += exact_before;
      c.exact_after += exact_after;
      c.loud_before += before.status != kStatusOk;
      c.loud_after += after.status != kStatusOk;
      c.wrong_before += before.status == kStatusOk && !exact_before;
      c.wrong_after += after.status == kStatusOk && !exact_after;
      c.repaired += !exact_before && before.status != kStatusOk && exact_after;
      if (exact_before && !exact_after) c.broken++;
      // Counts a failure turned into wrong bytes, and also wrong bytes turned into different wrong
      // bytes. A text that gives the same wrong bytes both ways is not counted, since the repairs
      // did not cause it.
      if (!exact_before && !exact_after && after.status == kStatusOk && (before.status != kStatusOk || after.data != before.data)) {
        c.failure_made_wrong++;
      }
      c.wrong_made_right += before.status == kStatusOk && !exact_before && exact_after;
    }
    EXPECT_EQ(c.broken, 0) << dictionary_name << ", " << row.name;
    EXPECT_EQ(c.failure_made_wrong, 0) << dictionary_name << ", " << row.name;
    // Wrong results that exist without the repairs may remain, but their number must not grow.
    EXPECT_LE(c.wrong_after, c.wrong_before) << dictionary_name << ", " << row.name;
    if (print)
      std::printf("| %s | %s | %d | %d / %d / %d | %d / %d / %d | %d | %d | %d |\n", dictionary_name, row.name,
                  c.texts, c.exact_before, c.loud_before, c.wrong_before, c.exact_after, c.loud_after, c.wrong_after,
                  c.repaired + c.wrong_made_right, c.broken, c.failure_made_wrong);
  }
}

int texts_per_row() {
  // The value must be a number: atoi makes 0 of other text, and the rows would then try no texts.
  const char* wanted = std::getenv("VERBIT_SAFETY_TEXTS");
  return wanted != nullptr ? std::atoi(wanted) : 500;
}

}  // namespace

TEST(ChannelSafety, ShippedList) {
  run_table("shipped list", std::string(VERBIT_SOURCE_DIR) + "/data/words", false, texts_per_row());
}

// Debian's list holds "X's" beside "Xs" and words that differ in case alone ("Bill", "bill").
TEST(ChannelSafety, DebianList) {
  const std::string path = "/usr/share/dict/words";
  // Opened just to see whether it is there, because load would report a missing file as a failure.
  // GTEST_SKIP leaves the test at once, so run_table is not reached.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    GTEST_SKIP() << path << " is missing: install the wamerican package";
  }
  run_table("Debian's list", path, false, texts_per_row());
}

TEST(ChannelSafety, FrenchProse) {
  // The prose itself serves as the dictionary, loaded in text mode for both directions.
  run_table("French -T prose", std::string(VERBIT_TEST_DATA) + "/e2e/french-prose.txt", true, texts_per_row());
}

TEST(ChannelSafety, GermanProse) {
  run_table("German -T prose", std::string(VERBIT_TEST_DATA) + "/e2e/german-prose.txt", true, texts_per_row());
}

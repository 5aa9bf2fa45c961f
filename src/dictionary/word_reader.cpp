// Both reading modes over the dictionary file held in memory. Text mode keeps its place inside the
// current line read, so the words of one read come out in order before the next read is made.
// Prose is read as UTF-8 when the file holds multi-byte characters and nothing else above 0x7F;
// any other file byte by byte as Latin-1, so Latin-1 prose keeps the words it always gave. The
// whole file is judged, not each line: a Latin-1 line can spell UTF-8 by chance ("Â§", or "é",
// a no-break space and "»"), but a Latin-1 file hardly ever does throughout.
#include "dictionary/word_reader.h"

#include "common/line_buffer.h"
#include "dictionary/char_sets.h"
#include "dictionary/utf8.h"
#include "dictionary/word_list.h"

namespace {

bool continues_word(const unsigned char* text, size_t at, size_t end) {
  unsigned char c = text[at];
  if (in_set(kLetterSet, c) || is_ascii_digit(c)) return true;
  return c == '\'' && at + 1 < end && in_set(kLetterSet, text[at + 1]);
}

// One character of UTF-8 prose: how many bytes it takes and whether it is a letter. Bytes above
// 0x7F that start no whole sequence are the pieces of a character cut by the read limit.
struct Character {
  size_t length;
  bool letter;
};

Character multi_byte_character(const unsigned char* text, size_t at, size_t end) {
  char32_t code;
  size_t length = utf8_sequence(text + at, end - at, code);
  if (length == 0) return {1, false};
  return {length, is_unicode_letter(code)};
}

// Most characters of prose are ASCII even in UTF-8: those take one lookup, in line.
inline Character character_at(const unsigned char* text, size_t at, size_t end) {
  unsigned char c = text[at];
  if (c < 0x80) return {1, in_set(kLetterSet, c)};
  return multi_byte_character(text, at, end);
}

// How many bytes of the character after the word go on it; 0 when it ends the word. Digits, and
// an apostrophe before a letter, go on the word as they do in Latin-1.
size_t utf8_continuation(const unsigned char* text, size_t at, size_t end) {
  Character here = character_at(text, at, end);
  if (here.letter) return here.length;
  if (is_ascii_digit(text[at])) return 1;
  return text[at] == '\'' && at + 1 < end && character_at(text, at + 1, end).letter ? 1 : 0;
}

// The file is judged once, when its first line is read.
void judge_text(DictionaryReader& reader, const unsigned char* text) {
  if (reader.judged) return;
  reader.utf8_text = is_utf8_text(text, reader.size);
  reader.judged = true;
}

// Where the word that starts at `start` ends (the first position not in it), and in `after` where
// the character that ends it ends.
size_t latin1_word_end(const unsigned char* text, size_t start, size_t end, size_t& after) {
  size_t at = start + 1;
  while (at < end && continues_word(text, at, end)) ++at;
  after = at + 1;
  return at;
}

size_t utf8_word_end(const unsigned char* text, size_t start, size_t end, size_t& after) {
  size_t at = start + character_at(text, start, end).length;
  while (at < end) {
    size_t length = utf8_continuation(text, at, end);
    if (length == 0) break;
    at += length;
  }
  after = at < end ? at + character_at(text, at, end).length : at + 1;
  return at;
}

// Where the next word starts in [at, end), or end.
size_t next_word_start(const DictionaryReader& reader, const unsigned char* text, size_t at, size_t end) {
  if (!reader.utf8_text) {
    while (at < end && !in_set(kLetterSet, text[at])) ++at;
    return at;
  }
  while (at < end) {
    Character here = character_at(text, at, end);
    if (here.letter) break;
    at += here.length;
  }
  return at;
}

bool next_text_word(RunState& state, DictionaryWord& word) {
  DictionaryReader& reader = state.dictionary->reader;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(reader.text.get());
  for (;;) {
    if (reader.need_line) {
      LineRead line;
      if (!next_line_read(reader.text.get(), reader.size, reader.next_line, line, reader.scanner)) return false;
      judge_text(reader, text);
      reader.scan_position = line.begin;
      reader.line_end = line.text_end;
      reader.need_line = false;
    }
    size_t start = next_word_start(reader, text, reader.scan_position, reader.line_end);
    if (start == reader.line_end) {
      reader.need_line = true;
      continue;
    }
    size_t after;
    size_t at = reader.utf8_text ? utf8_word_end(text, start, reader.line_end, after)
                                 : latin1_word_end(text, start, reader.line_end, after);
    word.text = std::string_view(reader.text.get() + start, at - start);
    // The character that ends the word is consumed, so the word may end there. A word that runs
    // to the end of the read is ended in place only when nothing of the text follows it.
    if (at >= reader.line_end) {
      reader.need_line = true;
      word.in_place = at < reader.next_line || at == reader.size;
    } else {
      reader.scan_position = after;
      word.in_place = true;
    }
    return true;
  }
}

}  // namespace

bool next_dictionary_word(RunState& state, bool text_mode, DictionaryWord& word) {
  return text_mode ? next_text_word(state, word) : read_word_line(state, word);
}

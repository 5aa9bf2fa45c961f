// Both reading modes over the dictionary file held in memory. Text mode keeps its place inside the
// current line read, so the words of one read come out in order before the next read is made.
#include "dictionary/word_reader.h"

#include "common/line_buffer.h"
#include "dictionary/char_sets.h"
#include "dictionary/word_list.h"

namespace {

bool continues_word(const unsigned char* text, size_t at, size_t end) {
  unsigned char c = text[at];
  if (in_set(kLetterSet, c) || is_ascii_digit(c)) return true;
  return c == '\'' && at + 1 < end && in_set(kLetterSet, text[at + 1]);
}

bool next_text_word(RunState& state, DictionaryWord& word) {
  DictionaryReader& reader = state.reader;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(reader.text.get());
  for (;;) {
    if (reader.need_line) {
      LineRead line;
      if (!next_line_read(reader.text.get(), reader.size, reader.next_line, line, reader.scanner)) return false;
      reader.scan_position = line.begin;
      reader.line_end = line.text_end;
      reader.need_line = false;
    }
    size_t at = reader.scan_position;
    while (at < reader.line_end && !in_set(kLetterSet, text[at])) ++at;
    if (at == reader.line_end) {
      reader.need_line = true;
      continue;
    }
    size_t start = at++;
    while (at < reader.line_end && continues_word(text, at, reader.line_end)) ++at;
    word.text = std::string_view(reader.text.get() + start, at - start);
    // The byte that ends the word is consumed, so the word may end there. A word that runs to the
    // end of the read is ended in place only when nothing of the text follows it.
    if (at >= reader.line_end) {
      reader.need_line = true;
      word.in_place = at < reader.next_line || at == reader.size;
    } else {
      reader.scan_position = at + 1;
      word.in_place = true;
    }
    return true;
  }
}

}  // namespace

bool next_dictionary_word(RunState& state, bool text_mode, DictionaryWord& word) {
  return text_mode ? next_text_word(state, word) : read_word_line(state, word);
}

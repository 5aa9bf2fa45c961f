// The word list and its line rule. Words are copied into large blocks rather than one heap
// allocation each, which is what keeps loading a 100000-word list to a couple of milliseconds.
#include "dictionary/word_list.h"

#include "dictionary/builtin_words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/line_buffer.h"
#include "common/messages.h"
#include "dictionary/char_sets.h"
#include "dictionary/dictionary_file.h"

namespace {

constexpr size_t kStoreBlockSize = 64 * 1024;
constexpr size_t kStoreSlack = 16;  // lets the encoder copy a word in 16-byte steps

}  // namespace

WordEntry copy_word(RunState& state, std::string_view word) {
  WordStore& store = state.dictionary->store;
  size_t needed = word.size() + 1 + kStoreSlack;
  if (store.room < needed) {
    size_t size = std::max(kStoreBlockSize, needed);
    store.blocks.push_back(std::make_unique<char[]>(size));
    store.next = store.blocks.back().get();
    store.room = size;
  }
  char* copy = store.next;
  std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  store.next += word.size() + 1;
  store.room -= word.size() + 1;
  return WordEntry{copy, static_cast<uint32_t>(word.size())};
}

WordEntry keep_word(RunState& state, const DictionaryWord& word) {
  if (!word.in_place) return copy_word(state, word.text);
  char* text = const_cast<char*>(word.text.data());
  text[word.text.size()] = '\0';
  return WordEntry{text, static_cast<uint32_t>(word.text.size())};
}

namespace {

// Notes where words and file lines stop going together: at a dropped line, and after a read that
// ends before its line does (a line longer than a read). Few lists have either, so a plain read
// costs one test and the notes are few.
void note_unusual_read(DictionaryReader& reader, const char* text, const LineRead& line) {
  int64_t index = line.full_stop ? reader.words_read : reader.words_read + 1;
  int64_t shift = reader.line_shifts.empty() ? 1 : reader.line_shifts.back().line - reader.line_shifts.back().index;
  // A dropped line moves the words after it one line on; a read that leaves its line open keeps
  // the next word on the same line, one line back from where it would be.
  shift += line.full_stop ? (text[line.end - 1] == '\n' ? 1 : 0) : -1;
  if (line.full_stop && text[line.end - 1] != '\n') return;
  // Dropped lines in a row share one note.
  if (!reader.line_shifts.empty() && reader.line_shifts.back().index == index) {
    reader.line_shifts.back().line = index + shift;
    return;
  }
  reader.line_shifts.push_back(LineShift{index, index + shift});
}

}  // namespace

int64_t word_line(const DictionaryReader& reader, int64_t index) {
  const std::vector<LineShift>& shifts = reader.line_shifts;
  auto after = std::upper_bound(shifts.begin(), shifts.end(), index,
                                [](int64_t i, const LineShift& shift) { return i < shift.index; });
  if (after == shifts.begin()) return index + 1;
  --after;
  return index + after->line - after->index;
}

bool read_word_line(RunState& state, DictionaryWord& word) {
  DictionaryReader& reader = state.dictionary->reader;
  const char* text = reader.text.get();
  LineRead line;
  while (next_line_read(text, reader.size, reader.next_line, line, reader.scanner)) {
    if (line.full_stop || text[line.end - 1] != '\n') note_unusual_read(reader, text, line);
    if (line.full_stop) continue;
    reader.words_read++;
    size_t end = line.text_end;
    while (end > line.begin && is_ascii_space(static_cast<unsigned char>(text[end - 1]))) --end;
    // Behind the word stands white space or a zero of this read, or else the next read (a line
    // longer than a read) or the end of the text, which has slack behind it.
    word.text = std::string_view(text + line.begin, end - line.begin);
    word.in_place = end < line.end || end == reader.size;
    return true;
  }
  return false;
}

int create_word_list(RunState& state, size_t expected_words) {
  state.dictionary->word_list.capacity = 26000;
  // On a 32-bit machine a list of some 537 million lines would need more than the address space.
  if (expected_words > state.dictionary->word_list.entries.max_size())
    return fail(state, "Cannot allocate memory for word list file %s.\n", printable_name(state.dictionary_name).c_str());
  state.dictionary->word_list.entries.reserve(expected_words > 26000 ? expected_words : 26000);
  return kStatusOk;
}

int refuse_too_many_words(RunState& state) {
  return fail(state, "Word list file %s has too many words: at most %ld can be used.\n",
              printable_name(state.dictionary_name).c_str(),
              static_cast<long>(kMostWords));
}

void append_word(RunState& state, WordEntry word) {
  WordList& list = state.dictionary->word_list;
  if (state.dictionary->word_count >= list.capacity) {
    // The list's capacity grows by 1000 entries, as the growth message tells; the array behind it
    // grows geometrically, so that a long list is not copied once per thousand words.
    list.capacity = list.capacity > kMostWords - 1000 ? kMostWords : list.capacity + 1000;
    if (state.verbose) warn(state, "Word list growing to %ld entries.\n", static_cast<long>(list.capacity));
  }
  list.entries.push_back(word);
}

int load_word_list(RunState& state, FILE* dictionary) {
  int status = read_dictionary_file(state, dictionary);
  if (status != kStatusOk) return status;
  return load_read_word_list(state);
}

[[gnu::flatten]] int load_read_word_list(RunState& state) {
  int status = create_word_list(state, count_lines(state.dictionary->reader));
  if (status != kStatusOk) return status;
  DictionaryWord word;
  while (read_word_line(state, word)) {
    if (state.dictionary->word_count == kMostWords) return refuse_too_many_words(state);
    append_word(state, keep_word(state, word));
    state.dictionary->word_count++;
  }
  return kStatusOk;
}

void compute_bits_per_word(RunState& state) {
  Dictionary& dictionary = *state.dictionary;
  dictionary.bits_per_word = 1;
  // 2 << 30 would overflow; no 32-bit count of words reaches past 2 ^ 31 anyway.
  while (dictionary.bits_per_word < 30 && dictionary.word_count > (int32_t{2} << dictionary.bits_per_word))
    dictionary.bits_per_word++;
  if (dictionary.word_count > 0) dictionary.word_modulus = make_word_modulus(static_cast<uint32_t>(dictionary.word_count));
  state.bits_per_word = dictionary.bits_per_word;
  state.word_modulus = dictionary.word_modulus;
  if (state.verbose)
    warn(state, "%ld words in dictionary: %d bits per word\n", static_cast<long>(dictionary.word_count),
         dictionary.bits_per_word);
}

int write_word_list(RunState& state, StreamWriteFn write, void* context, const char* name) {
  OutputStream out;
  out.sink = write;
  out.sink_context = context;
  out.name = name;
  const WordList& list = state.dictionary->word_list;
  // The built-in tables keep no entries: their words are read by number.
  uint32_t count = list.builtin != nullptr ? static_cast<uint32_t>(list.builtin->count)
                                           : static_cast<uint32_t>(list.entries.size());
  for (uint32_t i = 0; i < count; ++i) {
    WordEntry word = word_at(list, i);
    char* room = output_room(out, word.length + 1);
    std::memcpy(room, word.text, word.length);
    room[word.length] = '\n';
    out.used += word.length + 1;
    if (out.error != 0) break;
  }
  if (!flush_output(out))
    return fail(state, "Cannot write output dictionary file %s: %s\n", printable_name(name).c_str(),
                reason_text(out.error));
  return kStatusOk;
}

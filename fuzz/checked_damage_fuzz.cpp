// Fuzz target: a checked text damaged at random never decodes to other data with status 0.
//
// The input sets up the run and the damage, the rest is the data (at most 1500 bytes, fewer for a
// list of fewer bits a word):
//   byte 0, bits 0-1: the strength: light, default, heavy (3 is default);
//           bits 2-4: the number of damage steps, 0 to 7;
//           bits 5-7: the list: the built-in one, or the first 2, 3, 16, 255, 256, 4096 or 65535
//           of its words, which carry fewer bits a word;
//   then four bytes a step: the kind (byte % 6: replace a word by another word of the text, drop
//   it, add a copy of another, swap it with the next, drop its line, cut the text there), and
//   three bytes that pick the word and the other word.
// The text is made through the C API with that list at clock second 0, damaged word by word, and
// decoded: status 0 must give back the data, and a text without damage must decode.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/cover_lines.h"
#include "verbit.h"

namespace {

const verbit_dictionary* builtin() {
  static verbit_dictionary* dictionary = [] {
    verbit_dictionary* made = nullptr;
    verbit_error* error = nullptr;
    if (verbit_dictionary_builtin(0, nullptr, &made, &error) != VERBIT_OK) std::abort();
    return made;
  }();
  return dictionary;
}

int gather(void* context, const char* bytes, size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

// The lists a run may use: the built-in one, then the first words of it. The data is cut to the
// bits a list's words carry, 16 a word for the built-in list, so that every text is about as long.
constexpr int32_t kListWords[8] = {0, 2, 3, 16, 255, 256, 4096, 65535};
constexpr size_t kMostData[8] = {1500, 1500 / 16, 1500 / 16, 1500 * 4 / 16, 1500 * 7 / 16, 1500 * 8 / 16, 1500 * 12 / 16,
                                 1500 * 15 / 16};

// The first kListWords[choice] words of the built-in list, made once for each.
const verbit_dictionary* list_of(int choice) {
  static verbit_dictionary* lists[8] = {};
  if (choice == 0) return builtin();
  if (lists[choice] == nullptr) {
    std::string all;
    if (verbit_dictionary_write_list(builtin(), gather, &all, "words", nullptr) != VERBIT_OK) std::abort();
    size_t end = 0;
    for (int32_t i = 0; i < kListWords[choice]; ++i) end = all.find('\n', end) + 1;
    if (verbit_dictionary_load_memory(all.data(), end, "small", 0, nullptr, &lists[choice], nullptr) != VERBIT_OK) std::abort();
  }
  return lists[choice];
}

void damage(Lines& lines, const uint8_t* step) {
  std::vector<Place> places = symbol_places(lines);
  if (places.size() < 2) return;
  Place at = places[(step[1] << 8 | step[2]) % places.size()];
  Place other = places[(step[3] * 7919u) % places.size()];
  std::vector<std::string>& words = lines[at.line];
  switch (step[0] % 6) {
    case 0: words[at.word] = lines[other.line][other.word]; break;
    case 1: words.erase(words.begin() + static_cast<long>(at.word)); break;
    case 2: words.insert(words.begin() + static_cast<long>(at.word), lines[other.line][other.word]); break;
    case 3: {
      size_t k = static_cast<size_t>((step[1] << 8 | step[2]) % (places.size() - 1));
      std::swap(lines[places[k].line][places[k].word], lines[places[k + 1].line][places[k + 1].word]);
      break;
    }
    case 4: if (at.line > 0) lines.erase(lines.begin() + static_cast<long>(at.line)); break;
    case 5: if (at.line > 0) lines.resize(at.line); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 1) return 0;
  int strength = (input[0] & 3) == 0 ? VERBIT_CHECKED_LIGHT : (input[0] & 3) == 2 ? VERBIT_CHECKED_HEAVY : VERBIT_CHECKED;
  size_t steps = (input[0] >> 2) & 7;
  const int list = input[0] >> 5;
  const verbit_dictionary* dictionary = list_of(list);
  if (size < 1 + 4 * steps) return 0;
  const uint8_t* data = input + 1 + 4 * steps;
  size_t data_size = size - 1 - 4 * steps;
  if (data_size > kMostData[list]) data_size = kMostData[list];
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.clock_seconds = 0;
  options.checked = strength;
  char* text = nullptr;
  size_t text_size = 0;
  if (verbit_encode(dictionary, &options, data, data_size, &text, &text_size, nullptr) != VERBIT_OK) std::abort();
  Lines lines = split_text(std::string(text, text_size));
  verbit_free(text);
  for (size_t i = 0; i < steps; ++i) damage(lines, input + 1 + 4 * i);
  std::string damaged = join_text(lines);
  verbit_options decoding;
  verbit_options_init(&decoding, sizeof decoding);
  void* out = nullptr;
  size_t out_size = 0;
  verbit_status status = verbit_decode(dictionary, &decoding, damaged.data(), damaged.size(), &out, &out_size, nullptr);
  if (status == VERBIT_OK && (out_size != data_size || (data_size > 0 && std::memcmp(out, data, data_size) != 0))) std::abort();
  if (steps == 0 && status != VERBIT_OK) std::abort();
  verbit_free(out);
  return 0;
}

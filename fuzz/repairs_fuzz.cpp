// Fuzz target: a cover text that passed through a channel which changed it, then damaged, is read
// with the repairs on: it gives the data back or fails, never other bytes with status 0.
//
// Input layout (missing bytes count as 0):
//   byte 0:      bit 0: the dictionary is prose (-T); bits 1-3: the channel's change: 0 no-break
//                spaces, 1 capitals, 2 curly apostrophes, 3 zero-width characters, 4 decomposed
//                accents (NFD), 5 tabs, 6 lines ended by CR LF, 7 none;
//   bytes 1-8:   which occurrences the change touches: occurrence n when bit n mod 64 is set;
//   byte 9:      the damage: 1 a byte replaced, 2 a byte removed, 3 a byte put in, other: none;
//   bytes 10-11: where (modulo the text's length), byte 12: the byte put there;
//   byte 13:     the clock's seconds;
//   then the dictionary up to the first zero byte, and the data (up to 512 bytes) after it.
//
// The damage goes into the text first, then the channel's change. Whenever the repaired read ends
// with status 0 and bytes other than the data, the target fails, unless the damaged text or the
// changed one, read strictly (without repairs), is itself a text that reads: then the damage or
// the change made another dictionary word, which no reader could tell from the real one.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "verbit.h"

namespace {

struct Read {
  verbit_status status;
  std::string bytes;
};

Read decode(const verbit_dictionary* dictionary, const std::string& text, bool repairs) {
  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.repairs = repairs ? 1 : 0;
  void* data = nullptr;
  size_t size = 0;
  verbit_error* error = nullptr;
  Read read{verbit_decode(dictionary, &options, text.data(), text.size(), &data, &size, &error), {}};
  if (data != nullptr) read.bytes.assign(static_cast<const char*>(data), size);
  verbit_free(data);
  verbit_error_free(error);
  return read;
}

// Replaces the chosen occurrences of one byte sequence.
std::string replace_chosen(const std::string& text, std::string_view from, std::string_view to, uint64_t chosen) {
  std::string changed;
  size_t occurrence = 0;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, from.size(), from) == 0) {
      changed += ((chosen >> (occurrence++ % 64)) & 1) != 0 ? to : from;
      at += from.size();
    } else {
      changed += text[at++];
    }
  }
  return changed;
}

bool starts_word(const std::string& text, size_t at) {
  return !fuzz::is_delimiter(static_cast<unsigned char>(text[at])) &&
         (at == 0 || fuzz::is_delimiter(static_cast<unsigned char>(text[at - 1])));
}

// Every chosen word capitalised (or, for odd occurrences with bit 63 set, in capitals throughout).
std::string capitals(const std::string& text, uint64_t chosen) {
  std::string changed = text;
  size_t occurrence = 0;
  for (size_t at = 0; at < changed.size(); ++at) {
    if (!starts_word(changed, at) || ((chosen >> (occurrence++ % 64)) & 1) == 0) continue;
    bool whole = (chosen >> 63) != 0 && occurrence % 2 == 1;
    for (size_t i = at; i < changed.size() && !fuzz::is_delimiter(static_cast<unsigned char>(changed[i])); ++i) {
      if (changed[i] >= 'a' && changed[i] <= 'z') changed[i] = static_cast<char>(changed[i] - 32);
      if (!whole) break;
    }
  }
  return changed;
}

// U+200B after the first letter of every chosen word that begins with an ASCII letter.
std::string zero_widths(const std::string& text, uint64_t chosen) {
  std::string changed;
  size_t occurrence = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    changed += text[at];
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80 && starts_word(text, at) && at + 1 < text.size() &&
        !fuzz::is_delimiter(static_cast<unsigned char>(text[at + 1])) && ((chosen >> (occurrence++ % 64)) & 1) != 0)
      changed += "\xE2\x80\x8B";
  }
  return changed;
}

// Precomposed Latin letters as a base letter and a combining accent.
std::string decomposed(const std::string& text, uint64_t chosen) {
  struct Pair {
    const char* composed;
    const char* parts;
  };
  static const Pair kPairs[] = {{"\xC3\xA0", "a\xCC\x80"}, {"\xC3\xA1", "a\xCC\x81"}, {"\xC3\xA4", "a\xCC\x88"},
                                {"\xC3\xA7", "c\xCC\xA7"}, {"\xC3\xA8", "e\xCC\x80"}, {"\xC3\xA9", "e\xCC\x81"},
                                {"\xC3\xAA", "e\xCC\x82"}, {"\xC3\xB1", "n\xCC\x83"}, {"\xC3\xB6", "o\xCC\x88"},
                                {"\xC3\xBC", "u\xCC\x88"}, {"\xC3\x89", "E\xCC\x81"}};
  std::string changed = text;
  for (const Pair& pair : kPairs) changed = replace_chosen(changed, pair.composed, pair.parts, chosen);
  return changed;
}

std::string through_channel(const std::string& text, unsigned change, uint64_t chosen) {
  switch (change) {
    case 0: return replace_chosen(text, " ", "\xC2\xA0", chosen);
    case 1: return capitals(text, chosen);
    case 2: return replace_chosen(text, "'", "\xE2\x80\x99", chosen);
    case 3: return zero_widths(text, chosen);
    case 4: return decomposed(text, chosen);
    case 5: return replace_chosen(text, " ", "\t", chosen);
    case 6: return replace_chosen(text, "\n", "\r\n", chosen);
    default: return text;
  }
}

std::string damaged(const std::string& text, unsigned kind, size_t where, char byte) {
  if (text.empty()) return text;
  std::string changed = text;
  size_t at = where % changed.size();
  switch (kind) {
    case 1: changed[at] = byte; break;
    case 2: changed.erase(at, 1); break;
    case 3: changed.insert(at, 1, byte); break;
    default: break;
  }
  return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  uint8_t head[14] = {};
  std::memcpy(head, input, std::min(size, sizeof head));
  std::string_view rest;
  if (size > sizeof head) rest = std::string_view(reinterpret_cast<const char*>(input) + sizeof head, size - sizeof head);
  size_t zero = rest.find('\0');
  std::string words(rest.substr(0, zero));
  std::string data = zero == std::string_view::npos ? std::string() : std::string(rest.substr(zero + 1, 512));
  bool prose = (head[0] & 1) != 0;
  unsigned change = (head[0] >> 1) & 7;
  uint64_t chosen = 0;
  for (int i = 0; i < 8; ++i) chosen |= static_cast<uint64_t>(head[1 + i]) << (8 * i);
  unsigned damage = head[9];
  size_t where = static_cast<size_t>(head[10]) | static_cast<size_t>(head[11]) << 8;

  verbit_options options;
  verbit_options_init(&options, sizeof options);
  options.clock_seconds = head[13];
  verbit_dictionary* dictionary = nullptr;
  verbit_error* error = nullptr;
  verbit_status loaded = verbit_dictionary_load_memory(words.data(), words.size(), "fuzz", prose ? VERBIT_PROSE : 0,
                                                       &options, &dictionary, &error);
  verbit_error_free(error);
  error = nullptr;
  if (loaded != VERBIT_OK) return 0;
  char* text = nullptr;
  size_t text_size = 0;
  verbit_status encoded = verbit_encode(dictionary, &options, data.data(), data.size(), &text, &text_size, &error);
  verbit_error_free(error);
  if (encoded == VERBIT_OK) {
    std::string cover(text, text_size);
    FUZZ_CHECK(decode(dictionary, cover, true).bytes == data, "the text as it was made does not read back");
    std::string broken = damaged(cover, damage, where, static_cast<char>(head[12]));
    std::string passed = through_channel(broken, change, chosen);
    Read read = decode(dictionary, passed, true);
    if (read.status == VERBIT_OK && read.bytes != data && decode(dictionary, broken, false).status != VERBIT_OK &&
        decode(dictionary, passed, false).status != VERBIT_OK)
      fuzz::broken("the repairs read %s as %s instead of %s", fuzz::shown(passed).c_str(),
                   fuzz::shown(read.bytes).c_str(), fuzz::shown(data).c_str());
  }
  verbit_free(text);
  verbit_dictionary_free(dictionary);
  return 0;
}

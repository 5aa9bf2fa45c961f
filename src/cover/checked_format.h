// What the writer and the reader of a checked text agree on: the marker and the dictionary's
// identity after the decoy, the header, the blocks of data and check words, and the fields each
// block's check covers without sending them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/reed_solomon.h"
#include "common/run_state.h"
#include "cover/checked_symbols.h"

// The token after the decoy: a hyphen and a digit, which no prose dictionary can hold and which
// the checked encoder refuses in a word list, so that decoders of the plain format stop at it.
inline constexpr std::string_view kCheckedMarker = "verbit-2";
inline constexpr int kCheckedVersion = 1;

// Every block carries up to 240 data symbols; the header one, with 16 check symbols whatever the
// preset, since the preset is what it tells.
inline constexpr int kBlockData = 240;
inline constexpr int kHeaderData = 1;
inline constexpr int kHeaderChecks = 16;
// The symbols that end the payload: its length in bytes (48 bits) and its CRC-32.
inline constexpr int kTrailerSymbols = 5;
// The fields a check covers but the text never sends: identity (2), tag, block number (2), length.
inline constexpr int kUnsentSymbols = 6;
// Two check symbols always stay unused as a check: a block needing more is not accepted.
inline constexpr int kSpareChecks = 2;
// The smallest dictionary a checked text can be written with: one bit a word.
inline constexpr int32_t kCheckedLeastWords = kLayoutLeastWords;
static_assert(kMostCodeWordWords >= kBlockData + kMostCheckSymbols * 16, "a code word's words at one bit a word");

// A part of a message cut into N data and R recovery parts: the header's data symbol carries this
// flag beside the preset, and the payload begins with the part's fields (part number, N, R and the
// message's 64-bit identity, one symbol each but the identity's four). With N > 1 every part's
// payload ends in the message's length (48 bits) and CRC-32.
inline constexpr int kHeaderPartFlag = 0x10;
inline constexpr int kPartFieldSymbols = 7;
inline constexpr int kMessageTrailerSymbols = 5;

enum class CheckedPreset : int { Light = 1, Default = 2, Heavy = 3 };

// The check symbols of each data block: 2 E, E being 4, 8 or 16.
int preset_checks(int preset);
const char* preset_name(int preset);

// Tag bits beside the version (high byte) and the preset (bits 4 to 7).
inline constexpr uint16_t kTagLastBlock = 1;
inline constexpr uint16_t kTagHeader = 2;

struct UnsentFields {
  uint16_t symbols[kUnsentSymbols];
};
UnsentFields header_fields(uint32_t identity);
UnsentFields block_fields(uint32_t identity, int preset, uint32_t block, bool last, int data_length);

// The first 32 bits of the SHA-256 of the dictionary as -W writes it, one word and a line feed each.
// Made once for all the runs that share the dictionary.
uint32_t dictionary_identity(Dictionary& dictionary);
// Whether a word of the dictionary holds the marker where a decoder would see it: no checked text
// is written with such a list, and a text read with it is a plain one.
bool dictionary_holds_marker(Dictionary& dictionary);
std::string identity_text(uint32_t identity);  // eight lowercase hexadecimal digits
// -1 unless the token is eight hexadecimal digits.
int64_t identity_from_text(std::string_view token);

// The text of word i of any loaded dictionary, also one loaded for decoding only; the texts of
// such a one are collected from its index on first need.
std::string_view dictionary_word(Dictionary& dictionary, int32_t i, std::vector<const char*>& texts);

// The keystream state after n steps from the seed, by composing the step with itself.
uint32_t keystream_state_after(uint64_t steps);

// The word positions of the symbol words, counted from 1 after the identity as the keystream
// counts them: the header first, then the blocks of 240 data words and check_count wide symbols each.
inline uint64_t block_start_position(const SymbolLayout& layout, int check_count, uint64_t block) {
  return 1 + static_cast<uint64_t>(code_word_words(layout, 0, kHeaderData + kHeaderChecks)) +
         block * static_cast<uint64_t>(code_word_words(layout, kBlockData, check_count));
}

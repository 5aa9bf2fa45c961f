// The delimiter set: the characters that separate the words of a cover text.
// The backtick stands twice, so the verbose dictionary check reports it twice.
#pragma once

#include <array>

inline constexpr std::array<char, 18> kDelimiterSet = {' ', '.', '?', '!', '"', '`', ';', ':', ',',
                                                       '(', ')', '`', '[', ']', '{', '}', '\n', '\r'};

// How the decoder classes a byte of cover text: a line feed also ends the line, and a zero byte
// ends what is read of its line, as it ends a zero-terminated string.
enum class CoverByte : unsigned char { Word, Delimiter, LineEnd, Zero };

using CoverByteTable = std::array<CoverByte, 256>;

constexpr CoverByteTable make_cover_byte_table() {
  CoverByteTable table{};
  table.fill(CoverByte::Word);
  for (char d : kDelimiterSet) table[static_cast<unsigned char>(d)] = CoverByte::Delimiter;
  table[static_cast<unsigned char>('\n')] = CoverByte::LineEnd;
  table[0] = CoverByte::Zero;
  return table;
}

inline constexpr CoverByteTable kCoverByteClass = make_cover_byte_table();

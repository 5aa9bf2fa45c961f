// UTF-8 in dictionary text and words: which bytes make one well-formed character, and what Unicode
// says of that character (a letter, a capital, its capital), from the frozen tables.
#pragma once

#include <cstddef>

#include "common/utf8_sequence.h"

// Whether text[0..size) holds a multi-byte sequence and every byte above 0x7F belongs to one;
// a sequence cut short by the end of the text does not count against it.
bool is_utf8_text(const unsigned char* text, size_t size);
// The bytes of a code point in UTF-8, written to out (room for 4); their number.
size_t utf8_encode(char32_t code, unsigned char* out);

bool is_unicode_letter(char32_t code);
// A capital is an uppercase or titlecase letter (Lu, Lt).
bool is_unicode_capital(char32_t code);
// The capital of a cased letter (titlecase where Unicode gives one, else uppercase); any other
// code point is its own.
char32_t unicode_capital(char32_t code);

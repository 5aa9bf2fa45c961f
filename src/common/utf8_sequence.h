// Which bytes make one well-formed UTF-8 character: what the prose reader takes as one character,
// and what a message shows whole rather than escaped.
#pragma once

#include <cstddef>

// The length (2 to 4) of the well-formed multi-byte sequence that starts text[0..size), and its
// code point; 0 when the bytes there start none (an ASCII byte, a stray or a cut sequence).
size_t utf8_sequence(const unsigned char* text, size_t size, char32_t& code);

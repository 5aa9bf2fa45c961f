// Unicode forms of a word: normalisation form C, simple case folding, and the characters that a
// message shows as escapes, from the frozen tables of Unicode 15.0.0.
#pragma once

#include <string>
#include <string_view>

// Invisible or look-alike characters that a message shows as \uXXXX: non-spacing and enclosing
// marks, format characters (the bidirectional controls and zero-width characters among them),
// and every space and separator but U+0020.
bool is_escaped_in_messages(char32_t code);

// The word in normalisation form C; false, with out untouched, when the word is not well-formed
// UTF-8 throughout, since then it has no such form.
bool normalise_to_nfc(std::string_view word, std::string& out);

// The word with each character's simple case folding: UTF-8 characters by Unicode, and any other
// byte as a Latin-1 character (A to Z, 0xC0 to 0xDE but 0xD7 fold 0x20 up), so that a word list
// in Latin-1 folds as its own bytes.
void fold_case(std::string_view word, std::string& out);

// format.cpp: lets the package's JavaScript tell a checked text from a plain one by the decoder's
// own test of a text's first bytes, so that Decoder.checked says what the decoder took it for.
#include <cstddef>

#include "cover/checked_decoder.h"

extern "C" int verbit_js_holds_checked_marker(const unsigned char* text, size_t size) {
  return holds_checked_marker(text, size) ? 1 : 0;
}

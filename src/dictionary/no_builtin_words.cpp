// Empty tables in place of verbit's own word list, for the WebAssembly build without it: a list of
// no words, which every run refuses, so that a caller who brings no list is told so.
#include "dictionary/builtin_words.h"

namespace {

alignas(16) const char kText[16] = {};
const uint32_t kStarts[1] = {0};
const uint64_t kLookup[1] = {0};

}  // namespace

const BuiltinWords kBuiltinWords = {kText, 0u, kStarts, 0, kLookup, 1u, 0u};

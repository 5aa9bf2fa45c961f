// Empty tables in place of verbit's own word list, for the package's module without it (verbit/bare):
// a list of no words, which the library refuses for any run, and which the package's JavaScript
// never lets a run reach, telling the caller to bring a list.
#include "dictionary/builtin_words.h"

namespace {

alignas(16) const char kText[16] = {};
const uint32_t kStarts[1] = {0};
const uint64_t kLookup[1] = {0};

}  // namespace

const BuiltinWords kBuiltinWords = {kText, 0u, kStarts, 0, kLookup, 1u, 0u};

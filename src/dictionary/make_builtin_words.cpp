// Build-time maker of the built-in word list: reads verbit's own list and writes a C++ source
// holding its bytes, where every word starts, and the lookup table the decoder reads from.
// It runs on the build machine and writes only decimal numbers, so what it writes is the same
// whatever that machine's byte order or word size; the target's compiler lays the tables out.
//
//   make_builtin_words data/words builtin_words.cpp
//
// The list must be one usable word on every line (no empty line, no full stop, no delimiter or
// white space, no word twice, a line feed after the last): then word i is file line i + 1, as the
// word-list loader reads it, and the encoder's check of the list can be left to this program.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cover/delimiters.h"
#include "dictionary/word_check.h"

namespace {

constexpr size_t kLongestRead = 4095;  // a longer line would be read as two words

bool usable(std::string_view word) {
  if (word.empty() || word.size() > kLongestRead) return false;
  for (char c : word) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '.' || byte == '\0' || byte == '\t' || byte == '\v' || byte == '\f') return false;
    for (char d : kDelimiterSet)
      if (c == d) return false;
  }
  return true;
}

int refuse(const char* what, size_t line) {
  std::fprintf(stderr, "make_builtin_words: %s at line %zu\n", what, line);
  return 1;
}

void write_numbers(std::FILE* out, const std::vector<uint64_t>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i)
    std::fprintf(out, "%llu,%s", static_cast<unsigned long long>(numbers[i]), i % 16 == 15 ? "\n" : "");
  std::fputs("\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_builtin_words WORD-LIST OUTPUT.cpp\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return refuse("cannot read the list", 0);
  if (text.empty() || text.back() != '\n') return refuse("no line feed after the last word", 0);

  std::vector<uint64_t> starts;
  std::vector<uint32_t> checks;
  std::set<std::string_view> seen;
  size_t longest = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string_view word(text.data() + at, end - at);
    if (!usable(word)) return refuse("an empty or unusable word", starts.size() + 1);
    if (!seen.insert(word).second) return refuse("a word that stands twice", starts.size() + 1);
    starts.push_back(at);
    checks.push_back(word_check(word));
    if (word.size() > longest) longest = word.size();
    at = end + 1;
  }
  const size_t count = starts.size();
  starts.push_back(text.size());
  if (count >= (size_t{1} << kBuiltinIndexBits) - 1 || text.size() >= (size_t{1} << kBuiltinStartBits))
    return refuse("more words or bytes than the lookup table's entries can hold", count);

  // Open addressing from the check, linear probing, at most four fifths full: as the index made
  // at run time. A word that would stand further from its home than the one in its way takes that
  // entry and moves the other on: no entry is free between a word and its home, so the probe loop
  // finds every word as before, and far more of them stand among the four entries from their home
  // that the decoder reads at once.
  size_t size = 1024;
  while (count * 5 > size * 4) size *= 2;
  const size_t mask = size - 1;
  std::vector<uint64_t> lookup(size, 0);
  std::vector<bool> used(size, false);
  std::vector<uint32_t> home_check(size, 0);
  for (size_t i = 0; i < count; ++i) {
    uint32_t check = checks[i];
    uint64_t entry = pack_builtin_entry(check, starts[i], i);
    size_t probe = check & mask;
    size_t distance = 0;
    while (used[probe]) {
      size_t theirs = (probe - (home_check[probe] & mask)) & mask;
      if (theirs < distance) {
        std::swap(entry, lookup[probe]);
        std::swap(check, home_check[probe]);
        distance = theirs;
      }
      probe = (probe + 1) & mask;
      ++distance;
    }
    used[probe] = true;
    lookup[probe] = entry;
    home_check[probe] = check;
  }

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return refuse("cannot write the output", 0);
  std::fputs("// Made from verbit's own word list by make_builtin_words when verbit was built.\n"
             "#include \"dictionary/builtin_words.h\"\n\nnamespace {\n\n", out);
  // Bytes above 0x7F as character literals, which fit a char whether it is signed or not.
  std::fprintf(out, "alignas(16) const char kText[%zu] = {\n", text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) std::fprintf(out, "%u,", byte);
    else std::fprintf(out, "'\\x%02X',", byte);
    if (i % 24 == 23) std::fputs("\n", out);
  }
  std::fputs("\n", out);
  std::fprintf(out, "};\n\nconst uint32_t kStarts[%zu] = {\n", starts.size());
  write_numbers(out, starts);
  std::fprintf(out, "};\n\nconst uint64_t kLookup[%zu] = {\n", size);
  for (size_t i = 0; i < size; ++i)
    std::fprintf(out, "%lluu,%s", static_cast<unsigned long long>(lookup[i]), i % 8 == 7 ? "\n" : "");
  std::fprintf(out, "};\n\n}  // namespace\n\nconst BuiltinWords kBuiltinWords = {\n"
                    "    kText, %zuu, kStarts, %zu, kLookup, %zuu, %zuu};\n",
               text.size(), count, size, longest);
  if (std::fclose(out) != 0) return refuse("cannot write the output", 0);
  return 0;
}

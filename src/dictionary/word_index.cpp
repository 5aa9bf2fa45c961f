// The 997-slot word index. The slot hash spreads a large list thinly (about 105 words a slot for
// 100000 words), so beside the slots' entries the index keeps an open-addressing table of every
// distinct text's first entry, placed by the word's second hash; it is what find_word reads.
#include "dictionary/word_index.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "common/byte_order.h"

namespace {

constexpr size_t kFirstLookupSize = 1024;


// Linear probing stays short up to four fifths full: a word found takes three probes on average,
// most of them in one cache line.
// In 64 bits, so that a count near a 32-bit size_t's end cannot wrap.
bool too_full(size_t entries, size_t size) { return uint64_t{entries} * 5 > uint64_t{size} * 4; }

// Twice the table, or std::bad_alloc when no size_t holds it: a 32-bit table cannot grow past
// half the address space, and doubling to 0 would loop for ever.
size_t doubled(size_t size) {
  if (size > SIZE_MAX / 2 / sizeof(LookupEntry)) throw std::bad_alloc();
  return size * 2;
}

size_t home_of(uint32_t check, size_t mask) { return check & mask; }

// A stored text equals the word when their bytes agree and the text ends where the word does.
// The comparison stops at the first difference, so it never reads past the stored text's end,
// however long the word; a zero byte in the word (stored words have none) is a difference too.
bool same_text(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (text[i] != word[i] || word[i] == '\0') return false;
  return text[word.size()] == '\0';
}

void place(WordIndex& index, const LookupEntry& entry) {
  size_t mask = index.lookup_mask;
  size_t probe = home_of(entry.check, mask);
  while (index.lookup[probe].text != nullptr) probe = (probe + 1) & mask;
  index.lookup[probe] = entry;
}

void make_lookup(WordIndex& index, size_t size) {
  index.lookup_block = allocate_large_block(size * sizeof(LookupEntry));
  index.lookup = reinterpret_cast<LookupEntry*>(index.lookup_block.get());
  index.lookup_size = size;
  index.lookup_mask = size - 1;
}

void grow_lookup(WordIndex& index) {
  LargeBlock old_block = std::move(index.lookup_block);
  const LookupEntry* old = index.lookup;
  size_t old_size = index.lookup_size;
  make_lookup(index, doubled(old_size));
  for (size_t i = 0; i < old_size; ++i)
    if (old[i].text != nullptr) place(index, old[i]);
}

}  // namespace

// Like the plain comparison, eight bytes at a time, for a word with no zero byte and eight readable bytes behind
// it. A stored text has slack behind it too, and the loop stops at the step that holds the
// text's closing zero (no byte of the word is zero), so neither side is read more than eight
// bytes past its end; bytes past the word's end are masked off before anything is decided.
bool same_padded_text(const char* text, std::string_view word) {
  const char* w = word.data();
  size_t n = word.size(), at = 0;
  for (; at + 8 <= n; at += 8)
    if (load_little_endian_64(text + at) != load_little_endian_64(w + at)) return false;
  size_t rest = n - at;
  uint64_t stored = load_little_endian_64(text + at);
  uint64_t given = load_little_endian_64(w + at);
  // The last bytes must agree and the text must end right behind them.
  uint64_t kept = rest == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * rest);
  uint64_t with_end = rest == 7 ? ~uint64_t{0} : ~uint64_t{0} >> (56 - 8 * rest);
  return (((stored ^ given) & kept) | (stored & with_end & ~kept)) == 0;
}

bool same_line_padded_text(const char* text, std::string_view word) {
  const char* w = word.data();
  size_t n = word.size(), at = 0;
  for (; at + 8 <= n; at += 8)
    if (load_little_endian_64(text + at) != load_little_endian_64(w + at)) return false;
  size_t rest = n - at;
  if (text[n] != '\n') return false;
  if (rest == 0) return true;
  uint64_t kept = ~uint64_t{0} >> (64 - 8 * rest);
  return ((load_little_endian_64(text + at) ^ load_little_endian_64(w + at)) & kept) == 0;
}

bool same_line_text(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (text[i] != word[i] || word[i] == '\n') return false;
  return text[word.size()] == '\n';
}

uint16_t word_hash_value(std::string_view word) {
  uint16_t h = 0x3757;
  for (char c : word) {
    h = static_cast<uint16_t>((h << 5) | (h >> 11));
    // The byte enters as a signed char widened to 16 bits: 0x80 and above bring 0xFF00 with them.
    h ^= static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
  }
  return h;
}

int word_hash(std::string_view word) { return word_hash_value(word) % kIndexSlots; }

void create_word_index(WordIndex& index, size_t expected_words, bool keep_slots) {
  index.keep_slots = keep_slots;
  index.slots.clear();
  index.slots.resize(kIndexSlots);
  size_t per_slot = expected_words / kIndexSlots + expected_words / (4 * kIndexSlots) + 4;
  if (expected_words > 0 && keep_slots)
    for (IndexBucket& bucket : index.slots) bucket.entries.reserve(per_slot);
  size_t size = kFirstLookupSize;
  while (too_full(expected_words, size)) size = doubled(size);
  make_lookup(index, size);
  index.distinct = 0;
}

namespace {

// The built-in table holds word offsets, not pointers, so that it needs no relocation when the
// program starts.
int32_t find_builtin_word(const BuiltinWords& words, std::string_view word, uint32_t check, bool padded) {
  const size_t mask = words.lookup_size - 1;
  for (size_t at = home_of(check, mask);; at = (at + 1) & mask) {
    uint64_t entry = words.lookup[at];
    if (builtin_entry_free(entry)) return -1;
    if (!builtin_entry_checks(entry, check)) continue;
    const char* text = words.text + builtin_entry_start(entry);
    if (padded ? same_line_padded_text(text, word) : same_line_text(text, word)) return builtin_entry_index(entry);
  }
}

}  // namespace

WordProbe probe_word(const WordIndex& index, std::string_view word) { return probe_checked_word(index, word_check(word)); }

WordProbe probe_checked_word(const WordIndex& index, uint32_t check) {
  if (index.builtin != nullptr) {
    __builtin_prefetch(&index.builtin->lookup[home_of(check, index.builtin->lookup_size - 1)]);
    return WordProbe{check};
  }
  __builtin_prefetch(&index.lookup[home_of(check, index.lookup_mask)]);
  return WordProbe{check};
}

void prefetch_candidate(const WordIndex& index, const WordProbe& probe) {
  if (index.builtin != nullptr) {
    uint64_t entry = index.builtin->lookup[home_of(probe.check, index.builtin->lookup_size - 1)];
    if (!builtin_entry_free(entry)) __builtin_prefetch(index.builtin->text + builtin_entry_start(entry));
    return;
  }
  __builtin_prefetch(index.lookup[home_of(probe.check, index.lookup_mask)].text);
}

namespace {

// One probe loop for both compares: padded reads eight bytes at a time past the word's end.
template <bool padded>
int32_t find_in_lookup(const WordIndex& index, std::string_view word, const WordProbe& probe) {
  if (index.builtin != nullptr) return find_builtin_word(*index.builtin, word, probe.check, padded);
  const size_t mask = index.lookup_mask;
  // The home is taken anew: the table may have grown since the word was probed.
  for (size_t at = home_of(probe.check, mask);; at = (at + 1) & mask) {
    const LookupEntry& entry = index.lookup[at];
    if (entry.text == nullptr) return -1;
    if (entry.check == probe.check && (padded ? same_padded_text(entry.text, word) : same_text(entry.text, word)))
      return entry.index;
  }
}

}  // namespace

int32_t find_probed_word(const WordIndex& index, std::string_view word, const WordProbe& probe) {
  return find_in_lookup<false>(index, word, probe);
}

int32_t find_probed_padded_word(const WordIndex& index, std::string_view word, const WordProbe& probe) {
  return find_in_lookup<true>(index, word, probe);
}

int32_t find_word(const WordIndex& index, std::string_view word) {
  if (index.lookup == nullptr && index.builtin == nullptr) return -1;
  return find_probed_word(index, word, probe_word(index, word));
}

int32_t count_equal_entries(const WordIndex& index, std::string_view word) {
  const IndexBucket& bucket = index.slots[static_cast<size_t>(word_hash(word))];
  uint32_t check = word_check(word);
  int32_t equal = 0;
  for (const IndexEntry& entry : bucket.entries)
    if (entry.check == check && same_text(entry.text, word)) equal++;
  return equal;
}

void enter_probed_word(WordIndex& index, WordEntry word, int32_t word_index, const WordProbe& probe) {
  std::string_view text(word.text, word.length);
  if (index.keep_slots) {
    IndexBucket& bucket = index.slots[static_cast<size_t>(word_hash(text))];
    if (bucket.capacity == 0) bucket.capacity = 25;
    if (bucket.count >= bucket.capacity) bucket.capacity += 25;
    bucket.entries.push_back(IndexEntry{word.text, probe.check, word_index});
    bucket.count++;
  }
  if (find_probed_word(index, text, probe) >= 0) return;
  if (too_full(index.distinct + 1, index.lookup_size)) grow_lookup(index);
  place(index, LookupEntry{word.text, probe.check, word_index});
  index.distinct++;
}

void enter_word(WordIndex& index, WordEntry word, int32_t word_index) {
  enter_probed_word(index, word, word_index, probe_word(index, std::string_view(word.text, word.length)));
}

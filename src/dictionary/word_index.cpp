// The 997-slot word index. The slot hash is fixed by the format's history and spreads a large list
// thinly (about 105 words a slot for 100000), so each bucket also keeps a small open-addressing
// table over its distinct texts: a lookup then costs one or two probes instead of a walk.
#include "dictionary/word_index.h"

#include <cstring>

namespace {

constexpr size_t kFirstLookupSize = 16;

bool same_text(const IndexEntry& entry, std::string_view word, uint32_t check) {
  return entry.check == check && entry.length == word.size() &&
         std::memcmp(entry.text, word.data(), word.size()) == 0;
}

uint64_t lookup_value(uint32_t check, size_t position) {
  return (static_cast<uint64_t>(check) << 32) | static_cast<uint64_t>(position + 1);
}

// The entry position of the first entry with this text, or -1.
int64_t find_in_bucket(const IndexBucket& bucket, std::string_view word, uint32_t check) {
  if (bucket.lookup.empty()) return -1;
  size_t mask = bucket.lookup.size() - 1;
  for (size_t probe = check & mask;; probe = (probe + 1) & mask) {
    uint64_t value = bucket.lookup[probe];
    if (value == 0) return -1;
    if (static_cast<uint32_t>(value >> 32) != check) continue;
    size_t position = static_cast<size_t>(value & 0xFFFFFFFFu) - 1;
    if (same_text(bucket.entries[position], word, check)) return static_cast<int64_t>(position);
  }
}

void place_in_lookup(IndexBucket& bucket, uint32_t check, size_t position) {
  size_t mask = bucket.lookup.size() - 1;
  size_t probe = check & mask;
  while (bucket.lookup[probe] != 0) probe = (probe + 1) & mask;
  bucket.lookup[probe] = lookup_value(check, position);
}

void grow_lookup(IndexBucket& bucket) {
  size_t size = bucket.lookup.empty() ? kFirstLookupSize : bucket.lookup.size() * 2;
  std::vector<uint64_t> old;
  old.swap(bucket.lookup);
  bucket.lookup.assign(size, 0);
  for (uint64_t value : old)
    if (value != 0) place_in_lookup(bucket, static_cast<uint32_t>(value >> 32), static_cast<size_t>(value & 0xFFFFFFFFu) - 1);
}

}  // namespace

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

uint32_t word_check(std::string_view word) {
  uint32_t h = 2166136261u;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

void create_word_index(WordIndex& index) {
  index.slots.clear();
  index.slots.resize(kIndexSlots);
}

int32_t find_word(const WordIndex& index, std::string_view word) {
  if (index.slots.empty()) return -1;
  const IndexBucket& bucket = index.slots[static_cast<size_t>(word_hash(word))];
  int64_t position = find_in_bucket(bucket, word, word_check(word));
  return position < 0 ? -1 : bucket.entries[static_cast<size_t>(position)].index;
}

int32_t count_equal_entries(const WordIndex& index, std::string_view word) {
  const IndexBucket& bucket = index.slots[static_cast<size_t>(word_hash(word))];
  uint32_t check = word_check(word);
  int32_t equal = 0;
  for (const IndexEntry& entry : bucket.entries)
    if (same_text(entry, word, check)) equal++;
  return equal;
}

void enter_word(WordIndex& index, WordEntry word, int32_t word_index) {
  std::string_view text(word.text, word.length);
  IndexBucket& bucket = index.slots[static_cast<size_t>(word_hash(text))];
  if (bucket.capacity == 0) bucket.capacity = 25;
  if (bucket.count >= bucket.capacity) bucket.capacity += 25;
  if (bucket.entries.capacity() < static_cast<size_t>(bucket.capacity))
    bucket.entries.reserve(static_cast<size_t>(bucket.capacity));
  uint32_t check = word_check(text);
  bool known = find_in_bucket(bucket, text, check) >= 0;
  bucket.entries.push_back(IndexEntry{word.text, word.length, check, word_index});
  bucket.count++;
  if (known) return;
  if (static_cast<size_t>(bucket.distinct + 1) * 2 > bucket.lookup.size()) grow_lookup(bucket);
  place_in_lookup(bucket, check, bucket.entries.size() - 1);
  bucket.distinct++;
}

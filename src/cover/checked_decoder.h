// The reader of checked texts: finds the marker, reads the identity and the header, then mends
// and writes the blocks one after the other, finding its place again after words were dropped,
// added or lost with whole lines, and stops after the last block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/reed_solomon.h"
#include "common/run_state.h"
#include "cover/checked_symbols.h"

// Whether these first bytes of a text hold the marker followed by an identity: the sign of a
// checked text, which a plain text cannot give since no dictionary holds the marker.
bool holds_checked_marker(const unsigned char* text, size_t size);

struct CheckedToken {
  int32_t index;     // in the dictionary; -1: not found
  int64_t line;
  std::string text;  // kept for messages: always for a word not found, for every word with -V
};

// The words held, oldest first, in a ring whose size is a power of two: it grows when full, which
// happens only until it holds the look-ahead, and a word is found by a mask instead of the chunk
// arithmetic of a deque.
struct TokenRing {
  std::vector<CheckedToken> slots = std::vector<CheckedToken>(2048);
  size_t head = 0;
  size_t count = 0;
};

inline size_t ring_size(const TokenRing& ring) { return ring.count; }
inline CheckedToken& ring_at(TokenRing& ring, size_t i) { return ring.slots[(ring.head + i) & (ring.slots.size() - 1)]; }
inline const CheckedToken& ring_at(const TokenRing& ring, size_t i) {
  return ring.slots[(ring.head + i) & (ring.slots.size() - 1)];
}
void ring_push(TokenRing& ring, CheckedToken&& token);
inline void ring_pop(TokenRing& ring) {
  ring_at(ring, 0).text.clear();
  ring.head = (ring.head + 1) & (ring.slots.size() - 1);
  ring.count--;
}

// One word the reader mended: the word as the text has it (empty: missing) and the word put in
// its place (-1: the word was one too many and is dropped). found_index: the dictionary word the
// text had, whose text is taken when the correction is reported (-1: none).
struct CheckedCorrection {
  int64_t line;
  std::string found;
  int32_t corrected;
  int32_t found_index = -1;
  std::string corrected_text;  // filled when reported
};

enum class CheckedPhase { SeekMarker, Identity, Header, Blocks, Done };

struct CheckedDecoder {
  CheckedPhase phase = CheckedPhase::SeekMarker;
  // The scan of the text.
  std::string carried;  // a word cut at the end of a piece
  bool in_word = false;
  int64_t line = 1;
  int64_t carried_line = 1;
  // The symbol words after the identity; window[0] is word number window_base.
  TokenRing window;
  uint64_t window_base = 0;
  uint64_t next_word = 0;  // where the next code word is expected to start
  int64_t last_line = 1;   // the line of the latest word
  // What the text says of itself, and what this dictionary is.
  uint32_t own_identity = 0;
  int64_t sent_identity = -1;  // -1: not readable
  int64_t identity_line = 0;
  std::string identity_token;
  int preset = 0;
  SymbolLayout layout;        // from this dictionary's size
  StreamUnpacker unpacker;    // the payload's bits between data symbols and 16-bit symbols
  ReedSolomonCode code;
  ReedSolomonCode header_code;
  uint32_t block = 0;  // the number of the next block
  // The payload: the last six symbols are held back, since the trailer's five and the odd byte
  // are known only with the last block.
  std::vector<uint16_t> held;
  uint64_t payload_symbols = 0;
  uint64_t bytes_written = 0;
  uint32_t crc = 0;
  bool writing = true;  // off once a block is lost: what follows cannot be the data
  std::vector<std::string> lost;  // one line each
  std::vector<CheckedCorrection> corrections;
  std::vector<const char*> texts;  // word texts by index, collected when a message needs them
  std::vector<uint16_t> whole_symbols;  // four blocks' symbols, checked side by side
  // Words of the current piece waiting to be looked up together, so that their trips to memory
  // overlap; they point into the input block.
  static constexpr int kBatch = 32;
  std::string_view batch[kBatch];
  int64_t batch_lines[kBatch];
  uint32_t batch_checks[kBatch];  // the words' probes
  int batch_count = 0;
  // A part of a message: read alone, the fields at its payload's front are kept back and the rest
  // is written only when the message has one data part; joined (join_parts), all of it goes out.
  bool part_text = false;
  bool join_parts = false;
  std::string part_head;
  std::string part_refusal;  // the message of a part that cannot be read alone
};

void start_checked_decoder(RunState& state, CheckedDecoder& decoder);
// Takes every byte in the input block.
int checked_decode_fed(RunState& state, CheckedDecoder& decoder);
// The end of the input: the rest of the blocks, the trailer's checks and the report.
int finish_checked_decoder(RunState& state, CheckedDecoder& decoder);

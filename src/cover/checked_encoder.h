// The writer of checked texts: the decoy, the marker and the dictionary's identity, a header that
// names the preset, then the payload and its trailer in blocks of data words and check words.
#pragma once

#include <cstdint>
#include <vector>

#include "common/reed_solomon.h"
#include "common/run_state.h"
#include "cover/checked_symbols.h"

struct CheckedEncoder {
  int preset = 2;
  uint32_t identity = 0;
  SymbolLayout layout;  // from the dictionary's size
  ReedSolomonCode code;
  ReedSolomonCode header_code;
  uint32_t clock_seconds = 0;
  bool started = false;       // the decoy, marker, identity and header are written
  int64_t line_length = 0;    // characters on the line being filled
  std::vector<uint16_t> pending;  // payload symbols not laid out yet
  bool odd_byte_held = false;     // a byte waits for its partner to make a symbol
  unsigned char odd_byte = 0;
  uint64_t byte_count = 0;
  uint32_t crc = 0;
  uint32_t block = 0;  // the number of the next block
  bool part_text = false;  // the text is a part of a message: the header says so
};

// kStatusFailure, with the message, when the dictionary cannot write checked texts: fewer words
// than one bit a word, or a word list that holds the marker.
int start_checked_encoder(RunState& state, CheckedEncoder& encoder, int preset, uint32_t clock_seconds);
// Takes every byte in the input block.
int checked_encode_fed(RunState& state, CheckedEncoder& encoder);
// The last block with the trailer, and the full stop.
int finish_checked_encoder(RunState& state, CheckedEncoder& encoder);

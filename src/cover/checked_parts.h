// A message cut into N data parts and R recovery parts, each a checked text of its own: what a
// part's payload holds, the writer that makes it from the data, and the joiner that reads any N
// parts side by side and gives the data back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/cauchy_code.h"
#include "common/run_state.h"
#include "cover/checked_decoder.h"

// The fields at the front of a part's payload. part counts from 1: data parts 1 .. N, then the
// recovery parts N + 1 .. N + R. The identity is the same in every part of one message and
// differs between messages, so that parts of two messages are never joined.
struct PartFields {
  int part = 0;
  int data = 0;
  int recovery = 0;
  uint64_t identity = 0;
};

// The payload of one part, made as the data comes: with one data part the data itself; otherwise
// the data's 16-bit symbols striped over the data parts (symbol i to data part i mod N + 1), a row
// of N at a time, each recovery part taking its sum of the row, then the message's trailer.
struct PartWriter {
  PartFields fields;
  CauchyCode code;
  bool started = false;  // the fields are out
  std::vector<uint16_t> row;
  size_t filled = 0;
  bool odd_byte_held = false;
  unsigned char odd_byte = 0;
  uint64_t byte_count = 0;
  uint32_t crc = 0;
};

void start_part_writer(PartWriter& writer, const PartFields& fields);
// Appends to `into` the payload bytes these data bytes complete.
void part_writer_fed(PartWriter& writer, const unsigned char* bytes, size_t size, std::string& into);
void finish_part_writer(PartWriter& writer, std::string& into);

// The checked decoder's payload on its way out: a part read alone gives its data when the message
// has one data part, and is refused with a message naming it otherwise.
void write_checked_payload(RunState& state, CheckedDecoder& decoder, const char* bytes, size_t size);

// One input of a join: its own run on the shared dictionary (set up by the caller), whose decoded
// payload comes back here as symbols.
struct PartInput {
  RunState state;
  CheckedDecoder decoder;
  std::string name;
  std::string label;        // "input file NAME" or "standard input"
  std::string shown_label;  // the same to begin a line: "Input file NAME"
  std::string head;   // payload bytes before the first symbol: the fields
  bool has_fields = false;
  PartFields fields;
  bool odd_byte_held = false;
  unsigned char odd_byte = 0;
  std::vector<uint16_t> symbols;  // symbols[i] is the part's symbol number `first` + i
  uint64_t first = 0;
  uint64_t payload_bytes = 0;  // after the fields
  bool ended = false;   // fed to the end
  bool whole = false;   // ended, and its checks and trailer agree
  bool failed = false;  // its text cannot be read (further): it counts as missing from here
  std::string failure;
  MessageFn message = nullptr;  // where its warnings go, each line named by the input
  void* message_context = nullptr;
};

struct PartsJoin {
  std::vector<std::unique_ptr<PartInput>> inputs;
  int message_input = -1;  // the input whose fields name the message
  PartFields message;
  CauchyCode code;
  CauchyRebuild rebuild;
  uint64_t rows = 0;  // rows rebuilt
  std::vector<uint16_t> held_row;  // the latest row, written once the message's length is known
  bool row_held = false;
  uint64_t bytes_written = 0;
  uint32_t crc = 0;
};

// The inputs are made and their runs attached to the dictionary; `joined` writes the data.
void start_parts_join(RunState& joined, PartsJoin& join);
int parts_join_fed(RunState& joined, PartsJoin& join, size_t input, const unsigned char* bytes, size_t size);
int finish_parts_join(RunState& joined, PartsJoin& join);

// Striping symbol by symbol lets both sides stream: the writer holds one row of N symbols, and the
// joiner feeds every part's decoder side by side and rebuilds a row as soon as N parts hold it,
// choosing again whenever a part falls silent, so a part lost half-way counts as missing only from
// there on.
#include "cover/checked_parts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/crc32.h"
#include "common/messages.h"
#include "cover/checked_format.h"

namespace {

void put_symbol(std::string& into, uint16_t symbol) {
  into.push_back(static_cast<char>(symbol >> 8));
  into.push_back(static_cast<char>(symbol & 0xFF));
}

void put_fields(std::string& into, const PartFields& fields) {
  put_symbol(into, static_cast<uint16_t>(fields.part));
  put_symbol(into, static_cast<uint16_t>(fields.data));
  put_symbol(into, static_cast<uint16_t>(fields.recovery));
  for (int shift = 48; shift >= 0; shift -= 16) put_symbol(into, static_cast<uint16_t>(fields.identity >> shift));
}

uint16_t symbol_at(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

PartFields fields_from(const unsigned char* bytes) {
  PartFields fields;
  fields.part = symbol_at(bytes);
  fields.data = symbol_at(bytes + 2);
  fields.recovery = symbol_at(bytes + 4);
  for (int i = 0; i < 4; ++i) fields.identity = fields.identity << 16 | symbol_at(bytes + 6 + 2 * i);
  return fields;
}

bool fields_make_sense(const PartFields& fields) {
  return fields.data >= 1 && fields.recovery >= 0 && fields.data + fields.recovery <= kMostParts && fields.part >= 1 &&
         fields.part <= fields.data + fields.recovery;
}

// Gathers the payload's first bytes, the fields, from pieces of any size: true once all are in
// (the call that completes them, or a later one), with bytes and size moved past them.
bool take_field_bytes(std::string& head, const char*& bytes, size_t& size) {
  const size_t field_bytes = 2 * kPartFieldSymbols;
  size_t taken = std::min(size, field_bytes - std::min(field_bytes, head.size()));
  head.append(bytes, taken);
  bytes += taken;
  size -= taken;
  return head.size() == field_bytes;
}

void start_fields(PartWriter& writer, std::string& into) {
  if (writer.started) return;
  writer.started = true;
  put_fields(into, writer.fields);
}

// A whole row of N data symbols: this part's share of it.
void put_row(PartWriter& writer, std::string& into) {
  const int part = writer.fields.part - 1;
  if (part < writer.code.data) {
    put_symbol(into, writer.row[static_cast<size_t>(part)]);
  } else {
    uint16_t sum = 0;
    const FieldTables& t = field_tables();
    for (int k = 0; k < writer.code.data; ++k)
      sum ^= field_multiply(t, cauchy_coefficient(writer.code, part - writer.code.data, k), writer.row[static_cast<size_t>(k)]);
    put_symbol(into, sum);
  }
  writer.filled = 0;
}

void take_symbol(PartWriter& writer, uint16_t symbol, std::string& into) {
  writer.row[writer.filled++] = symbol;
  if (writer.filled == writer.row.size()) put_row(writer, into);
}

}  // namespace

void start_part_writer(PartWriter& writer, const PartFields& fields) {
  writer = PartWriter{};
  writer.fields = fields;
  writer.code = make_cauchy_code(fields.data, fields.recovery);
  writer.row.assign(static_cast<size_t>(fields.data), 0);
}

void part_writer_fed(PartWriter& writer, const unsigned char* bytes, size_t size, std::string& into) {
  start_fields(writer, into);
  writer.crc = crc32_update(writer.crc, bytes, size);
  writer.byte_count += size;
  // One data part: every part is the data itself.
  if (writer.fields.data == 1) {
    into.append(reinterpret_cast<const char*>(bytes), size);
    return;
  }
  size_t at = 0;
  if (writer.odd_byte_held && size > 0) {
    take_symbol(writer, static_cast<uint16_t>(writer.odd_byte << 8 | bytes[0]), into);
    writer.odd_byte_held = false;
    at = 1;
  }
  for (; at + 1 < size; at += 2) take_symbol(writer, symbol_at(bytes + at), into);
  if (at < size) {
    writer.odd_byte_held = true;
    writer.odd_byte = bytes[at];
  }
}

void finish_part_writer(PartWriter& writer, std::string& into) {
  start_fields(writer, into);
  if (writer.fields.data == 1) return;
  if (writer.odd_byte_held) take_symbol(writer, static_cast<uint16_t>(writer.odd_byte << 8), into);
  writer.odd_byte_held = false;
  if (writer.filled > 0) {
    std::fill(writer.row.begin() + static_cast<std::ptrdiff_t>(writer.filled), writer.row.end(), uint16_t{0});
    put_row(writer, into);
  }
  uint64_t length = writer.byte_count;
  put_symbol(into, static_cast<uint16_t>(length >> 32));
  put_symbol(into, static_cast<uint16_t>(length >> 16));
  put_symbol(into, static_cast<uint16_t>(length));
  put_symbol(into, static_cast<uint16_t>(writer.crc >> 16));
  put_symbol(into, static_cast<uint16_t>(writer.crc));
}

std::string part_name(const PartFields& fields) {
  return "part " + std::to_string(fields.part) + " of " + std::to_string(fields.data) + "+" + std::to_string(fields.recovery);
}

void write_checked_payload(RunState& state, CheckedDecoder& decoder, const char* bytes, size_t size) {
  if (!decoder.part_text || decoder.join_parts) {
    write_output(state.output, bytes, size);
    return;
  }
  if (decoder.part_head.size() < 2 * kPartFieldSymbols) {
    if (!take_field_bytes(decoder.part_head, bytes, size)) return;
    PartFields fields = fields_from(reinterpret_cast<const unsigned char*>(decoder.part_head.data()));
    if (fields.data != 1) {
      decoder.writing = false;
      decoder.part_refusal = "Checked text in " + input_label(state.input) + " is " + part_name(fields) + " of a message: " +
                             std::to_string(fields.data) + " of its parts are needed, read together with verbit -D --parts.\n";
      return;
    }
  }
  if (size > 0) write_output(state.output, bytes, size);
}

namespace {

// A part's warnings reach the joined run's messages, each line naming the input.
void pass_part_message(void* context, const char* text) {
  PartInput& input = *static_cast<PartInput*>(context);
  if (input.message == nullptr) return;
  std::string named;
  for (const char* line = text; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    size_t length = end != nullptr ? static_cast<size_t>(end - line + 1) : std::strlen(line);
    named += input.shown_label + ": " + std::string(line, length);
    line += length;
  }
  input.message(input.message_context, named.c_str());
}

// The decoded payload of a part: the fields, then its symbols.
int take_part_bytes(void* context, const char* bytes, size_t size) {
  PartInput& input = *static_cast<PartInput*>(context);
  if (!input.has_fields && take_field_bytes(input.head, bytes, size)) {
    input.has_fields = true;
    input.fields = fields_from(reinterpret_cast<const unsigned char*>(input.head.data()));
  }
  const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes);
  input.payload_bytes += size;
  if (input.odd_byte_held && size > 0) {
    input.symbols.push_back(static_cast<uint16_t>(input.odd_byte << 8 | at[0]));
    input.odd_byte_held = false;
    ++at;
    --size;
  }
  for (; size >= 2; at += 2, size -= 2) input.symbols.push_back(symbol_at(at));
  if (size == 1) {
    input.odd_byte_held = true;
    input.odd_byte = at[0];
  }
  return 0;
}

// Symbols at the end of a part that are the message's trailer, not rows: held back until it ends.
uint64_t trailer_symbols(const PartsJoin& join) { return join.message.data > 1 ? kMessageTrailerSymbols : 0; }

// The rows this input holds: all it gave once whole, else all but what may be the trailer.
uint64_t rows_held(const PartsJoin& join, const PartInput& input) {
  uint64_t given = input.first + input.symbols.size();
  uint64_t trailer = trailer_symbols(join);
  return given > trailer ? given - trailer : 0;
}

// The input's own label begins the message: names of any length are shown whole.
int fail_input(RunState& joined, const PartInput& input, const std::string& what) {
  return fail(joined, "%s %s\n", input.shown_label.c_str(), what.c_str());
}

std::string identity_hex(uint64_t identity) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(identity));
  return text;
}

// What an input is, once its fields came: a part of the message, or the reason it is refused.
int judge_input(RunState& joined, PartsJoin& join, size_t index) {
  PartInput& input = *join.inputs[index];
  const CheckedPhase phase = input.decoder.phase;
  if (!input.failed && (phase == CheckedPhase::Blocks || phase == CheckedPhase::Done) && !input.decoder.part_text)
    return fail_input(joined, input, "is a checked text of its own, not a part of a message.");
  if (!input.has_fields) return kStatusOk;
  const PartFields& fields = input.fields;
  if (!fields_make_sense(fields)) return fail_input(joined, input, "holds part fields that no verbit writes.");
  if (input.failed) return kStatusOk;
  if (join.message_input < 0) {
    join.message_input = static_cast<int>(index);
    join.message = fields;
    join.code = make_cauchy_code(fields.data, fields.recovery);
    join.held_row.assign(static_cast<size_t>(fields.data), 0);
    return kStatusOk;
  }
  const PartFields& message = join.message;
  if (fields.identity != message.identity || fields.data != message.data || fields.recovery != message.recovery) {
    const PartInput& first = *join.inputs[static_cast<size_t>(join.message_input)];
    return fail_input(joined, input, "is " + part_name(fields) + " of message " + identity_hex(fields.identity) +
                                         ", not a part of message " + identity_hex(message.identity) + " in " + first.label + ".");
  }
  return kStatusOk;
}

void write_data(RunState& joined, PartsJoin& join, const uint16_t* symbols, size_t count, uint64_t bytes) {
  char out[2 * kMostParts];
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = static_cast<char>(symbols[i] >> 8);
    out[2 * i + 1] = static_cast<char>(symbols[i] & 0xFF);
  }
  join.crc = crc32_update(join.crc, out, static_cast<size_t>(bytes));
  join.bytes_written += bytes;
  write_output(joined.output, out, static_cast<size_t>(bytes));
}

// The N inputs to read the next rows from: distinct parts that hold the next row, data parts first
// since they need no arithmetic; false when fewer than N do.
bool choose_inputs(const PartsJoin& join, std::vector<size_t>& chosen) {
  std::vector<size_t> candidates;
  for (size_t i = 0; i < join.inputs.size(); ++i) {
    const PartInput& input = *join.inputs[i];
    if (input.has_fields && input.fields.identity == join.message.identity && rows_held(join, input) > join.rows)
      candidates.push_back(i);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](size_t a, size_t b) { return join.inputs[a]->fields.part < join.inputs[b]->fields.part; });
  chosen.clear();
  for (size_t i : candidates) {
    bool repeated = false;
    for (size_t c : chosen) repeated = repeated || join.inputs[c]->fields.part == join.inputs[i]->fields.part;
    if (!repeated) chosen.push_back(i);
    if (static_cast<int>(chosen.size()) == join.message.data) return true;
  }
  return false;
}

void drop_rows_behind(PartsJoin& join) {
  for (auto& input : join.inputs) {
    if (input->first >= join.rows) continue;
    size_t drop = static_cast<size_t>(std::min<uint64_t>(join.rows - input->first, input->symbols.size()));
    input->symbols.erase(input->symbols.begin(), input->symbols.begin() + static_cast<std::ptrdiff_t>(drop));
    input->first += drop;
  }
}

// Rebuilds every row that N parts hold; each row goes out when the next one is made.
void rebuild_rows(RunState& joined, PartsJoin& join) {
  if (join.message_input < 0) return;
  const int n = join.message.data;
  std::vector<size_t> chosen;
  std::vector<uint16_t> symbols(static_cast<size_t>(n));
  while (choose_inputs(join, chosen)) {
    std::vector<int> parts;
    uint64_t end = UINT64_MAX;
    for (size_t i : chosen) {
      parts.push_back(join.inputs[i]->fields.part - 1);
      end = std::min(end, rows_held(join, *join.inputs[i]));
    }
    if (parts != join.rebuild.parts) make_cauchy_rebuild(join.code, parts, join.rebuild);
    // The data parts in order are the rows themselves: no arithmetic.
    bool direct = true;
    for (int k = 0; k < n; ++k) direct = direct && parts[static_cast<size_t>(k)] == k;
    for (; join.rows < end; ++join.rows) {
      for (size_t c = 0; c < chosen.size(); ++c) {
        const PartInput& input = *join.inputs[chosen[c]];
        symbols[c] = input.symbols[static_cast<size_t>(join.rows - input.first)];
      }
      if (join.row_held) write_data(joined, join, join.held_row.data(), join.held_row.size(), 2 * join.held_row.size());
      if (direct) join.held_row = symbols;
      else cauchy_rebuild_row(join.rebuild, symbols.data(), join.held_row.data());
      join.row_held = true;
    }
    drop_rows_behind(join);
  }
}

void start_input(PartInput& input) {
  input.label = input_label(input.name.c_str());
  input.shown_label = input.label;
  input.shown_label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(input.shown_label[0])));
  input.state.input.name = input.name.c_str();
  input.state.output.sink = take_part_bytes;
  input.state.output.sink_context = &input;
  input.message = input.state.message;
  input.message_context = input.state.message_context;
  input.state.message = pass_part_message;
  input.state.message_context = &input;
  input.decoder.join_parts = true;
  start_checked_decoder(input.state, input.decoder);
}

void lose_input(PartInput& input) {
  input.failed = true;
  input.failure = input.state.failure;
}

}  // namespace

void start_parts_join(RunState& joined, PartsJoin& join) {
  (void)joined;
  for (auto& input : join.inputs) start_input(*input);
}

namespace {

int fail_missing(RunState& joined, const PartsJoin& join, bool early);

// Once every input still read has named its part: fewer than N parts among them cannot give every
// row, and the join is ended now, before the parts still coming fill memory.
bool cannot_complete(const PartsJoin& join) {
  if (join.message_input < 0) return false;
  std::vector<bool> seen(static_cast<size_t>(kMostParts + 1), false);
  int possible = 0;
  for (const auto& input : join.inputs) {
    if (input->failed) continue;
    if (!input->has_fields) return false;
    if (!seen[static_cast<size_t>(input->fields.part)]) {
      seen[static_cast<size_t>(input->fields.part)] = true;
      ++possible;
    }
  }
  return possible < join.message.data;
}

}  // namespace

int parts_join_fed(RunState& joined, PartsJoin& join, size_t index, const unsigned char* bytes, size_t size) {
  PartInput& input = *join.inputs[index];
  RunState& state = input.state;
  while (size > 0 && !input.failed) {
    size_t taken = take_input(state.input, bytes, size);
    bytes += taken;
    size -= taken;
    if (checked_decode_fed(state, input.decoder) != kStatusOk) lose_input(input);
  }
  flush_output(state.output);
  int status = judge_input(joined, join, index);
  if (status != kStatusOk) return status;
  rebuild_rows(joined, join);
  if (cannot_complete(join)) return fail_missing(joined, join, true);
  return joined.output.error != 0 ? kStatusFailure : kStatusOk;
}

namespace {

// The input ends: its decoder's last blocks and trailer, and what it was.
int end_input(RunState& joined, PartsJoin& join, size_t index) {
  PartInput& input = *join.inputs[index];
  input.ended = true;
  if (!input.failed) {
    if (input.decoder.phase == CheckedPhase::SeekMarker) return fail_input(joined, input, "is not a checked text.");
    if (finish_checked_decoder(input.state, input.decoder) != kStatusOk) {
      lose_input(input);
    } else {
      flush_output(input.state.output);
      input.whole = input.has_fields;
      // One data part: the part's own length says where the data ends.
      if (input.odd_byte_held) input.symbols.push_back(static_cast<uint16_t>(input.odd_byte << 8));
      // A payload too short to hold the message's trailer is none that verbit writes.
      if (input.whole && input.fields.data > 1 && input.first + input.symbols.size() < kMessageTrailerSymbols) {
        input.whole = false;
        input.failed = true;
        input.failure = input.shown_label + " ends before the trailer of its message.\n";
      }
    }
  }
  return judge_input(joined, join, index);
}

std::string number_list(const std::vector<int>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// Why the message cannot be rebuilt: the parts that are missing, and the inputs left out. early:
// before the end, when the parts given (and not lost) are too few.
int fail_missing(RunState& joined, const PartsJoin& join, bool early) {
  std::string left_out;
  for (const auto& input : join.inputs)
    if (input->failed) left_out += input->failure;
  if (join.message_input < 0)
    return fail(joined, "%sCannot rebuild the message: no input is a part that can be read.\n", left_out.c_str());
  const PartFields& message = join.message;
  std::vector<bool> whole(static_cast<size_t>(message.data + message.recovery + 1), false);
  for (const auto& input : join.inputs)
    if (early ? input->has_fields && !input->failed : input->whole) whole[static_cast<size_t>(input->fields.part)] = true;
  std::vector<int> present, missing;
  for (int part = 1; part <= message.data + message.recovery; ++part) (whole[static_cast<size_t>(part)] ? present : missing).push_back(part);
  const char* state = early ? "given" : "whole";
  std::string held = present.empty() ? std::string("none is ") + state
                                     : (present.size() == 1 ? "only part " : "only parts ") + number_list(present) +
                                           (present.size() == 1 ? " is " : " are ") + state;
  return fail(joined, "%sCannot rebuild the message: it needs %d of its %d+%d parts, and %s; %s %s missing.\n", left_out.c_str(),
              message.data, message.data, message.recovery, held.c_str(),
              ((missing.size() == 1 ? "part " : "parts ") + number_list(missing)).c_str(), missing.size() == 1 ? "is" : "are");
}

// The message's length and CRC-32, from a whole part; false when no part is whole.
bool message_trailer(const PartsJoin& join, uint64_t& rows, uint64_t& length, uint32_t& crc, bool& has_crc) {
  for (const auto& input : join.inputs) {
    if (!input->whole || input->fields.identity != join.message.identity) continue;
    uint64_t given = input->first + input->symbols.size();
    if (join.message.data == 1) {
      rows = given;
      length = input->payload_bytes;
      has_crc = false;
      return true;
    }
    const uint16_t* t = input->symbols.data() + input->symbols.size() - kMessageTrailerSymbols;
    rows = given - kMessageTrailerSymbols;
    length = uint64_t{t[0]} << 32 | uint64_t{t[1]} << 16 | t[2];
    crc = uint32_t{t[3]} << 16 | t[4];
    has_crc = true;
    return true;
  }
  return false;
}

}  // namespace

int finish_parts_join(RunState& joined, PartsJoin& join) {
  for (size_t i = 0; i < join.inputs.size(); ++i) {
    if (join.inputs[i]->ended) continue;
    int status = end_input(joined, join, i);
    if (status != kStatusOk) return status;
  }
  rebuild_rows(joined, join);
  uint64_t rows = 0, length = 0;
  uint32_t crc = 0;
  bool has_crc = false;
  if (!message_trailer(join, rows, length, crc, has_crc) || join.rows < rows) return fail_missing(joined, join, false);
  const uint64_t n = static_cast<uint64_t>(join.message.data);
  const uint64_t symbols = (length + 1) / 2;
  if ((symbols + n - 1) / n != rows) return fail(joined, "The parts of the message give a length that their rows do not hold.\n");
  if (join.row_held) {
    uint64_t rest = length - join.bytes_written;
    write_data(joined, join, join.held_row.data(), join.held_row.size(), rest);
  }
  if (has_crc && join.crc != crc) return fail(joined, "The parts of the message were joined into other data: its CRC-32 does not match.\n");
  for (const auto& input : join.inputs)
    if (input->failed) warn(joined, "%s was left out:\n%s", input->shown_label.c_str(), input->failure.c_str());
  return joined.output.error != 0 ? kStatusFailure : kStatusOk;
}

// Options travel as a struct that later versions extend at its end. The caller's struct_size says
// which fields its program was built with: only those are read or written, the rest keep their
// defaults, and a size that is no layout's is refused rather than guessed at.
#include "library/library_options.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "common/cauchy_code.h"

namespace {

// Every field after struct_size, in the header's order, with its default. Appending a field to
// verbit_options in verbit.h means appending its line here (and its entry in verbit(3)). A field
// must make the struct grow: one that fits in the padding at the end of a released struct could
// not be told from that padding by the size alone (the assertion below sees a header field
// without its line here whenever the struct grew).
#define VERBIT_OPTION_FIELDS(FIELD) \
  FIELD(line_length, 65)            \
  FIELD(clock_seconds, -1)          \
  FIELD(repairs, 1)                 \
  FIELD(keep_partial, 0)            \
  FIELD(verbose, 0)                 \
  FIELD(message, nullptr)           \
  FIELD(message_context, nullptr)   \
  FIELD(input_name, nullptr)        \
  FIELD(output_name, nullptr)       \
  FIELD(size_hint, 0)               \
  FIELD(checked, 0)                 \
  FIELD(threads, 1)                 \
  FIELD(parts_data, 0)              \
  FIELD(parts_recovery, 0)          \
  FIELD(part, 0)                    \
  FIELD(part_identity, 0)

// Where each field ends: a program built with the fields up to one of them has a struct of that
// end rounded up to the struct's alignment.
#define VERBIT_FIELD_END(name, value) offsetof(verbit_options, name) + sizeof(verbit_options::name),
constexpr size_t kFieldEnds[] = {VERBIT_OPTION_FIELDS(VERBIT_FIELD_END)};
#undef VERBIT_FIELD_END

constexpr size_t round_to_alignment(size_t size) {
  return (size + alignof(verbit_options) - 1) / alignof(verbit_options) * alignof(verbit_options);
}

static_assert(round_to_alignment(kFieldEnds[std::size(kFieldEnds) - 1]) == sizeof(verbit_options),
              "every field of verbit_options needs its line in VERBIT_OPTION_FIELDS");

verbit_options defaults() {
  verbit_options options;
  std::memset(&options, 0, sizeof options);
  options.struct_size = sizeof options;
#define VERBIT_SET_DEFAULT(name, value) options.name = value;
  VERBIT_OPTION_FIELDS(VERBIT_SET_DEFAULT)
#undef VERBIT_SET_DEFAULT
  return options;
}

// The bytes of the fields a struct of this size holds whole; 0 for a size no layout has.
size_t fields_held(size_t size) {
  size_t held = 0;
  bool known = false;
  for (size_t end : kFieldEnds) {
    if (end > size) break;
    held = end;
    known = known || round_to_alignment(end) == size;
  }
  return known ? held : 0;
}

}  // namespace

extern "C" verbit_status verbit_options_init(verbit_options* options, size_t size) {
  if (options == nullptr || fields_held(size) == 0) return VERBIT_ERROR_USAGE;
  verbit_options filled = defaults();
  filled.struct_size = size;
  std::memcpy(options, &filled, size);
  return VERBIT_OK;
}

verbit_options default_options() { return defaults(); }

std::string read_options(const verbit_options* options, verbit_options& read) {
  read = defaults();
  if (options == nullptr) return "";
  size_t held = fields_held(options->struct_size);
  if (held == 0)
    return "The options have struct_size " + std::to_string(options->struct_size) +
           ", the size of no verbit_options this library knows: fill them with verbit_options_init(&options, "
           "sizeof options).\n";
  std::memcpy(&read, options, held);
  read.struct_size = sizeof read;
  return "";
}

namespace {

static_assert(kMostParts == VERBIT_MOST_PARTS, "the parts' limit is one number");

std::string check_part_options(const verbit_options& options) {
  if (options.parts_data == 0 && options.parts_recovery == 0 && options.part == 0) return "";
  if (options.parts_data < 1 || options.parts_recovery < 0 || options.parts_recovery > kMostParts - options.parts_data)
    return "Parts need 1 or more data parts and 0 or more recovery parts, at most " + std::to_string(kMostParts) +
           " in all, not " + std::to_string(options.parts_data) + "+" + std::to_string(options.parts_recovery) + ".\n";
  if (options.part < 1 || options.part > options.parts_data + options.parts_recovery)
    return "The part to write needs a number from 1 to " + std::to_string(options.parts_data + options.parts_recovery) +
           ", not \"" + std::to_string(options.part) + "\".\n";
  return "";
}

}  // namespace

std::string check_options(const verbit_options& options) {
  if (options.threads < 0 || options.threads > kMostThreads)
    return "The number of threads needs a number from 0 to " + std::to_string(kMostThreads) + ", not \"" +
           std::to_string(options.threads) + "\".\n";
  if (options.line_length < 1 || options.line_length > kLongestLine)
    return "The line length needs a number from 1 to " + std::to_string(kLongestLine) + ", not \"" +
           std::to_string(options.line_length) + "\".\n";
  if (options.checked < 0 || options.checked > VERBIT_CHECKED_HEAVY)
    return "The checked format's strength needs 0 (plain), 1 (light), 2 or 3 (heavy), not \"" +
           std::to_string(options.checked) + "\".\n";
  return check_part_options(options);
}

void take_message_settings(RunState& state, const verbit_options& options) {
  state.verbose = options.verbose != 0 ? 1 : 0;
  state.message = options.message;
  state.message_context = options.message_context;
}

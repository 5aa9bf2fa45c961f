// The command line is scanned once, left to right, and stops at the first argument it cannot read
// for certain: an unknown option, a missing or unusable value, a third file name. Option letters
// are folded to capitals, so -e is -E, as verbit has always read them. A dash and a whole option
// name (-Encode, -file) is the long option, as verbit 1.0.0 read those spellings, and so is a dash,
// a name and "=" (-write=x): read as letters it would be -w with the value "rite=x".
#include "driver/command_line.h"

#include <cstring>

#include "driver/driver_run.h"
#include "verbit.h"

namespace {

constexpr int32_t kLongestLine = 4096;
constexpr int kMostThreads = 256;
constexpr int32_t kMostParts = VERBIT_MOST_PARTS;

// Option letters and -L's digits are ASCII, whatever the locale says of other bytes.
bool is_ascii_lower(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }
bool is_ascii_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Every option, once: its letter (0 for a long option only), its long name, and whether it takes a
// value. A new option is one row here and one case in apply_option.
enum class Option { Checked, Checks, Decode, Encode, File, LineLength, Text, Threads, Usage, Help, Verbose, Write, Version, Parts, Output };

struct OptionRow {
  Option option;
  char letter;
  const char* name;  // nullptr: no long form
  bool takes_value;
};

constexpr OptionRow kOptions[] = {
    {Option::Checked, 'C', "checked", false},
    {Option::Checks, '\0', "checks", true},
    {Option::Decode, 'D', "decode", false},
    {Option::Encode, 'E', "encode", false},
    {Option::File, 'F', "file", true},
    {Option::LineLength, 'L', "line-length", true},
    {Option::Text, 'T', "text", true},
    // -J for the threads ("jobs"): letters are folded to capitals, so -t would be -T, the prose dictionary.
    {Option::Threads, 'J', "threads", true},
    {Option::Usage, 'U', "usage", false},
    {Option::Usage, '?', nullptr, false},
    {Option::Help, 'H', "help", false},
    {Option::Verbose, 'V', "verbose", false},
    {Option::Write, 'W', "write", true},
    {Option::Version, '\0', "version", false},
    // --parts=N+R when encoding; --parts alone (no value) when decoding, see read_long_option.
    {Option::Parts, '\0', "parts", true},
    {Option::Output, '\0', "output", true},
};

// --checks: the strengths of the checked format by name.
int checked_strength(const char* name) {
  if (std::strcmp(name, "light") == 0) return 1;
  if (std::strcmp(name, "default") == 0) return 2;
  if (std::strcmp(name, "heavy") == 0) return 3;
  return 0;
}

char folded(unsigned char letter) { return static_cast<char>(is_ascii_lower(letter) ? letter - 32 : letter); }

bool same_name_folded(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (folded(static_cast<unsigned char>(a[i])) != folded(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The option with this (folded) letter; nullptr for none.
const OptionRow* option_lettered(char letter) {
  if (letter == '\0') return nullptr;
  for (const OptionRow& row : kOptions)
    if (row.letter == letter) return &row;
  return nullptr;
}

// The long option spelled by these bytes, whole and in any case; nullptr for none.
const OptionRow* option_named(const char* name, size_t length) {
  for (const OptionRow& row : kOptions)
    if (row.name != nullptr && std::strlen(row.name) == length && same_name_folded(row.name, name, length))
      return &row;
  return nullptr;
}

// Two or more letters and hyphens before an "=": what a user writes as a long option's name.
bool looks_like_a_name(const char* text, size_t length) {
  if (length < 2) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = folded(static_cast<unsigned char>(text[i]));
    if (!(c >= 'A' && c <= 'Z') && c != '-') return false;
  }
  return true;
}

bool refuse(CommandLine& line, const std::string& message) {
  line.end = ScanEnd::Refused;
  line.refusal = message;
  return false;
}

// group: the argument that holds the option among others, or nullptr.
bool refuse_unknown(CommandLine& line, const std::string& option, const char* group) {
  std::string shown = escaped_name(option);
  if (group != nullptr && option != group) shown += " in " + escaped_name(group);
  return refuse(line, "Unknown option " + shown + ".  Use -U for the list of options.\n");
}

int32_t count_from(const char* text, int32_t most);

// -L's and -J's value: a count from 1 to most, or the scan stops with a message.
bool take_count(CommandLine& line, int32_t& count, const char* value, int32_t most, const std::string& spelled) {
  int32_t given = count_from(value, most);
  if (given < 0)
    return refuse(line, spelled + " needs a number from 1 to " + std::to_string(most) + ", not \"" + escaped_name(value) +
                            "\".\n");
  count = given;
  return true;
}

// --parts=N+R: N from 1, R from 0, at most kMostParts in all; nullptr: --parts alone, which makes
// the file names already met and all that follow inputs.
bool take_parts(CommandLine& line, const char* value, const std::string& spelled) {
  if (value == nullptr) {
    line.join_parts = true;
    return true;
  }
  const char* plus = std::strchr(value, '+');
  std::string data = plus != nullptr ? std::string(value, static_cast<size_t>(plus - value)) : std::string();
  int32_t n = plus != nullptr ? count_from(data.c_str(), kMostParts) : -1;
  int32_t r = -1;
  if (plus != nullptr && std::strcmp(plus + 1, "0") == 0) r = 0;
  else if (plus != nullptr) r = count_from(plus + 1, kMostParts);
  if (n < 1 || r < 0 || n + r > kMostParts)
    return refuse(line, spelled + " needs N+R, N data parts and R recovery parts, at most " + std::to_string(kMostParts) +
                            " in all (as 3+2), not \"" + escaped_name(value) + "\".\n");
  line.parts_data = n;
  line.parts_recovery = r;
  return true;
}

// Applies one option with its value (nullptr for a flag); false when the scan must stop.
// spelled is the option as the user wrote it, for messages.
bool apply_option(CommandLine& line, Option option, const char* value, const std::string& spelled) {
  switch (option) {
    case Option::Decode: line.run_mode = RunMode::Decode; break;
    case Option::Encode: line.run_mode = RunMode::Encode; break;
    case Option::File: line.text_mode = false; line.dictionary_name = value; break;
    case Option::Text: line.text_mode = true; line.dictionary_name = value; break;
    // A refused value leaves the plan's count as it was.
    case Option::LineLength: return take_count(line, line.line_length, value, kLongestLine, spelled);
    case Option::Threads: return take_count(line, line.threads, value, kMostThreads, spelled);
    case Option::Verbose: line.verbose = 1; break;
    case Option::Checked: line.checked = 2; break;
    case Option::Checks:
      line.checked = checked_strength(value);
      if (line.checked == 0)
        return refuse(line, spelled + " needs light, default or heavy, not \"" + escaped_name(value) + "\".\n");
      break;
    case Option::Write: line.word_list_name = value; line.run_mode = RunMode::WriteDictionary; break;
    case Option::Usage: line.end = ScanEnd::Usage; return false;
    case Option::Help: line.end = ScanEnd::Help; return false;
    case Option::Version: line.end = ScanEnd::Version; return false;
    case Option::Parts: return take_parts(line, value, spelled);
    case Option::Output: line.output_option = value; break;
  }
  return true;
}

// false when the name is one too many.
bool take_file_name(CommandLine& line, const char* name) {
  line.file_names.push_back(name);
  if (line.input_name == nullptr) {
    line.input_name = name;
  } else if (line.output_name == nullptr) {
    line.output_name = name;
  } else if (!line.join_parts) {
    return refuse(line, "Too many file names specified.\n");
  }
  return true;
}

// --name, --name=value or --name value (dashes: "--", or "-" for a whole name); i moves past a
// value taken from the next argument.
bool read_long_option(CommandLine& line, const char* dashes, const char* body, int& i, int argc,
                      const char* const* argv) {
  const char* equals = std::strchr(body, '=');
  size_t length = equals != nullptr ? static_cast<size_t>(equals - body) : std::strlen(body);
  const OptionRow* row = option_named(body, length);
  if (row == nullptr) return refuse_unknown(line, dashes + std::string(body, length), nullptr);
  std::string spelled = std::string("--") + row->name;
  if (row->option == Option::Parts && equals == nullptr) return apply_option(line, row->option, nullptr, spelled);
  if (!row->takes_value) {
    if (equals != nullptr) return refuse(line, "Option " + spelled + " takes no value.\n");
    return apply_option(line, row->option, nullptr, spelled);
  }
  const char* value = equals != nullptr ? equals + 1 : nullptr;
  if (value == nullptr) {
    if (i + 1 >= argc) return refuse(line, "Argument missing for " + spelled + " flag.\n");
    value = argv[++i];
  }
  return apply_option(line, row->option, value, spelled);
}

// A group of short options: flags, and at most one option with a value, which takes the rest of
// the argument or else the next argument.
bool read_short_options(CommandLine& line, const char* argument, int& i, int argc, const char* const* argv) {
  for (const char* at = argument + 1; *at != '\0'; ++at) {
    unsigned char byte = static_cast<unsigned char>(*at);
    const OptionRow* row = option_lettered(folded(byte));
    if (row == nullptr) {
      // A byte outside ASCII is shown with the rest of its character.
      std::string option = byte < 0x80 ? std::string("-") + *at : std::string("-") + at;
      return refuse_unknown(line, option, argument);
    }
    std::string spelled = std::string("-") + (row->letter == '?' ? 'U' : row->letter);
    if (!row->takes_value) {
      if (!apply_option(line, row->option, nullptr, spelled)) return false;
      continue;
    }
    const char* value = at + 1;
    if (*value == '\0') {
      if (i + 1 >= argc) return refuse(line, "Argument missing for " + spelled + " flag.\n");
      value = argv[++i];
    }
    return apply_option(line, row->option, value, spelled);
  }
  return true;
}

// After one dash: a whole long name (-Encode, -file), or a name and "=" (-write=x), is the long
// option; anything else is a group of letters.
bool read_option(CommandLine& line, const char* argument, int& i, int argc, const char* const* argv) {
  if (argument[1] == '-') return read_long_option(line, "--", argument + 2, i, argc, argv);
  const char* body = argument + 1;
  const char* equals = std::strchr(body, '=');
  size_t length = equals != nullptr ? static_cast<size_t>(equals - body) : std::strlen(body);
  const OptionRow* row = option_named(body, length);
  // One letter is a short option: -u is -U, not the start of --usage.
  bool named = length >= 2 && (row != nullptr || (equals != nullptr && looks_like_a_name(body, length)));
  if (!named) return read_short_options(line, argument, i, argc, argv);
  // 1.0.0 read -Version as -V: neither reading may be taken for granted.
  if (row != nullptr && row->option == Option::Version)
    return refuse(line, escaped_name(argument) + " is ambiguous: write --version for the version, or -V for verbose.\n");
  return read_long_option(line, "-", body, i, argc, argv);
}

// Decimal digits only, from 1 to most; -1 for anything else.
int32_t count_from(const char* text, int32_t most) {
  if (*text == '\0') return -1;
  int32_t value = 0;
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != '\0'; ++at) {
    if (!is_ascii_digit(*at)) return -1;
    value = value * 10 + (*at - '0');
    if (value > most) return -1;
  }
  return value >= 1 ? value : -1;
}

}  // namespace

int32_t line_length_from(const char* text) { return count_from(text, kLongestLine); }

int threads_from(const char* text) { return count_from(text, kMostThreads); }

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    bool option = !options_ended && argument[0] == '-' && argument[1] != '\0';
    if (option && std::strcmp(argument, "--") == 0) {
      options_ended = true;
      continue;
    }
    bool go_on = option ? read_option(line, argument, i, argc, argv) : take_file_name(line, argument);
    if (!go_on) return line;
  }
  return line;
}

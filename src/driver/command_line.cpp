// The command line is scanned once, left to right, and stops at the first argument it cannot read
// for certain: an unknown option, a missing or unusable value, a third file name. Option letters
// are folded to capitals, so -e is -E, as verbit has always read them. A dash and a whole option
// name (-Encode, -file) is the long option, as verbit 1.0.0 read those spellings.
#include "driver/command_line.h"

#include <cstring>

#include "driver/driver_run.h"

namespace {

constexpr int32_t kLongestLine = 4096;
constexpr int kMostThreads = 256;

// Option letters and -L's digits are ASCII, whatever the locale says of other bytes.
bool is_ascii_lower(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }
bool is_ascii_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

struct LongOption {
  const char* name;
  char letter;  // the short option it is
};

constexpr LongOption kLongOptions[] = {
    {"decode", 'D'}, {"encode", 'E'},  {"file", 'F'},    {"line-length", 'L'}, {"text", 'T'},
    {"help", 'U'},   {"usage", 'U'},   {"verbose", 'V'}, {"write", 'W'},       {"version", 'R'},
    {"threads", 'J'},
};

// -J for the threads ("jobs"): letters are folded to capitals, so -t would be -T, the prose dictionary.
bool takes_value(char letter) {
  return letter == 'F' || letter == 'L' || letter == 'T' || letter == 'W' || letter == 'J';
}

char folded(unsigned char letter) { return static_cast<char>(is_ascii_lower(letter) ? letter - 32 : letter); }

bool same_name_folded(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (folded(static_cast<unsigned char>(a[i])) != folded(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The long option spelled by these bytes, whole and in any case; nullptr for none.
const LongOption* long_option_named(const char* name, size_t length) {
  for (const LongOption& option : kLongOptions)
    if (std::strlen(option.name) == length && same_name_folded(option.name, name, length)) return &option;
  return nullptr;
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

// Applies one option with its value (nullptr for a flag); false when the scan must stop.
// spelled is the option as the user wrote it, for messages.
bool apply_option(CommandLine& line, char letter, const char* value, const std::string& spelled) {
  switch (letter) {
    case 'D': line.run_mode = RunMode::Decode; break;
    case 'E': line.run_mode = RunMode::Encode; break;
    case 'F': line.text_mode = false; line.dictionary_name = value; break;
    case 'T': line.text_mode = true; line.dictionary_name = value; break;
    // A refused value leaves the plan's count as it was.
    case 'L': return take_count(line, line.line_length, value, kLongestLine, spelled);
    case 'J': return take_count(line, line.threads, value, kMostThreads, spelled);
    case 'V': line.verbose = 1; break;
    case 'W': line.word_list_name = value; line.run_mode = RunMode::WriteDictionary; break;
    case 'U': line.end = ScanEnd::Usage; return false;
    case 'R': line.end = ScanEnd::Version; return false;
  }
  return true;
}

// false when the name is one too many.
bool take_file_name(CommandLine& line, const char* name) {
  if (line.input_name == nullptr) {
    line.input_name = name;
  } else if (line.output_name == nullptr) {
    line.output_name = name;
  } else {
    return refuse(line, "Too many file names specified.\n");
  }
  return true;
}

// --name, --name=value or --name value; i moves past a value taken from the next argument.
bool read_long_option(CommandLine& line, const char* body, int& i, int argc, const char* const* argv) {
  const char* equals = std::strchr(body, '=');
  size_t length = equals != nullptr ? static_cast<size_t>(equals - body) : std::strlen(body);
  const LongOption* option = long_option_named(body, length);
  std::string spelled = "--" + std::string(body, length);
  if (option == nullptr) return refuse_unknown(line, spelled, nullptr);
  spelled = std::string("--") + option->name;
  if (!takes_value(option->letter)) {
    if (equals != nullptr) return refuse(line, "Option " + spelled + " takes no value.\n");
    return apply_option(line, option->letter, nullptr, spelled);
  }
  const char* value = equals != nullptr ? equals + 1 : nullptr;
  if (value == nullptr) {
    if (i + 1 >= argc) return refuse(line, "Argument missing for " + spelled + " flag.\n");
    value = argv[++i];
  }
  return apply_option(line, option->letter, value, spelled);
}

// A group of short options: flags, and at most one option with a value, which takes the rest of
// the argument or else the next argument.
bool read_short_options(CommandLine& line, const char* argument, int& i, int argc, const char* const* argv) {
  for (const char* at = argument + 1; *at != '\0'; ++at) {
    unsigned char byte = static_cast<unsigned char>(*at);
    char letter = folded(byte);
    bool known = std::strchr("DEFJLTUVW?", letter) != nullptr && letter != '\0';
    if (!known) {
      // A byte outside ASCII is shown with the rest of its character.
      std::string option = byte < 0x80 ? std::string("-") + *at : std::string("-") + at;
      return refuse_unknown(line, option, argument);
    }
    if (letter == '?') letter = 'U';
    std::string spelled = std::string("-") + letter;
    if (!takes_value(letter)) {
      if (!apply_option(line, letter, nullptr, spelled)) return false;
      continue;
    }
    const char* value = at + 1;
    if (*value == '\0') {
      if (i + 1 >= argc) return refuse(line, "Argument missing for " + spelled + " flag.\n");
      value = argv[++i];
    }
    return apply_option(line, letter, value, spelled);
  }
  return true;
}

bool read_option(CommandLine& line, const char* argument, int& i, int argc, const char* const* argv) {
  if (argument[1] == '-') return read_long_option(line, argument + 2, i, argc, argv);
  const LongOption* word = long_option_named(argument + 1, std::strlen(argument + 1));
  // One letter is a short option: -u is -U, not the start of --usage.
  if (word != nullptr && argument[2] != '\0') {
    // 1.0.0 read -Version as -V: neither reading may be taken for granted.
    if (word->letter == 'R')
      return refuse(line, escaped_name(argument) +
                              " is ambiguous: write --version for the version, or -V for verbose.\n");
    return read_long_option(line, word->name, i, argc, argv);
  }
  return read_short_options(line, argument, i, argc, argv);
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

// The command line is scanned once, left to right. -U and -? end the scan where they stand; an
// option's value is the next argument whatever it holds; unknown option letters are ignored.
#include "driver/command_line.h"

#include "dictionary/char_sets.h"

namespace {

constexpr int32_t kLongestLine = 4096;

char option_letter(const char* argument) {
  unsigned char letter = static_cast<unsigned char>(argument[1]);
  return static_cast<char>(is_ascii_lower(letter) ? letter - 32 : letter);
}

bool takes_value(char letter) { return letter == 'F' || letter == 'L' || letter == 'T' || letter == 'W'; }

void apply_option(CommandLine& line, char letter, const char* value) {
  switch (letter) {
    case 'D': line.run_mode = RunMode::Decode; break;
    case 'E': line.run_mode = RunMode::Encode; break;
    case 'F': line.text_mode = false; line.dictionary_name = value; break;
    case 'T': line.text_mode = true; line.dictionary_name = value; break;
    case 'L': line.line_length = line_length_from(value); break;
    case 'V': line.verbose = 1; break;
    case 'W': line.word_list_name = value; line.run_mode = RunMode::WriteDictionary; break;
    default: break;
  }
}

// false when the name is one too many.
bool take_file_name(CommandLine& line, const char* name) {
  if (line.input_name == nullptr) {
    line.input_name = name;
  } else if (line.output_name == nullptr) {
    line.output_name = name;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int32_t line_length_from(const char* text) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (is_ascii_space(*at)) ++at;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  int64_t value = 0;
  for (; is_ascii_digit(*at); ++at)
    if (value <= INT32_MAX) value = value * 10 + (*at - '0');
  if (negative) value = -value;
  if (value < 1) return 1;
  return value > kLongestLine ? kLongestLine : static_cast<int32_t>(value);
}

CommandLine read_command_line(int argc, const char* const* argv, const char* default_dictionary) {
  CommandLine line;
  line.dictionary_name = default_dictionary;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0') {
      if (!take_file_name(line, argument)) {
        line.end = ScanEnd::TooManyNames;
        return line;
      }
      continue;
    }
    char letter = option_letter(argument);
    if (letter == 'U' || letter == '?') {
      line.end = ScanEnd::Usage;
      return line;
    }
    const char* value = nullptr;
    if (takes_value(letter)) {
      if (i + 1 >= argc) {
        line.end = ScanEnd::MissingArgument;
        line.missing_letter = letter;
        return line;
      }
      value = argv[++i];
    }
    apply_option(line, letter, value);
  }
  return line;
}

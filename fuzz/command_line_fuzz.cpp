// Fuzz target: reading the command line. The input is split at its zero bytes into the argument
// vector, argv[0] included, so "verbit\0-E\0-F\0words" is verbit -E -F words. Only
// read_command_line is called: it opens nothing, whereas the whole driver would open and empty
// the files the arguments name.
//
// The plan read must equal that of a plain model of the command-line rules kept here, and hold on
// its own: line_length within 1..4096; a missing letter exactly when a value is missing, and then
// one of F, L, T, W; every name either the default dictionary or an argument of the vector; an
// output name only after an input name; -W's name whenever its mode is chosen. Each argument is
// also read as an -L value and compared with the model's decimal reading.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/command_line.h"
#include "fuzz_support.h"

namespace {

const char kDefault[] = "/usr/share/dict/verbit-default";

// atoi's reading, far past 32 bits saturating, then kept within 1..4096.
int32_t model_line_length(const char* text) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (*at == ' ' || (*at >= 0x09 && *at <= 0x0D)) ++at;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  int64_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) value = std::min<int64_t>(value * 10 + (*at - '0'), int64_t{1} << 40);
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, 1, 4096));
}

CommandLine model_command_line(int argc, const char* const* argv) {
  CommandLine line;
  line.dictionary_name = kDefault;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    bool option = argument[0] == '-' && argument[1] != '\0';
    if (!option) {
      if (line.input_name == nullptr) {
        line.input_name = argument;
      } else if (line.output_name == nullptr) {
        line.output_name = argument;
      } else {
        line.end = ScanEnd::TooManyNames;
        return line;
      }
      continue;
    }
    char letter = argument[1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter == 'U' || letter == '?') {
      line.end = ScanEnd::Usage;
      return line;
    }
    const char* value = nullptr;
    if (letter == 'F' || letter == 'L' || letter == 'T' || letter == 'W') {
      if (i + 1 == argc) {
        line.end = ScanEnd::MissingArgument;
        line.missing_letter = letter;
        return line;
      }
      value = argv[++i];
    }
    switch (letter) {
      case 'D': line.run_mode = RunMode::Decode; break;
      case 'E': line.run_mode = RunMode::Encode; break;
      case 'F': line.text_mode = false; line.dictionary_name = value; break;
      case 'T': line.text_mode = true; line.dictionary_name = value; break;
      case 'L': line.line_length = model_line_length(value); break;
      case 'V': line.verbose = 1; break;
      case 'W': line.run_mode = RunMode::WriteDictionary; line.word_list_name = value; break;
      default: break;
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each argument in its own allocation of exactly its length and zero, so that reading past one
  // is caught; the vector ends with a null pointer, as main's does.
  std::vector<std::unique_ptr<char[]>> storage;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0) continue;
    auto argument = std::make_unique<char[]>(i - start + 1);
    std::memcpy(argument.get(), data + start, i - start);
    argument[i - start] = '\0';
    storage.push_back(std::move(argument));
    start = i + 1;
  }
  std::vector<const char*> argv;
  for (const auto& argument : storage) argv.push_back(argument.get());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  CommandLine line = read_command_line(argc, argv.data(), kDefault);
  CommandLine model = model_command_line(argc, argv.data());

  auto from_argv = [&](const char* name) {
    for (int i = 1; i < argc; ++i)
      if (name == argv[i]) return true;
    return false;
  };
  FUZZ_CHECK(line.line_length >= 1 && line.line_length <= 4096, "line_length %d", line.line_length);
  FUZZ_CHECK((line.end == ScanEnd::MissingArgument) == (line.missing_letter != 0), "missing letter %d, end %d",
             line.missing_letter, static_cast<int>(line.end));
  if (line.end == ScanEnd::MissingArgument)
    FUZZ_CHECK(std::strchr("FLTW", line.missing_letter) != nullptr, "missing letter %d", line.missing_letter);
  FUZZ_CHECK(line.input_name == nullptr || from_argv(line.input_name), "input name not from argv");
  FUZZ_CHECK(line.output_name == nullptr || (from_argv(line.output_name) && line.input_name != nullptr),
             "output name not from argv, or without an input name");
  FUZZ_CHECK(line.output_name == nullptr || line.output_name != line.input_name, "one argument named twice");
  FUZZ_CHECK(line.dictionary_name == kDefault || from_argv(line.dictionary_name), "dictionary name not from argv");
  FUZZ_CHECK(!line.text_mode || line.dictionary_name != kDefault, "text mode without -T's name");
  FUZZ_CHECK(line.word_list_name == nullptr || from_argv(line.word_list_name), "word list name not from argv");
  FUZZ_CHECK(line.run_mode != RunMode::WriteDictionary || line.word_list_name != nullptr, "-W without its name");
  FUZZ_CHECK(line.verbose == 0 || line.verbose == 1, "verbose %d", line.verbose);

  FUZZ_CHECK(line.run_mode == model.run_mode, "run mode %d, model %d", static_cast<int>(line.run_mode),
             static_cast<int>(model.run_mode));
  FUZZ_CHECK(line.text_mode == model.text_mode, "text mode %d, model %d", line.text_mode, model.text_mode);
  FUZZ_CHECK(line.verbose == model.verbose, "verbose %d, model %d", line.verbose, model.verbose);
  FUZZ_CHECK(line.line_length == model.line_length, "line_length %d, model %d", line.line_length, model.line_length);
  FUZZ_CHECK(line.dictionary_name == model.dictionary_name, "dictionary \"%s\", model \"%s\"", line.dictionary_name,
             model.dictionary_name);
  FUZZ_CHECK(line.word_list_name == model.word_list_name, "word list name differs from the model's");
  FUZZ_CHECK(line.input_name == model.input_name, "input name differs from the model's");
  FUZZ_CHECK(line.output_name == model.output_name, "output name differs from the model's");
  FUZZ_CHECK(line.end == model.end, "end %d, model %d", static_cast<int>(line.end), static_cast<int>(model.end));
  FUZZ_CHECK(line.missing_letter == model.missing_letter, "missing letter %d, model %d", line.missing_letter,
             model.missing_letter);

  for (int i = 0; i < argc; ++i) {
    int32_t got = line_length_from(argv[i]);
    int32_t expected = model_line_length(argv[i]);
    FUZZ_CHECK(got == expected, "line_length_from(\"%s\") gives %d, model %d", fuzz::shown(argv[i]).c_str(), got,
               expected);
  }
  return 0;
}

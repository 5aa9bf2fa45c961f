// Fuzz target: reading the command line. The input is split at its zero bytes into the argument
// vector, argv[0] included, so "verbit\0-E\0-F\0words" is verbit -E -F words. Only
// read_command_line is called: it opens nothing, whereas the whole driver would open the files the
// arguments name.
//
// The plan read must hold on its own: line_length within 1..4096; a refusal message exactly when
// the scan was refused, one line long; every name an argument of the vector (or no dictionary
// name: the built-in list); an output name only after an input name; -W's name whenever its mode
// is chosen. A complete plan, written out again in long options and again in short ones, must
// read back as the same plan. Each argument is also read as an -L value and compared with a plain
// model: decimal digits only, 1 to 4096.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "fuzz_support.h"

namespace {

int32_t model_line_length(const char* text) {
  size_t length = std::strlen(text);
  if (length == 0) return -1;
  int64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
    if (value > 4096) return -1;
  }
  return value >= 1 ? static_cast<int32_t>(value) : -1;
}

// The plan as arguments again: long options with their values attached, or short ones with their
// values in the next argument; the file names after "--".
std::vector<std::string> written_out(const CommandLine& line, bool long_form) {
  std::vector<std::string> arguments = {"verbit"};
  auto add = [&](const char* long_name, const char* letter, const std::string* value) {
    if (long_form) {
      arguments.push_back(std::string("--") + long_name + (value != nullptr ? "=" + *value : ""));
    } else {
      arguments.push_back(letter);
      if (value != nullptr) arguments.push_back(*value);
    }
  };
  if (line.dictionary_name != nullptr) {
    std::string name = line.dictionary_name;
    add(line.text_mode ? "text" : "file", line.text_mode ? "-T" : "-F", &name);
  }
  std::string length = std::to_string(line.line_length);
  add("line-length", "-L", &length);
  if (line.verbose) add("verbose", "-V", nullptr);
  if (line.run_mode == RunMode::Encode) add("encode", "-E", nullptr);
  if (line.run_mode == RunMode::Decode) add("decode", "-D", nullptr);
  if (line.run_mode == RunMode::WriteDictionary) {
    std::string name = line.word_list_name;
    add("write", "-W", &name);
  }
  arguments.push_back("--");
  if (line.input_name != nullptr) arguments.push_back(line.input_name);
  if (line.output_name != nullptr) arguments.push_back(line.output_name);
  return arguments;
}

bool same_text(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

void check_reads_back(const CommandLine& line, bool long_form) {
  std::vector<std::string> arguments = written_out(line, long_form);
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  CommandLine again = read_command_line(static_cast<int>(argv.size()), argv.data());
  const char* form = long_form ? "long" : "short";
  FUZZ_CHECK(again.end == ScanEnd::Complete, "%s form refused: %s", form, again.refusal.c_str());
  FUZZ_CHECK(again.run_mode == line.run_mode, "%s form: run mode", form);
  FUZZ_CHECK(again.text_mode == line.text_mode, "%s form: text mode", form);
  FUZZ_CHECK(again.verbose == line.verbose, "%s form: verbose", form);
  FUZZ_CHECK(again.line_length == line.line_length, "%s form: line length", form);
  FUZZ_CHECK(same_text(again.dictionary_name, line.dictionary_name), "%s form: dictionary", form);
  FUZZ_CHECK(same_text(again.input_name, line.input_name), "%s form: input", form);
  FUZZ_CHECK(same_text(again.output_name, line.output_name), "%s form: output", form);
  if (line.run_mode == RunMode::WriteDictionary)
    FUZZ_CHECK(same_text(again.word_list_name, line.word_list_name), "%s form: word list name", form);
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

  CommandLine line = read_command_line(argc, argv.data());

  auto from_argv = [&](const char* name) {
    for (int i = 1; i < argc; ++i)
      if (name == argv[i]) return true;
    return false;
  };
  FUZZ_CHECK(line.line_length >= 1 && line.line_length <= 4096, "line_length %d", line.line_length);
  FUZZ_CHECK((line.end == ScanEnd::Refused) == !line.refusal.empty(), "refusal \"%s\", end %d",
             fuzz::shown(line.refusal).c_str(), static_cast<int>(line.end));
  if (line.end == ScanEnd::Refused)
    FUZZ_CHECK(line.refusal.back() == '\n' && line.refusal.find('\n') == line.refusal.size() - 1,
               "refusal not one line: \"%s\"", fuzz::shown(line.refusal).c_str());
  FUZZ_CHECK(line.input_name == nullptr || from_argv(line.input_name), "input name not from argv");
  FUZZ_CHECK(line.output_name == nullptr || (from_argv(line.output_name) && line.input_name != nullptr),
             "output name not from argv, or without an input name");
  FUZZ_CHECK(line.output_name == nullptr || line.output_name != line.input_name, "one argument named twice");
  // A value may stand behind its letter inside an argument, so names point into argv's texts.
  auto inside_argv = [&](const char* name) {
    for (int i = 1; i < argc; ++i)
      if (name >= argv[i] && name <= argv[i] + std::strlen(argv[i])) return true;
    return false;
  };
  FUZZ_CHECK(line.dictionary_name == nullptr || inside_argv(line.dictionary_name), "dictionary name not from argv");
  FUZZ_CHECK(!line.text_mode || line.dictionary_name != nullptr, "text mode without -T's name");
  FUZZ_CHECK(line.word_list_name == nullptr || inside_argv(line.word_list_name), "word list name not from argv");
  FUZZ_CHECK(line.run_mode != RunMode::WriteDictionary || line.word_list_name != nullptr, "-W without its name");
  FUZZ_CHECK(line.verbose == 0 || line.verbose == 1, "verbose %d", line.verbose);

  if (line.end == ScanEnd::Complete) {
    check_reads_back(line, true);
    check_reads_back(line, false);
  }

  for (int i = 0; i < argc; ++i) {
    int32_t got = line_length_from(argv[i]);
    int32_t expected = model_line_length(argv[i]);
    FUZZ_CHECK(got == expected, "line_length_from(\"%s\") gives %d, model %d", fuzz::shown(argv[i]).c_str(), got,
               expected);
  }
  return 0;
}

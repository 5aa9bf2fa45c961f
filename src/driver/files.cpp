// Files are opened in binary mode, so that they pass bytes unchanged on every system.
// "-" as the input or output name keeps the standard stream.
#include "driver/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "driver/file_system.h"

namespace {

// /dev/stdout and its like would reach the stand-in for a closed stream, and the data would be lost
// with status 0. Every other spelling (/dev/./stdout, /proc/thread-self/fd/1) reaches the stand-in
// itself, which no other name can.
bool reaches_closed_stream(const DriverRun& run, const char* name) {
  int descriptor = descriptor_named(name);
  if (descriptor < 0) descriptor = standard_descriptor_of(identify_path(name));
  return descriptor >= 0 && descriptor <= 2 && (run.closed_standard_streams & (1u << descriptor)) != 0;
}

int refuse_closed_stream(DriverRun& run, const char* what, const char* name) {
  return fail(run, "Cannot open %s %s: %s\n", what, escaped_name(name).c_str(), system_reason(EBADF));
}

bool builtin_dictionary(const DriverRun& run) { return run.dictionary_name == nullptr; }

// Why fopen failed, as the output's messages say it too.
const char* open_reason() { return system_reason(errno != 0 ? errno : ENOENT); }

}  // namespace

int open_input(DriverRun& run, const char* name) {
  run.input_name = name;
  if (is_standard_name(name)) return kExitOk;
  if (reaches_closed_stream(run, name)) return refuse_closed_stream(run, "input file", name);
  errno = 0;
  run.input = std::fopen(name, "rb");
  if (run.input == nullptr)
    return fail(run, "Cannot open input file %s: %s\n", escaped_name(name).c_str(), open_reason());
  return kExitOk;
}

int open_dictionary(DriverRun& run) {
  if (reaches_closed_stream(run, run.dictionary_name))
    return refuse_closed_stream(run, "word list file", run.dictionary_name);
  errno = 0;
  run.dictionary_file = std::fopen(run.dictionary_name, "rb");
  if (run.dictionary_file == nullptr)
    return fail(run, "Cannot open word list file %s: %s\n", escaped_name(run.dictionary_name).c_str(), open_reason());
  return kExitOk;
}

int check_same_fifo(DriverRun& run, const char* input, const char* output) {
  if (is_standard_name(input) || !same_fifo(identify_path(input), identify_path(output))) return kExitOk;
  return fail(run, "Output file %s is the same file as input file %s.\n", escaped_name(output).c_str(),
              escaped_name(input).c_str());
}

int check_output_name(DriverRun& run, const char* name, const char* what) {
  if (is_standard_name(name) && std::strcmp(what, "output file") == 0) return kExitOk;
  if (reaches_closed_stream(run, name)) return refuse_closed_stream(run, what, name);
  std::string shown = escaped_name(name);
  FileIdentity target = identify_path(name);
  bool data_output = std::strcmp(what, "output file") == 0;
  if (data_output && same_regular_file(target, identify_stream(run.input)))
    return fail(run, "Output file %s is the same file as %s.\n", shown.c_str(), input_label(run).c_str());
  if (!builtin_dictionary(run) && same_regular_file(target, identify_path(run.dictionary_name))) {
    const char* kind = data_output ? "Output file" : "Output dictionary file";
    return fail(run, "%s %s is the same file as word list file %s.\n", kind, shown.c_str(),
                escaped_name(run.dictionary_name).c_str());
  }
  return kExitOk;
}

int check_standard_streams(DriverRun& run) {
  if (run.output == stdout) {
    // Appending to the input would feed the cover text back in for ever; to the dictionary, change
    // it after it was read.
    FileIdentity target = identify_stream(stdout);
    if (same_regular_file(target, identify_stream(run.input)))
      return fail(run, "Standard output is the same file as %s.\n", input_label(run).c_str());
    if (!builtin_dictionary(run) && same_regular_file(target, identify_path(run.dictionary_name)))
      return fail(run, "Standard output is the same file as word list file %s.\n",
                  escaped_name(run.dictionary_name).c_str());
  }
  // Reading the dictionary from standard input's own pipe would use up the data as words.
  if (!builtin_dictionary(run) && run.input == stdin &&
      same_stream(identify_path(run.dictionary_name), identify_stream(stdin)))
    return fail(run, "Word list file %s is the same stream as standard input.\n",
                escaped_name(run.dictionary_name).c_str());
  return kExitOk;
}

// The driver's messages: a failure is kept until the run ends, so that the first one is the one
// printed, and names in messages are escaped by the library, exactly as its own messages escape them.
#include "driver/driver_run.h"

#include <cstdarg>
#include <cstring>

int fail(DriverRun& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length >= 0) {
    text.assign(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  } else {
    // A message that cannot be formatted is still a message: the bare format says what failed.
    text = format;
  }
  va_end(again);
  // The first failure is the one the user must see; later ones follow from it.
  if (run.failure.empty()) run.failure = text;
  return kExitFailure;
}

int fail_with(DriverRun& run, const verbit_error* error) {
  const char* message = error != nullptr ? verbit_error_message(error) : nullptr;
  return fail(run, "%s", message != nullptr ? message : "verbit failed.\n");
}

std::string escaped_name(std::string_view name) {
  size_t length = verbit_escape_name(name.data(), name.size(), nullptr, 0);
  std::string shown(length, '\0');
  verbit_escape_name(name.data(), name.size(), shown.data(), length + 1);
  return shown;
}

const char* system_reason(int error) { return std::strerror(error); }

bool is_standard_name(const char* name) { return std::strcmp(name, "-") == 0; }

std::string input_label(const DriverRun& run) {
  return is_standard_name(run.input_name) ? "standard input" : "input file " + escaped_name(run.input_name);
}

std::string output_label(const DriverRun& run) {
  return is_standard_name(run.output_name) ? "standard output" : "output file " + escaped_name(run.output_name);
}

// Warnings go out at once; a failure message waits in the RunState until the driver prints it.
// Words quoted in messages are escaped first, since they come from files the user did not write.
#include "common/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void warn(RunState& state, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(state.messages, format, args);
  va_end(args);
}

int fail(RunState& state, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  // The first failure is the one the user must see; later ones follow from it.
  if (state.failure.empty()) state.failure = text;
  return kStatusFailure;
}

std::string printable_word(std::string_view word) {
  std::string shown;
  shown.reserve(word.size());
  for (unsigned char byte : word) {
    if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

const char* reason_text(int error) { return std::strerror(error); }

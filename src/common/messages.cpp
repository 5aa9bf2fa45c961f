// Warnings go out at once; a failure message waits in the RunState until the driver prints it.
// Words quoted in messages are escaped first, since they come from files the user did not write.
#include "common/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/unicode_forms.h"
#include "common/utf8_sequence.h"

void warn(RunState& state, const char* format, ...) {
  if (state.message == nullptr) return;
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
    text = format;
  }
  va_end(again);
  state.message(state.message_context, text.c_str());
}

int fail(RunState& state, const char* format, ...) {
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
  if (state.failure.empty()) state.failure = text;
  return kStatusFailure;
}

namespace {

void escape_byte(std::string& shown, unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  shown += escape;
}

void escape_character(std::string& shown, char32_t code) {
  char escape[11];
  std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(code));
  shown += escape;
}

}  // namespace

std::string printable_word(std::string_view word) {
  bool cut = word.size() > kShownWordBytes;
  if (cut) {
    size_t end = kShownWordBytes;
    // Back to the start of a UTF-8 character that the cut would split.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80; ++back) --end;
    if ((static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) end = kShownWordBytes;
    word = word.substr(0, end);
  }
  std::string shown;
  shown.reserve(word.size() + 3);
  for (size_t at = 0; at < word.size();) {
    unsigned char byte = static_cast<unsigned char>(word[at]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) escape_byte(shown, byte);
      else shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    // Well-formed UTF-8 stays as it is, but for the C1 controls U+0080 to U+009F, and for the
    // characters that cannot be seen or look like others (a no-break space, a combining accent, a
    // bidirectional control), which are what makes a word that looks right fail; a byte of 0x80
    // to 0x9F outside a character is a C1 control to an 8-bit terminal.
    char32_t code;
    size_t length = utf8_sequence(reinterpret_cast<const unsigned char*>(word.data()) + at, word.size() - at, code);
    if (length > 0 && code <= 0x9F) {
      escape_byte(shown, byte);
      escape_byte(shown, static_cast<unsigned char>(word[at + 1]));
    } else if (length > 0 && is_escaped_in_messages(code)) {
      escape_character(shown, code);
    } else if (length > 0) {
      shown.append(word.substr(at, length));
    } else if (byte <= 0x9F) {
      escape_byte(shown, byte);
    } else {
      shown += static_cast<char>(byte);
    }
    at += length > 0 ? length : 1;
  }
  if (cut) shown += "...";
  return shown;
}

const char* reason_text(int error) { return std::strerror(error); }

std::string printable_name(std::string_view name) {
  // Pieces short enough never to be cut, each ending between two characters, escape as the whole.
  std::string shown;
  while (!name.empty()) {
    size_t end = name.size() <= kShownWordBytes ? name.size() : kShownWordBytes;
    for (int back = 0; back < 3 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80; ++back)
      --end;
    shown += printable_word(name.substr(0, end));
    name.remove_prefix(end);
  }
  return shown;
}

// The run's messages: warnings and statistics printed as they arise, and the one failure message
// that a failed run hands up to the driver, which prints it.
#pragma once

#include <string>
#include <string_view>

#include "common/run_state.h"

// Hands a warning or a statistics line to the run's message callback.
void warn(RunState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Keeps the failure message for the driver and returns kStatusFailure.
int fail(RunState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A word in a message shows this many of its first bytes at most, then "...".
inline constexpr size_t kShownWordBytes = 256;

// A word as it may be shown on a terminal, cut after its first kShownWordBytes bytes (between two
// characters) and followed by "..." when it is longer. Control bytes become \xHH, so that a hostile
// cover text or dictionary cannot send control sequences to the user's screen: 0x00 to 0x1F, 0x7F,
// a byte 0x80 to 0x9F outside a well-formed UTF-8 character, and both bytes of a UTF-8 C1 control
// (U+0080 to U+009F). Invisible and look-alike UTF-8 characters become \uXXXX (\UXXXXXXXX past
// U+FFFF): the no-break and other spaces, combining and enclosing marks, format characters (the
// bidirectional controls U+202A to U+202E and U+2066 to U+2069, and the zero-width characters
// among them) and the line and paragraph separators. Other UTF-8 characters, and other bytes, are
// shown as they are.
std::string printable_word(std::string_view word);

// A file name as it may be shown on a terminal: escaped as words are, but never cut.
std::string printable_name(std::string_view name);

// The reason of a failed read or write, from its errno.
const char* reason_text(int error);

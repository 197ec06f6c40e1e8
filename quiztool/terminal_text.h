// Text from files and command lines on its way to a terminal. A file name
// or a quiz's text may hold anything; printed as it is, an escape sequence
// in it would move the cursor, retitle the window or hide the message
// around it, and a line break would forge a line of output.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quiztool {

// How a character that must not reach the terminal is shown.
enum class UnsafeShown {
  kQuestionMark,  // "?" for each character
  kEscaped,       // "\x1B", each byte of it in hexadecimal
};

// UTF-8 text made safe for a terminal: control characters (C0, DEL, and C1
// U+0080-U+009F, which some terminals obey as escapes) and bytes that are
// no UTF-8 are shown as `how` says; with `asciiOnly`, every character past
// ASCII is "?" as well. Everything else is kept as it is.
std::string TerminalSafe(std::string_view utf8, UnsafeShown how = UnsafeShown::kQuestionMark,
                         bool asciiOnly = false);

// The first `characters` characters of UTF-8 text (an invalid byte counts
// as one).
std::string_view FirstCharacters(std::string_view utf8, std::size_t characters);

}  // namespace quiztool

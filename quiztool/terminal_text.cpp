// Text for the terminal, shared by the diagnostics, list, path and the
// history's charts.
#include "quiztool/terminal_text.h"

#include <cstdio>

#include "platform/text_convert.h"

namespace quiztool {

namespace {

// Walks UTF-8 text one character at a time, either to replace what a terminal must not receive or
// to find where the first characters end. TerminalSafe tests each decoded character with IsControl
// and leaves the replacement to ShowUnsafe. Both walks advance by at least one byte a step, so
// they end on any input.
bool IsControl(char32_t ch) { return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0); }

void ShowUnsafe(std::string& out, std::string_view bytes, UnsafeShown how) {
  if (how == UnsafeShown::kQuestionMark) {
    out += '?';
    return;
  }
  for (char c : bytes) {
    char hex[8];
    // The cast keeps bytes from 0x80 up from being sign-extended: 0x9B prints as \x9B, four
    // characters and a terminator.
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    out += hex;
  }
}

}  // namespace

std::string TerminalSafe(std::string_view utf8, UnsafeShown how, bool asciiOnly) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    std::size_t length = 1;
    const bool valid = textconv::DecodeUtf8(utf8, i, ch, length);
    if (length == 0) length = 1;
    const std::string_view bytes = utf8.substr(i, length);
    if (!valid || IsControl(ch))
      ShowUnsafe(out, bytes, how);
    else if (asciiOnly && ch >= 0x80)
      out += '?';
    else
      out.append(bytes);
    i += length;
  }
  return out;
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < characters && i < utf8.size(); ++n) {
    char32_t ch = 0;
    std::size_t length = 1;
    textconv::DecodeUtf8(utf8, i, ch, length);
    i += length ? length : 1;
  }
  return utf8.substr(0, i);
}

}  // namespace quiztool

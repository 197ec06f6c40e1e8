// The companion's messages.
#include "quiztool/diagnostics.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/files/dos_files.h"
#include "quiztool/terminal_text.h"

namespace quiztool {

// Turns findings into single lines on the error stream and supplies the wording for them. Error
// and Warning raise their counter and then hand over to Put, which builds the whole line before
// writing and flushing it. The functions after them keep no state: they only return text for
// callers to place in a message.
void Diagnostics::Put(std::string_view file, std::size_t line, std::size_t column,
                      std::string_view prefix, std::string_view message) {
  // The file name and the message may carry what a file or a command line
  // held; either reaches the terminal as plain text, one line a finding.
  std::string text = TerminalSafe(file, UnsafeShown::kEscaped);
  if (line) {
    text += ':' + std::to_string(line);
    if (column) text += ':' + std::to_string(column);
  }
  text += ": ";
  text += prefix;
  text += TerminalSafe(message, UnsafeShown::kEscaped);
  text += '\n';
  err_ << text << std::flush;
}

void Diagnostics::Error(std::string_view file, std::size_t line, std::size_t column,
                        std::string_view message) {
  ++errors_;
  Put(file, line, column, "", message);
}

void Diagnostics::Warning(std::string_view file, std::size_t line, std::size_t column,
                          std::string_view message) {
  ++warnings_;
  Put(file, line, column, "warning: ", message);
}

std::string DescribeFileCode(int code) {
  switch (code) {
    case dos::kFileNotFound: return "no such file";
    case dos::kPathNotFound: return "no such directory";
    case dos::kAccessDenied: return "permission denied";
    case dos::kFileExists: return "the file exists (--force replaces it)";
    case dos::kSharingViolation: return "another program is changing it (it is locked)";
    case dos::kDiskReadError: return "read error";
    case dos::kDiskWriteError: return "write error (is the disk full?)";
    default: return "file error " + std::to_string(code);
  }
}

std::string DescribeCharacter(char32_t codePoint, bool invalidUtf8) {
  // Room enough for the longest result: "U+", eight hex digits and the closing null make 11.
  char hex[16];
  if (invalidUtf8) {
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(codePoint));
    return std::string("byte ") + hex;
  }
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codePoint));
  std::string shown = "'";
  // Control characters (below 0x20, 0x7F, and 0x80 to 0x9F) are not shown themselves: the opening
  // quote is taken off again, and the empty string selects the bare code, so a line feed gives
  // U+000A.
  if (codePoint >= 0x20 && codePoint != 0x7F && !(codePoint >= 0x80 && codePoint < 0xA0))
    cp437::AppendUtf8(shown, codePoint);
  else
    shown.pop_back();
  if (shown.empty()) return hex;
  return shown + "' (" + hex + ")";
}

std::string WithThousands(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 32767 gets one at i
    // = 2, with three left. Testing i first keeps 123 from starting with a comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

}  // namespace quiztool

// Text, TSV and JSON for the reporting commands.
#include "quiztool/report_format.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <map>

namespace quiztool {

// Turns values into the text of the report forms and adds the option that picks a form. TsvField
// and JsonString each take one text and return a new string, without sharing state. JsonString
// walks the bytes and asks SequenceAt about each one from 0x80 up, so malformed input still yields
// well-formed UTF-8. Fraction prints the numbers for both forms.
CLI::Option* AddFormatOption(CLI::App& command, ReportFormat& format) {
  static const std::map<std::string, ReportFormat> kForms = {
      {"text", ReportFormat::kText}, {"tsv", ReportFormat::kTsv}, {"json", ReportFormat::kJson}};
  return command
      .add_option("--format", format, "text (default), tsv for spreadsheets, json for scripts")
      ->transform(CLI::CheckedTransformer(kForms, CLI::ignore_case))
      ->option_text("text|tsv|json");
}

std::string TsvField(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

namespace {

// The length of the UTF-8 sequence at `at`, 0 when it is none.
std::size_t SequenceAt(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(at);
  // 0xC0 and 0xC1 get length 0, since they could only start overlong forms. Bytes from 0xF5 up
  // fall into the three-byte arm, so the next line has to refuse them.
  std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((b(at + i) & 0xC0) != 0x80) return 0;
  if (length == 3 && ((c == 0xE0 && b(at + 1) < 0xA0) || (c == 0xED && b(at + 1) >= 0xA0)))
    return 0;  // overlong, or a surrogate
  if (length == 4 && ((c == 0xF0 && b(at + 1) < 0x90) || (c == 0xF4 && b(at + 1) >= 0x90)))
    return 0;
  return length;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '"') out += "\\\"";
      else if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (c == '\r') out += "\\r";
      else if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t length = SequenceAt(utf8, i);
    if (length == 0) {
      // Only one byte is skipped, so the bytes after it are judged afresh: E2 82 41 gives two
      // U+FFFD and then "A".
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    } else {
      out.append(utf8.substr(i, length));
      i += length;
    }
  }
  return out + "\"";
}

std::string Fraction(double value) {
  char text[32];
  // Four decimals are always printed, so the stripping below stops at the point at the latest: 0.5
  // goes from "0.5000" to "0.5", and 10 from "10.0000" through "10." to "10".
  std::snprintf(text, sizeof text, "%.4f", std::round(value * 10000) / 10000);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

}  // namespace quiztool

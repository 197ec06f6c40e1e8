// The forms the reporting commands (history, missed --list, due) print in:
// text for a person, TSV for spreadsheets (a heading line, then a line a
// row, fields separated by TABs; no field holds a TAB or a line break),
// JSON for scripts (one object; texts as JSON strings, bytes that are no
// UTF-8 as U+FFFD). The fields are in veltrix-quiz(5).
#pragma once
#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quiztool {

enum class ReportFormat { kText, kTsv, kJson };

// Adds --format text|tsv|json to a command.
CLI::Option* AddFormatOption(CLI::App& command, ReportFormat& format);

// A UTF-8 text as a TSV field: TAB, CR and LF as blanks.
std::string TsvField(std::string_view utf8);
// A UTF-8 text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);
// A fraction 0..1 as JSON and TSV print it: "0.8571", at most 4 decimals.
std::string Fraction(double value);

}  // namespace quiztool

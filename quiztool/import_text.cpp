// Word-list fields to quiz text.
#include "quiztool/import_text.h"

#include <cstdio>
#include <vector>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

// The first line break, TAB or control character, reported; true when
// there is none.
bool CheckControls(std::string_view file, const SourceField& field, std::string_view what,
                   Diagnostics& diagnostics) {
  // Stops at the first one found, so a field with many control characters gives a single message.
  for (std::size_t i = 0; i < field.text.size(); ++i) {
    const auto c = static_cast<unsigned char>(field.text[i]);
    // Bytes from 0x80 up pass, as they belong to UTF-8 characters and are checked by the
    // conversion.
    if (c >= 0x20 && c != 0x7F) continue;
    std::size_t line, column;
    field.PlaceOf(i, line, column);
    std::string message;
    if (c == '\n' || c == '\r') {
      message = "a line break in the " + std::string(what) +
                " (a quiz holds each question and answer on one line)";
    } else if (c == '\t') {
      message = "a TAB in the " + std::string(what);
    } else {
      // Sixteen bytes are ample: the escape character, for example, gives "U+001B", six characters
      // and the closing zero.
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", c);
      message = "control character " + std::string(code) + " in the " + std::string(what);
    }
    diagnostics.Error(file, line, column, message);
    return false;
  }
  return true;
}

// Appends the converted text to out and returns false if anything was reported. It goes on after a
// problem so that the field's other problems are reported in the same run, which means that out
// may hold incomplete text on failure.
bool Convert(std::string_view file, const SourceField& field, std::string_view what,
             char replacement, std::string& out, Diagnostics& diagnostics) {
  // Most fields are printable ASCII, which goes across as it is.
  bool control = false, ascii = true;
  for (char c : field.text) {
    const auto b = static_cast<unsigned char>(c);
    control |= b < 0x20 || b == 0x7F;
    ascii &= b < 0x80;
  }
  if (!control && ascii) {
    out += field.text;
    return true;
  }
  // A control character fails the field but does not end the work: characters without a form are
  // still looked for below.
  bool ok = !control || CheckControls(file, field, what, diagnostics);
  std::vector<textconv::Unmappable> problems;
  const std::string_view text = field.text;
  // Segments are converted one by one because each has its own place in the source. A segment ends
  // where the next begins: with a text of 10 bytes and offsets 0 and 6, the parts are bytes 0 to 5
  // and 6 to 9.
  for (std::size_t k = 0; k < field.segments.size(); ++k) {
    const SourceField::Segment& s = field.segments[k];
    const std::size_t end = k + 1 < field.segments.size() ? field.segments[k + 1].offset : text.size();
    problems.clear();
    const std::size_t segmentColumn = field.ColumnOf(s);
    textconv::Utf8ToCp437(text.substr(s.offset, end - s.offset), out, problems, segmentColumn,
                          replacement);
    for (const textconv::Unmappable& p : problems) {
      if (replacement && !p.invalidUtf8) continue;
      ok = false;
      // A segment column of 0 means that the column is not known, and the message then carries 0
      // as well.
      const std::size_t column = segmentColumn ? p.column : 0;
      diagnostics.Error(file, s.line, column,
                        p.invalidUtf8
                            ? DescribeCharacter(p.codePoint, true) + " is not UTF-8 text (save the list as UTF-8)"
                            : DescribeCharacter(p.codePoint) + " has no code page 437 form");
    }
  }
  return ok;
}

}  // namespace

bool ConvertField(std::string_view file, const SourceField& field, std::string_view what,
                  char replacement, std::string& out, Diagnostics& diagnostics) {
  // The caller's string may already hold text, so only what this call adds is measured. The length
  // is that of the result: "é" counts as one byte, not the two it has in UTF-8.
  const std::size_t start = out.size();
  bool ok = Convert(file, field, what, replacement, out, diagnostics);
  const std::size_t length = out.size() - start;
  if (length > kMaxText) {
    diagnostics.Error(file, field.line(), field.column(),
                      "the " + std::string(what) + " is " + std::to_string(length) +
                          " bytes long; a quiz holds at most " + std::to_string(kMaxText));
    ok = false;
  }
  return ok;
}

bool ConvertDescription(std::string_view file, const SourceField& field, char replacement,
                        std::string& out, Diagnostics& diagnostics) {
  const std::size_t start = out.size();
  const bool ok = Convert(file, field, "description", replacement, out, diagnostics);
  const std::size_t length = out.size() - start;
  // Unlike a question or an answer, a description that is too long is no error. It is cut with a
  // warning, and the return value does not change.
  if (length > kMaxDescription) {
    diagnostics.Warning(file, field.line(), field.column(),
                        "the description is " + std::to_string(length) +
                            " characters long; it is cut to its first " +
                            std::to_string(kMaxDescription) + ", as the program keeps it");
    // With one byte for each character, the cut cannot split one. Text that was in the string
    // before the call is kept.
    out.resize(start + kMaxDescription);
  }
  return ok;
}

}  // namespace quiztool

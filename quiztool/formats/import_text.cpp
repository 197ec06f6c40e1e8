// Word-list fields to quiz text.
#include "quiztool/formats/import_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

// The first line break, TAB or control character, reported; true when
// there is none.
bool CheckControls(std::string_view file, const SourceField& field, std::string_view what,
                   Diagnostics& diagnostics) {
  // Stops at the first one, so a field full of control characters gives one error, not many.
  for (std::size_t i = 0; i < field.text.size(); ++i) {
    // Made unsigned so that UTF-8 bytes from 0x80 up do not turn negative where char is signed and
    // pass for control characters.
    const auto c = static_cast<unsigned char>(field.text[i]);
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
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", c);
      message = "control character " + std::string(code) + " in the " + std::string(what);
    }
    diagnostics.Error(file, line, column, message);
    return false;
  }
  return true;
}

// Appends the converted field to `out` and reports what cannot be converted. Text may have been
// added even when it gives false. Without a `typography`, or with a strict one, typographic
// characters are treated like any others.
bool Convert(std::string_view file, const SourceField& field, std::string_view what,
             char replacement, Typography* typography, std::string& out,
             Diagnostics& diagnostics) {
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
  // A control character does not end the work: the conversion goes on, so the field's other
  // problems are reported in the same run.
  bool ok = !control || CheckControls(file, field, what, diagnostics);
  std::vector<textconv::Unmappable> problems;
  const std::string_view text = field.text;
  for (std::size_t k = 0; k < field.segments.size(); ++k) {
    const SourceField::Segment& s = field.segments[k];
    // A segment reaches to the next one's offset, the last to the end of the text: offsets 0 and 5
    // in 12 bytes give 0-5 and 5-12.
    const std::size_t end = k + 1 < field.segments.size() ? field.segments[k + 1].offset : text.size();
    // Emptied for each segment, as the problems are reported with that segment's line.
    problems.clear();
    const std::size_t segmentColumn = field.ColumnOf(s);
    const std::string_view run = text.substr(s.offset, end - s.offset);
    if (typography && !typography->strict) {
      // The run in pieces between typographic characters, each converted
      // from its own column; the characters go in as their plain forms.
      std::size_t from = 0, column = segmentColumn;
      // Only U+00A0 (C2), U+1680 (E1), U+2000-U+2212 (E2) and U+3000
      // (E3) begin with these bytes; accented letters (C3...) do not, and
      // the search for them runs at memchr's speed.
      const auto next = [&run](std::size_t at) {
        // Each search covers only the bytes before the nearest find so far, so the earliest lead
        // byte wins: with C2 at 9 and E2 at 4, the result is 4. The end of the run means none is
        // left.
        std::size_t found = run.size();
        for (const unsigned char lead : {0xC2, 0xE1, 0xE2, 0xE3}) {
          const void* p = std::memchr(run.data() + at, lead, found - at);
          if (p) found = static_cast<std::size_t>(static_cast<const char*>(p) - run.data());
        }
        return found;
      };
      for (std::size_t i = next(0); i < run.size(); i = next(i + 1)) {
        char32_t cp;
        std::size_t length;
        if (!textconv::DecodeUtf8(run, i, cp, length)) continue;
        const char* plain = PlainForm(cp);
        // A lead byte alone proves nothing: the pound sign also begins with C2. Such a character
        // stays in the piece and is converted with it.
        if (!plain) continue;
        const std::string_view piece = run.substr(from, i - from);
        textconv::Utf8ToCp437(piece, out, problems, column, replacement);
        // Counts characters, not bytes, plus one for the typographic character itself: from column
        // 5, the piece "ab" and a quote make the next piece start at 8. A column of 0 means none
        // is known and stays 0.
        if (column) column += textconv::CountCharacters(piece) + 1;
        out += plain;
        ++typography->plain;
        from = i + length;
        // The loop's step searches from i + 1, which is then just past the replaced character.
        i = from - 1;
      }
      textconv::Utf8ToCp437(run.substr(from), out, problems, column, replacement);
    } else {
      textconv::Utf8ToCp437(run, out, problems, segmentColumn, replacement);
    }
    for (const textconv::Unmappable& p : problems) {
      // A replacement settles a character without a form, but bytes that are no UTF-8 remain an
      // error.
      if (replacement && !p.invalidUtf8) continue;
      ok = false;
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

// A character added here is found by Convert only if its UTF-8 begins with one of the lead bytes
// searched for there; U+02BC, for one, begins with CA and would be missed.
const char* PlainForm(char32_t c) {
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
      return "\"";
    case 0x2026:
      return "...";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
      return "-";
    case 0x2022:
      return "*";
    case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
      return " ";
    default:
      // U+2000 to U+200A are blanks of various widths; U+200B, which has no width, is left out and
      // gives nullptr.
      return c >= 0x2000 && c <= 0x200A ? " " : nullptr;
  }
}

bool ConvertField(std::string_view file, const SourceField& field, std::string_view what,
                  char replacement, std::string& out, Diagnostics& diagnostics) {
  Typography strict;
  // Strict makes Convert leave typographic characters alone, so the count in this local object
  // stays 0 and can be dropped.
  strict.strict = true;
  return ConvertField(file, field, what, replacement, strict, out, diagnostics);
}

bool ConvertField(std::string_view file, const SourceField& field, std::string_view what,
                  char replacement, Typography& typography, std::string& out,
                  Diagnostics& diagnostics) {
  const std::size_t start = out.size();
  bool ok = Convert(file, field, what, replacement, &typography, out, diagnostics);
  // Measured after the conversion and without what `out` held before: an ellipsis put in as "..."
  // counts 3, a curly quote 1 rather than its 3 bytes of UTF-8.
  const std::size_t length = out.size() - start;
  if (length > kMaxText) {
    diagnostics.Error(file, field.line(), field.column(),
                      "the " + std::string(what) + " is " + std::to_string(length) +
                          " bytes long; a quiz holds at most " + std::to_string(kMaxText));
    ok = false;
  }
  return ok;
}

// Unlike a question or an answer, too long a description is no error: the result still tells only
// whether the conversion went well.
bool ConvertDescription(std::string_view file, const SourceField& field, char replacement,
                        std::string& out, Diagnostics& diagnostics, Typography* typography) {
  const std::size_t start = out.size();
  const bool ok = Convert(file, field, "description", replacement, typography, out, diagnostics);
  const std::size_t length = out.size() - start;
  if (length > kMaxDescription) {
    diagnostics.Warning(file, field.line(), field.column(),
                        "the description is " + std::to_string(length) +
                            " characters long; it is cut to its first " +
                            std::to_string(kMaxDescription) + ", as the program keeps it");
    // Code page 437 has one byte for each character, so the cut cannot split one, as it could in
    // UTF-8.
    out.resize(start + kMaxDescription);
  }
  return ok;
}

}  // namespace quiztool

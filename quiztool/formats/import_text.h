// Turning a UTF-8 field of a word list into quiz text (code page 437),
// with the messages of every problem. Shared by import and fix.
#pragma once
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {

// Converts a question or an answer (`what` names it in messages) and
// appends it to `out`. Errors, each at its line and column of `file`: a
// line break, a TAB or another control character; each character without a
// code page 437 form (unless `replacement` is not 0, which then stands in
// for it); bytes that are no UTF-8; more than 255 bytes in the end. Gives
// true when there was no error.
bool ConvertField(std::string_view file, const SourceField& field, std::string_view what,
                  char replacement, std::string& out, Diagnostics& diagnostics);

// Typographic punctuation without a code page 437 form that word
// processors put in (curly quotes, dashes, the ellipsis, Unicode blanks,
// the bullet), which import takes in its plain form unless --strict.
struct Typography {
  bool strict = false;  // each one is an error, as any character without a form
  long plain = 0;       // how many were put in their plain forms
};

// The same, taking typographic punctuation in its plain form (counted in
// `typography`) unless it is strict.
bool ConvertField(std::string_view file, const SourceField& field, std::string_view what,
                  char replacement, Typography& typography, std::string& out,
                  Diagnostics& diagnostics);

// The plain form of a typographic character ("'" for U+2019), or nullptr.
const char* PlainForm(char32_t codePoint);

// The same for a description, which the program keeps to 40 characters:
// a longer one is cut, with a warning.
bool ConvertDescription(std::string_view file, const SourceField& field, char replacement,
                        std::string& out, Diagnostics& diagnostics,
                        Typography* typography = nullptr);

}  // namespace quiztool

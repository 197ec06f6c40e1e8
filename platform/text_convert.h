// Text between UTF-8, as files from other programs hold it, and code page
// 437, as the quiz files do. Used by the command-line companion; the key
// decoder composes typed accents with the same table (platform/cp437.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textconv {

// A character that has no code page 437 form, or a byte run that is no
// UTF-8, found while converting.
struct Unmappable {
  std::size_t column = 0;    // 1-based, in characters of the line
  char32_t codePoint = 0;    // the character; for bad UTF-8, the first byte
  bool invalidUtf8 = false;  // the bytes at `column` form no UTF-8 character
};

// Converts UTF-8 text to code page 437, appending to `out`. A letter
// followed by a combining mark becomes its accented letter where code page
// 437 has one (e + U+0301 is e acute); every other character is mapped on
// its own, and one that the PC shows only as the symbol of a control code
// (the pilcrow, 0x14) has no form. `firstColumn` is the column of the
// text's first character in its line, so that what is reported names the
// place in the line. Each character without a form is appended to
// `problems`, and `replacement` (when not 0) is put in its place; bytes
// that are no UTF-8 are always reported. Gives true when nothing was reported.
bool Utf8ToCp437(std::string_view utf8, std::string& out, std::vector<Unmappable>& problems,
                 std::size_t firstColumn = 1, char replacement = 0);

// Converts code page 437 text to UTF-8, appending to `out`. Bytes below
// 0x80 are ASCII, control codes included (they are data, not the PC's
// symbol glyphs); 0x7F is the house glyph and 0x80-0xFF the PC's letters
// and signs, so that converting back gives the same bytes.
void Cp437ToUtf8(std::string_view cp437Text, std::string& out);

// Decodes the UTF-8 character at `text[i]`: its code point and length in
// bytes, or false (with `length` 1) for a byte that starts no valid
// character (overlong forms and surrogates included).
bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint, std::size_t& length);

// The number of characters in UTF-8 text (an invalid byte counts as one).
std::size_t CountCharacters(std::string_view utf8);

}  // namespace textconv

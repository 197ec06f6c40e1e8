// What each code page 437 byte is shown as on a terminal whose locale is
// not UTF-8 (ISO-8859-1, say): its own character where the locale's
// character set has it, else a line of the terminal's alternate character
// set for the box-drawing and block glyphs, else '?'.
#pragma once
#include <cstdint>

namespace terminal {

struct LocaleGlyph {
  char32_t ch;      // the character to write (Unicode), when acs is 0
  char acs;         // else the alternate character set's letter ('q' a line)
};

// SHOWABLE tells whether the locale's character set has a character.
LocaleGlyph ChooseLocaleGlyph(std::uint8_t byte, bool (*showable)(char32_t));

// The alternate character set's letter that draws a Unicode character
// (box lines single or double as the single line, blocks, arrows, the
// bullet, <= >= pi), or 0 when it has none.
char AcsLetterOf(char32_t ch);

}  // namespace terminal

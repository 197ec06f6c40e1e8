// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once
#include <cstdint>
#include <string>

namespace cp437 {

// The glyph a PC shows for the byte; 0x00 is a blank, 0x01-0x1F and 0x7F are
// the PC's symbol glyphs.
char32_t ToUnicode(std::uint8_t byte);

// The byte for a Unicode character, or -1 when code page 437 has none.
// ASCII maps to itself, including the control codes.
int FromUnicode(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);
// The same bytes into out[0..4): how many (a surrogate or a value past
// U+10FFFF is written as U+FFFD).
int EncodeUtf8(char32_t ch, char* out);

// True for the combining marks that follow a letter in decomposed text
// (U+0300-U+036F, the combining diacritical marks).
bool IsCombiningMark(char32_t ch);

// The code page 437 byte for a base letter followed by a combining mark
// (e + U+0301 is 0x82, e acute), or -1 when code page 437 has no such
// letter. Text pasted from systems that store accents decomposed needs
// this before the byte-by-byte mapping.
int Compose(char32_t base, char32_t mark);

}  // namespace cp437

// What the code page 437 glyphs become on a terminal of an 8-bit character
// set: the character where the set has it, a line of the alternate
// character set for boxes, '?' for the rest.
#include "platform/terminal/locale_glyphs.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

using terminal::ChooseLocaleGlyph;
using terminal::LocaleGlyph;

bool Latin1(char32_t ch) { return ch >= 0x20 && ch < 0x100 && !(ch >= 0x7F && ch < 0xA0); }
bool Everything(char32_t) { return true; }

TEST(LocaleGlyphs, Latin1Terminal) {
  struct Case {
    int byte;
    char32_t ch;  // the character written, when acs is 0
    char acs;
  };
  const Case cases[] = {
      {'A', U'A', 0},      {0x82, U'é', 0},    {0x87, U'ç', 0},    {0xE1, U'ß', 0},
      {0x9C, U'£', 0},     {0xF8, U'°', 0},    {0xF1, U'±', 0},    {0x14, U'¶', 0},
      {0xC4, 0, 'q'},      {0xCD, 0, 'q'},     {0xB3, 0, 'x'},     {0xBA, 0, 'x'},
      {0xDA, 0, 'l'},      {0xC9, 0, 'l'},     {0xBF, 0, 'k'},     {0xBB, 0, 'k'},
      {0xC0, 0, 'm'},      {0xC8, 0, 'm'},     {0xD9, 0, 'j'},     {0xBC, 0, 'j'},
      {0xC3, 0, 't'},      {0xCC, 0, 't'},     {0xB4, 0, 'u'},     {0xB9, 0, 'u'},
      {0xC2, 0, 'w'},      {0xCB, 0, 'w'},     {0xC1, 0, 'v'},     {0xCA, 0, 'v'},
      {0xC5, 0, 'n'},      {0xCE, 0, 'n'},     {0xD8, 0, 'n'},     {0xB0, 0, 'a'},
      {0xB1, 0, 'a'},      {0xB2, 0, 'h'},     {0xDB, 0, '0'},     {0x10, 0, '+'},
      {0x1E, 0, '-'},      {0x18, 0, '-'},     {0x19, 0, '.'},     {0xE3, 0, '{'},
      {0xF3, 0, 'y'},      {0x01, U'?', 0},    {0xE0, U'?', 0},    {0xFE, U'?', 0},
      {0xDF, U'?', 0},     {0x7F, U'?', 0},
  };
  for (const Case& c : cases) {
    const LocaleGlyph g = ChooseLocaleGlyph(static_cast<std::uint8_t>(c.byte), Latin1);
    EXPECT_EQ(g.acs, c.acs) << "byte 0x" << std::hex << c.byte;
    if (c.acs == 0) {
      EXPECT_EQ(g.ch, c.ch) << "byte 0x" << std::hex << c.byte;
    }
  }
  // Whatever the byte: a character the set has, a line, or '?'.
  for (int b = 0; b < 256; ++b) {
    const LocaleGlyph g = ChooseLocaleGlyph(static_cast<std::uint8_t>(b), Latin1);
    EXPECT_TRUE(g.acs != 0 || Latin1(g.ch)) << "byte 0x" << std::hex << b;
  }
}

// A set that has every character keeps every glyph as it is.
TEST(LocaleGlyphs, ACompleteSetKeepsEveryGlyph) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const LocaleGlyph g = ChooseLocaleGlyph(byte, Everything);
    EXPECT_EQ(g.acs, 0) << b;
    EXPECT_EQ(g.ch, cp437::ToUnicode(byte)) << b;
  }
}

}  // namespace

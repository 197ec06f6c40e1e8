// Code page 437 against Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, ChosenRows) {
  struct Row {
    int byte;
    char32_t ch;
  };
  const Row rows[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x10, U'\u25BA'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0x85, U'\u00E0'}, {0x87, U'\u00E7'},
      {0x88, U'\u00EA'}, {0x8A, U'\u00E8'}, {0x93, U'\u00F4'}, {0x9E, U'\u20A7'},
      {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'},
      {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(cp437::ToUnicode(static_cast<std::uint8_t>(r.byte)), r.ch)
        << "byte 0x" << std::hex << r.byte;
  }
}

TEST(Cp437, EveryGlyphIsDistinctAndMapsBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t ch = cp437::ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(ch).second) << "byte 0x" << std::hex << b << " repeats";
    // ASCII glyphs come back as themselves: 0x01-0x1F keep their control
    // meaning, and the symbols come back from their own code points.
    EXPECT_EQ(cp437::FromUnicode(ch), b) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, FromUnicode) {
  struct Row {
    char32_t ch;
    int byte;
  };
  const Row rows[] = {
      {U'\r', 13},       {U'\x1b', 27},     {U'\x7f', 127},    {U'a', 'a'},
      {U'\u00E9', 0x82}, {U'\u00E0', 0x85}, {U'\u00E7', 0x87}, {U'\u00F4', 0x93},
      {U'\u263A', 0x01}, {U'\u00A7', 0x15}, {U'\u03B2', 0xE1}, {U'\u03BC', 0xE6},
      {U'\u20AC', -1},   {U'\u65E5', -1},   {U'\U0001F600', -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(cp437::FromUnicode(r.ch), r.byte) << "U+" << std::hex << std::uint32_t(r.ch);
}

TEST(Cp437, AppendUtf8) {
  struct Row {
    char32_t ch;
    std::string bytes;
  };
  const Row rows[] = {
      {U'A', "A"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u2500', "\xE2\x94\x80"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {char32_t(0xD800), "\xEF\xBF\xBD"},    // a lone surrogate becomes U+FFFD
      {char32_t(0x110000), "\xEF\xBF\xBD"},
  };
  for (const Row& r : rows) {
    std::string out = "x";
    cp437::AppendUtf8(out, r.ch);
    EXPECT_EQ(out, "x" + r.bytes) << "U+" << std::hex << std::uint32_t(r.ch);
  }
}

}  // namespace

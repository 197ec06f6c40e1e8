// Code page 437 against Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the conversion between code page bytes and Unicode in both directions, the UTF-8 encoder,
// and the joining of a letter with a separate accent. The tests call pure functions and share no
// state. A result of -1 stands for a character without a byte, which is why bytes are compared as
// int: 0xFF stays a valid answer.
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

// The insertion into the set fails on a repeated glyph. The loop starts at 1 because byte 0 shows
// as a blank, the same glyph as 0x20, and could not map back to itself.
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

// This direction is many to one. Greek beta and mu share the bytes of the sharp s and the micro
// sign, so converting such a byte back gives a different code point. Control characters keep their
// own values, while the smiling face, the glyph of byte 1, also gives 1.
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
  // The rows cover lengths of one to four bytes. The last value is one past the highest code
  // point, 0x10FFFF, and gets the replacement character just as the surrogate does.
  const Row rows[] = {
      {U'A', "A"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u2500', "\xE2\x94\x80"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {char32_t(0xD800), "\xEF\xBF\xBD"},    // a lone surrogate becomes U+FFFD
      {char32_t(0x110000), "\xEF\xBF\xBD"},
  };
  for (const Row& r : rows) {
    // Starting from "x" shows that the encoder adds to the string and does not overwrite it.
    std::string out = "x";
    cp437::AppendUtf8(out, r.ch);
    EXPECT_EQ(out, "x" + r.bytes) << "U+" << std::hex << std::uint32_t(r.ch);
  }
}

}  // namespace

namespace {

// Each letter composed from its decomposed form is the byte whose glyph is
// the precomposed letter, so composing never disagrees with the table.
TEST(Cp437Compose, EveryAccentedLetterFromItsDecomposedForm) {
  struct Row {
    char32_t base, mark, precomposed;
  };
  const Row rows[] = {
      {U'e', 0x0301, U'\u00E9'}, {U'e', 0x0300, U'\u00E8'}, {U'e', 0x0302, U'\u00EA'},
      {U'e', 0x0308, U'\u00EB'}, {U'a', 0x0300, U'\u00E0'}, {U'a', 0x0302, U'\u00E2'},
      {U'a', 0x0308, U'\u00E4'}, {U'a', 0x030A, U'\u00E5'}, {U'c', 0x0327, U'\u00E7'},
      {U'n', 0x0303, U'\u00F1'}, {U'o', 0x0308, U'\u00F6'}, {U'o', 0x0302, U'\u00F4'},
      {U'u', 0x0308, U'\u00FC'}, {U'u', 0x0300, U'\u00F9'}, {U'u', 0x0302, U'\u00FB'},
      {U'i', 0x0308, U'\u00EF'}, {U'i', 0x0302, U'\u00EE'}, {U'i', 0x0300, U'\u00EC'},
      {U'E', 0x0301, U'\u00C9'}, {U'A', 0x0308, U'\u00C4'}, {U'A', 0x030A, U'\u00C5'},
      {U'C', 0x0327, U'\u00C7'}, {U'N', 0x0303, U'\u00D1'}, {U'O', 0x0308, U'\u00D6'},
      {U'U', 0x0308, U'\u00DC'}, {U'a', 0x0301, U'\u00E1'}, {U'i', 0x0301, U'\u00ED'},
      {U'o', 0x0301, U'\u00F3'}, {U'u', 0x0301, U'\u00FA'}, {U'y', 0x0308, U'\u00FF'},
      {U'o', 0x0300, U'\u00F2'},
  };
  for (const Row& r : rows) {
    // The expected byte comes from the other conversion, not from a second table. For e with the
    // acute mark, both sides give 0x82.
    EXPECT_EQ(cp437::Compose(r.base, r.mark), cp437::FromUnicode(r.precomposed))
        << "U+" << std::hex << static_cast<unsigned>(r.base) << " U+"
        << static_cast<unsigned>(r.mark);
    EXPECT_TRUE(cp437::IsCombiningMark(r.mark));
  }
}

// A letter and a mark that are both valid still give -1 when the page has no such letter; the
// caller gets no unaccented substitute. The digit shows that a base which takes no accent is
// handled the same way.
TEST(Cp437Compose, LettersTheCodePageLacksDoNotCompose) {
  EXPECT_EQ(cp437::Compose(U'E', 0x0300), -1);  // E grave
  EXPECT_EQ(cp437::Compose(U'l', 0x0301), -1);  // l acute
  EXPECT_EQ(cp437::Compose(U'e', 0x0304), -1);  // e macron
  EXPECT_EQ(cp437::Compose(U'1', 0x0301), -1);
  EXPECT_FALSE(cp437::IsCombiningMark(U'e'));
  // The combining marks block ends at 0x036F, so this is the first value past it.
  EXPECT_FALSE(cp437::IsCombiningMark(0x0370));
}

}  // namespace

// Unicode text as a UTF-8 quiz holds it: scalar values, the normal form the
// quiz compares and counts in (NFC), case folding, and the cells a
// character takes on the screen. utf8proc does the Unicode work; this file
// only fits it to the program's fixed buffers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace unicode {

constexpr char32_t kReplacement = 0xFFFD;  // what a byte that is no UTF-8 shows as

// The scalar value at text[i], moving i past it; a byte that starts no valid
// character (overlong forms and surrogates included) gives U+FFFD and moves
// one byte on. ASCII and the two-byte characters (Latin, Greek, Cyrillic,
// Hebrew, Arabic...) are decoded here, inline: a UTF-8 quiz's text goes
// through this once for every character shown.
char32_t NextLong(std::string_view text, std::size_t& i);
inline char32_t Next(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size()) {
    const auto c = static_cast<unsigned char>(text[i + 1]);
    if ((c & 0xC0) == 0x80) {
      i += 2;
      return static_cast<char32_t>(((b & 0x1F) << 6) | (c & 0x3F));
    }
  }
  return NextLong(text, i);
}

// True when every byte is part of a valid UTF-8 character.
bool IsValid(std::string_view text);

// NFC of `text`, each byte that is no UTF-8 first read as U+FFFD, cut after
// `characters` scalar values, into out[0..capacity): the bytes written. A
// capacity of 4 * characters always holds the whole cut text.
std::size_t NormalizeInto(std::string_view text, char* out, std::size_t capacity,
                          std::size_t characters);
std::string Normalize(std::string_view text);
// Whether the text is valid UTF-8 that NFC leaves as it is, as far as a
// quick look tells (false may still be NFC).
bool IsNfc(std::string_view text);
// NFC with Unicode case folding (Я = я, Σ = σ = ς, ß = ss): texts that
// differ only in case fold to the same.
std::string FoldCase(std::string_view text);

// Whether two texts are the same without regard to case (Unicode case
// folding) and to canonical equivalence: compared as the decomposed forms
// of their case folds, without a copy on the heap.
bool SameFolded(std::string_view a, std::string_view b);

// The number of scalar values (an invalid byte counts as one).
std::size_t Characters(std::string_view text);
// The bytes of the first `characters` scalar values of valid UTF-8.
std::size_t PrefixBytes(std::string_view text, std::size_t characters);

// Cells on the screen: 2 for East Asian wide and full-width characters, 0 for
// a mark that goes on the character before it (combining marks, zero-width
// joiners), 1 for any other (control codes too, which show as glyphs).
int Cells(char32_t ch);

// How the console shows a character: as its code page 437 byte when the
// code page has it as a letter or sign (0x20 and up: not as the glyph of a
// control code), else in `cells` cells of its own. One look for both.
struct Shown {
  int byte;   // 0x20-0xFF, or -1
  int cells;  // when byte is -1
};

namespace detail {
// What utf8proc said of the characters met last, by the low bits of their
// code points: a quiz's text repeats the few dozen letters of its script,
// and each is asked about every time it is read or shown.
struct Known {
  char32_t ch = 0xFFFFFFFF;
  std::int8_t cells = 0;
  bool staysInNfc = false;
  std::int16_t byte = -1;  // its code page 437 letter or sign
};
extern Known known[512];
const Known& Learn(char32_t ch);
inline const Known& Look(char32_t ch) {
  const Known& k = known[ch & 511];
  return k.ch == ch ? k : Learn(ch);
}
}  // namespace detail

// Whether NFC leaves the character as it is wherever it stands: valid
// text of such characters alone is in NFC.
inline bool StaysInNfc(char32_t ch) { return ch < 0x300 || detail::Look(ch).staysInNfc; }

inline Shown HowShown(char32_t ch) {
  if (ch < 0x80) return {static_cast<int>(ch), 1};
  const detail::Known& k = detail::Look(ch);
  return {k.byte, k.cells};
}

}  // namespace unicode

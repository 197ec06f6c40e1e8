// Code page 437 and its Unicode equivalents.
#include "platform/cp437.h"

#include <array>

namespace cp437 {
namespace {

// What a PC's video adapter shows for each byte. 0x00 is shown as a blank;
// the control codes 0x01-0x1F and 0x7F have the adapter's symbol glyphs.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x0F
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    // 0x10-0x1F
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 0x20-0x7E are ASCII
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',  // 0x7F: the house glyph, not DEL
    // 0x80-0x8F
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90-0x9F
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0-0xAF
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0-0xBF: shades and box drawing
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0-0xCF
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0-0xDF: box drawing and blocks
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0-0xEF: Greek and mathematics
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0-0xFF
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0',
    U'\u00A0',  // 0xFF: no-break space
};

// Characters a keyboard may produce for a glyph the table shows otherwise:
// 0xE1 serves as both sharp s and beta, 0xE6 as micro sign and mu.
struct Alias {
  char32_t ch;
  std::uint8_t byte;
};
constexpr Alias kAliases[] = {
    {U'\u03B2', 0xE1},  // Greek beta
    {U'\u03BC', 0xE6},  // Greek mu
    {U'\u2126', 0xEA},  // ohm sign
};

// Every accented letter code page 437 holds, as base letter and mark.
struct Composition {
  char32_t base;
  char32_t mark;
  std::uint8_t byte;
};
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302,
                   kTilde = 0x0303, kDiaeresis = 0x0308, kRing = 0x030A,
                   kCedilla = 0x0327;
constexpr Composition kCompositions[] = {
    {U'C', kCedilla, 0x80},    {U'u', kDiaeresis, 0x81}, {U'e', kAcute, 0x82},
    {U'a', kCircumflex, 0x83}, {U'a', kDiaeresis, 0x84}, {U'a', kGrave, 0x85},
    {U'a', kRing, 0x86},       {U'c', kCedilla, 0x87},   {U'e', kCircumflex, 0x88},
    {U'e', kDiaeresis, 0x89},  {U'e', kGrave, 0x8A},     {U'i', kDiaeresis, 0x8B},
    {U'i', kCircumflex, 0x8C}, {U'i', kGrave, 0x8D},     {U'A', kDiaeresis, 0x8E},
    {U'A', kRing, 0x8F},       {U'E', kAcute, 0x90},     {U'o', kCircumflex, 0x93},
    {U'o', kDiaeresis, 0x94},  {U'o', kGrave, 0x95},     {U'u', kCircumflex, 0x96},
    {U'u', kGrave, 0x97},      {U'y', kDiaeresis, 0x98}, {U'O', kDiaeresis, 0x99},
    {U'U', kDiaeresis, 0x9A},  {U'a', kAcute, 0xA0},     {U'i', kAcute, 0xA1},
    {U'o', kAcute, 0xA2},      {U'u', kAcute, 0xA3},     {U'n', kTilde, 0xA4},
    {U'N', kTilde, 0xA5},
};

}  // namespace

bool IsCombiningMark(char32_t ch) { return ch >= 0x0300 && ch <= 0x036F; }

int Compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.byte;
  return -1;
}

char32_t ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

namespace {
// The byte of each character below U+2700 that has one (0: none), made
// at the first call: the text of a UTF-8 quiz asks for every character it
// shows. Filled in the reverse order of precedence, so that the letters
// 0x80-0xFF win over the symbols of the control codes, and those over the
// aliases, as a search in that order would find them.
constexpr char32_t kTableEnd = 0x2700;
const std::array<std::uint8_t, kTableEnd>& ByteTable() {
  static const std::array<std::uint8_t, kTableEnd> table = [] {
    std::array<std::uint8_t, kTableEnd> t{};
    for (const Alias& a : kAliases)
      if (a.ch < kTableEnd) t[a.ch] = a.byte;
    if (kGlyphs[0x7F] < kTableEnd) t[kGlyphs[0x7F]] = 0x7F;
    for (int b = 0x1F; b >= 0x01; --b)
      if (kGlyphs[b] < kTableEnd) t[kGlyphs[b]] = static_cast<std::uint8_t>(b);
    for (int b = 0xFF; b >= 0x80; --b)
      if (kGlyphs[b] < kTableEnd) t[kGlyphs[b]] = static_cast<std::uint8_t>(b);
    return t;
  }();
  return table;
}
}  // namespace

int FromUnicode(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  if (ch < kTableEnd) {
    const std::uint8_t b = ByteTable()[ch];
    return b ? b : -1;
  }
  for (int b = 0x80; b < 0x100; ++b)
    if (kGlyphs[b] == ch) return b;
  for (int b = 0x01; b < 0x20; ++b)
    if (kGlyphs[b] == ch) return b;
  if (ch == kGlyphs[0x7F]) return 0x7F;
  for (const Alias& a : kAliases)
    if (a.ch == ch) return a.byte;
  return -1;
}

int EncodeUtf8(char32_t ch, char* out) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = U'\uFFFD';
  if (ch < 0x80) {
    out[0] = static_cast<char>(ch);
    return 1;
  }
  if (ch < 0x800) {
    out[0] = static_cast<char>(0xC0 | (ch >> 6));
    out[1] = static_cast<char>(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (ch >> 12));
    out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (ch & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (ch >> 18));
  out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (ch & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t ch) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(EncodeUtf8(ch, bytes)));
}

}  // namespace cp437

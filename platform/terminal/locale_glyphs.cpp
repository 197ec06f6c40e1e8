// The code page 437 glyphs on a terminal of an 8-bit character set.
#include "platform/terminal/locale_glyphs.h"

#include "platform/cp437.h"

namespace terminal {
namespace {

// The box-drawing block (U+2500-U+257F) as far as code page 437 uses it:
// single, double and mixed lines all drawn with the single lines the
// alternate character set has.
struct AcsOf {
  char32_t ch;
  char acs;
};
constexpr AcsOf kAcs[] = {
    {0x2500, 'q'}, {0x2550, 'q'},                                  // horizontal
    {0x2502, 'x'}, {0x2551, 'x'},                                  // vertical
    {0x250C, 'l'}, {0x2554, 'l'}, {0x2552, 'l'}, {0x2553, 'l'},    // upper left
    {0x2510, 'k'}, {0x2557, 'k'}, {0x2555, 'k'}, {0x2556, 'k'},    // upper right
    {0x2514, 'm'}, {0x255A, 'm'}, {0x2558, 'm'}, {0x2559, 'm'},    // lower left
    {0x2518, 'j'}, {0x255D, 'j'}, {0x255B, 'j'}, {0x255C, 'j'},    // lower right
    {0x251C, 't'}, {0x2560, 't'}, {0x255E, 't'}, {0x255F, 't'},    // tee to the right
    {0x2524, 'u'}, {0x2563, 'u'}, {0x2561, 'u'}, {0x2562, 'u'},    // tee to the left
    {0x252C, 'w'}, {0x2566, 'w'}, {0x2564, 'w'}, {0x2565, 'w'},    // tee down
    {0x2534, 'v'}, {0x2569, 'v'}, {0x2567, 'v'}, {0x2568, 'v'},    // tee up
    {0x253C, 'n'}, {0x256C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'},    // cross
    {0x2591, 'a'}, {0x2592, 'a'}, {0x2593, 'h'}, {0x2588, '0'},    // shades, block
    {0x2192, '+'}, {0x25BA, '+'}, {0x2190, ','}, {0x25C4, ','},    // right, left
    {0x2191, '-'}, {0x25B2, '-'}, {0x2193, '.'}, {0x25BC, '.'},    // up, down
    {0x2022, '~'}, {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'},    // bullet, <=, >=, pi
};

}  // namespace

char AcsLetterOf(char32_t ch) {
  for (const AcsOf& a : kAcs)
    if (a.ch == ch) return a.acs;
  return 0;
}

LocaleGlyph ChooseLocaleGlyph(std::uint8_t byte, bool (*showable)(char32_t)) {
  const char32_t ch = cp437::ToUnicode(byte);
  if (showable(ch)) return {ch, 0};
  if (const char acs = AcsLetterOf(ch); acs != 0) return {ch, acs};
  return {U'?', 0};
}

}  // namespace terminal

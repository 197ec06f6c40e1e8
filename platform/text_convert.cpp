// UTF-8 and code page 437.
#include "platform/text_convert.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace textconv {
namespace {

// The byte for each character below U+2700 (where the table's glyphs end),
// looked up in cp437::FromUnicode the first time the character is met, so
// that the table lives in one place and a long text costs one load per
// character. -2: not looked up yet; -1: no form.
constexpr char32_t kReverseLimit = 0x2700;
std::array<std::int16_t, kReverseLimit> reverse = [] {
  std::array<std::int16_t, kReverseLimit> t{};
  t.fill(-2);
  return t;
}();

// The PC shows the control codes 0x01-0x1F as symbols (the pilcrow, the
// section sign, arrows, card suits), but in a quiz line such a byte is a
// control code: the program cannot type it, and an export gives it back as
// the control character. A character whose only form is one of them has no
// form in text.
int TextByte(char32_t ch) {
  const int b = cp437::FromUnicode(ch);
  return b >= 0 && b < 0x20 ? -1 : b;
}

int ByteFor(char32_t ch) {
  if (ch >= kReverseLimit) return TextByte(ch);
  std::int16_t& b = reverse[ch];
  if (b == -2) b = static_cast<std::int16_t>(TextByte(ch));
  return b;
}

bool IsAscii(unsigned char b) { return b < 0x80; }

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  length = 1;
  codePoint = b0;
  if (b0 < 0x80) return true;
  if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size() && (byte(i + 1) & 0xC0) == 0x80) {
    codePoint = (static_cast<char32_t>(b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    length = 2;
    return true;
  }
  std::size_t need;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) { need = 1; min = 0x80; codePoint = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { need = 2; min = 0x800; codePoint = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { need = 3; min = 0x10000; codePoint = b0 & 0x07; }
  else { codePoint = b0; return false; }
  if (i + need >= text.size()) {
    codePoint = b0;
    return false;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      codePoint = b0;
      return false;
    }
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    codePoint = b0;
    return false;
  }
  length = need + 1;
  return true;
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (IsAscii(static_cast<unsigned char>(utf8[i]))) {
      ++i;
      ++count;
      continue;
    }
    char32_t ch;
    std::size_t length;
    DecodeUtf8(utf8, i, ch, length);
    i += length;
    ++count;
  }
  return count;
}

// The lead bytes of U+0300-U+036F, the combining marks.
bool MayStartMark(unsigned char b) { return b == 0xCC || b == 0xCD; }

bool Utf8ToCp437(std::string_view utf8, std::string& out, std::vector<Unmappable>& problems,
                 std::size_t firstColumn, char replacement) {
  bool clean = true;
  std::size_t column = firstColumn;
  const std::size_t n = utf8.size();
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  out.reserve(out.size() + n);
  std::size_t i = 0;
  while (i < n) {
    // A run of ASCII goes straight across, all but an ASCII letter right
    // before a combining mark, which goes the way below.
    std::size_t run = i;
    while (run < n && IsAscii(byteAt(run))) ++run;
    if (run < n && run > i && MayStartMark(byteAt(run))) --run;
    if (run > i) {
      out.append(utf8.data() + i, run - i);
      column += run - i;
      i = run;
      continue;
    }
    char32_t ch;
    std::size_t length;
    if (!DecodeUtf8(utf8, i, ch, length)) {
      problems.push_back({column, ch, true});
      clean = false;
      if (replacement) out += replacement;
      i += length;
      ++column;
      continue;
    }
    // A letter and the combining mark after it, composed.
    if (i + length < n && MayStartMark(byteAt(i + length)) && !cp437::IsCombiningMark(ch)) {
      char32_t next;
      std::size_t nextLength;
      if (DecodeUtf8(utf8, i + length, next, nextLength) && cp437::IsCombiningMark(next)) {
        const int composed = cp437::Compose(ch, next);
        if (composed >= 0) {
          out += static_cast<char>(composed);
          i += length + nextLength;
          column += 2;
          continue;
        }
      }
    }
    const int mapped = ByteFor(ch);
    if (mapped < 0) {
      problems.push_back({column, ch, false});
      clean = false;
      if (replacement) out += replacement;
    } else {
      out += static_cast<char>(mapped);
    }
    i += length;
    ++column;
  }
  return clean;
}

void Cp437ToUtf8(std::string_view cp437Text, std::string& out) {
  // Each byte's UTF-8 form, made once from the glyph table.
  struct Form {
    char bytes[4];
    std::uint8_t length;
  };
  static const std::array<Form, 256> forms = [] {
    std::array<Form, 256> f{};
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      if (b < 0x7F) utf8 += static_cast<char>(b);
      else cp437::AppendUtf8(utf8, cp437::ToUnicode(static_cast<std::uint8_t>(b)));
      for (std::size_t k = 0; k < utf8.size(); ++k) f[b].bytes[k] = utf8[k];
      f[b].length = static_cast<std::uint8_t>(utf8.size());
    }
    return f;
  }();
  // At most three bytes of UTF-8 for each byte; written in place, then the
  // string is cut to what was written.
  const std::size_t start = out.size();
  out.resize(start + 3 * cp437Text.size());
  char* to = out.data() + start;
  for (char c : cp437Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x7F) {
      *to++ = c;
    } else {
      const Form& form = forms[b];
      for (std::uint8_t k = 0; k < form.length; ++k) *to++ = form.bytes[k];
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace textconv

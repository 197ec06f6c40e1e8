// UTF-8 and code page 437.
#include "platform/text_convert.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace textconv {
namespace {

// The byte for every character below U+2700 (where the table's glyphs end),
// -1 for none; built once from cp437::FromUnicode so that the table lives
// in one place. A look-up here is one load instead of a search.
constexpr char32_t kReverseLimit = 0x2700;

const std::array<std::int16_t, kReverseLimit>& ReverseTable() {
  static const auto table = [] {
    std::array<std::int16_t, kReverseLimit> t{};
    for (char32_t ch = 0; ch < kReverseLimit; ++ch)
      t[ch] = static_cast<std::int16_t>(cp437::FromUnicode(ch));
    return t;
  }();
  return table;
}

int ByteFor(char32_t ch) {
  if (ch < kReverseLimit) return ReverseTable()[ch];
  return cp437::FromUnicode(ch);
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  length = 1;
  codePoint = b0;
  if (b0 < 0x80) return true;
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
    char32_t ch;
    std::size_t length;
    DecodeUtf8(utf8, i, ch, length);
    i += length;
    ++count;
  }
  return count;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out, std::vector<Unmappable>& problems,
                 std::size_t firstColumn, char replacement) {
  bool clean = true;
  std::size_t column = firstColumn;
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII go straight across; an ASCII letter before a combining
    // mark (whose first byte is not ASCII) takes the slow path below.
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80 && (i + 1 == n || static_cast<unsigned char>(utf8[i + 1]) < 0x80)) {
      out += static_cast<char>(b);
      ++i;
      ++column;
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
    if (i + length < n && !cp437::IsCombiningMark(ch)) {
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
  for (char c : cp437Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x7F) out += c;
    else cp437::AppendUtf8(out, cp437::ToUnicode(b));
  }
}

}  // namespace textconv

// The quiz file's format: the number rule.
#include "storage/quiz_format.h"

#include <algorithm>
#include <cstring>

#include "platform/unicode_text.h"

namespace {
// Holds the quiz format's rules for numbers, line lengths and names. ParseNumber hands a word to
// NumberRule byte by byte: Feed gathers the sign, base, magnitude and whether the text can still
// be a number, and Value judges the whole run at the end. The line functions cut and count bytes
// for code page 437 but characters for UTF-8.
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void NumberRule::Feed(unsigned char b) {
  if (first_ && (b == '+' || b == '-')) {
    negative_ = b == '-';
  } else if (digits_ == 0 && !hex_ && b == '$') {
    hex_ = true;
  } else {
    int d = hex_ ? HexDigit(b) : (b >= '0' && b <= '9' ? b - '0' : -1);
    if (d < 0) valid_ = false;
    else if (magnitude_ <= 0xFFFFFFFFu) magnitude_ = magnitude_ * (hex_ ? 16 : 10) + d;
    ++digits_;
  }
  first_ = false;
}

std::optional<std::int32_t> NumberRule::Value() const {
  if (!valid_ || digits_ == 0) return std::nullopt;
  if (hex_) {
    if (magnitude_ > 0xFFFFFFFFu) return std::nullopt;
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude_);
    // Negated as unsigned bits: -$1 becomes FFFFFFFF, which reads as -1, just as $FFFFFFFF does.
    if (negative_) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  // The negative side reaches one further: -2147483648 fits, 2147483648 does not.
  if (magnitude_ > (negative_ ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative_ ? -static_cast<std::int64_t>(magnitude_)
                                             : static_cast<std::int64_t>(magnitude_));
}

std::optional<std::int32_t> ParseNumber(std::string_view word) {
  NumberRule rule;
  for (char c : word) rule.Feed(static_cast<unsigned char>(c));
  return rule.Value();
}

QuizEncoding EncodingOfHead(std::string_view firstBytes) {
  return firstBytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? QuizEncoding::kUtf8 : QuizEncoding::kCp437;
}

std::size_t KeepLine(QuizEncoding encoding, std::string_view raw, char* out, std::size_t capacity,
                     std::size_t characters) {
  if (encoding == QuizEncoding::kUtf8) return unicode::NormalizeInto(raw, out, capacity, characters);
  const std::size_t n = std::min({raw.size(), capacity, characters});
  // memmove lets raw and out overlap.
  if (n) std::memmove(out, raw.data(), n);
  return n;
}

std::size_t LineCharacters(QuizEncoding encoding, std::string_view text) {
  return encoding == QuizEncoding::kUtf8 ? unicode::Characters(text) : text.size();
}

bool IsNameAlone(std::string_view name) {
  // Two dots are refused anywhere, so a..b fails as well.
  return name.find_first_of("\\/:") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

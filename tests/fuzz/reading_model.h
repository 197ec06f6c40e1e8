// The reading rules of the quiz program's text files as a plain model that
// takes one byte at a time, written from the rules themselves: a harness
// compares the real readers with it, or reads what the program wrote.
#pragma once
#include <cctype>
#include <cstdint>
#include <string>

namespace fuzz {

struct Model {
  static constexpr int kCtrlZ = 26, kCr = 13, kLf = 10;

  std::string bytes;
  std::size_t pos = 0;

  int Peek() const { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos]) : -1; }

  std::string Line(std::size_t capacity) {
    std::string text;
    for (;;) {
      int b = Peek();
      if (b < 0 || b == kCtrlZ) return text;  // Ctrl-Z stays: the text ends there
      ++pos;
      if (b == kCr) {
        if (Peek() == kLf) ++pos;
        return text;
      }
      if (text.size() < capacity) text += static_cast<char>(b);
    }
  }

  std::int32_t Number() {
    int b;
    while ((b = Peek()) >= 0 && b != kCtrlZ && b <= 32) ++pos;
    std::string word;
    while ((b = Peek()) > 32) {
      word += static_cast<char>(b);
      ++pos;
    }
    Line(0);
    return Value(word);
  }

  // [+|-] decimal digits, or [+|-] "$" hex digits; anything else, or a value
  // that does not fit in 32 bits (signed for decimal, any 32-bit pattern
  // for hex), is 0.
  static std::int32_t Value(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    bool hex = i < word.size() && word[i] == '$';
    if (hex) ++i;
    std::string digits = word.substr(i);
    if (digits.empty()) return 0;
    for (char c : digits) {
      bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) : (c >= '0' && c <= '9');
      if (!ok) return 0;
    }
    std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    if (digits.size() > (hex ? 8u : 10u)) return 0;
    unsigned long long v = std::stoull(digits, nullptr, hex ? 16 : 10);
    if (hex) {
      std::uint32_t bits = static_cast<std::uint32_t>(v);
      if (negative) bits = 0u - bits;
      return static_cast<std::int32_t>(bits);
    }
    if (v > (negative ? 2147483648ull : 2147483647ull)) return 0;
    return static_cast<std::int32_t>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
  }
};

}  // namespace fuzz

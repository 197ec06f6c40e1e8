// BoundedText: a byte string with a fixed capacity: code page 437 text of at
// most 255 characters, or the UTF-8 bytes of a UTF-8 quiz's line (room for
// its 255 characters of up to four bytes each). Assigning longer text keeps
// its first bytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

template <std::size_t N>
struct BoundedText {
  static_assert(N >= 1 && N <= 4096, "a BoundedText holds at most 4096 bytes");
  using Length = std::conditional_t<(N <= 255), std::uint8_t, std::uint16_t>;

  Length length = 0;
  char chars[N] = {};

  BoundedText() = default;
  BoundedText(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  template <std::size_t M>
  BoundedText(const BoundedText<M>& other) { Assign(other.view()); }  // NOLINT

  BoundedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  template <std::size_t M>
  BoundedText& operator=(const BoundedText<M>& other) {
    Assign(other.view());
    return *this;
  }

  void Assign(std::string_view text) {
    length = static_cast<Length>(std::min(text.size(), N));
    if (length) std::memmove(chars, text.data(), length);
  }
  // Appends as much of the text as still fits.
  void Append(std::string_view text) {
    std::size_t n = std::min(text.size(), N - length);
    if (n) std::memmove(chars + length, text.data(), n);
    length = static_cast<Length>(length + n);
  }
  void Clear() { length = 0; }

  static constexpr std::size_t Capacity() { return N; }
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return std::string_view(chars, length); }
  operator std::string_view() const { return view(); }  // NOLINT
  char& operator[](std::size_t i) { return chars[i]; }
  char operator[](std::size_t i) const { return chars[i]; }

  bool operator==(std::string_view other) const { return view() == other; }
};

using Text255 = BoundedText<255>;

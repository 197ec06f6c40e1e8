// The quiz file's format: its limits and its number rule, defined here once
// for the quiz program and the companion alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// A count line holds a signed 16-bit number: no quiz holds more questions.
constexpr std::int16_t kMostQuestions = 32767;
// The description the program reads and writes back: its first 40 bytes.
constexpr std::size_t kDescriptionLength = 40;
// A question or an answer line: its first 255 bytes.
constexpr std::size_t kQuizLineLength = 255;

// The number rule: the run of bytes above 32 is an optional "+" or "-",
// then decimal digits or "$" and hexadecimal digits, and its value fits in
// 32 bits. Fed one byte of the run at a time, so a run of any length is
// judged without being kept.
class NumberRule {
 public:
  void Feed(unsigned char b);
  // The value, or nothing for no run, other text, or a value that does not
  // fit in 32 bits (what the program reads as 0).
  std::optional<std::int32_t> Value() const;

 private:
  bool negative_ = false, hex_ = false, valid_ = true, first_ = true;
  int digits_ = 0;
  std::uint64_t magnitude_ = 0;
};

// The number rule over a word (the run of bytes above 32, nothing around it).
std::optional<std::int32_t> ParseNumber(std::string_view word);

// Whether a typed quiz name is a file name alone, which the quiz directory
// then holds: no drive (":"), no folder ("\" or "/") and no way up ("..").
// The file layer would take such a name as a path leading elsewhere.
bool IsNameAlone(std::string_view name);

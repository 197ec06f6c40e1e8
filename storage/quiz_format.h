// The quiz file's format: its limits and its number rule, defined here once
// for the quiz program and the companion alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/console.h"

// A count line holds a signed 16-bit number: no quiz holds more questions.
constexpr std::int16_t kMostQuestions = 32767;
// The description the program reads and writes back: its first 40
// characters (bytes of a code page 437 quiz).
constexpr std::size_t kDescriptionLength = 40;
// A question or an answer line: its first 255 characters.
constexpr std::size_t kQuizLineLength = 255;

// What play can use of a pair. An answer is typed on one line of at most
// console::kMaxLineInput characters, so a longer one is never judged
// right. A question is shown in a window of kQuestionColumns by
// kQuestionRows; from the character that fills its last cell on, the
// window scrolls and the question's start is out of sight.
constexpr std::size_t kLongestTypedAnswer = console::kMaxLineInput;
constexpr int kQuestionColumns = 66;
constexpr int kQuestionRows = 2;
constexpr std::size_t kLongestQuestionShown = kQuestionColumns * kQuestionRows - 1;

// ------------------------------------------------------------- encodings --
// A quiz file is code page 437, one byte a character, unless its first
// three bytes are the UTF-8 byte-order mark: then everything after the mark
// is UTF-8, and every limit above counts characters (scalar values after
// NFC), however many bytes each takes.
enum class QuizEncoding : std::uint8_t { kCp437 = 0, kUtf8 = 1 };
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The bytes a line of `characters` characters may take in a UTF-8 quiz.
constexpr std::size_t Utf8Bytes(std::size_t characters) { return 4 * characters; }
constexpr std::size_t kDescriptionBytes = Utf8Bytes(kDescriptionLength);
constexpr std::size_t kQuizLineBytes = Utf8Bytes(kQuizLineLength);
// How much of a raw UTF-8 line is read before it is normalised and cut: a
// decomposed text takes up to three scalar values for one of NFC's, so this
// always holds the 255 characters NFC makes of it.
constexpr std::size_t kRawUtf8LineBytes = 3 * kQuizLineBytes;

// The encoding the first bytes of a file give.
QuizEncoding EncodingOfHead(std::string_view firstBytes);

// A line as the quiz keeps it: a code page 437 line's first `characters`
// bytes, a UTF-8 line's first `characters` characters after NFC (each byte
// that is no UTF-8 read as U+FFFD), into out[0..capacity). The bytes kept.
std::size_t KeepLine(QuizEncoding encoding, std::string_view raw, char* out, std::size_t capacity,
                     std::size_t characters);
// The length in characters the limits count.
std::size_t LineCharacters(QuizEncoding encoding, std::string_view text);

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

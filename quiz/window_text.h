// Text typed or shown inside a window of the screen. Both give the whole
// screen back as the active window afterwards, as every screen expects.
#pragma once
#include <string_view>

#include "platform/console.h"
#include "platform/unicode_text.h"
#include "storage/quiz_format.h"
#include "storage/records.h"
#include "toolkit/bounded_text.h"

// Reads one line in the window; the text keeps its first N characters.
template <std::size_t N>
void ReadLineInWindow(int left, int top, int right, int bottom, BoundedText<N>& into) {
  console::SetWindow(left, top, right, bottom);
  into = console::ReadLine();
  console::SetFullWindow();
}

// Writes the text from the window's top-left cell, wrapping and scrolling.
inline void WriteInWindow(int left, int top, int right, int bottom, std::string_view text) {
  console::SetWindow(left, top, right, bottom);
  console::Write(text);
  console::SetFullWindow();
}

// ------------------------------------------------------------- quiz text --
// Text of the loaded quiz, in its encoding.
inline bool QuizIsUtf8() { return QuizSession.encoding == QuizEncoding::kUtf8; }

inline void WriteQuizTextInWindow(int left, int top, int right, int bottom, std::string_view text) {
  console::SetWindow(left, top, right, bottom);
  console::WriteText(text, QuizIsUtf8());
  console::SetFullWindow();
}

// Reads a line of quiz text in the window: in UTF-8 (every character the
// terminal sends kept) when `utf8`, as code page 437 bytes otherwise. At
// most `characters` of it are kept.
template <std::size_t N>
void ReadQuizLineInWindow(int left, int top, int right, int bottom, BoundedText<N>& into, bool utf8,
                          std::size_t characters = kQuizLineLength) {
  console::SetWindow(left, top, right, bottom);
  const std::string_view line = utf8 ? console::ReadLineUtf8() : console::ReadLine();
  // The UTF-8 line comes in NFC: only its cut is left to make.
  const std::string_view kept =
      utf8 ? line.substr(0, unicode::PrefixBytes(line, characters)) : line.substr(0, characters);
  into = kept;
  console::SetFullWindow();
}

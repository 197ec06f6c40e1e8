// Text typed or shown inside a window of the screen. Both give the whole
// screen back as the active window afterwards, as every screen expects.
#pragma once
#include <string_view>

#include "platform/console.h"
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

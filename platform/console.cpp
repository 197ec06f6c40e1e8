// The text console: cells, colour attribute, cursor, cursor shape and the
// active window, kept here and shown through the active Display backend.
#include "platform/console.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/backends.h"

namespace console {

// ------------------------------------------------------------------ state --
namespace {

// Positions are absolute, counted from 1, and the window's edges belong to it. The cursor is kept
// inside the window; GotoXY, WhereX and WhereY convert to and from positions relative to its
// corner.
struct ConsoleState {
  platform::ScreenBuffer screen;
  std::uint8_t attribute = 0x07;
  int left = 1, top = 1, right = platform::kColumns, bottom = platform::kRows;
  int column = 1, row = 1;  // absolute cursor position
  std::uint8_t shapeStart = 6, shapeEnd = 7;
  char line[kMaxLineInput + 1] = {};
  int lineLength = 0;
  char previousLine[kMaxLineInput + 1] = {};
  int previousLength = 0;
};

ConsoleState state;

// Rows are copied from the top down, so each is read before it is overwritten. Cells outside the
// window stay as they are, and a window of one row is just blanked.
void Scroll() {
  for (int r = state.top; r < state.bottom; ++r)
    for (int c = state.left; c <= state.right; ++c)
      state.screen.Put(c, r, state.screen.At(c, r + 1));
  for (int c = state.left; c <= state.right; ++c)
    state.screen.Put(c, state.bottom, platform::Cell{' ', state.attribute});
}

// The column is kept; going back to the left edge is the work of character 13. On the bottom row
// the text moves up instead of the cursor.
void LineFeed() {
  if (state.row < state.bottom) {
    ++state.row;
  } else {
    Scroll();
  }
}

}  // namespace

// ---------------------------------------------------------- housekeeping --
void Reset() {
  state = ConsoleState{};
  // What the display shows may have nothing in common with the fresh buffer, so the next Present
  // has to send every cell.
  state.screen.everythingDirty = true;
}

platform::ScreenBuffer& Screen() { return state.screen; }

void Flush() {
  state.screen.cursorColumn = state.column;
  state.screen.cursorRow = state.row;
  // Bit 0x20 of the start line hides the cursor, as on PC video hardware: a start of 6 shows it,
  // 0x20 hides it.
  state.screen.cursorVisible = (state.shapeStart & 0x20) == 0;
  if (auto* d = platform::ActiveBackends().display) d->Present(state.screen);
}

std::uint8_t Attribute() { return state.attribute; }
void SetAttribute(std::uint8_t attribute) { state.attribute = attribute; }

// ---------------------------------------------------------------- window --
void SetWindow(int left, int top, int right, int bottom) {
  // A window that leaves the screen or is inside out is ignored as a whole; the old window and
  // cursor stay.
  if (left < 1 || top < 1 || right > platform::kColumns || bottom > platform::kRows ||
      left > right || top > bottom)
    return;
  state.left = left;
  state.top = top;
  state.right = right;
  state.bottom = bottom;
  // The old position may lie outside the new window, so the cursor moves to its corner.
  state.column = left;
  state.row = top;
}

void SetFullWindow() { SetWindow(1, 1, platform::kColumns, platform::kRows); }
int WindowLeft() { return state.left; }
int WindowTop() { return state.top; }
int WindowRight() { return state.right; }
int WindowBottom() { return state.bottom; }

void GotoXY(int column, int row) {
  const int x = state.left + column - 1;
  const int y = state.top + row - 1;
  // A position outside the window is ignored, not clamped. With left at 11, column 5 means screen
  // column 15.
  if (column < 1 || row < 1 || x > state.right || y > state.bottom) return;
  state.column = x;
  state.row = y;
}

int WhereX() { return state.column - state.left + 1; }
int WhereY() { return state.row - state.top + 1; }

// ---------------------------------------------------------------- output --
void WriteChar(std::uint8_t ch) {
  switch (ch) {
    case 7:  // bell: the console makes no sound of its own here
      return;
    case 8:
      // Backspace only moves the cursor; the character under it stays until something overwrites
      // it.
      if (state.column > state.left) --state.column;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      state.column = state.left;
      return;
    default:
      break;
  }
  state.screen.Put(state.column, state.row, platform::Cell{ch, state.attribute});
  // The wrap comes right after the last column is filled, not with the next character, so writing
  // the window's bottom right cell scrolls it at once.
  if (++state.column > state.right) {
    state.column = state.left;
    LineFeed();
  }
}

void Write(std::string_view bytes) {
  for (char c : bytes) WriteChar(static_cast<std::uint8_t>(c));
}

void WriteLineBreak() {
  WriteChar(13);
  WriteChar(10);
}

namespace {
void WritePadded(const char* digits, int width) {
  // A number longer than the width is written in full, never cut.
  for (int pad = width - static_cast<int>(std::strlen(digits)); pad > 0; --pad) WriteChar(' ');
  Write(digits);
}
}  // namespace

void WriteInt(long value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", value);
  WritePadded(digits, width);
}

void WriteReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  // Powers of ten by hand: std::pow would bring in the maths library, a
  // third of a megabyte of resident memory for this one call.
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // A half is rounded up; done on whole numbers so that printf's own
  // round-half-to-even never sees a tie.
  const double scaled = std::floor(std::fabs(value) * scale + 0.5);
  // The sign depends on the rounded value: -0.04 with one decimal scales to 0 and prints as 0.0,
  // without a minus.
  const bool negative = value < 0 && scaled != 0;
  char digits[64];
  if (decimals == 0) {
    std::snprintf(digits, sizeof digits, "%s%.0f", negative ? "-" : "", scaled);
  } else {
    // For example, 2.05 with two decimals gives scaled 205, whole 2 and fraction 5, which the zero
    // padding prints as 05.
    const double whole = std::floor(scaled / scale);
    const double fraction = scaled - whole * scale;
    std::snprintf(digits, sizeof digits, "%s%.0f.%0*.0f", negative ? "-" : "", whole, decimals,
                  fraction);
  }
  WritePadded(digits, width);
}

void ClearWindow() {
  for (int r = state.top; r <= state.bottom; ++r)
    for (int c = state.left; c <= state.right; ++c)
      state.screen.Put(c, r, platform::Cell{' ', state.attribute});
  state.column = state.left;
  state.row = state.top;
}

// The cursor does not move, and the clearing stops at the window's right edge.
void ClearToEol() {
  for (int c = state.column; c <= state.right; ++c)
    state.screen.Put(c, state.row, platform::Cell{' ', state.attribute});
}

// Changes characters but keeps each cell's colours, and leaves the cursor alone. It ignores the
// window: from the last column of row 1, a count of 2 fills that cell and the first of row 2. It
// stops at the end of the screen without scrolling.
void WriteCharRepeated(std::uint8_t ch, int count) {
  int index = (state.row - 1) * platform::kColumns + (state.column - 1);
  for (; count > 0 && index < platform::kColumns * platform::kRows; --count, ++index) {
    const int c = index % platform::kColumns + 1;
    const int r = index / platform::kColumns + 1;
    platform::Cell cell = state.screen.At(c, r);
    cell.ch = ch;
    state.screen.Put(c, r, cell);
  }
}

// ---------------------------------------------------------- cursor shape --
void GetCursorShape(std::uint8_t& startLine, std::uint8_t& endLine) {
  startLine = state.shapeStart;
  endLine = state.shapeEnd;
}

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  state.shapeStart = startLine;
  state.shapeEnd = endLine;
}

// -------------------------------------------------------------- keyboard --
int ReadKey() {
  // Writing only changes the buffer, so the display must catch up before the wait for a key
  // begins.
  Flush();
  auto* keys = platform::ActiveBackends().keys;
  // Without a key source every read gives Enter, so ReadLine returns instead of looping forever.
  return keys ? keys->ReadKey() & 0xFF : 13;
}

bool KeyPressed() {
  auto* keys = platform::ActiveBackends().keys;
  return keys && keys->KeyWaiting();
}

// ------------------------------------------------------------ line input --
namespace {

// Takes back the last echoed character: one cell left, back over a wrap to
// the end of the row above, never above the window.
void EraseEchoed() {
  if (state.column > state.left) {
    --state.column;
  } else if (state.row > state.top) {
    --state.row;
    state.column = state.right;
  } else {
    return;
  }
  state.screen.Put(state.column, state.row, platform::Cell{' ', state.attribute});
}

// The caller checks that lineLength is below kMaxLineInput; there is no check here.
void Type(char ch) {
  state.line[state.lineLength++] = ch;
  WriteChar(static_cast<std::uint8_t>(ch));
}

}  // namespace

// The result is a view into state.line, which the next ReadLine overwrites, so a caller that keeps
// the text must copy it first.
std::string_view ReadLine() {
  state.lineLength = 0;
  for (;;) {
    const int ch = ReadKey();
    switch (ch) {
      case 0:  // extended keys have no meaning while a line is typed
        // The scan code that follows the 0 must be read away, or it would be taken for typing: the
        // up arrow's 72 would enter an H.
        ReadKey();
        break;
      case 8:
      case 19:  // Ctrl-S
        if (state.lineLength > 0) {
          EraseEchoed();
          --state.lineLength;
        }
        break;
      case 27:
      case 1:  // Ctrl-A
        while (state.lineLength > 0) {
          EraseEchoed();
          --state.lineLength;
        }
        break;
      case 4:  // Ctrl-D: one character of the previous line
        // The typed length is the index into the previous line, whatever was typed: after C:\QUIZ,
        // three new characters and Ctrl-D add the Q.
        if (state.lineLength < state.previousLength && state.lineLength < kMaxLineInput)
          Type(state.previousLine[state.lineLength]);
        break;
      case 6:  // Ctrl-F: the rest of the previous line
        while (state.lineLength < state.previousLength && state.lineLength < kMaxLineInput)
          Type(state.previousLine[state.lineLength]);
        break;
      case 13:
        WriteLineBreak();
        std::memcpy(state.previousLine, state.line, static_cast<std::size_t>(state.lineLength));
        // An empty line replaces the previous one too, leaving Ctrl-D and Ctrl-F nothing to
        // recall.
        state.previousLength = state.lineLength;
        return std::string_view(state.line, static_cast<std::size_t>(state.lineLength));
      default:
        // A character beyond the limit is neither stored nor echoed. Each stored one fills one
        // cell, which lets EraseEchoed take back one cell per character.
        if (ch >= 32 && state.lineLength < kMaxLineInput) Type(static_cast<char>(ch));
        break;
    }
  }
}

}  // namespace console

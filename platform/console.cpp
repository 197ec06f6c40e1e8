// The text console: cells, colour attribute, cursor, cursor shape and the
// active window, kept here and shown through the active Display backend.
#include "platform/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backends.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/unicode_text.h"

namespace console {

// ------------------------------------------------------------------ state --
namespace {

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
  // The UTF-8 line input's: each character typed and the cells its echo took.
  char32_t wideLine[kMaxLineInput] = {};
  std::uint8_t echoCells[kMaxLineInput] = {};
  int wideLength = 0;
  char32_t previousWide[kMaxLineInput] = {};
  int previousWideLength = 0;
  std::string utf8Line;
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
// Field by field, in place: a whole new state would be a temporary of
// some 40 KB on the stack, pages the program would keep for nothing.
void Reset() {
  for (auto& row : state.screen.cells)
    for (platform::Cell& cell : row) cell = platform::Cell{};
  for (auto& row : state.screen.dirty)
    for (bool& d : row) d = false;
  state.screen.cursorColumn = 1;
  state.screen.cursorRow = 1;
  state.screen.cursorVisible = true;
  state.screen.everythingDirty = true;
  state.attribute = 0x07;
  state.left = 1, state.top = 1, state.right = platform::kColumns, state.bottom = platform::kRows;
  state.column = 1, state.row = 1;
  state.shapeStart = 6, state.shapeEnd = 7;
  state.lineLength = state.previousLength = 0;
  state.wideLength = state.previousWideLength = 0;
  state.utf8Line.clear();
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

// ------------------------------------------------------------ UTF-8 text --
namespace {

// The cell the last character went into, for a mark that follows it.
int markColumn = 0, markRow = 0;

[[gnu::always_inline]] inline void NextCell() {
  if (++state.column > state.right) {
    state.column = state.left;
    if (state.row == state.bottom) --markRow;  // the window scrolls: the character moves up
    LineFeed();
  }
  if (markRow < state.top) markColumn = markRow = 0;
}

// PutCharacter's body, inlined into WriteUtf8's loop: a line of text is
// written without a call per character.
[[gnu::always_inline]] inline int Put(char32_t ch) {
  // A character code page 437 has is written as its byte, so that the
  // same text shows the same cells in either encoding; controls act or
  // show as their glyphs, as in Write. The PC's symbol glyphs of the
  // control codes are characters here, never controls.
  const unicode::Shown shown = unicode::HowShown(ch);
  const int byte = shown.byte;
  if (byte >= 0) {
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13) {
      markColumn = markRow = 0;
      WriteChar(static_cast<std::uint8_t>(byte));
      return 0;
    }
    markColumn = state.column;
    markRow = state.row;
    state.screen.Put(state.column, state.row,
                     platform::Cell{static_cast<std::uint8_t>(byte), state.attribute});
    NextCell();
    return 1;
  }
  const int cells = shown.cells;
  if (cells == 0) {
    // A mark goes on the character before it, where there is room for it.
    if (markColumn >= 1 && markRow >= 1) {
      platform::Cell cell = state.screen.At(markColumn, markRow);
      if (cell.text[0] == 0) cell.text[0] = cp437::ToUnicode(cell.ch);
      if (cell.text[0] != platform::kRightHalf) {
        if (cell.text[1] == 0) cell.text[1] = ch;
        else if (cell.text[2] == 0) cell.text[2] = ch;
        state.screen.Put(markColumn, markRow, cell);
      }
    }
    return 0;
  }
  if (cells == 2 && state.right > state.left) {
    // Never split at the window's edge: the last cell of the row stays
    // blank and the character starts the next.
    if (state.column == state.right) {
      state.screen.Put(state.column, state.row, platform::Cell{' ', state.attribute});
      NextCell();
    }
    platform::Cell left{'?', state.attribute};
    left.text[0] = ch;
    left.wideNext = true;
    markColumn = state.column;
    markRow = state.row;
    state.screen.Put(state.column + 1, state.row, [] {
      platform::Cell right{' ', state.attribute};
      right.text[0] = platform::kRightHalf;
      return right;
    }());
    state.screen.Put(state.column, state.row, left);
    ++state.column;
    NextCell();
    return 2;
  }
  platform::Cell cell{'?', state.attribute};
  cell.text[0] = cells == 2 ? U'?' : ch;  // a window one cell wide: no room
  markColumn = state.column;
  markRow = state.row;
  state.screen.Put(state.column, state.row, cell);
  NextCell();
  return 1;
}

}  // namespace

int PutCharacter(char32_t ch) { return Put(ch); }

void WriteUtf8(std::string_view text) {
  markColumn = markRow = 0;
  for (std::size_t i = 0; i < text.size();) Put(unicode::Next(text, i));
}

void WriteText(std::string_view text, bool utf8) {
  if (utf8)
    WriteUtf8(text);
  else
    Write(text);
}

int TextCells(std::string_view text, bool utf8) {
  if (!utf8) return static_cast<int>(text.size());
  int cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = unicode::Next(text, i);
    const unicode::Shown shown = unicode::HowShown(ch);
    cells += shown.byte >= 0 ? 1 : shown.cells;
  }
  return cells;
}

std::size_t FitCells(std::string_view text, bool utf8, int cells) {
  if (!utf8) return std::min(text.size(), static_cast<std::size_t>(cells < 0 ? 0 : cells));
  std::size_t i = 0;
  int used = 0;
  while (i < text.size()) {
    std::size_t next = i;
    const char32_t ch = unicode::Next(text, next);
    const unicode::Shown shown = unicode::HowShown(ch);
    const int w = shown.byte >= 0 ? 1 : shown.cells;
    if (used + w > cells) break;
    used += w;
    i = next;
  }
  return i;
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

void WriteCharRepeated(std::uint8_t ch, int count) {
  int index = (state.row - 1) * platform::kColumns + (state.column - 1);
  for (; count > 0 && index < platform::kColumns * platform::kRows; --count, ++index) {
    const int c = index % platform::kColumns + 1;
    const int r = index / platform::kColumns + 1;
    state.screen.Put(c, r, platform::Cell{ch, state.screen.At(c, r).attr});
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
namespace {
// Any code, characters beyond code page 437 too.
int ReadAnyKey() {
  Flush();
  auto* keys = platform::ActiveBackends().keys;
  return keys ? keys->ReadKey() : 13;
}
}  // namespace

int ReadKey() {
  int code;
  do code = ReadAnyKey();
  while (code >= key::kCharacter);  // only a UTF-8 line takes these
  return code & 0xFF;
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

std::string_view ReadLine() {
  state.lineLength = 0;
  for (;;) {
    const int ch = ReadKey();
    switch (ch) {
      case 0:  // extended keys have no meaning while a line is typed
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
        state.previousLength = state.lineLength;
        // The UTF-8 line input recalls the same line.
        for (int i = 0; i < state.lineLength; ++i)
          state.previousWide[i] = cp437::ToUnicode(static_cast<std::uint8_t>(state.line[i]));
        state.previousWideLength = state.lineLength;
        return std::string_view(state.line, static_cast<std::size_t>(state.lineLength));
      default:
        if (ch >= 32 && state.lineLength < kMaxLineInput) Type(static_cast<char>(ch));
        break;
    }
  }
}

// ------------------------------------------------------- UTF-8 line input --
namespace {

bool IsMarkOf(char32_t ch) { return ch >= 0x300 && unicode::detail::Look(ch).cells == 0; }

// Types one character of the UTF-8 line, echoed as WriteUtf8 shows it.
void TypeWide(char32_t ch) {
  const int column = state.column;
  int cells = PutCharacter(ch);
  // A wide character moved to the next row left a blank cell behind.
  if (cells == 2 && column == state.right) ++cells;
  state.wideLine[state.wideLength] = ch;
  state.echoCells[state.wideLength++] = static_cast<std::uint8_t>(cells);
}

// Takes back the last character and its marks: every cell their echo took.
void EraseWide() {
  while (state.wideLength > 0) {
    const int i = --state.wideLength;
    for (int n = state.echoCells[i]; n > 0; --n) EraseEchoed();
    if (!IsMarkOf(state.wideLine[i])) break;
  }
}

// A character of the previous line, with the marks that follow it.
void RecallWide(int& from) {
  do TypeWide(state.previousWide[from++]);
  while (from < state.previousWideLength && IsMarkOf(state.previousWide[from]) &&
         state.wideLength < kMaxLineInput);
}

}  // namespace

std::string_view ReadLineUtf8() {
  state.wideLength = 0;
  for (;;) {
    const int code = ReadAnyKey();
    switch (code) {
      case 0:
        ReadAnyKey();
        break;
      case 8:
      case 19:
        EraseWide();
        break;
      case 27:
      case 1:
        while (state.wideLength > 0) EraseWide();
        break;
      case 4:
        if (state.wideLength < state.previousWideLength && state.wideLength < kMaxLineInput) {
          int from = state.wideLength;
          RecallWide(from);
        }
        break;
      case 6:
        while (state.wideLength < state.previousWideLength && state.wideLength < kMaxLineInput) {
          int from = state.wideLength;
          RecallWide(from);
        }
        break;
      case 13: {
        WriteLineBreak();
        std::memcpy(state.previousWide, state.wideLine,
                    sizeof(char32_t) * static_cast<std::size_t>(state.wideLength));
        state.previousWideLength = state.wideLength;
        // The code page 437 line input recalls what of it the code page
        // has, as it would have typed it.
        state.previousLength = 0;
        for (int i = 0; i < state.wideLength; ++i) {
          const char32_t ch = state.wideLine[i];
          // Beyond ASCII only the code page's letters and signs (0x80 and
          // up) are kept, which is what HowShown gives as the byte.
          const int byte = unicode::HowShown(ch).byte;
          if (byte >= 0x20 && byte != 0x7F)
            state.previousLine[state.previousLength++] = static_cast<char>(byte);
        }
        // Encoded into a buffer on the stack, then taken in one piece: a
        // string grown a byte at a time costs more than the rest of the line.
        // Whether it is in NFC is seen on the way, from the characters
        // themselves: the encoded text is valid UTF-8 of the same ones.
        char bytes[4 * kMaxLineInput];
        std::size_t n = 0;
        bool nfc = true;
        for (int i = 0; i < state.wideLength; ++i) {
          char32_t ch = state.wideLine[i];
          if (ch < 0x80) {
            bytes[n++] = static_cast<char>(ch);
            continue;
          }
          if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = unicode::kReplacement;
          if (!unicode::StaysInNfc(ch)) nfc = false;
          n += static_cast<std::size_t>(cp437::EncodeUtf8(ch, bytes + n));
        }
        std::string& typed = state.utf8Line;  // its room is kept from line to line
        typed.assign(bytes, n);
        if (!nfc) typed = unicode::Normalize(typed);
        return typed;
      }
      default:
        if (state.wideLength >= kMaxLineInput) break;
        if (code >= key::kCharacter) {
          const char32_t ch = static_cast<char32_t>(code - key::kCharacter);
          // A mark with nothing to go on is no character of the line.
          if (!IsMarkOf(ch) || state.wideLength > 0) TypeWide(ch);
        } else if (code >= 32 && code < 256) {
          TypeWide(cp437::ToUnicode(static_cast<std::uint8_t>(code)));
        }
        break;
    }
  }
}

}  // namespace console

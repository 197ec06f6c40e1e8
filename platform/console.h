// The PC text console: 80x25 cells, a current colour attribute, a cursor, a
// cursor shape, and an active window that clips, wraps and scrolls. Positions
// are 1-based; those taken by GotoXY are relative to the active window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen_buffer.h"

namespace console {

// Back to the state of a freshly booted PC: light grey on black, blank
// screen, full-screen window, cursor at the top-left, shape lines 6 to 7.
void Reset();

platform::ScreenBuffer& Screen();

// Sends the changed cells and the caret to the display.
void Flush();

std::uint8_t Attribute();
void SetAttribute(std::uint8_t attribute);

// The active window in absolute positions; the cursor goes to its top-left.
// A window that does not fit on the screen is ignored.
void SetWindow(int left, int top, int right, int bottom);
void SetFullWindow();
int WindowLeft();
int WindowTop();
int WindowRight();
int WindowBottom();

// A position outside the active window is ignored: the cursor stays put.
void GotoXY(int column, int row);
int WhereX();  // window-relative
int WhereY();

// Writes at the cursor in the current attribute, wrapping at the window's
// right edge and scrolling it up below its bottom row. CR, LF, backspace and
// bell act as on the PC console; every other byte is shown as its glyph.
void Write(std::string_view bytes);
void WriteChar(std::uint8_t ch);
void WriteLineBreak();  // CR LF

// Text of a UTF-8 quiz, one character a cell, as Write does with bytes: a
// character code page 437 has shows as its byte would; one two cells wide
// takes two and never is split at the window's right edge (the last cell
// stays blank); a mark goes into the cell of the character before it; a
// byte that is no UTF-8 shows as U+FFFD.
void WriteUtf8(std::string_view text);
// One character of such text: the cells it took (0 for a mark or a control).
int PutCharacter(char32_t ch);
// Write or WriteUtf8.
void WriteText(std::string_view text, bool utf8);
// The cells the text takes, and how many of its bytes fit in `cells`.
int TextCells(std::string_view text, bool utf8);
std::size_t FitCells(std::string_view text, bool utf8, int cells);
// A whole number right-aligned in a field of at least `width` characters.
void WriteInt(long value, int width = 0);
// A real with `decimals` digits after the point (none and no point for 0),
// a half rounded up, right-aligned in a field of at least `width`.
void WriteReal(double value, int width, int decimals);

void ClearWindow();    // blanks in the current attribute; cursor to top-left
void ClearToEol();     // from the cursor to the window's right edge

// The video BIOS's write-character service: `count` copies of the character
// from the cursor onwards, keeping each cell's colours; the cursor stays.
void WriteCharRepeated(std::uint8_t ch, int count);

// The BIOS cursor shape; bit 5 of the start line hides the cursor.
void GetCursorShape(std::uint8_t& startLine, std::uint8_t& endLine);
void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);

// One key code without echo; an extended key gives 0, then its scan code.
int ReadKey();
bool KeyPressed();

// Line input into the active window, echoed at the cursor: at most 126
// characters; Backspace and Ctrl-S erase one, Esc and Ctrl-A the typed line,
// Ctrl-D recalls one character of the previous line and Ctrl-F the rest of
// it; Enter ends the line and moves the cursor to the start of the next row.
// The result stays valid until the next call.
std::string_view ReadLine();

constexpr int kMaxLineInput = 126;

// The same for a UTF-8 quiz: every character the terminal sends is kept
// (at most 126), each editing key acts on a character with its marks, and
// the line comes back as UTF-8 in NFC.
std::string_view ReadLineUtf8();

}  // namespace console

// The 80x25 text screen as cells, backend-neutral. The console writes into
// it; a display backend reads the cells marked dirty, shows them and clears
// the marks, so only what changed is ever sent to a terminal.
#pragma once
#include <cstdint>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A character of a UTF-8 quiz's text takes the left cell when it is two
// cells wide; the right one holds this.
constexpr char32_t kRightHalf = 0xFFFFFFFF;

// One character cell: a code page 437 byte and its colour attribute
// (bits 0-3 foreground, 4-6 background, 7 blink). Text of a UTF-8 quiz that
// code page 437 cannot show sets `text`: the character shown instead of
// `ch`, then up to two marks on it (0 after the last); kRightHalf in the
// right half of a wide character.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool wideNext = false;  // the character takes this cell and the next
  char32_t text[3] = {};
  bool operator==(const Cell&) const = default;
};

struct ScreenBuffer {
  Cell cells[kRows][kColumns];      // [row-1][column-1]
  bool dirty[kRows][kColumns] = {};
  int cursorColumn = 1;             // absolute, 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
  bool everythingDirty = true;      // a backend must repaint the whole screen

  const Cell& At(int column, int row) const { return cells[row - 1][column - 1]; }

  [[gnu::always_inline]] inline void Put(int column, int row, Cell c) {
    Cell& cell = cells[row - 1][column - 1];
    if (cell.text[0] == 0 && c.text[0] == 0) {  // two code page 437 cells: the usual case
      if (cell.ch == c.ch && cell.attr == c.attr) return;
      cell.ch = c.ch;
      cell.attr = c.attr;
      dirty[row - 1][column - 1] = true;
      return;
    }
    if (cell == c) return;
    // Half a wide character written over takes the other half with it.
    if (cell.wideNext && !c.wideNext && column < kColumns &&
        cells[row - 1][column].text[0] == kRightHalf)
      Blank(column + 1, row);
    if (cell.text[0] == kRightHalf && c.text[0] != kRightHalf && column > 1 &&
        cells[row - 1][column - 2].wideNext)
      Blank(column - 1, row);
    // Field by field: a whole-cell copy of `c` is one wide load of what
    // was just stored a byte at a time, and waits for those stores.
    cell.ch = c.ch;
    cell.attr = c.attr;
    cell.wideNext = c.wideNext;
    cell.text[0] = c.text[0];
    cell.text[1] = c.text[1];
    cell.text[2] = c.text[2];
    dirty[row - 1][column - 1] = true;
  }

 private:
  void Blank(int column, int row) {
    Cell& other = cells[row - 1][column - 1];
    other = Cell{' ', other.attr};
    dirty[row - 1][column - 1] = true;
  }

 public:

  void ClearDirty() {
    for (auto& r : dirty)
      for (bool& d : r) d = false;
    everythingDirty = false;
  }
};

}  // namespace platform

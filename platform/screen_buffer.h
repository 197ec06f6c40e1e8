// The 80x25 text screen as cells, backend-neutral. The console writes into
// it; a display backend reads the cells marked dirty, shows them and clears
// the marks, so only what changed is ever sent to a terminal.
#pragma once
#include <cstdint>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// One character cell: a code page 437 byte and its colour attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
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

  void Put(int column, int row, Cell c) {
    Cell& cell = cells[row - 1][column - 1];
    if (cell == c) return;
    cell = c;
    dirty[row - 1][column - 1] = true;
  }

  void ClearDirty() {
    for (auto& r : dirty)
      for (bool& d : r) d = false;
    everythingDirty = false;
  }
};

}  // namespace platform

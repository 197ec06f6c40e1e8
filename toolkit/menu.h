// The selection menu: a column of labels, a highlight bar moved by Up and
// Down with wrap-around, Enter to choose.
#pragma once
#include <cstdint>

#include "toolkit/bounded_text.h"

constexpr int kMenuRoom = 9;
extern BoundedText<80> MenuItems[kMenuRoom + 1];  // 1-based; [0] unused
extern std::int16_t menuChoice;

void SelectFromMenu(int column, int row, int itemCount, int highlightBackground,
                    int normalBackground, int resetFlag);

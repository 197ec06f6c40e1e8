// The selection menu.
#include "toolkit/menu.h"

#include "platform/console.h"
#include "toolkit/screen.h"

// Shows a column of labels and moves a highlight bar over it until Enter is pressed. The caller
// fills the label slots from 1 up to itemCount, and reads the result from menuChoice afterwards.
// That choice survives between calls, so a menu reopens on it unless resetFlag is 1 or the new
// menu is shorter.
BoundedText<80> MenuItems[kMenuRoom + 1];
std::int16_t menuChoice = 0;

void SelectFromMenu(int column, int row, int itemCount, int highlightBackground,
                    int normalBackground, int resetFlag) {
  if (menuChoice == 0) menuChoice = 1;
  SetColours(15, normalBackground);
  for (int i = 1; i <= itemCount; ++i) WriteAt(column, row + i, MenuItems[i]);
  if (menuChoice > itemCount) menuChoice = 1;
  if (resetFlag == 1) menuChoice = 1;
  SetColours(15, highlightBackground);
  WriteAt(column, row + menuChoice, MenuItems[menuChoice]);

  do {
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    // In a do-while loop, continue jumps to the condition, so Enter still ends the menu here. A 0
    // announces an extended key, whose code comes with the next read.
    if (lastKey != 0) continue;  // ordinary keys change nothing

    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    if (lastKey == 72) --menuChoice;
    if (lastKey == 80) ++menuChoice;
    if (menuChoice > itemCount) menuChoice = 1;
    if (menuChoice < 1) menuChoice = static_cast<std::int16_t>(itemCount);

    // The bar moves one step or wraps, so redrawing its neighbours (and the
    // far end after a wrap) always clears the label highlighted before.
    SetColours(15, normalBackground);
    if (menuChoice == itemCount) WriteAt(column, row + 1, MenuItems[1]);
    if (menuChoice == 1) WriteAt(column, row + itemCount, MenuItems[itemCount]);
    const int above = menuChoice == 1 ? menuChoice : menuChoice - 1;
    const int below = menuChoice == itemCount ? menuChoice : menuChoice + 1;
    WriteAt(column, row + above, MenuItems[above]);
    WriteAt(column, row + below, MenuItems[below]);
    SetColours(15, highlightBackground);
    WriteAt(column, row + menuChoice, MenuItems[menuChoice]);
  } while (lastKey != 13);
}

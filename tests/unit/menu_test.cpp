// The selection menu: bar movement, wrap-around, start position, keys.
#include <gtest/gtest.h>

#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::ColourRuns;
using platform::Text;
using namespace testing_support;

namespace {

class Menu : public HeadlessTest {
 protected:
  // Fills MenuItems from slot 1, as menu choices count from 1. Slots past the list keep what they
  // held, so a test passes SelectFromMenu a count no larger than its list.
  void Label(std::initializer_list<const char*> labels) {
    int i = 1;
    for (const char* l : labels) MenuItems[i++] = l;
  }
  // The row of the highlighted label (white on cyan) among rows 9.. of a
  // menu at (30, 8).
  int BarRow(int count) {
    // Stays 0 when no row has the bar's background, a value no real row can take.
    int found = 0;
    for (int r = 9; r < 9 + count; ++r)
      if (platform::BackgroundAt(30, r) == 3) {
        EXPECT_EQ(found, 0) << "two bars";
        found = r;
      }
    return found;
  }
};

TEST_F(Menu, MovesAndWrapsAtBothEnds) {
  Label({"One", "Two", "Three"});
  // Each run starts on item 1. In the fourth case Up wraps to 3, Up goes to 2 and Down returns to
  // 3.
  const struct { std::string keys; int choice; } cases[] = {
      {kDown + kDown + kEnter, 3},
      {kDown + kDown + kDown + kEnter, 1},
      {kUp + kEnter, 3},
      {kUp + kUp + kDown + kEnter, 3},
      {kLeft + kPgUp + kRight + kEnter, 1},
      {"aZ9 \x1b\x03" + kDown + kEnter, 2},  // ordinary keys do nothing
  };
  for (const auto& c : cases) {
    machine.Type(c.keys);
    SelectFromMenu(30, 8, 3, 3, 4, 1);
    EXPECT_EQ(menuChoice, c.choice);
    EXPECT_EQ(BarRow(3), 8 + c.choice);
    EXPECT_EQ(lastKey, 13);
  }
}

TEST_F(Menu, WrapRedrawsTheOtherEndInNormalColours) {
  Label({"One", "Two", "Three"});
  machine.Type(kUp);
  RunUntilKeysRunOut([] { SelectFromMenu(30, 8, 3, 3, 4, 1); });
  EXPECT_EQ(ColourRuns(9).substr(0, 20), "1-29:7/0 30-32:15/4 ");
  EXPECT_EQ(BarRow(3), 11);
  machine.Type(kDown);
  // Reset is 0 here, so the bar starts on item 3, where the first run left it, and one Down wraps
  // to item 1 on row 9.
  RunUntilKeysRunOut([] { SelectFromMenu(30, 8, 3, 3, 4, 0); });
  EXPECT_EQ(BarRow(3), 9);
  EXPECT_EQ(ColourRuns(11).substr(0, 20), "1-29:7/0 30-34:15/4 ");
}

TEST_F(Menu, BarIsExactlyAsWideAsItsLabel) {
  Label({"Load Quiz", "Exit"});
  machine.Type(kEnter);
  SelectFromMenu(30, 8, 2, 3, 4, 1);
  // "Load Quiz" has nine letters, so the bar spans columns 30 to 38 and stops there.
  EXPECT_EQ(ColourRuns(9), "1-29:7/0 30-38:15/3 39-80:7/0");
  EXPECT_EQ(Text(30, 10, 4), "Exit");
}

TEST_F(Menu, OneItemKeepsTheBar) {
  Label({"Only"});
  machine.Type(kUp + kDown + kDown + kUp + kEnter);
  SelectFromMenu(30, 8, 1, 3, 4, 1);
  EXPECT_EQ(menuChoice, 1);
}

TEST_F(Menu, StartPosition) {
  Label({"A", "B", "C", "D"});
  // With reset 0 an earlier choice from 1 to count is kept, 4 of 4 included; 0 and 8 fall back to
  // 1.
  const struct { int before, reset, count, start; } cases[] = {
      {0, 1, 4, 1}, {3, 1, 4, 1}, {3, 0, 4, 3}, {8, 0, 4, 1}, {0, 0, 4, 1}, {4, 0, 4, 4}};
  for (const auto& c : cases) {
    menuChoice = static_cast<std::int16_t>(c.before);
    machine.Type(kEnter);
    SelectFromMenu(30, 8, c.count, 3, 4, c.reset);
    EXPECT_EQ(menuChoice, c.start) << "before " << c.before << " reset " << c.reset;
  }
}

TEST_F(Menu, HidesTheCursorAndLeavesTheHighlightColours) {
  Label({"A", "B"});
  machine.Type(kEnter);
  SelectFromMenu(30, 8, 2, 5, 4, 1);
  console::Flush();
  EXPECT_FALSE(console::Screen().cursorVisible);
  // High digit 5 is the bar colour passed in, low digit F is white.
  EXPECT_EQ(console::Attribute(), 0x5F);
}

}  // namespace

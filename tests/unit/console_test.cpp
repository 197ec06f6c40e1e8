// The text console: window, wrap, scroll, numbers and line input.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/unit/test_support.h"

using platform::Text;
using testing_support::HeadlessTest;

namespace {

// Writes to the text console and types into it, then checks the cells, the cursor and the returned
// lines. Cursor positions count from 1 inside the current window, while the checks read
// whole-screen positions. Output and the echo of line input share the window and its cursor, so
// wrapping and scrolling affect both.
class Console : public HeadlessTest {};

TEST_F(Console, PositionsOutsideTheWindowAreIgnored) {
  // The window is 66 columns by 2 rows. Column 3 in it is screen column 9, where the x lands
  // because the three later moves are ignored, not clamped.
  console::SetWindow(7, 12, 72, 13);
  console::GotoXY(3, 1);
  console::GotoXY(67, 1);  // one past the right edge
  console::GotoXY(1, 3);   // one below the bottom
  console::GotoXY(0, 1);
  console::Write("x");
  EXPECT_EQ(Text(9, 12, 1), "x");
  console::SetFullWindow();
  console::GotoXY(81, 1);
  EXPECT_EQ(console::WhereX(), 1);
}

// At 66 columns, 100 characters split into 66 and 34. Exactly 132 fill both rows and scroll at
// once, without waiting for another character, so the second 66 move up. With 140, the last 8
// start the new bottom row.
TEST_F(Console, WrapsAtTheRightEdgeAndScrollsBelowTheBottom) {
  std::string text;
  for (int i = 0; i < 140; ++i) text += static_cast<char>('A' + i % 26);
  console::SetWindow(7, 12, 72, 13);
  console::Write(text.substr(0, 100));
  EXPECT_EQ(Text(7, 12, 66), text.substr(0, 66));
  EXPECT_EQ(Text(7, 13, 34), text.substr(66, 34));
  console::ClearWindow();
  console::Write(text.substr(0, 132));  // fills both rows exactly, then scrolls
  EXPECT_EQ(Text(7, 12, 66), text.substr(66, 66));
  EXPECT_EQ(Text(7, 13, 66), std::string(66, ' '));
  EXPECT_EQ(Text(6, 12, 1), " ") << "nothing outside the window moves";
  console::ClearWindow();
  console::Write(text);
  EXPECT_EQ(Text(7, 12, 66), text.substr(66, 66));
  EXPECT_EQ(Text(7, 13, 8), text.substr(132, 8));
}

TEST_F(Console, NumbersInFields) {
  const struct { double value; int width, decimals; const char* shown; } reals[] = {
      {12.5, 0, 0, "13"},       {200.0 / 3, 4, 1, "66.7"}, {100.0 / 3, 4, 1, "33.3"},
      {6.25, 4, 1, " 6.3"},     {0.0, 4, 1, " 0.0"},       {100.0, 4, 1, "100.0"},
      {12.5, 3, 0, " 13"},      {50.0, 3, 0, " 50"},       {100.0 / 3, 3, 0, " 33"},
      {200.0 / 3, 3, 0, " 67"}, {100.0, 3, 0, "100"}};
  for (const auto& r : reals) {
    console::ClearWindow();
    console::WriteReal(r.value, r.width, r.decimals);
    EXPECT_EQ(Text(1, 1, static_cast<int>(std::string(r.shown).size()) + 1),
              std::string(r.shown) + " ")
        << r.value << ":" << r.width << ":" << r.decimals;
  }
  console::ClearWindow();
  console::WriteInt(-42);
  console::WriteInt(7, 3);
  EXPECT_EQ(Text(1, 1, 6), "-42  7");
}

TEST_F(Console, RepeatedCharacterKeepsColours) {
  console::SetAttribute(0x1E);
  console::ClearWindow();
  console::SetAttribute(0x07);
  console::GotoXY(79, 1);
  // Two of the three fit in columns 79 and 80, and the third goes on to the next row. The cells
  // keep 0x1E although 0x07 is the current attribute.
  console::WriteCharRepeated('#', 3);
  EXPECT_EQ(Text(79, 1, 2) + Text(1, 2, 2), "### ");
  EXPECT_EQ(console::Screen().At(1, 2).attr, 0x1E);
  EXPECT_EQ(console::WhereX(), 79) << "the cursor does not move";
}

TEST_F(Console, LineInputEditingKeys) {
  // The Esc case is written as two literals because the hex escape would otherwise swallow the
  // letters d and e.
  const struct { const char* keys; const char* line; } cases[] = {
      {"abc\r", "abc"},
      {"abc\bd\r", "abd"},
      {"abc\x13\x13x\r", "ax"},      // Ctrl-S erases one
      {"abc\x1b" "de\r", "de"},      // Esc erases the typed line
      {"abc\x01z\r", "z"},           // so does Ctrl-A
      {"\b\bq\r", "q"},              // nothing to erase
      {"a\x03\x1a\tb\r", "ab"},      // other control codes are not taken
  };
  for (const auto& c : cases) {
    machine.Type(c.keys);
    EXPECT_EQ(console::ReadLine(), c.line) << c.keys;
  }
}

TEST_F(Console, LineInputExtendedKeysAreDropped) {
  // The length is given because the zero bytes would end a plain C string. Each zero and the byte
  // after it form one key and are dropped together.
  machine.Type(std::string("a\0Hb\0Pc\r", 8));
  EXPECT_EQ(console::ReadLine(), "abc");
}

TEST_F(Console, LineInputRecallsThePreviousLine) {
  machine.Type("Paris\r");
  console::ReadLine();
  // Each Ctrl-D brings back one character. The resulting "Pa" then becomes the previous line, so
  // the next recall yields "Pa" and not "Paris". After a typed X the recall starts at the second
  // character.
  machine.Type("\x04\x04\r");  // Ctrl-D twice
  EXPECT_EQ(console::ReadLine(), "Pa");
  machine.Type("\x06\r");      // Ctrl-F: the rest of the previous line
  EXPECT_EQ(console::ReadLine(), "Pa");
  machine.Type("X\x06\r");  // the recall goes on from the same position
  EXPECT_EQ(console::ReadLine(), "Xa");
}

TEST_F(Console, LineInputTakesAtMost126Characters) {
  machine.Type(std::string(200, 'k') + "\r");
  EXPECT_EQ(console::ReadLine().size(), 126u);
}

TEST_F(Console, LineInputEchoesWrapsAndEndsWithALineBreak) {
  console::SetWindow(22, 14, 50, 14);
  machine.Type("QUIZ\r");
  EXPECT_EQ(console::ReadLine(), "QUIZ");
  EXPECT_EQ(Text(22, 14, 4), "    ") << "the line break scrolls a one-row window";

  console::SetWindow(7, 18, 72, 20);
  // Seventy characters leave four on the second row. Three backspaces leave one there, 67 in all,
  // and the line break moves to row 3.
  machine.Type(std::string(70, 'w') + "\b\b\b\r");
  EXPECT_EQ(console::ReadLine().size(), 67u);
  EXPECT_EQ(Text(7, 19, 2), "w ");
  EXPECT_EQ(console::WhereY(), 3);
}

}  // namespace

// The screen toolkit as it shows on the screen.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::BlinkAt;
using platform::ColourRuns;
using platform::ForegroundAt;
using platform::RowText;
using platform::Text;
using testing_support::HeadlessTest;

namespace {

// The fixture adds nothing to HeadlessTest. A test sets the date or queues keys on machine, calls
// the toolkit, then reads back cells, colours, cursor shape or recorded tones.
class ScreenToolkit : public HeadlessTest {};

// 11, 12 and 13 take "th" although their last digits are 1, 2 and 3; 21, 22, 23 and 31 go by the
// last digit again.
TEST_F(ScreenToolkit, DaySuffixes) {
  const struct { int day; const char* suffix; } cases[] = {
      {1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"}, {13, "th"},
      {20, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {24, "th"}, {30, "th"}, {31, "st"}};
  for (const auto& c : cases) EXPECT_STREQ(DaySuffix(c.day), c.suffix) << "day " << c.day;
}

TEST_F(ScreenToolkit, FooterNamesTheDateInFull) {
  const struct { platform::SystemDate date; const char* footer; } cases[] = {
      {{2026, 12, 22, 2}, "Date: Tuesday, 22nd December 2026"},
      {{1996, 9, 25, 3}, "Date: Wednesday, 25th September 1996"},  // the longest
      {{1996, 12, 21, 6}, "Date: Saturday, 21st December 1996"},
      {{2027, 3, 5, 5}, "Date: Friday, 5th March 2027"},
  };
  for (const auto& c : cases) {
    machine.date = c.date;
    ShowHeader("T", 0, 4, 7);
    const std::string footer = c.footer;
    // One cell past the footer is read as well. The longest footer has 36 characters and the next
    // one 34, so without clearing, column 35 would still hold a digit of the earlier year.
    EXPECT_EQ(Text(1, 25, static_cast<int>(footer.size()) + 1), footer + " ") << footer;
  }
}

TEST_F(ScreenToolkit, HeaderBarsAndWhatLiesBetween) {
  // Pattern 0 leaves the colours that were current; black on black becomes
  // black on light grey for the bars.
  SetColours(7, 1);
  ShowHeader("TITLE", 0, 0, 0);
  EXPECT_EQ(ColourRuns(1), "1-80:0/7");
  EXPECT_EQ(ColourRuns(25), "1-80:0/7");
  EXPECT_EQ(ColourRuns(12), "1-80:7/1");
  EXPECT_EQ(Text(37, 1, 5), "TITLE");
  EXPECT_EQ(ForegroundAt(1, 1), 0);
  EXPECT_EQ(console::Attribute(), 0x4F) << "white on red is left set";

  ShowHeader("TITLE", 1, 4, 7);
  std::string shade;
  // The shade character takes several bytes in UTF-8, so it is appended as a string 80 times;
  // std::string(80, c) repeats a single byte.
  for (int i = 0; i < 80; ++i) shade += "▒";
  EXPECT_EQ(RowText(12), shade);
  EXPECT_EQ(ColourRuns(12), "1-80:4/7");
  std::uint8_t start, end;
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
}

TEST_F(ScreenToolkit, CentreLineColumns) {
  // The columns fit 40 less half the length, rounded down: 10 characters give 40 - 5 = 35, and 9
  // give 35.5, so 35 too.
  const struct { const char* text; int column; } cases[] = {
      {"Main Menu", 35}, {"0123456789", 35}, {"VELTRIX v2.0 - By Ivo Dorran", 26}, {"ab", 39}};
  for (const auto& c : cases) {
    SetColours(7, 0);
    ClearScreen();
    CentreLine(3, c.text);
    EXPECT_EQ(Text(c.column, 3, static_cast<int>(std::string(c.text).size())), c.text) << c.text;
    EXPECT_EQ(Text(c.column - 1, 3, 1), " ") << c.text;
  }
  ClearScreen();
  CentreLine(3, "");
  EXPECT_EQ(RowText(3), std::string(80, ' '));
  ASSERT_FALSE(machine.tones.empty());
  EXPECT_EQ(machine.tones.back().hertz, 0) << "the speaker is switched off";
}

TEST_F(ScreenToolkit, BoxFrameTitleFillAndShadow) {
  SetColours(7, 0);
  ClearScreen();
  // Columns 27 to 52 make a box 26 wide. The shadow adds columns 53 and 54 from the second row
  // down, and one row below the box that starts two columns in, at 29.
  DrawBox(27, 6, 52, 18, 15, 4, 1, "Main Menu");
  EXPECT_EQ(Text(27, 6, 26), "┌────────────────────────┐");
  EXPECT_EQ(Text(27, 7, 28), "│       Main Menu        │██");
  EXPECT_EQ(Text(27, 10, 28), "│                        │██");
  EXPECT_EQ(Text(27, 18, 28), "└────────────────────────┘██");
  EXPECT_EQ(Text(27, 19, 28), "  ██████████████████████████");
  EXPECT_EQ(Text(35, 7, 9), "Main Menu");
  EXPECT_EQ(ColourRuns(7),
            "1-26:7/0 27-27:15/4 28-34:4/4 35-43:15/4 44-51:4/4 52-52:15/4 53-54:0/0 55-80:7/0")
      << "the frame and title in the frame colour, the fill blanks in the fill colour";
  EXPECT_EQ(ColourRuns(19), "1-28:7/0 29-54:0/0 55-80:7/0");
  EXPECT_EQ(Text(27, 20, 28), std::string(28, ' '));
  EXPECT_EQ(console::Attribute(), 0x00) << "black on black after a shadow";
}

TEST_F(ScreenToolkit, BoxShadowOnlyWhenAskedAndRoomy) {
  const struct { int right; int flag; bool shadow; } cases[] = {
      {52, 1, true}, {52, 0, false}, {52, 2, false}, {80, 1, false}};
  for (const auto& c : cases) {
    SetColours(7, 0);
    ClearScreen();
    DrawBox(40, 5, c.right, 10, 14, 4, c.flag, "");
    // At right 80 there is no column 81 to read, so the comparison stops before Text is called.
    // The attribute check below covers that case: a drawn shadow would leave 0x00, not 0x4E.
    const bool drawn = c.right < 80 && Text(c.right + 1, 6, 1) == "█";
    EXPECT_EQ(drawn, c.shadow) << "right " << c.right << " flag " << c.flag;
    if (!c.shadow) {
      EXPECT_EQ(console::Attribute(), 0x4E) << "frame colour on fill colour";
    }
  }
}

TEST_F(ScreenToolkit, SetColoursBlinkAndBackgroundBits) {
  // The attribute holds blink in bit 7, the background in bits 4 to 6 and the foreground in the
  // low four. Foreground 31 is 16 + 15, which gives blinking white; on 4 that is 0x80 + 0x40 +
  // 0x0F = 0xCF.
  const struct { int fg, bg, attr; } cases[] = {
      {143, 0, 0x8F},  // blinking white on black
      {15, 9, 0x1F},   // a background shows its low three bits
      {15, 13, 0x5F}, {15, 15, 0x7F}, {4, 7, 0x74}, {31, 4, 0xCF}, {0, 0, 0x00}};
  for (const auto& c : cases) {
    SetColours(7, 0);
    SetColours(c.fg, c.bg);
    EXPECT_EQ(console::Attribute(), c.attr) << c.fg << " on " << c.bg;
  }
  SetColours(143, 0);
  SetColours(14, 1);
  EXPECT_EQ(console::Attribute(), 0x1E) << "a plain foreground clears the blink bit";
  WriteAt(1, 1, "x");
  EXPECT_FALSE(BlinkAt(1, 1));
}

TEST_F(ScreenToolkit, BoxSwallowsOneKeyTypedAhead) {
  machine.TypeAhead("ab");
  DrawBox(10, 10, 20, 12, 15, 4, 1, "");
  EXPECT_EQ(lastKey, 'a');
  EXPECT_EQ(machine.PendingKeys(), 1u);
  EXPECT_EQ(console::ReadKey(), 'b');

  // An extended key arrives as two codes, 0 and then 72. The box takes just the first, so the next
  // read returns 72, which alone looks like the letter H.
  machine.TypeAhead(testing_support::kUp);
  DrawBox(10, 10, 20, 12, 15, 4, 1, "");
  EXPECT_EQ(lastKey, 0) << "only the leading 0 of an extended key";
  EXPECT_EQ(console::ReadKey(), 72);
}

TEST_F(ScreenToolkit, CursorShapes) {
  std::uint8_t start, end;
  // Each call is made twice to show that repeating it changes nothing: adding 32 a second time
  // would give 70 instead of 38.
  HideCursor();
  HideCursor();
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 6 | 32);
  ShowCursor();
  ShowCursor();
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  CursorOff();
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 32);
  EXPECT_EQ(end, 5);
  HideCursor();
  CursorOn();
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  console::Flush();
  EXPECT_TRUE(console::Screen().cursorVisible);
  HideCursor();
  console::Flush();
  EXPECT_FALSE(console::Screen().cursorVisible);
}

TEST_F(ScreenToolkit, FillBackgroundChecksItsArguments) {
  SetColours(7, 0);
  ClearScreen();
  // Each call breaks one limit and keeps the other two arguments valid, so no check can hide
  // behind another.
  FillBackground(257, 4, 7);
  FillBackground(177, 16, 7);
  FillBackground(177, 4, 16);
  EXPECT_EQ(ColourRuns(5), "1-80:7/0") << "out-of-range arguments draw nothing";

  // 256 is the highest code accepted, yet it does not fit in a byte: 256 modulo 256 is 0.
  FillBackground(256, 4, 7);
  EXPECT_EQ(console::Screen().At(80, 25).ch, 0) << "256 writes code 0";

  machine.Type("k");
  // The program's end arrives as an exception, so the checks after the catch can still read the
  // screen. FAIL leaves the test at once if nothing is thrown.
  try {
    FillBackground(0, 4, 7);
    FAIL() << "a character of 0 ends the program";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_EQ(Text(1, 1, 27), "ERROR IN SYNTAX FOR BKGND!!");
  EXPECT_EQ(ForegroundAt(1, 1), 15);
  EXPECT_TRUE(BlinkAt(1, 1));
  EXPECT_EQ(console::WhereY(), 2);
}

TEST_F(ScreenToolkit, BeepAndWaitKey) {
  Beep();
  // The count must be asserted, not just expected, because the lines below index both entries: the
  // tone's start and the 0 Hz that stops it.
  ASSERT_EQ(machine.tones.size(), 2u);
  EXPECT_EQ(machine.tones[0].hertz, 400);
  EXPECT_EQ(machine.tones[1].hertz, 0);
  EXPECT_EQ(machine.tones[1].atMs - machine.tones[0].atMs, 500u);

  machine.Type("x");
  WaitKey(0);
  EXPECT_EQ(lastKey, 'x');
  machine.Type("y");
  // With 1 the key is still read before the program ends, as lastKey shows afterwards; with 0 the
  // call simply returns.
  EXPECT_THROW(WaitKey(1), platform::ProgramEnd);
  EXPECT_EQ(lastKey, 'y');
}

}  // namespace

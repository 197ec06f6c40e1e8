// The screen toolkit on the text console.
#include "toolkit/screen.h"

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/services.h"

// Draws the programs' text screens by setting the console's current colours and cursor position
// and then writing at them. Both are shared state: each helper leaves them as its last step set
// them, so callers choose colours before they write. Boxes and headers are built from the small
// write helpers, and a header can lay a background fill first. Key reads made here land in
// lastKey, which menus and screens also use.
std::uint8_t lastKey = 0;

const char* const dayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const monthNames[13] = {"",     "January", "February",  "March",   "April",
                                    "May",  "June",    "July",      "August",  "September",
                                    "October", "November", "December"};

// ---------------------------------------------------------------- colours --
void SetColours(int foreground, int background) {
  // A foreground with any high bit set means blinking: its low four bits give the colour and bit 7
  // is switched on. Thus 143 on 0 gives 0x8F, while 14 on 4 gives 0x4E.
  const auto f = static_cast<std::uint8_t>(foreground);
  std::uint8_t attr = console::Attribute();
  if (f & 0xF0)
    attr = static_cast<std::uint8_t>((attr & 0x70) | (f & 0x0F) | 0x80);
  else
    attr = static_cast<std::uint8_t>((attr & 0x70) | f);
  // Bit 7 is the blink bit, so only three bits are left for the background.
  attr = static_cast<std::uint8_t>((attr & 0x8F) | ((background & 7) << 4));
  console::SetAttribute(attr);
}

// ----------------------------------------------------------------- writes --
void WriteAt(int column, int row, std::string_view text) {
  console::GotoXY(column, row);
  console::Write(text);
}

void ClearLineAt(int column, int row) {
  console::GotoXY(column, row);
  console::ClearToEol();
}

void CentreLine(int row, std::string_view text) {
  // A text of 10 characters starts at column 35.
  const int column = (80 - static_cast<int>(text.size())) / 2;
  console::GotoXY(column, row);
  console::Write(text);
  platform::NoSound();
}

void ClearScreen() { console::ClearWindow(); }

// -------------------------------------------------------------------- box --
namespace {
void PutChar(int column, int row, std::uint8_t ch) {
  console::GotoXY(column, row);
  console::WriteChar(ch);
}
}  // namespace

void DrawBox(int left, int top, int right, int bottom, int frameColour, int fillColour,
             int shadowFlag, std::string_view title) {
  // A key typed ahead is taken here, so it cannot fall into the next read.
  if (console::KeyPressed()) lastKey = static_cast<std::uint8_t>(console::ReadKey());

  SetColours(frameColour, fillColour);
  PutChar(left, top, 218);
  PutChar(right, bottom, 217);
  PutChar(left, bottom, 192);
  PutChar(right, top, 191);
  for (int c = left + 1; c <= right - 1; ++c) {
    PutChar(c, top, 196);
    PutChar(c, bottom, 196);
  }
  for (int r = top + 1; r <= bottom - 1; ++r) {
    PutChar(left, r, 179);
    PutChar(right, r, 179);
  }

  // A box across all 80 columns has an inside of 80 - 1 - 1 = 78, which the buffer holds. The
  // lower clamp matters because a negative width would turn into a huge size in the cast below.
  char blank[79];
  int width = right - left - 1;
  if (width > 78) width = 78;
  if (width < 0) width = 0;
  for (int i = 0; i < width; ++i) blank[i] = ' ';
  SetColours(fillColour, fillColour);
  for (int r = top + 1; r <= bottom - 1; ++r)
    WriteAt(left + 1, r, std::string_view(blank, static_cast<std::size_t>(width)));

  // The title shares the first inside row with the blanks, so it has to be written after them.
  SetColours(frameColour, fillColour);
  if (!title.empty())
    WriteAt((left + right) / 2 - static_cast<int>(title.size()) / 2, top + 1, title);

  // The shadow lies one row down and two columns to the right: a box from 10 to 70 gets its bottom
  // shadow from 12 to 71, and the loop above has already painted 72 on that row. Black on black
  // stays current afterwards, so callers must set colours before writing into the box.
  if (right < 80 && shadowFlag == 1) {
    SetColours(0, 0);
    PutChar(right + 1, top + 1, 219);
    PutChar(right + 2, top + 1, 219);
    for (int r = top + 2; r <= bottom + 1; ++r) {
      PutChar(right + 1, r, 219);
      PutChar(right + 2, r, 219);
    }
    for (int c = left + 2; c <= right + 1; ++c) PutChar(c, bottom + 1, 219);
  }
}

// ----------------------------------------------------------------- header --
const char* DaySuffix(int day) {
  // Testing this range first gives 11, 12 and 13 their "th" before the endings for 1, 2 and 3 are
  // considered.
  if (day >= 4 && day <= 20) return "th";
  if (day == 1 || day == 21) return "st";
  if (day == 2 || day == 22) return "nd";
  if (day == 3 || day == 23) return "rd";
  if (day >= 24 && day <= 30) return "th";
  return "st";  // 31
}

void ShowHeader(std::string_view title, int pattern, int foreground, int background) {
  ClearScreen();
  // The fill clears the whole screen, so it must come before the title and date lines.
  if (pattern != 0) FillBackground(176 + pattern, foreground, background);
  // Black on black would make both lines unreadable. The fill above has already used the colours
  // as passed.
  if (foreground == 0 && background == 0) background = 7;
  SetColours(foreground, background);
  // The colours are set first so that clearing the line paints it as a bar across the full width.
  ClearLineAt(1, 1);
  CentreLine(1, title);
  ClearLineAt(1, 25);

  SetColours(foreground, background);
  const platform::SystemDate date = platform::GetDate();
  console::GotoXY(1, 25);
  console::Write("Date: ");
  console::Write(dayNames[date.dayOfWeek % 7]);
  console::Write(", ");
  console::WriteInt(date.day);
  console::Write(DaySuffix(date.day));
  console::Write(" ");
  console::Write(date.month >= 1 && date.month <= 12 ? monthNames[date.month] : "");
  console::Write(" ");
  console::WriteInt(date.year);
  // Callers go on with white on red unless they choose other colours.
  SetColours(15, 4);
}

void FillBackground(int character, int foreground, int background) {
  // Values out of range return without touching the screen. This test runs first, so a bad colour
  // also skips the error exit below.
  if (foreground >= 16 || background >= 16 || character >= 257) return;
  if (character <= 0) {
    SetColours(143, 0);
    ClearScreen();
    console::Write("ERROR IN SYNTAX FOR BKGND!!");
    console::WriteLineBreak();
    WaitKey(0);
    platform::EndProgram(0);
  }
  SetColours(foreground, background);
  CursorOff();
  ClearScreen();
  // No GotoXY comes before this, so the fill relies on ClearScreen leaving the cursor at the top
  // left.
  console::WriteCharRepeated(static_cast<std::uint8_t>(character & 0xFF),
                             platform::kColumns * platform::kRows);
  CursorOn();
}

// ----------------------------------------------------------------- cursor --
void HideCursor() {
  std::uint8_t start, end;
  console::GetCursorShape(start, end);
  // Bit 5 of the start line hides the cursor and leaves its shape intact, so ShowCursor can bring
  // it back by masking: 6 becomes 0x26, then 6 again.
  console::SetCursorShape(static_cast<std::uint8_t>(start | 0x20), end);
}

void ShowCursor() {
  std::uint8_t start, end;
  console::GetCursorShape(start, end);
  console::SetCursorShape(static_cast<std::uint8_t>(start & 0x1F), end);
}

// Unlike HideCursor this overwrites the shape, so CursorOn has to set a fixed one instead of
// restoring the former.
void CursorOff() { console::SetCursorShape(32, 5); }
void CursorOn() { console::SetCursorShape(6, 7); }

// ---------------------------------------------------------- sound and keys --
void Beep() {
  platform::Sound(400);
  // The tone plays until NoSound, so this delay sets its length and holds up the program
  // meanwhile.
  platform::Delay(500);
  platform::NoSound();
}

void WaitKey(int haltFlag) {
  // Makes a single read: an extended key leaves 0 in lastKey and its second code for the next
  // read.
  lastKey = static_cast<std::uint8_t>(console::ReadKey());
  if (haltFlag == 1) platform::EndProgram(0);
}

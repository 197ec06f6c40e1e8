// How the PC's colour attributes look on terminals with 16, 8 or no
// colours, and that without colours every bar still stands out.
#include "platform/terminal/rendition.h"

#include <gtest/gtest.h>

#include <string>

#include "quiz/browser.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using namespace testing_support;
using terminal::ColourMode;
using terminal::Rendition;
using terminal::RenditionOf;

namespace {

std::string Describe(const Rendition& r) {
  std::string s = "fg " + std::to_string(r.foreground) + " bg " + std::to_string(r.background);
  if (r.bold) s += " bold";
  if (r.blink) s += " blink";
  if (r.reverse) s += " reverse";
  if (r.blank) s += " blank";
  return s;
}

TEST(ColourMode, ChosenFromTheTerminalAndNoColor) {
  struct Case {
    int colours;
    const char* noColour;
    ColourMode expected;
  };
  const Case cases[] = {
      {256, nullptr, ColourMode::kSixteen}, {16, nullptr, ColourMode::kSixteen},
      {8, nullptr, ColourMode::kEight},     {2, nullptr, ColourMode::kNone},
      {0, nullptr, ColourMode::kNone},      {256, "", ColourMode::kSixteen},
      {256, "1", ColourMode::kNone},        {8, "0", ColourMode::kNone},  // any non-empty value
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminal::ChooseColourMode(c.colours, c.noColour), c.expected)
        << c.colours << " colours, NO_COLOR " << (c.noColour ? c.noColour : "unset");
}

// Attributes as SetColours makes them, so background numbers above 7 go
// through the same path as on the PC.
std::uint8_t AttributeOf(int foreground, int background) {
  SetColours(foreground, background);
  return console::Attribute();
}

TEST(Rendition, ColoursOnSixteenAndEightColourTerminals) {
  struct Case {
    int fg, bg;
    Rendition sixteen, eight;
  };
  const Case cases[] = {
      // white on red: bright white, or light grey made bold
      {15, 4, {15, 1, false, false, false, false}, {7, 1, true, false, false, false}},
      {4, 7, {1, 7, false, false, false, false}, {1, 7, false, false, false, false}},
      {0, 3, {0, 6, false, false, false, false}, {0, 6, false, false, false, false}},
      {14, 3, {11, 6, false, false, false, false}, {3, 6, true, false, false, false}},
      // light red on light blue: the background shows as blue
      {12, 9, {9, 4, false, false, false, false}, {1, 4, true, false, false, false}},
      {15, 13, {15, 5, false, false, false, false}, {7, 5, true, false, false, false}},
      {143, 0, {15, 0, false, true, false, false}, {7, 0, true, true, false, false}},
      {8, 0, {8, 0, false, false, false, false}, {0, 0, true, false, false, false}},
  };
  for (const Case& c : cases) {
    const std::uint8_t a = AttributeOf(c.fg, c.bg);
    EXPECT_EQ(RenditionOf(a, ColourMode::kSixteen), c.sixteen)
        << c.fg << " on " << c.bg << ": " << Describe(RenditionOf(a, ColourMode::kSixteen));
    EXPECT_EQ(RenditionOf(a, ColourMode::kEight), c.eight)
        << c.fg << " on " << c.bg << ": " << Describe(RenditionOf(a, ColourMode::kEight));
  }
}

TEST(Rendition, WithoutColoursOnlyAttributes) {
  struct Case {
    int fg, bg;
    bool bold, blink, reverse, blank;
  };
  const Case cases[] = {
      {7, 0, false, false, false, false},   // plain text
      {15, 4, true, false, false, false},   // menu items
      {15, 3, true, false, true, false},    // the main menu's bar
      {15, 5, true, false, true, false},    // the edit menu's bar
      {15, 7, true, false, true, false},    // the options menu's bar
      {0, 4, false, false, false, false},   // file names in the list
      {0, 3, false, false, true, false},    // the list's bar
      {4, 7, false, false, true, false},    // the title bar
      {0, 0, false, false, false, true},    // a drop shadow: nothing to see
      {4, 4, false, false, false, true},    // the inside of a box
      {12, 4, true, false, false, false},   // light red on red is visible
      {143, 0, true, true, false, false},   // blinking white
      {12, 9, true, false, false, false},   // blue background: normal
  };
  for (const Case& c : cases) {
    const Rendition r = RenditionOf(AttributeOf(c.fg, c.bg), ColourMode::kNone);
    const Rendition expected{-1, -1, c.bold, c.blink, c.reverse, c.blank};
    EXPECT_EQ(r, expected) << c.fg << " on " << c.bg << ": " << Describe(r);
  }
}

// ------------------------------------------------- every bar on its screen --
class BarsWithoutColour : public EditorTest {
 protected:
  static Rendition At(int column, int row) {
    return RenditionOf(console::Screen().At(column, row).attr, ColourMode::kNone);
  }

  // Every cell of the bar (`width` cells from `column` on `row`) looks
  // different from the cell above and below it, where those are items.
  static void ExpectBarStandsOut(const char* screen, int column, int row, int width,
                                 bool itemAbove, bool itemBelow) {
    for (int c = column; c < column + width; ++c) {
      const Rendition bar = At(c, row);
      EXPECT_FALSE(bar.blank) << screen << ": bar cell " << c;
      if (itemAbove) {
        EXPECT_NE(bar, At(c, row - 1))
            << screen << ": column " << c << " above the bar, " << Describe(bar);
      }
      if (itemBelow) {
        EXPECT_NE(bar, At(c, row + 1))
            << screen << ": column " << c << " below the bar, " << Describe(bar);
      }
    }
  }

  // No character that shows in colour vanishes without it.
  static void ExpectTextReadable(const char* screen) {
    for (int row = 1; row <= platform::kRows; ++row)
      for (int c = 1; c <= platform::kColumns; ++c) {
        const platform::Cell& cell = console::Screen().At(c, row);
        const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
        if (cell.ch != ' ' && cell.ch != 0 && fg != bg) {
          EXPECT_FALSE(At(c, row).blank) << screen << ": cell " << c << "," << row;
        }
      }
  }
};

TEST_F(BarsWithoutColour, MainMenu) {
  machine.Type(kDown + kDown + kDown);
  EXPECT_TRUE(RunUntilKeysRunOut([] { RunQuizProgram(); }));
  ExpectBarStandsOut("main menu", 30, 12, 9, true, true);  // "Edit Quiz"
  ExpectTextReadable("main menu");
}

TEST_F(BarsWithoutColour, EditMenu) {
  LoadQuiz("GENERAL", QuizBytes(3));
  machine.Type(kDown);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  ASSERT_EQ(menuChoice, 2);
  ExpectBarStandsOut("edit menu", 27, 14, 10, true, true);
  ExpectTextReadable("edit menu");
}

TEST_F(BarsWithoutColour, OptionsMenu) {
  menuChoice = 8;
  machine.Type(kDown + kDown);  // from OKAY round to item 2
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditOptions(); }));
  ASSERT_EQ(menuChoice, 2);
  ExpectBarStandsOut("options menu", 29, 13, 10, true, true);
  ExpectTextReadable("options menu");
}

TEST_F(BarsWithoutColour, FileList) {
  QuizFileList.entryCount = 20;
  for (int k = 1; k <= 20; ++k) {
    QuizFileList.fileNames[k] = "F" + std::to_string(100 + k) + ".VLX    ";
    std::string description = "Quiz number " + std::to_string(k);
    QuizFileList.descriptions[k] = description + std::string(40 - description.size(), ' ');
  }
  QuizFileList.listCursor = 10;
  DrawFileList();
  console::Flush();
  ExpectBarStandsOut("file list", 10, 13, 54, true, true);
  ExpectTextReadable("file list");
}

}  // namespace

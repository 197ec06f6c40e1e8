// The quiz file browser: the list under its fixed bar, the keys, the
// messages, and what Enter loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "quiz/browser.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/quiz_directory.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ColourRuns;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

// Runs the browser in a headless machine fed with typed keys, then reads back the text screen and
// the shared records that the browser leaves behind. One fixture fills the file list in memory to
// check only the drawing. The other writes real quiz files to a directory, so that a visit goes
// through the scan, the drawing, the keys and the loading. List entries count from 1 and the bar
// stands on row 13, so row r shows entry cursor + r - 13. The cursor lives in the shared list and
// carries over from one visit to the next.
const std::string kBlank54(54, ' ');

// Drops blanks at the end only, so indentation still counts in a comparison. The view is narrowed
// without touching its source, and the result is a copy that may outlive it.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Precondition: s is no longer than n. The subtraction is unsigned, so a longer s would ask for an
// enormous run of blanks. For example, "E001.VLX" padded to 12 gains four.
std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

class Browser : public HeadlessTest {
 protected:
  // The directory is set after the base set-up, so nothing done there can overwrite it.
  void SetUp() override {
    HeadlessTest::SetUp();
    QuizOptions.quizDirectory = quizzes.path;
  }

  // Quiz files F001.VLX ... with descriptions "Quiz number k".
  void MakeQuizzes(int count) {
    // The three-digit number keeps each name at eight characters and makes name order the same as
    // number order, up to 999.
    for (int k = 1; k <= count; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.VLX", k);
      quizzes.WriteQuiz(name, "Quiz number " + std::to_string(k), {{"q", "a"}});
    }
  }

  // The result is true when the browser was still waiting as the keys ran out, and false when it
  // returned by itself, as after Esc or Enter. In the first case the screen stays as the browser
  // last drew it, ready for the checks.
  bool Visit(const std::string& keys) {
    machine.Type(keys);
    return RunUntilKeysRunOut([] { BrowseQuizFiles(); });
  }

  // The entry shown on a row as "NAME  description", trailing blanks dropped.
  std::string Row(int row) { return Trimmed(Text(10, row, 54)); }
  // Rebuilds the text a row should show from the list itself, so a test need not know the search
  // order. The 12-character name, two blanks and the 40-character description make up the 54 cells
  // read from column 10.
  std::string Entry(int k) {
    return Trimmed(std::string(QuizFileList.fileNames[k].view()) + "  " +
                   std::string(QuizFileList.descriptions[k].view()));
  }

  QuizDirectory quizzes;
};

// -------------------------------------------------------------- the list --
// The list drawn from a list filled by hand, so the rows are predictable.
class FileList : public HeadlessTest {
 protected:
  // Writes entries 1 to count only. Entries of an earlier, longer fill stay in the arrays, so the
  // drawing has to go by entryCount.
  void Fill(int count) {
    QuizFileList.entryCount = static_cast<std::int16_t>(count);
    for (int k = 1; k <= count; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "E%03d.VLX", k);
      QuizFileList.fileNames[k] = Padded(name, 12);
      QuizFileList.descriptions[k] = Padded("Entry " + std::to_string(k), 40);
    }
  }
  std::string Row(int row) { return Trimmed(Text(10, row, 54)); }
};

// With the cursor on 20, row 8 shows entry 15 and row 19 shows entry 26, hence row + 7. The six
// blanks in the expected text are four of name padding and two of gap. Colour runs read as
// columns, foreground, background: the name and the description differ in foreground, and only the
// background marks the bar.
TEST_F(FileList, BarOnRowThirteenWithFiveAboveAndSixBelow) {
  Fill(40);
  QuizFileList.listCursor = 20;
  DrawFileList();
  for (int row = 8; row <= 19; ++row) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "E%03d.VLX      Entry %d", row + 7, row + 7);
    EXPECT_EQ(Row(row), expected) << "row " << row;
  }
  EXPECT_EQ(ColourRuns(13), "1-9:7/0 10-21:0/3 22-63:15/3 64-80:7/0");
  EXPECT_EQ(ColourRuns(12), "1-9:7/0 10-21:0/4 22-63:15/4 64-80:7/0");
}

// Rows 8 to 12 would stand for entries -4 to 0, and rows 16 to 19 for entries 4 to 7, none of
// which exist. Such a row is still painted over its 54 cells, in one colour pair with no break
// after the name.
TEST_F(FileList, ShortListAndBlankRows) {
  Fill(3);
  QuizFileList.listCursor = 1;
  DrawFileList();
  for (int row : {8, 9, 10, 11, 12, 16, 17, 18, 19}) {
    EXPECT_EQ(Text(10, row, 54), kBlank54) << "row " << row;
    EXPECT_EQ(ColourRuns(row), "1-9:7/0 10-63:0/4 64-80:7/0") << "row " << row;
  }
  EXPECT_EQ(Row(13), "E001.VLX      Entry 1");
  EXPECT_EQ(Row(15), "E003.VLX      Entry 3");
}

// Drawing writes the corrected cursor back to the shared list. With three entries -4 becomes 1 and
// 50 becomes 3. With no entries the upper limit of 0 wins over the lower limit of 1, so 0 means
// that nothing is selected.
TEST_F(FileList, CursorIsClampedIntoTheList) {
  struct Case {
    int count, before, after;
  } cases[] = {{3, 0, 1}, {3, -4, 1}, {3, 50, 3}, {3, 2, 2}, {0, 5, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    Fill(c.count);
    QuizFileList.listCursor = static_cast<std::int16_t>(c.before);
    DrawFileList();
    EXPECT_EQ(QuizFileList.listCursor, c.after) << c.count << " entries, from " << c.before;
  }
  // The last case has no entries, so the screen checked here is that of an empty list.
  EXPECT_EQ(ColourRuns(13), "1-9:7/0 10-63:0/3 64-80:7/0") << "an empty list: a cyan bar";
}

// Rows 14 to 19 would stand for entries 41 to 46. The list neither wraps round nor moves the bar
// down to fill them.
TEST_F(FileList, EndOfALongListLeavesBlankRowsBelow) {
  Fill(40);
  QuizFileList.listCursor = 40;
  DrawFileList();
  EXPECT_EQ(Row(8), "E035.VLX      Entry 35");
  EXPECT_EQ(Row(13), "E040.VLX      Entry 40");
  for (int row = 14; row <= 19; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
}

// ------------------------------------------------------------- the scan --
TEST_F(Browser, ListsVisibleQuizFilesInUpperCase) {
  // Four visible quiz files are mixed with entries the scan must pass over: a hidden quiz, files
  // with other extensions, and a directory whose name ends like that of a quiz.
  quizzes.WriteQuiz("GEOGRAPH.VLX", "Capitals of Europe", {{"q", "a"}});
  quizzes.WriteQuiz("HISTORY.VLX", "Dates", {{"q", "a"}});
  quizzes.WriteQuiz("MATHS.VLX", "Sums", {{"q", "a"}});
  quizzes.WriteQuiz("ab.vlx", "Lower case on disk", {{"q", "a"}});
  quizzes.WriteQuiz(".SECRET.VLX", "Hidden", {{"q", "a"}});
  quizzes.WriteFile("NOTES.TXT", "Not a quiz\r\n");
  quizzes.WriteFile("tempfile.tmp", "Scratch\r\n");
  std::filesystem::create_directory(quizzes.path + "/DIR.VLX");

  EXPECT_TRUE(Visit(""));
  // A fatal check, because the loops below index the list up to this count.
  ASSERT_EQ(QuizFileList.entryCount, 4);
  // A set makes the comparison independent of the search order, which the row checks below cover.
  std::set<std::string> listed;
  for (int k = 1; k <= 4; ++k) {
    listed.insert(Entry(k));
    // Names and descriptions are stored already padded to full width; the row layout depends on
    // it.
    EXPECT_EQ(QuizFileList.fileNames[k].size(), 12u);
    EXPECT_EQ(QuizFileList.descriptions[k].size(), 40u);
  }
  EXPECT_EQ(listed, (std::set<std::string>{"AB.VLX        Lower case on disk",
                                           "GEOGRAPH.VLX  Capitals of Europe",
                                           "HISTORY.VLX   Dates", "MATHS.VLX     Sums"}));
  // In search order under the bar: the first entry on row 13.
  for (int row = 8; row <= 12; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Row(12 + k), Entry(k));
  for (int row = 17; row <= 19; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
  EXPECT_EQ(ForegroundAt(10, 13), 0);
  EXPECT_EQ(BackgroundAt(10, 13), 3);
  EXPECT_EQ(ForegroundAt(22, 13), 15);
  EXPECT_EQ(BackgroundAt(63, 13), 3);
  EXPECT_EQ(BackgroundAt(10, 14), 4);
}

// Host names that are no 8.3 names are listed under their short aliases,
// with their descriptions, and Enter on an alias loads the long-named file.
TEST_F(Browser, LongHostNamesAreListedAndLoadedThroughTheirAliases) {
  // Four of the five names do not fit 8.3. Their aliases drop dots and blanks from the base, keep
  // up to six characters in upper case and add ~1, so "name with spaces" becomes NAMEWI~1.
  quizzes.WriteQuiz("GENERAL.VLX", "General knowledge", {{"q", "a"}});
  quizzes.WriteQuiz("LongerFrenchQuiz.vlx", "Longer French", {{"Chien?", "Dog"}, {"Chat?", "Cat"}});
  quizzes.WriteQuiz("A.B.C.VLX", "Dotted", {{"q", "a"}});
  quizzes.WriteQuiz("name with spaces.VLX", "Spaced", {{"q", "a"}});
  quizzes.WriteQuiz("CAPITALS_OF_EUROPE.VLX", "Capitals", {{"q", "a"}});
  Visit("");
  ASSERT_EQ(QuizFileList.entryCount, 5);
  // A vector this time, because the order matters: the keys below count entries down to the
  // fourth.
  std::vector<std::string> listed;
  for (int k = 1; k <= 5; ++k) listed.push_back(Entry(k));
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "ABC~1.VLX     Dotted", "CAPITA~1.VLX  Capitals",
                        "GENERAL.VLX   General knowledge", "LONGER~1.VLX  Longer French",
                        "NAMEWI~1.VLX  Spaced"}));

  // The first visit left the cursor on 1, so three steps down reach entry 4, LONGER~1.VLX.
  machine.Type(kDown);
  machine.Type(kDown);
  machine.Type(kDown);
  machine.Type(kEnter);
  BrowseQuizFiles();
  EXPECT_EQ(selectedFileName, "LONGER~1.VLX");
  // Only the extension is taken off the 12-character name. This alias fills all eight places, so
  // no padding is left.
  EXPECT_EQ(QuizSession.quizName, "LONGER~1");
  EXPECT_EQ(QuizSession.description, "Longer French");
  EXPECT_EQ(QuizSession.questionCount, 2);
  EXPECT_EQ(QuizSession.questionText, "Chien?");
  EXPECT_EQ(QuizSession.answerText, "Dog");
}

TEST_F(Browser, DescriptionsAreCutToFortyAndMayBeBlank) {
  // Sixty characters must be cut to 40, and a file with no first line must give 40 blanks, not an
  // unpadded empty string.
  quizzes.WriteFile("LONG.VLX", std::string(60, 'x') + "\r\n1\r\nq\r\na\r\n");
  quizzes.WriteFile("EMPTY.VLX", "");
  Visit("");
  ASSERT_EQ(QuizFileList.entryCount, 2);
  for (int k = 1; k <= 2; ++k) {
    // The expected text is chosen by name, so either order of the two files passes.
    const std::string name = Trimmed(QuizFileList.fileNames[k].view());
    EXPECT_EQ(QuizFileList.descriptions[k].view(),
              name == "LONG.VLX" ? std::string(40, 'x') : std::string(40, ' '))
        << name;
  }
}

TEST_F(Browser, ScreenAroundTheList) {
  MakeQuizzes(1);
  Visit("");
  EXPECT_EQ(Text(10, 6, 38), "                   SELECT FILE TO LOAD");
  // The heading text starts after 19 blanks, which puts its first letter in column 29.
  EXPECT_EQ(ForegroundAt(29, 6), 11);
  // The rule is built by repetition because its character takes several bytes in UTF-8, so the
  // string constructor that repeats one char cannot make it.
  EXPECT_EQ(Text(9, 7, 59), [] {
    std::string s;
    for (int i = 0; i < 59; ++i) s += "─";
    return s;
  }());
  EXPECT_EQ(ForegroundAt(9, 7), 0);
  EXPECT_EQ(BackgroundAt(9, 7), 4);
  EXPECT_EQ(Text(8, 5, 1), "┌");
  EXPECT_EQ(Text(68, 21, 1), "┘");
  EXPECT_EQ(Text(69, 22, 2), "██") << "the box has its shadow";
}

// -------------------------------------------------------------- messages --
TEST_F(Browser, MissingDirectorySaysPathNotFound) {
  // The browser is called directly here because the message takes the one typed key and then the
  // browser returns. The cursor of 7 is a marker: it would change if the list were drawn.
  QuizOptions.quizDirectory = quizzes.path + "/NOWHERE";
  QuizFileList.listCursor = 7;
  machine.Type(" ");
  BrowseQuizFiles();
  EXPECT_EQ(Text(9, 6, 42), std::string(42, ' ')) << "the heading row is blanked";
  EXPECT_EQ(Text(25, 12, 19), "     Path Not Found");
  EXPECT_EQ(ForegroundAt(30, 12), 0);
  EXPECT_EQ(Text(23, 14, 26), "Press Any Key To Continue!");
  EXPECT_EQ(ForegroundAt(23, 14), 12);
  EXPECT_EQ(BackgroundAt(23, 14), 4);
  EXPECT_EQ(QuizFileList.listCursor, 7) << "nothing drawn, nothing clamped";
  EXPECT_EQ(machine.PendingKeys(), 0u);
}

TEST_F(Browser, EmptyDirectorySaysNoFiles) {
  quizzes.WriteFile("README.TXT", "x\r\n");
  // Unlike the missing directory, an empty one does get its list drawn, so the 4 is clamped to 0.
  QuizFileList.listCursor = 4;
  machine.Type(" ");
  BrowseQuizFiles();
  EXPECT_EQ(Text(9, 6, 42), std::string(42, ' '));
  EXPECT_EQ(Text(10, 13, 54), "                No Files In This Directory            ");
  // The message covers the bar's colour on row 13. Columns 8 and 68 are the box's frame and 69 to
  // 70 its shadow.
  EXPECT_EQ(ColourRuns(13), "1-7:7/0 8-8:15/4 9-9:4/4 10-63:0/4 64-67:4/4 68-68:15/4 69-70:0/0 71-80:7/0");
  EXPECT_EQ(Text(25, 15, 25), "   Press Any Key To Exit!");
  EXPECT_EQ(ForegroundAt(28, 15), 12);
  EXPECT_EQ(QuizFileList.listCursor, 0);
  EXPECT_EQ(machine.PendingKeys(), 0u);
}

// The box shows at 297 files as well as at 298, since the scan stops when the list is full. Each
// count is tried twice: with a key that dismisses the box, and then without one, so that the run
// stops while the box is still up.
TEST_F(Browser, TooManyFilesBoxComesFirstThenTheFirst297) {
  for (int files : {298, 297}) {
    ResetProgramState();
    machine.Install();
    QuizDirectory big;
    QuizOptions.quizDirectory = big.path;
    for (int k = 1; k <= files; ++k) big.WriteQuiz("Q" + std::to_string(k) + ".VLX", "d", {});
    machine.Type(" ");  // dismisses the box
    EXPECT_TRUE(RunUntilKeysRunOut([] { BrowseQuizFiles(); }));
    EXPECT_EQ(QuizFileList.entryCount, 297) << files << " files";
    EXPECT_EQ(Row(13), Entry(1));

    // The box stands over the main menu before the browser draws.
    ResetProgramState();
    // The machine is installed again after each reset of the program state, before the next run.
    machine.Install();
    QuizOptions.quizDirectory = big.path;
    EXPECT_TRUE(RunUntilKeysRunOut([] { BrowseQuizFiles(); }));
    EXPECT_EQ(Text(24, 14, 32), "There are too many files to list") << files << " files";
    EXPECT_EQ(ForegroundAt(18, 13), 14);
    // The browser's horizontal rule starts in this cell, so a blank here shows that the browser
    // has not drawn yet.
    EXPECT_EQ(Text(9, 7, 1), " ") << "nothing of the browser drawn yet";
  }
}

// The companion's `list` stops where the browser stops and warns wherever
// the browser shows its box.
TEST_F(Browser, ListAgreesWithTheBrowserOnAFullList) {
  struct ListCase {
    int files;
    int listed;
    bool box;
  };
  // The counts surround the limit: 296 is the last without a box, 297 fills the list, and 298
  // lists no more than 297.
  for (const ListCase& c : std::vector<ListCase>{{1, 1, false}, {296, 296, false},
                                                 {297, 297, true}, {298, 297, true}}) {
    ResetProgramState();
    machine.Install();
    QuizDirectory directory;
    QuizOptions.quizDirectory = directory.path;
    for (int k = 1; k <= c.files; ++k) directory.WriteQuiz("Q" + std::to_string(k) + ".VLX", "d", {});
    machine.Type(" ");  // dismisses the box, where one shows
    // Counted before the scan, so the check below can tell whether the box took a key. Without a
    // box the key must stay in the queue.
    const std::size_t keys = machine.PendingKeys();
    // False means that the scan returned instead of waiting for more keys.
    EXPECT_FALSE(RunUntilKeysRunOut([] { ScanQuizDirectory(); }));
    EXPECT_EQ(QuizFileList.entryCount, c.listed) << c.files << " files";
    EXPECT_EQ(Text(24, 14, 32) == "There are too many files to list", c.box) << c.files << " files";
    EXPECT_EQ(machine.PendingKeys(), c.box ? keys - 1 : keys) << c.files << " files";

    const testing_support::CompanionRun run = testing_support::RunQuizTool({"list", directory.path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The tool prints one line for each listed file, so newlines count entries. The warning goes
    // to the error stream and leaves the exit code at 0.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.listed) << c.files << " files";
    EXPECT_EQ(run.err.find("warning:") != std::string::npos, c.box) << c.files << " files: " << run.err;
  }
}

// ------------------------------------------------------------------ keys --
TEST_F(Browser, KeyTable) {
  MakeQuizzes(30);
  // A letter such as "P" acts like the arrow key whose last byte it shares, while lower-case "p"
  // does nothing. A page is 12 entries: 3 goes to 15, and 25 stops at 30. Home leaves the bar
  // where it is.
  struct Case {
    int from;
    std::string keys;
    int to;
  } cases[] = {
      {1, kDown, 2},   {1, "P", 2},     {30, kDown, 30}, {5, kUp, 4},     {5, "H", 4},
      {1, kUp, 1},     {3, kEnd, 30},   {3, "O", 30},    {3, kPgDn, 15},  {3, "Q", 15},
      {25, kPgDn, 30}, {20, kPgUp, 8},  {20, "I", 8},    {5, kPgUp, 1},   {1, kPgUp, 1},
      {9, kHome, 9},   {9, "G", 9},     {9, "p", 9},     {9, kLeft, 9},   {9, "x", 9},
      {2, kDown + kDown + kDown + kUp, 4},
  };
  for (const Case& c : cases) {
    QuizFileList.listCursor = static_cast<std::int16_t>(c.from);
    Visit(c.keys);
    EXPECT_EQ(QuizFileList.listCursor, c.to) << "from " << c.from;
    EXPECT_EQ(Row(13), Entry(c.to)) << "from " << c.from;
    // An extended key arrives as several bytes, and the last one is what lastKey holds.
    EXPECT_EQ(lastKey, static_cast<std::uint8_t>(c.keys.back()));
  }
}

TEST_F(Browser, CursorIsKeptBetweenVisitsAndClampedToAShorterList) {
  MakeQuizzes(10);
  // End moves to entry 10, and Esc leaves with the cursor still there. With files 4 to 10 removed,
  // the next visit must bring it back to 3.
  Visit(kEnd + kEsc);
  EXPECT_EQ(QuizFileList.listCursor, 10);
  for (int k = 4; k <= 10; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "/F%03d.VLX", k);
    std::filesystem::remove(quizzes.path + name);
  }
  Visit("");
  EXPECT_EQ(QuizFileList.entryCount, 3);
  EXPECT_EQ(QuizFileList.listCursor, 3);
}

TEST_F(Browser, EscLoadsNothingAndLeavesTheLastNameFound) {
  MakeQuizzes(3);
  QuizSession.quizName = "OLD";
  QuizSession.attempted = 4;
  machine.Type(kEsc);
  BrowseQuizFiles();
  EXPECT_EQ(QuizSession.quizName, "OLD");
  EXPECT_EQ(QuizSession.attempted, 4);
  // The scan itself uses selectedFileName while it collects names, so even a visit that loads
  // nothing changes it.
  EXPECT_EQ(selectedFileName.view(), Trimmed(QuizFileList.fileNames[3].view()))
      << "unpadded, the last file the search gave";
}

// ------------------------------------------------------------------ Enter --
TEST_F(Browser, EnterLoadsTheHighlightedQuiz) {
  quizzes.WriteQuiz("ab.vlx", "Alphabet", {{"First letter?", "A"}, {"Last?", "Z"}});
  // Every field gets a value that differs from a fresh one, so the checks can tell what loading
  // resets (the score and the missing flag) from what it leaves alone.
  QuizSession.currentQuestion = 6;
  QuizSession.attempted = 5;
  QuizSession.correct = 4;
  QuizSession.quizMissing = 1;
  QuizSession.newGame = 1;
  QuizFileCursor.lastReadQuestion = 3;
  machine.Type(kEnter);
  BrowseQuizFiles();
  EXPECT_EQ(selectedFileName, "AB.VLX      ");
  // Taking ".VLX" out of the padded 12-character name leaves "AB" with six blanks, eight
  // characters in all.
  EXPECT_EQ(QuizSession.quizName, "AB      ");
  EXPECT_EQ(QuizSession.description, "Alphabet");
  EXPECT_EQ(QuizSession.questionCount, 2);
  EXPECT_EQ(QuizSession.questionText, "First letter?");
  EXPECT_EQ(QuizSession.answerText, "A");
  EXPECT_EQ(QuizSession.attempted, 0);
  EXPECT_EQ(QuizSession.correct, 0);
  EXPECT_EQ(QuizSession.quizMissing, 0);
  EXPECT_EQ(QuizSession.currentQuestion, 6) << "the position is not touched";
  EXPECT_EQ(QuizSession.newGame, 1);
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 3);
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_EQ(QuizFileList.listCursor, 1) << "a list of one: the bar stays";
}

TEST_F(Browser, ChoosingTheLastEntryMovesTheBarUpOne) {
  MakeQuizzes(5);
  // End puts the bar on 5 and Enter loads that entry. Only then does the cursor step back to 4, so
  // the loaded quiz and the highlighted one differ.
  Visit(kEnd + kEnter);
  EXPECT_EQ(QuizFileList.listCursor, 4);
  EXPECT_EQ(Row(13), Entry(4)) << "redrawn before the screen is left";
  EXPECT_EQ(QuizSession.quizName.view(),
            Trimmed(QuizFileList.fileNames[5].view()).substr(0, 4) + "    ");
  Visit("");
  EXPECT_EQ(Row(13), Entry(4)) << "the next visit opens on entry 4";
}

}  // namespace

// The main program: the main screen, the dispatch, the no-quiz box, exit.
#include <gtest/gtest.h>

#include "quiz/browser.h"
#include "quiz/screens.h"
#include "storage/quiz_listing.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "tests/unit/file_size_limit.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/golden.h"

using platform::ColourRuns;
using platform::RowText;
using platform::ScreenText;
using platform::Text;
using namespace testing_support;

namespace {

// The row of the main menu's bar: the label on cyan in column 30.
int BarRow() {
  // Zero means no row shows the bar. A second cyan row turns the result to -1 and further ones
  // keep it there: cyan on 9 and 11 gives 9, then -1. A check against a row number thus also
  // proves that there is just one bar.
  int found = 0;
  for (int r = 9; r <= 17; ++r)
    if (platform::BackgroundAt(30, r) == 3) found = found ? -1 : r;
  return found;
}

// All typing is queued before the program starts, so a test reads the screen only after the
// program has returned or run out of keys.
class MainProgram : public HeadlessTest {
 protected:
  // Each string is what the user types at one screen.
  int Run(std::initializer_list<std::string> typing) {
    for (const auto& t : typing) machine.Type(t);
    return RunQuizProgram();
  }
  // For typing that does not reach Exit: the run stops when the queue is empty, and the screen
  // stays as the last key left it.
  bool RunUntilIdle(std::initializer_list<std::string> typing) {
    for (const auto& t : typing) machine.Type(t);
    return RunUntilKeysRunOut([] { RunQuizProgram(); });
  }
};

// veltrix QUIZ: the name is looked up in the quiz directory's listing, as
// the browser lists it, and the program starts with that quiz loaded as if
// chosen there: a fresh score, instead of the quiz the progress file names.
TEST_F(MainProgram, AQuizNamedAtStartIsLoadedAsIfChosenInTheBrowser) {
  const std::string directory = DriveRoot('C') + "/QUIZ";
  MakeHostDirectory(directory);
  WriteHostFile(directory + "/GENERAL.VLX", "General\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
  WriteHostFile(directory + "/LongerFrenchQuiz.vlx", "French\r\n1\r\nChien?\r\nDog\r\n");
  WriteHostFile(directory + "/VELTRIX.INI", "LONGER~1\r\n1\r\n1\r\n1\r\n");
  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
  struct Case {
    const char* asked;
    const char* listed;  // "": not in the listing
  } cases[] = {
      {"GENERAL.VLX", "GENERAL.VLX"}, {"general", "GENERAL.VLX"},
      {"General.vlx", "GENERAL.VLX"}, {"LONGER~1", "LONGER~1.VLX"},
      {"LongerFrenchQuiz.vlx", ""},   // the host's name, not the listed one
      {"GENERAL.TXT", ""},            {"GENERA", ""},
      {"C:\\QUIZ\\GENERAL.VLX", ""},  {"GENERAL.VLX.VLX", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindListedQuiz("C:\\QUIZ", c.asked), c.listed) << c.asked;

  machine.Type(kUp + kEnter);  // Exit at once
  EXPECT_EQ(RunQuizProgram("GENERAL.VLX"), 0);
  EXPECT_EQ(QuizSession.description, "General");
  EXPECT_EQ(QuizSession.questionCount, 2);
  EXPECT_EQ(selectedFileName, "GENERAL.VLX ");
  // The name as Enter in the list leaves it, with the list's padding blank.
  EXPECT_EQ(ReadHostFile(directory + "/VELTRIX.INI").substr(0, 16), "GENERAL \r\n0\r\n0\r\n");

  // Load Quiz then shows its bar where choosing the quiz there left it.
  WriteHostFile(directory + "/ZEBRA.VLX", "Zebra\r\n1\r\nQ\r\nA\r\n");
  machine.Type(kEnter);
  machine.Type(kEsc);
  machine.Type(kUp + kEnter);
  EXPECT_EQ(RunQuizProgram("LONGER~1"), 0);
  EXPECT_EQ(QuizFileList.listCursor, 2) << "the second of three";
  EXPECT_EQ(QuizSession.description, "French");
}

TEST_F(MainProgram, MainScreenAsTheUserSeesIt) {
  EXPECT_TRUE(RunUntilIdle({}));
  ExpectGolden(Dump(), "main_screen.txt");
}

TEST_F(MainProgram, ExitEndsWithCodeZeroAndAClearedScreen) {
  EXPECT_EQ(Run({kUp + kEnter}), 0);
  EXPECT_EQ(ColourRuns(1), "1-80:7/0");
  // 25 rows of 80 blanks, with a line break between rows but none after the last.
  EXPECT_EQ(ScreenText(), std::string(80, ' ') + [] {
    std::string s;
    for (int r = 2; r <= 25; ++r) s += "\n" + std::string(80, ' ');
    return s;
  }());
  console::Flush();
  EXPECT_TRUE(console::Screen().cursorVisible);
}

TEST_F(MainProgram, ExitWithDriveCFullEndsWithTheWriteErrorCode) {
  int code;
  {
    // The limit object lives only in this block, so it covers the whole run, including the writes
    // at exit, and is gone before the checks.
    FileSizeLimit diskFull(0);
    code = Run({kUp + kEnter});
  }
  EXPECT_EQ(code, 101);
  EXPECT_EQ(UnwrittenFiles.count, 1) << "the options file; Save On Exit is off";
  EXPECT_EQ(ColourRuns(1), "1-80:7/0") << "the screen is still given back clean";
}

TEST_F(MainProgram, ArrowsWrapAndOtherKeysDoNothing) {
  RunUntilIdle({kUp});
  EXPECT_EQ(BarRow(), 17);
  EXPECT_EQ(Text(30, 17, 4), "Exit");
  // "Exit" fills columns 30 to 33, so column 34 must already have the red background.
  EXPECT_EQ(platform::BackgroundAt(34, 17), 4) << "the bar is as wide as the label";
  RunUntilIdle({kUp + kDown});
  EXPECT_EQ(BarRow(), 9);
  // A plain 'P' has code 80, the same number as the scan code of Down; without a leading 0 it must
  // not move the bar.
  RunUntilIdle({kLeft + kPgUp + kRight + kHome + "qP\x1b \x03"});
  EXPECT_EQ(BarRow(), 9);
  EXPECT_EQ(Run({kUp + kEnter}), 0);
}

TEST_F(MainProgram, NoQuizLoadedBoxForPlayContinueEditView) {
  for (int item : {2, 3, 4, 5}) {
    ResetProgramState();
    machine.Install();
    std::string keys;
    // Items count from 1 and the bar starts on the first, so item 4 takes three Downs.
    for (int i = 1; i < item; ++i) keys += kDown;
    RunUntilIdle({keys + kEnter});
    EXPECT_EQ(Text(18, 13, 45), "┌" + [] { std::string s; for (int i = 0; i < 43; ++i) s += "─"; return s; }() + "┐")
        << "item " << item;
    EXPECT_EQ(Text(25, 14, 31), "No Quizfile Is Currently Loaded") << "item " << item;
    EXPECT_EQ(platform::ForegroundAt(18, 14), 14) << "a yellow frame on red";
    EXPECT_EQ(platform::BackgroundAt(18, 14), 4);
    // The box spans columns 18 to 62; these two cells lie just right of it, one row below its top
    // edge.
    EXPECT_EQ(Text(63, 14, 2), "██") << "item " << item;
    if (item == 2) {
      EXPECT_EQ(QuizSession.newGame, 1);
    }
  }
}

TEST_F(MainProgram, ArrowKeyDismissingTheBoxLeavesTheBarOnLoadQuiz) {
  // The box takes the arrow's leading 0; the redrawn menu box swallows its
  // scan code, so the bar does not move.
  RunUntilIdle({kDown + kEnter, kDown});
  EXPECT_EQ(BarRow(), 9);
  EXPECT_EQ(Text(18, 13, 1), " ") << "the main screen is drawn again";
  EXPECT_EQ(lastKey, 80) << "the scan code went to the menu box";
}

TEST_F(MainProgram, ResetSessionClearsCountersAndTexts) {
  // Each field gets a nonzero or non-empty value first, so that a cleared one can be told from one
  // left alone.
  QuizSession.quizName = "GENERAL";
  QuizSession.description = "General knowledge";
  QuizSession.questionCount = 9;
  QuizSession.currentQuestion = 4;
  QuizSession.attempted = 3;
  QuizSession.correct = 2;
  QuizSession.questionText = "q";
  QuizSession.answerText = "a";
  QuizSession.quizMissing = 1;
  QuizSession.newGame = 1;
  newQuestionNumber = 5;
  typedAnswer = "t";
  expectedAnswer = "e";
  deleteEnabled = 1;
  ResetSession();
  EXPECT_EQ(QuizSession.quizName, "GENERAL");
  EXPECT_EQ(QuizSession.description, "General knowledge");
  EXPECT_EQ(QuizSession.newGame, 1);
  EXPECT_EQ(deleteEnabled, 1);
  EXPECT_EQ(QuizSession.questionCount + QuizSession.currentQuestion + QuizSession.attempted +
                QuizSession.correct + newQuestionNumber + QuizSession.quizMissing,
            0);
  EXPECT_TRUE(QuizSession.questionText.empty() && QuizSession.answerText.empty() &&
              typedAnswer.empty() && expectedAnswer.empty());
}

}  // namespace

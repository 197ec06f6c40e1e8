// The edit menu and adding questions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/file_size_limit.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

// Each test queues its keys in machine first and then calls EditQuiz, which reads them. A test
// that ends on a screen wraps the call in RunUntilKeysRunOut, so the run stops where the program
// waits for a key and the screen can still be checked. Where the keys lead out of the menu,
// EditQuiz is called directly and returns.
class EditMenu : public EditorTest {
 protected:
  void LoadQuizOf(int count) { LoadQuiz("GENERAL", QuizBytes(count)); }
  // Add Questions, the pairs numbered first to last with a key between them
  // and Esc after the last, then Main Menu.
  void AddPairs(int first, int last) {
    // Enter alone picks Add Questions, because the bar starts on it.
    machine.Type(kEnter);
    for (int i = first; i <= last; ++i) {
      machine.Type("NQ" + std::to_string(i) + "\r");
      machine.Type("NA" + std::to_string(i) + "\r");
      // Esc ends the adding, while another key asks for the next pair. With first above last no
      // Esc would be queued and the program would wait for a question.
      machine.Type(i == last ? kEsc : " ");
    }
  }
};

// The lines of the pairs that AddPairs types.
std::string NewPairs(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i)
    s += "NQ" + std::to_string(i) + "\r\nNA" + std::to_string(i) + "\r\n";
  return s;
}
// The header made here is an empty description line (2 bytes) and "0" with its line end (3 bytes),
// so dropping 5 bytes leaves the bare pairs.
std::string OldPairs(int first, int last) { return QuizBytes("", 0, first, last).substr(5); }

// The title is centred on column 40: 17 characters start at 40 - 17 / 2 = 32, and 12 start at 40 -
// 12 / 2 = 34. The blank at the end of the chosen name is part of the title.
TEST_F(EditMenu, BoxTitleNamesTheBrowsersFileOrTheQuiz) {
  struct Case {
    const char* chosen;
    const char* title;
    int column;
  };
  const Case cases[] = {
      {"GENERAL.VLX ", "Edit GENERAL.VLX ", 32},
      {"", "Edit GENERAL", 34},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuizOf(3);
    selectedFileName = c.chosen;
    // No key is queued, so the run stops at the menu's first wait, with the bar not yet moved.
    EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
    const int width = static_cast<int>(std::string(c.title).size());
    EXPECT_EQ(Text(c.column, 11, width), c.title);
    EXPECT_EQ(ForegroundAt(25, 10), 14);
    EXPECT_EQ(Text(27, 13, 13), "Add Questions");
    EXPECT_EQ(Text(27, 14, 16), "Delete Questions");
    EXPECT_EQ(Text(27, 15, 9), "Main Menu");
    EXPECT_EQ(BackgroundAt(27, 13), 5) << "the bar starts on Add Questions";
    EXPECT_EQ(BackgroundAt(27, 14), 4);
  }
}

TEST_F(EditMenu, MainMenuLeavesMenuChoiceAtZero) {
  LoadQuizOf(3);
  // Up from the first item wraps round to the last, Main Menu, which makes EditQuiz return.
  machine.Type(kUp + kEnter);
  EditQuiz();
  EXPECT_EQ(menuChoice, 0);
}

TEST_F(EditMenu, NoQuizLoadedShowsOnlyTheBox) {
  machine.Type("x");
  EditQuiz();
  EXPECT_EQ(Text(25, 14, 31), "No Quizfile Is Currently Loaded");
  EXPECT_EQ(menuChoice, 0);
}

// Down and Enter pick the second item and Esc leaves the viewer. The keys then run out in the
// menu, where deleteEnabled is still 1.
TEST_F(EditMenu, DeleteQuestionsOpensTheViewerWithDeletionOn) {
  LoadQuizOf(3);
  machine.Type(kDown + kEnter);
  machine.Type(kEsc);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(deleteEnabled, 1);
  EXPECT_EQ(BackgroundAt(27, 13), 5) << "the menu is back, bar on its first item";
}

TEST_F(EditMenu, AddedQuestionsAreNumberedOnFromTheCount) {
  LoadQuizOf(10);
  machine.Type(kEnter);
  machine.Type("NQ11\r");
  machine.Type("NA11\r");
  // A key other than Esc goes on to the next question. The keys end after the text of question 12,
  // so its number is shown although the pair is not complete.
  machine.Type("x");
  machine.Type("NQ12\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(1, 1, 15), "Question 12    ");
  EXPECT_EQ(ForegroundAt(1, 1), 11);
  EXPECT_EQ(newQuestionNumber, 12);
}

// New pairs go in behind as many pairs as the count says, not simply at the end, so that number n
// is always the nth pair. With a count of 2 and four pairs in the file, NQ3 and NQ4 land before
// the old third pair. With a count of 3 and two pairs, an empty pair fills place 3 and the new one
// becomes 4.
TEST_F(EditMenu, AddingRewritesTheCount) {
  struct Case {
    const char* what;
    std::string before;
    // last is also the count expected afterwards: ten questions plus numbers 11 and 12 give 12.
    int oldCount, first, last;
    std::string after;
  };
  // Counts are read as 16-bit signed numbers: 32768 - 65536 = -32768 and $FFFF is 65535 - 65536 =
  // -1. Numbering then starts at 1, as for an empty quiz.
  const Case cases[] = {
      {"to an empty quiz", QuizBytes(0), 0, 1, 1, "Numbers\r\n1\r\n" + NewPairs(1, 1)},
      {"two to ten", QuizBytes(10), 10, 11, 12, QuizBytes("Numbers", 12, 1, 10) + NewPairs(11, 12)},
      {"to a file with pairs beyond its count", QuizBytes("Numbers", 2, 1, 4), 2, 3, 4,
       QuizBytes("Numbers", 4, 1, 2) + NewPairs(3, 4) + OldPairs(3, 4)},
      {"to a file with fewer pairs than its count", QuizBytes("Numbers", 3, 1, 2), 3, 4, 4,
       QuizBytes("Numbers", 4, 1, 2) + "\r\n\r\n" + NewPairs(4, 4)},
      // The last line has no line end: the new question must not join it.
      {"after a last answer without CR LF", "Numbers\r\n1\r\nQ1\r\nA1", 1, 2, 3,
       QuizBytes("Numbers", 3, 1, 1) + NewPairs(2, 3)},
      {"after a last answer ending in a lone CR", "Numbers\r\n1\r\nQ1\r\nA1\r", 1, 2, 2,
       QuizBytes("Numbers", 2, 1, 1) + NewPairs(2, 2)},
      // What follows a Ctrl-Z cannot be read: the pairs go before it, and it stays.
      {"to a file with a Ctrl-Z after its pairs", QuizBytes(2) + "\x1a" "old\r\n", 2, 3, 4,
       QuizBytes("Numbers", 4, 1, 2) + NewPairs(3, 4) + "\x1a" "old\r\n"},
      {"to a file ending in a Ctrl-Z", QuizBytes(2) + "\x1a", 2, 3, 3,
       QuizBytes("Numbers", 3, 1, 2) + NewPairs(3, 3) + "\x1a"},
      {"to a file with a Ctrl-Z inside its last line", "Numbers\r\n1\r\nQ1\r\nA1\x1a" "A1 too\r\n",
       1, 2, 2, QuizBytes("Numbers", 2, 1, 1) + NewPairs(2, 2) + "\x1a" "A1 too\r\n"},
      // A count below zero counts no pair, and every pair there is kept.
      {"to a negative count", "Numbers\r\n-3\r\nQ1\r\nA1\r\n", 0, 1, 1,
       "Numbers\r\n1\r\n" + NewPairs(1, 1) + "Q1\r\nA1\r\n"},
      {"to a count of 32768, read as -32768", "Numbers\r\n32768\r\nQ1\r\nA1\r\n", 0, 1, 2,
       "Numbers\r\n2\r\n" + NewPairs(1, 2) + "Q1\r\nA1\r\n"},
      {"to a count of $FFFF, read as -1", "Numbers\r\n$FFFF\r\nQ1\r\nA1\r\n", 0, 1, 1,
       "Numbers\r\n1\r\n" + NewPairs(1, 1) + "Q1\r\nA1\r\n"},
      {"to an empty file", "", 0, 1, 1, "\r\n1\r\n" + NewPairs(1, 1)},
      {"to a description alone", "Numbers\r\n", 0, 1, 1, "Numbers\r\n1\r\n" + NewPairs(1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuiz("GENERAL", c.before);
    // Values other than the starting ones, so that adding would show up if it moved the player's
    // place or score.
    QuizSession.currentQuestion = 2;
    QuizSession.attempted = 5;
    AddPairs(c.first, c.last);
    // Esc has led back to the menu with the bar on its first item, so Up and Enter leave by Main
    // Menu.
    machine.Type(kUp + kEnter);
    EditQuiz();
    EXPECT_EQ(FileBytes("GENERAL.VLX"), c.after);
    // The count is rewritten by way of this temporary file, which stays behind with the same bytes
    // as the quiz.
    EXPECT_EQ(FileBytes("TEMPFILE.TMP"), c.after);
    EXPECT_EQ(QuizSession.questionCount, c.last);
    EXPECT_EQ(QuizSession.currentQuestion, 2);
    EXPECT_EQ(QuizSession.attempted, 5);
    EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
    EXPECT_EQ(menuChoice, 0);
    for (int n : {c.first, c.last}) {
      FetchQuestion(static_cast<std::int16_t>(n));
      EXPECT_EQ(QuizSession.questionText, "NQ" + std::to_string(n))
          << "each new pair reads back under the number it was shown with";
      EXPECT_EQ(QuizSession.answerText, "NA" + std::to_string(n));
    }
  }
}

// The keys end right after the answer, before the one that would ask for another pair or finish.
// By then the pair is in the file and questionCount is 11, but the count line still says 10.
TEST_F(EditMenu, EachPairIsInTheFileBeforeTheNextKey) {
  struct Case {
    const char* what;
    std::string before, whileTyping;
  };
  // The second file has a count of 10 but a single line after it. Only the missing line end is put
  // before NQ11 at this stage, with no empty pairs to fill it up to the count.
  const Case cases[] = {
      {"ten pairs", QuizBytes(10), QuizBytes(10) + NewPairs(11, 11)},
      {"no line end at the end", "Numbers\r\n10\r\nA10", "Numbers\r\n10\r\nA10\r\n" + NewPairs(11, 11)},
      {"a Ctrl-Z", QuizBytes(10) + "\x1a" "tail", QuizBytes(10) + NewPairs(11, 11) + "\x1a" "tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuiz("GENERAL", c.before);
    machine.Type(kEnter);
    machine.Type("NQ11\r");
    machine.Type("NA11\r");
    EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
    EXPECT_EQ(FileBytes("GENERAL.VLX"), c.whileTyping) << "the old count until Esc";
    EXPECT_EQ(QuizSession.questionCount, 11);
  }
}

// The count line holds at most 32767: at that many questions adding asks
// for nothing and writes nothing; one short of it, the last one goes in.
TEST_F(EditMenu, AQuizOf32767QuestionsTakesNoMore) {
  // Two pairs under a count of 32767 are enough here, since the limit goes by the count and not by
  // the pairs present.
  LoadQuiz("GENERAL", QuizBytes("Numbers", 32767, 1, 2));
  machine.Type(kEnter);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(32, 13, 16), "Quizfile Is Full");
  EXPECT_EQ(Text(18, 14, 45), "It holds the most questions a quiz can: 32767");
  EXPECT_EQ(Text(7, 12, 1), " ") << "no question is asked for";
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Numbers", 32767, 1, 2));
  EXPECT_FALSE(HostExists(HostPath("TEMPFILE.TMP")));
  EXPECT_EQ(QuizSession.questionCount, 32767);

  ResetProgramState();
  machine.Install();
  QuizOptions.quizDirectory = "C:\\QUIZ";
  // All 32766 pairs are really there, so no empty ones are filled in and the expected bytes are
  // the old pairs plus one.
  LoadQuiz("GENERAL", QuizBytes("Numbers", 32766, 1, 32766));
  machine.Type(kEnter);
  machine.Type("NQ32767\r");
  machine.Type("NA32767\r");
  machine.Type(" ");  // asks for one more
  std::string shown;
  // The box is gone by the time EditQuiz returns, so its text is taken between two keys, while it
  // is still up.
  machine.Do([&shown] { shown = Text(32, 13, 16); });
  machine.Type(" ");  // the box goes, and the count is written
  machine.Type(kUp + kEnter);
  EditQuiz();
  EXPECT_EQ(shown, "Quizfile Is Full");
  EXPECT_EQ(QuizSession.questionCount, 32767);
  const std::string written = FileBytes("GENERAL.VLX");
  EXPECT_EQ(written, QuizBytes("Numbers", 32767, 1, 32766) + NewPairs(32767, 32767));
  FetchQuestion(32767);
  EXPECT_EQ(QuizSession.questionText, "NQ32767");
}

TEST_F(EditMenu, AFailedCountRewriteTakesThePairsBackAndSaysSo) {
  LoadQuizOf(10);
  // Appending does not need the temporary file, so both pairs go in first. The failure comes with
  // the count rewrite after Esc, and the file must then shrink back to its ten pairs.
  BlockTemporaryFile();
  AddPairs(11, 12);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(26, 13, 29), "Quizfile Could Not Be Written");
  EXPECT_EQ(Text(22, 14, 37), "The new questions have not been added");
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(10));
  EXPECT_EQ(QuizSession.questionCount, 10);
}

// The disk fills up after the first pair went in: the count cannot be
// rewritten, nor can the pair be taken back, and the box says what the file
// now holds. Nothing half-written is left beside it.
TEST_F(EditMenu, DiskFullMidAddSaysWhatTheFileHolds) {
  LoadQuizOf(10);
  // Declared out here because the limit is set in the middle of the run and has to last until
  // EditQuiz has dealt with the failure.
  std::optional<FileSizeLimit> diskFull;
  machine.Type(kEnter);
  machine.Type("NQ11\r");
  machine.Type("NA11\r");
  // Runs after pair 11 has been written and before Esc starts the count rewrite. Set any earlier,
  // the limit would stop the append itself.
  machine.Do([&diskFull] { diskFull.emplace(0); });
  machine.Type(kEsc);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  diskFull.reset();
  EXPECT_EQ(Text(26, 13, 29), "Quizfile Could Not Be Written");
  EXPECT_EQ(Text(18, 14, 45), "The new questions are at the end of the file,");
  EXPECT_EQ(Text(27, 15, 27), "but its count still says 10");
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(10) + NewPairs(11, 11));
  EXPECT_EQ(QuizSession.questionCount, 10) << "as the file says";
  // rfind with position 0 gives 0 only for a name that begins with ".~", so this looks for such
  // leftovers in the whole directory.
  for (const auto& entry : std::filesystem::directory_iterator(HostPath("")))
    EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << entry.path();
}

// The first pair cannot be written (a full disk, a read-only quiz):
// nothing goes in, and the box says so.
TEST_F(EditMenu, AFailedAppendIsShownAndAddsNothing) {
  const struct {
    const char* what;
    bool diskFull;
  } cases[] = {{"disk full", true}, {"read-only quiz", false}};
  for (const auto& c : cases) {
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    // LoadQuizOf writes the quiz anew, so a file left read-only must be made writable first. If
    // there is no file yet, the call fails without effect.
    chmod(HostPath("GENERAL.VLX").c_str(), 0644);
    LoadQuizOf(2);
    // The limit or the read-only mode comes after loading, which has to write the file. Being
    // local to the loop, the limit is lifted at the end of its case.
    std::optional<FileSizeLimit> diskFull;
    if (c.diskFull) diskFull.emplace(0);
    else chmod(HostPath("GENERAL.VLX").c_str(), 0444);
    machine.Type(kEnter);
    machine.Type("NQ3\r");
    machine.Type("NA3\r");
    EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); })) << c.what;
    EXPECT_EQ(Text(24, 14, 32), "This question has not been added") << c.what;
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(2)) << c.what;
    EXPECT_EQ(QuizSession.questionCount, 2) << c.what;
  }
}

}  // namespace

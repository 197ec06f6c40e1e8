// The edit menu and adding questions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

class EditMenu : public EditorTest {
 protected:
  void LoadQuizOf(int count) { LoadQuiz("GENERAL", QuizBytes(count)); }
  // Add Questions, the pairs numbered first to last with a key between them
  // and Esc after the last, then Main Menu.
  void AddPairs(int first, int last) {
    machine.Type(kEnter);
    for (int i = first; i <= last; ++i) {
      machine.Type("NQ" + std::to_string(i) + "\r");
      machine.Type("NA" + std::to_string(i) + "\r");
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
std::string OldPairs(int first, int last) { return QuizBytes("", 0, first, last).substr(5); }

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
  machine.Type("x");
  machine.Type("NQ12\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(1, 1, 15), "Question 12    ");
  EXPECT_EQ(ForegroundAt(1, 1), 11);
  EXPECT_EQ(newQuestionNumber, 12);
}

TEST_F(EditMenu, AddingRewritesTheCount) {
  struct Case {
    const char* what;
    std::string before;
    int oldCount, first, last;
    std::string after;
  };
  const Case cases[] = {
      {"to an empty quiz", QuizBytes(0), 0, 1, 1, "Numbers\r\n1\r\n" + NewPairs(1, 1)},
      {"two to ten", QuizBytes(10), 10, 11, 12, QuizBytes("Numbers", 12, 1, 10) + NewPairs(11, 12)},
      {"to a file with pairs beyond its count", QuizBytes("Numbers", 2, 1, 4), 2, 3, 4,
       QuizBytes("Numbers", 4, 1, 2) + NewPairs(3, 4) + OldPairs(3, 4)},
      {"to a file with fewer pairs than its count", QuizBytes("Numbers", 3, 1, 2), 3, 4, 4,
       QuizBytes("Numbers", 4, 1, 2) + "\r\n\r\n" + NewPairs(4, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuiz("GENERAL", c.before);
    QuizSession.currentQuestion = 2;
    QuizSession.attempted = 5;
    AddPairs(c.first, c.last);
    machine.Type(kUp + kEnter);
    EditQuiz();
    EXPECT_EQ(FileBytes("GENERAL.VLX"), c.after);
    EXPECT_EQ(FileBytes("TEMPFILE.TMP"), c.after);
    EXPECT_EQ(QuizSession.questionCount, c.last);
    EXPECT_EQ(QuizSession.currentQuestion, 2);
    EXPECT_EQ(QuizSession.attempted, 5);
    EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
    EXPECT_EQ(menuChoice, 0);
    FetchQuestion(static_cast<std::int16_t>(c.first));
    EXPECT_EQ(QuizSession.questionText, "NQ" + std::to_string(c.first))
        << "the first new pair is numbered as it was shown";
  }
}

TEST_F(EditMenu, EachPairIsInTheFileBeforeTheNextKey) {
  LoadQuizOf(10);
  machine.Type(kEnter);
  machine.Type("NQ11\r");
  machine.Type("NA11\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(10) + NewPairs(11, 11)) << "the old count until Esc";
  EXPECT_EQ(QuizSession.questionCount, 11);
}

TEST_F(EditMenu, AFailedCountRewriteTakesThePairsBackAndSaysSo) {
  LoadQuizOf(10);
  BlockTemporaryFile();
  AddPairs(11, 12);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(26, 13, 29), "Quizfile Could Not Be Written");
  EXPECT_EQ(Text(22, 14, 37), "The new questions have not been added");
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(10));
  EXPECT_EQ(QuizSession.questionCount, 10);
}

TEST_F(EditMenu, AFailedAppendIsShownAndAddsNothing) {
  LoadQuizOf(2);
  chmod(HostPath("GENERAL.VLX").c_str(), 0444);
  machine.Type(kEnter);
  machine.Type("NQ3\r");
  machine.Type("NA3\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(24, 14, 32), "This question has not been added");
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(2));
  EXPECT_EQ(QuizSession.questionCount, 2);
}

}  // namespace

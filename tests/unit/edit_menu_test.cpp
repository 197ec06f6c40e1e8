// The edit menu and adding questions.
#include <gtest/gtest.h>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

class EditMenu : public HeadlessTest {
 protected:
  void LoadQuizOf(int count) {
    QuizSession.quizName = "GENERAL";
    QuizSession.questionCount = static_cast<std::int16_t>(count);
  }
};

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
  machine.Type("q11\r");
  machine.Type("a11\r");
  machine.Type("x");
  machine.Type("q12\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(1, 1, 15), "Question 12    ");
  EXPECT_EQ(ForegroundAt(1, 1), 11);
  EXPECT_EQ(newQuestionNumber, 12);
}

}  // namespace

// The question viewer: paging keys, the clamp, the layout, and deleting.
#include <gtest/gtest.h>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

std::string Times(int n, const std::string& keys) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

class Viewer : public HeadlessTest {
 protected:
  void LoadQuizOf(int count) {
    QuizSession.quizName = "PAGING";
    QuizSession.questionCount = static_cast<std::int16_t>(count);
  }
  // Runs the viewer on the typed keys and gives the position it stands on.
  int PositionAfter(const std::string& keys) {
    machine.Type(keys);
    EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); })) << "the viewer left early";
    return QuizSession.currentQuestion;
  }
};

TEST_F(Viewer, PagingKeysAndTheClampAfterEveryKey) {
  struct Case {
    const char* what;
    std::string keys;
    int expected;
  };
  const Case cases[] = {
      {"starts on question 1", "", 1},
      {"Down", kDown, 2},
      {"Up on question 1 stays", kUp, 1},
      {"PgDn", kPgDn, 11},
      {"PgDn on 95 gives 100", Times(9, kPgDn) + Times(4, kDown) + kPgDn, 100},
      {"PgUp on 5 gives 1", Times(4, kDown) + kPgUp, 1},
      {"End", kEnd, 100},
      {"Down on the last stays", kEnd + kDown, 100},
      {"PgUp from the end", kEnd + kPgUp, 90},
      {"Home", kEnd + kHome, 1},
      {"capital P is Down", "PP", 3},
      {"capital H is Up", "PPH", 2},
      {"capital Q is PgDn", "Q", 11},
      {"capital I is PgUp", "OI", 90},
      {"capital O is End", "O", 100},
      {"capital G is Home", "OG", 1},
      {"lower case letters do nothing", "phqiog", 1},
      {"other keys do nothing", kLeft + kRight + "x 5" + Ext(83), 1},
      {"Enter only views", kDown + kEnter, 2},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    machine.Install();
    LoadQuizOf(100);
    EXPECT_EQ(PositionAfter(c.keys), c.expected) << c.what;
    std::string label = "Question " + std::to_string(c.expected) + "/100     ";
    EXPECT_EQ(Text(1, 1, static_cast<int>(label.size())), label) << c.what;
  }
}

TEST_F(Viewer, EscLeavesThePositionAtTheQuestionShownLast) {
  LoadQuizOf(10);
  QuizSession.currentQuestion = 3;
  machine.Type(Times(6, kDown) + kEsc);
  ViewQuestions();
  EXPECT_EQ(QuizSession.currentQuestion, 7);
  EXPECT_EQ(lastKey, 27);
}

TEST_F(Viewer, EnterFromViewQuizOffersNoDeletion) {
  LoadQuizOf(5);
  deleteEnabled = 0;
  PositionAfter(kDown + kEnter);
  EXPECT_EQ(Text(10, 8, 1), " ") << "no prompt box";
  EXPECT_EQ(QuizSession.questionCount, 5);
}

TEST_F(Viewer, NoQuizLoadedShowsOnlyTheBox) {
  for (int missing : {0, 1}) {
    ResetProgramState();
    machine.Install();
    QuizSession.quizName = missing ? "GONE" : "";
    QuizSession.quizMissing = static_cast<std::uint8_t>(missing);
    machine.Type("x");
    ViewQuestions();
    EXPECT_EQ(Text(25, 14, 31), "No Quizfile Is Currently Loaded");
    EXPECT_EQ(Text(1, 1, 8), "        ") << "no header was drawn";
    EXPECT_EQ(lastKey, 'x');
  }
}

TEST_F(Viewer, LayoutOfAPass) {
  LoadQuizOf(5);
  PositionAfter("");
  EXPECT_EQ(Text(1, 1, 17), "Question 1/5     ");
  EXPECT_EQ(ForegroundAt(1, 1), 6);
  EXPECT_EQ(BackgroundAt(1, 1), 7);
  EXPECT_EQ(Text(35, 11, 8), "Question");
  EXPECT_EQ(Text(36, 17, 6), "Answer");
  EXPECT_EQ(ForegroundAt(7, 12), 11);
  EXPECT_EQ(BackgroundAt(7, 12), 4);
  EXPECT_EQ(ForegroundAt(7, 18), 10);
  EXPECT_EQ(Text(7, 12, 66), std::string(66, ' '));
}

}  // namespace

// The new quiz screen: the prompts, the pairs until Esc, and the files written.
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

class NewQuiz : public HeadlessTest {
 protected:
  // One burst per user action: the name, the description, then for each
  // pair the question, the answer and the key after it.
  void TypePairs(std::initializer_list<const char*> pairs, const std::string& after = " ") {
    int n = 0;
    const int total = static_cast<int>(pairs.size()) / 2;
    const char* question = nullptr;
    for (const char* line : pairs) {
      if (!question) {
        question = line;
        continue;
      }
      ++n;
      machine.Type(std::string(question) + "\r");
      machine.Type(std::string(line) + "\r");
      machine.Type(n == total ? kEsc : after);
      question = nullptr;
    }
  }
};

TEST_F(NewQuiz, NamePromptAsDrawn) {
  machine.Type("");
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(Text(33, 11, 12), "New Quizfile");
  EXPECT_EQ(ForegroundAt(20, 10), 12);
  EXPECT_EQ(BackgroundAt(21, 11), 5) << "fill colour 13 shows as magenta";
  EXPECT_EQ(Text(22, 13, 32), "Type Name Of File (8 chars max):");
  EXPECT_EQ(ForegroundAt(22, 13), 10);
}

TEST_F(NewQuiz, NameKeepsTwelveCharactersAndTheQuestionsAreNumbered) {
  machine.Type("ABCDEFGHIJKLMNOP\r");
  machine.Type("A description\r");
  machine.Type("first\r");
  machine.Type("one\r");
  machine.Type("\r");  // Enter after a pair goes on to the next
  machine.Type("second\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(QuizSession.quizName, "ABCDEFGHIJKL");
  EXPECT_EQ(QuizSession.description, "A description");
  EXPECT_EQ(Text(1, 1, 14), "Question 2    ");
  EXPECT_EQ(ForegroundAt(1, 1), 11);
  EXPECT_EQ(BackgroundAt(1, 1), 7);
  EXPECT_EQ(Text(36, 17, 6), "Answer") << "the answer box is up for the second pair";
  EXPECT_EQ(QuizSession.questionText, "second");
  EXPECT_EQ(newQuestionNumber, 2);
}

TEST_F(NewQuiz, EscInsideALineOnlyErasesIt) {
  machine.Type("NAME\r");
  machine.Type("desc\r");
  machine.Type("wrong\x1bright\r");
  machine.Type("ans\x1b" "answer\r");
  machine.Type(kEsc);
  CreateNewQuiz();
  EXPECT_EQ(QuizSession.questionCount, 1);
  EXPECT_EQ(QuizSession.questionText, "right");
  EXPECT_EQ(QuizSession.answerText, "answer");
}

}  // namespace

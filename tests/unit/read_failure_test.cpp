// A read that fails is a failure, never the end of the file: with every read
// past a byte of the quiz failing (EIO, as a network file system gives it),
// nothing is replaced, the quiz keeps its bytes, and the screen says so.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files/file_calls.h"
#include "quiz/screens.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::ScreenText;
using namespace testing_support;

namespace {

// 3,000 pairs, about 103 KB: the first read of 4 KiB holds the head and the
// first pairs, and the file goes on over two more buffers.
std::string BigQuiz() {
  std::string bytes = "A big quiz\r\n3000\r\n";
  for (int i = 1; i <= 3000; ++i)
    bytes += "Question number " + std::to_string(i) + "?\r\nAnswer " + std::to_string(i) + "\r\n";
  return bytes;
}

class ReadFailure : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    quiz = BigQuiz();
    LoadQuiz("BIG", quiz);
  }
  void TearDown() override { filecalls::Disarm(); }
  static void FailPast(off_t byte) { filecalls::FailReadsPast(byte, EIO); }
  static bool Shows(const std::string& text) {
    return ScreenText().find(text) != std::string::npos;
  }
  std::string quiz;
};

TEST_F(ReadFailure, TheStorageStepsGiveAReadError) {
  FailPast(4096);
  QuizFileShape shape;
  EXPECT_EQ(MeasureQuizFile(shape), dos::kDiskReadError);
  std::int16_t newCount = 0;
  EXPECT_EQ(DeleteQuizPair(1, "Question number 1?", "Answer 1", newCount), dos::kDiskReadError);
  AddedPairs added;
  EXPECT_EQ(AddQuizPair(added, "New?", "New"), dos::kDiskReadError);
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz);
  // The splice that adding uses past a Ctrl-Z, and the count line itself.
  EXPECT_EQ(SpliceQuizFile(10, 0, "x", static_cast<long>(quiz.size())), dos::kDiskReadError);
  FailPast(0);
  std::int16_t count = 0;
  EXPECT_EQ(ReadQuizCount(QuizFilePath(), count), dos::kDiskReadError);
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz);
}

TEST_F(ReadFailure, DeletingKeepsEveryByte) {
  deleteEnabled = 1;
  FailPast(4096);
  machine.Type(kEnter);
  machine.Type("y");
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz) << "pairs 359 to 3000 would be gone";
  EXPECT_TRUE(Shows("Quizfile Could Not Be Read"));
  EXPECT_TRUE(Shows("The question has not been deleted"));
  EXPECT_EQ(QuizSession.questionCount, 3000);
}

TEST_F(ReadFailure, AddingRefusesThePairWhenTheQuizCannotBeMeasured) {
  FailPast(4096);
  machine.Type(kEnter);  // Add Questions
  machine.Type("New?\r");
  machine.Type("New\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz);
  EXPECT_TRUE(Shows("Quizfile Could Not Be Read"));
  EXPECT_TRUE(Shows("This question has not been added"));
}

// The pair went in while the disk read; the count rewrite at Esc cannot
// read the quiz, nor can the take-back: the pair stays at the end, and the
// count says the pairs before it, as the box says.
TEST_F(ReadFailure, TheCountRewriteReplacesNothing) {
  machine.Type(kEnter);
  machine.Type("New?\r");
  machine.Type("New\r");
  machine.Do([] { FailPast(4096); });
  machine.Type(kEsc);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz + "New?\r\nNew\r\n") << "the count rewrite would leave 15.6 KB";
  EXPECT_TRUE(Shows("Quizfile Could Not Be Read"));
  EXPECT_TRUE(Shows("but its count still says 3000"));
  EXPECT_EQ(QuizSession.questionCount, 3000);
}

TEST_F(ReadFailure, PlayAndContinueShowTheBoxNotAnEmptyQuestion) {
  struct Case {
    const char* what;
    int newGame, startAt;
    off_t failPast;
  };
  const Case cases[] = {
      {"Play Quiz, the first question", 1, 0, 0},
      {"Continue Quiz past the first read", 0, 500, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuiz("BIG", quiz);
    QuizSession.newGame = static_cast<std::uint8_t>(c.newGame);
    QuizSession.currentQuestion = static_cast<std::int16_t>(c.startAt);
    FailPast(c.failPast);
    EXPECT_TRUE(RunUntilKeysRunOut([] { PlayQuiz(); }));
    filecalls::Disarm();
    EXPECT_TRUE(Shows("Quizfile Could Not Be Read"));
    EXPECT_TRUE(Shows("The game stops at this question"));
    EXPECT_EQ(QuizSession.currentQuestion, c.startAt) << "Continue comes back to it";
    EXPECT_EQ(QuizSession.attempted, 0);
  }
}

TEST_F(ReadFailure, TheViewerShowsTheBoxNotAnEmptyQuestion) {
  FailPast(4096);
  machine.Type(kEnd);
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_TRUE(Shows("Quizfile Could Not Be Read"));
  EXPECT_TRUE(Shows("Nothing was changed"));
  EXPECT_EQ(FileBytes("BIG.VLX"), quiz);
}

}  // namespace

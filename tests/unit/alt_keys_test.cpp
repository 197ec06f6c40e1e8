// Alt with a letter, as a terminal sends it (Esc and the letter at once), is
// an extended key the screens have no use for: it leaves no screen, where an
// Esc would.
#include <gtest/gtest.h>

#include <string>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using namespace testing_support;

namespace {

class AltKeys : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    LoadQuiz("GENERAL", QuizBytes(3));
    lastKey = 13;
  }
};

TEST_F(AltKeys, TheBrowserAndTheViewerStay) {
  struct Case {
    const char* screen;
    void (*run)();
  };
  const Case cases[] = {
      {"browser", [] { BrowseQuizFiles(); }},
      {"viewer", [] { ViewQuestions(); }},
  };
  for (const Case& c : cases) {
    for (const char* alt : {"\x1bx", "\x1b" "X", "\x1b" "1", "\x1b]", "\x1b["}) {
      console::SetFullWindow();
      machine.TypeTerminalBytes(alt);
      EXPECT_TRUE(RunUntilKeysRunOut(c.run)) << c.screen << " left on Alt with " << alt + 1;
    }
    machine.TypeTerminalBytes("\x1b");
    EXPECT_FALSE(RunUntilKeysRunOut(c.run)) << c.screen << ": a lone Esc leaves";
  }
}

TEST_F(AltKeys, AltXAfterAVerdictGoesOnToTheNextQuestion) {
  machine.Type("A1\r");
  machine.TypeTerminalBytes("\x1bx");
  QuizSession.newGame = 1;
  EXPECT_TRUE(RunUntilKeysRunOut([] { PlayQuiz(); })) << "play ended";
  EXPECT_EQ(QuizSession.currentQuestion, 2);
  EXPECT_EQ(QuizSession.attempted, 1);
}

}  // namespace

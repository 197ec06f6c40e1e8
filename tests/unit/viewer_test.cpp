// The question viewer: paging keys, the clamp, the layout, and deleting.
#include <gtest/gtest.h>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

// Feeds scripted keys to the question viewer and checks what it leaves behind: the position in the
// session, the text and colours on the screen, and the bytes of the quiz file. Where a test goes
// through RunUntilKeysRunOut, the viewer stops when the queue is empty, so the state checked is
// that of its last wait for a key. The deleting tests switch deletion on before they start. Tests
// that loop over cases reset the program state and the machine for each case, since the fixture's
// own set-up runs once per test.
std::string Times(int n, const std::string& keys) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

class Viewer : public EditorTest {
 protected:
  void LoadQuizOf(int count) { LoadQuiz("PAGING", QuizBytes(count)); }
  // Runs the viewer on the typed keys and gives the position it stands on.
  int PositionAfter(const std::string& keys) {
    machine.Type(keys);
    // True means the keys ran out while the viewer still waited for more; a viewer that returns by
    // itself fails here. Key strings passed in must therefore not contain Esc.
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
  // Nine PgDn and four Down reach 1 + 90 + 4 = 95, so the next PgDn asks for 105 and is clamped to
  // 100; PgUp on 5 asks for -5 and gives 1. The capital letters move because their codes equal the
  // second bytes of the extended keys, such as 'P' = 80 for Down and 'H' = 72 for Up.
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
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuizOf(100);
    EXPECT_EQ(PositionAfter(c.keys), c.expected) << c.what;
    // The trailing blanks are part of the check: going from 100/100 to 1/100 shortens the label,
    // and characters left over from the longer one would fail here.
    std::string label = "Question " + std::to_string(c.expected) + "/100     ";
    EXPECT_EQ(Text(1, 1, static_cast<int>(label.size())), label) << c.what;
    // The blank after the number tells Q1 from Q10 and Q100.
    const std::string question = "Q" + std::to_string(c.expected);
    EXPECT_EQ(Text(7, 12, static_cast<int>(question.size()) + 1), question + " ") << c.what;
  }
}

TEST_F(Viewer, EscLeavesThePositionAtTheQuestionShownLast) {
  LoadQuizOf(10);
  // The viewer opens on question 1 whatever the session held, so six Downs end on 1 + 6 = 7;
  // starting from 3 would give 9.
  QuizSession.currentQuestion = 3;
  machine.Type(Times(6, kDown) + kEsc);
  ViewQuestions();
  EXPECT_EQ(QuizSession.currentQuestion, 7);
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 7) << "play goes on after the question viewed last";
  EXPECT_EQ(lastKey, 27);
}

TEST_F(Viewer, EnterFromViewQuizOffersNoDeletion) {
  LoadQuizOf(5);
  // With deletion off, Enter must neither draw the prompt, whose corner would stand at column 10,
  // row 7, nor change the file.
  deleteEnabled = 0;
  PositionAfter(kDown + kEnter);
  EXPECT_EQ(Text(10, 7, 1), " ") << "no prompt box";
  EXPECT_EQ(FileBytes("PAGING.VLX"), QuizBytes(5));
}

TEST_F(Viewer, NoQuizLoadedShowsOnlyTheBox) {
  // Covers both ways of having no quiz: an empty name, and a name with the missing flag set. The
  // viewer returns after a single key, so it is called directly.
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
  // With no keys queued the run stops at the first read, so the checks see the first drawing.
  PositionAfter("");
  EXPECT_EQ(Text(1, 1, 17), "Question 1/5     ");
  EXPECT_EQ(ForegroundAt(1, 1), 6);
  EXPECT_EQ(BackgroundAt(1, 1), 7);
  EXPECT_EQ(Text(35, 11, 8), "Question");
  EXPECT_EQ(Text(36, 17, 6), "Answer");
  EXPECT_EQ(ForegroundAt(7, 12), 11);
  EXPECT_EQ(BackgroundAt(7, 12), 4);
  EXPECT_EQ(ForegroundAt(7, 18), 10);
  EXPECT_EQ(Text(7, 12, 3), "Q1 ");
  EXPECT_EQ(Text(7, 18, 3), "A1 ");
  EXPECT_EQ(ForegroundAt(7, 18), 10);
  EXPECT_EQ(BackgroundAt(7, 18), 4);
}

TEST_F(Viewer, LongTextsWrapInsideTheirAreas) {
  // A text area is 66 columns wide, from 7 to 72. The 70 q's fill row 12 and leave four for row
  // 13; the 140 a's split into 66 + 66 + 8, so the last eight stand on row 20.
  LoadQuiz("LONG", "Long\r\n1\r\n" + std::string(70, 'q') + "\r\n" + std::string(140, 'a') + "\r\n");
  PositionAfter("");
  EXPECT_EQ(Text(7, 12, 66), std::string(66, 'q'));
  EXPECT_EQ(Text(7, 13, 5), "qqqq ");
  EXPECT_EQ(Text(73, 12, 2), " \u2502") << "the frame is untouched";
  EXPECT_EQ(Text(7, 20, 8), "aaaaaaaa");
}

// ---------------------------------------------------------------- deleting --
class Deleting : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    deleteEnabled = 1;
  }
  // Goes to question `at`, answers the prompt with `answer`, and stops there.
  void DeleteAt(int at, const std::string& answer) {
    std::string moves;
    // One Down fewer than the question number, because the viewer opens on question 1: at = 3
    // types two.
    for (int i = 1; i < at; ++i) moves += kDown;
    machine.Type(moves + kEnter);
    machine.Type(answer);
    EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  }
};

TEST_F(Deleting, RewritesTheQuizWithoutTheQuestion) {
  struct Case {
    int count, at;
    std::string answer;
    std::string file;
    int shownAfter;
    std::string label;
  };
  // The pairs keep their original numbers, so the expected file shows which one has gone.
  auto pairs = [](std::initializer_list<int> numbers) {
    std::string s;
    for (int i : numbers) s += "Q" + std::to_string(i) + "\r\nA" + std::to_string(i) + "\r\n";
    return s;
  };
  // After a deletion the position keeps its number and shows the next question, unless the last
  // one went: 5 of 5 becomes 4 of 4, and 1 of 1 becomes 0 of 0. Enter at the prompt counts as no.
  const Case cases[] = {
      {5, 1, "y", "Numbers\r\n4\r\n" + pairs({2, 3, 4, 5}), 1, "Question 1/4     "},
      {5, 3, "y", "Numbers\r\n4\r\n" + pairs({1, 2, 4, 5}), 3, "Question 3/4     "},
      {5, 3, "Y", "Numbers\r\n4\r\n" + pairs({1, 2, 4, 5}), 3, "Question 3/4     "},
      {5, 5, "y", "Numbers\r\n4\r\n" + pairs({1, 2, 3, 4}), 4, "Question 4/4     "},
      {1, 1, "y", "Numbers\r\n0\r\n", 0, "Question 0/0     "},
      {5, 3, "n", QuizBytes(5), 3, "Question 3/5     "},
      {5, 3, "\r", QuizBytes(5), 3, "Question 3/5     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delete " + std::to_string(c.at) + " of " + std::to_string(c.count) +
                 " answered " + c.answer);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    deleteEnabled = 1;
    LoadQuiz("NUMBERS", QuizBytes(c.count));
    DeleteAt(c.at, c.answer);
    EXPECT_EQ(FileBytes("NUMBERS.VLX"), c.file);
    if (c.answer == "y" || c.answer == "Y") {
      EXPECT_EQ(FileBytes("TEMPFILE.TMP"), c.file) << "the temporary file stays";
    }
    EXPECT_EQ(QuizSession.currentQuestion, c.shownAfter);
    EXPECT_EQ(Text(1, 1, 17), c.label);
    EXPECT_EQ(Text(10, 7, 1), " ") << "the prompt is gone";
    // Declined deletions also end on question 3, so the file comparison keeps them out of this
    // check.
    if (c.shownAfter == 3 && c.file != QuizBytes(5)) {
      EXPECT_EQ(Text(7, 12, 3), "Q4 ") << "the question after the deleted one";
    }
  }
}

// Only the deleted pair goes: pairs beyond the count stay after the counted
// ones, and what follows a Ctrl-Z stays byte for byte.
TEST_F(Deleting, KeepsEveryOtherPairAndWhatFollowsTheText) {
  struct Case {
    const char* what;
    std::string before;
    int at;
    std::string after;
  };
  // A new count replaces the old one even when more pairs follow it. In the split pair, the text
  // ends after Q2, so A2, Q3 and A3 read as empty and are written as three empty lines before the
  // untouched tail. The literals are cut after \x1a because a hex escape takes every hex digit
  // that follows, and the A of A2 would become part of it.
  const Case cases[] = {
      {"pairs beyond the count", QuizBytes("Numbers", 3, 1, 5), 2,
       "Numbers\r\n2\r\nQ1\r\nA1\r\nQ3\r\nA3\r\nQ4\r\nA4\r\nQ5\r\nA5\r\n"},
      {"a line beyond the count", QuizBytes("Numbers", 2, 1, 2) + "stray", 1,
       "Numbers\r\n1\r\nQ2\r\nA2\r\nstray\r\n"},
      {"a Ctrl-Z after the pairs", QuizBytes(3) + "\x1a" + "kept\r\n\x1a", 3,
       QuizBytes(2) + "\x1a" + "kept\r\n\x1a"},
      // The pairs past the Ctrl-Z read as empty, as the viewer showed them.
      {"a Ctrl-Z inside a counted pair",
       "Numbers\r\n3\r\nQ1\r\nA1\r\nQ2\x1a" "A2\r\nQ3\r\nA3\r\n", 1,
       "Numbers\r\n2\r\nQ2\r\n\r\n\r\n\r\n\x1a" "A2\r\nQ3\r\nA3\r\n"},
      {"no line end after the last answer", "Numbers\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2", 1,
       "Numbers\r\n1\r\nQ2\r\nA2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    deleteEnabled = 1;
    LoadQuiz("NUMBERS", c.before);
    DeleteAt(c.at, "y");
    EXPECT_EQ(FileBytes("NUMBERS.VLX"), c.after);
  }
}

TEST_F(Deleting, PromptAsDrawn) {
  LoadQuiz("NUMBERS", QuizBytes(5));
  // Only Enter is queued, so the run stops at the prompt's own read with the box still on the
  // screen.
  machine.Type(kEnter);
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(Text(14, 8, 52), "Are You Sure you want to delete this question (Y/N)?");
  EXPECT_EQ(ForegroundAt(10, 7), 14);
  EXPECT_EQ(BackgroundAt(11, 8), 4);
}

TEST_F(Deleting, AfterTheOnlyQuestionNothingIsLeftToDelete) {
  LoadQuiz("NUMBERS", QuizBytes(1));
  machine.Type(kEnter);
  machine.Type("y");
  machine.Type(kDown);  // from 0/0 every key moves to 1/0
  machine.Type(kEnter);
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(Text(1, 1, 17), "Question 1/0     ");
  // Position 1 lies beyond a count of 0, so both text areas must stay blank.
  EXPECT_EQ(Text(7, 12, 66), std::string(66, ' '));
  EXPECT_EQ(Text(7, 18, 66), std::string(66, ' '));
  EXPECT_EQ(Text(10, 7, 1), " ") << "Enter offers no deletion";
  EXPECT_EQ(QuizSession.questionCount, 0);
  EXPECT_EQ(FileBytes("NUMBERS.VLX"), "Numbers\r\n0\r\n");
}

TEST_F(Deleting, AFailedWriteIsShownAndTheQuizStaysAsItWas) {
  LoadQuiz("NUMBERS", QuizBytes(5));
  BlockTemporaryFile();
  // No key follows the answer, so the run stops while the failure box is still shown.
  DeleteAt(3, "y");
  EXPECT_EQ(Text(26, 13, 29), "Quizfile Could Not Be Written");
  EXPECT_EQ(Text(24, 14, 33), "The question has not been deleted");
  EXPECT_EQ(FileBytes("NUMBERS.VLX"), QuizBytes(5));
  EXPECT_EQ(QuizSession.questionCount, 5);
}

TEST_F(Deleting, AfterAFailedWriteTheViewerShowsTheFileAsItIs) {
  LoadQuiz("NUMBERS", QuizBytes(5));
  BlockTemporaryFile();
  machine.Type(kDown + kDown + kEnter);
  machine.Type("y");
  // This key closes the failure box; the viewer then draws question 3 again.
  machine.Type(" ");
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(Text(1, 1, 17), "Question 3/5     ");
  EXPECT_EQ(Text(7, 12, 3), "Q3 ");
  EXPECT_EQ(Text(26, 13, 1), " ") << "the box went with the redraw";
}

}  // namespace

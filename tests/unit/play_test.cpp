// The play screen: score line, verdicts, the comparison, the modes, the
// question window, the answer display and the speaker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services.h"
#include "quiz/play.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/golden.h"
#include "tests/unit/quiz_directory.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ColourRuns;
using platform::ForegroundAt;
using platform::RowText;
using platform::Text;
using namespace testing_support;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
// The tune as TonesOn returns it: the six notes in order, without the off that follows the last
// one.
const std::vector<int> kTune = {300, 500, 450, 500, 450, 300};

// The answer to question k is "A" and k, counted from 1, so a test can work out the right answer
// from the question number alone.
Pairs Numbered(int count) {
  Pairs pairs;
  for (int k = 1; k <= count; ++k)
    pairs.push_back({"Question number " + std::to_string(k), "A" + std::to_string(k)});
  return pairs;
}

// Each test queues its keys first and then runs PlayQuiz, which takes them as the player would.
// The session, options, tones and screen carry over from one run to the next within a test, so
// later steps build on earlier ones unless the test resets them.
class Play : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    QuizOptions.quizDirectory = quizzes.path;
    lastKey = 13;  // the Enter that chose the menu item
  }

  // Writes the quiz to the scratch directory and reads it back with LoadQuizFile, so play starts
  // from a real file. Loading an already used name overwrites that file. The ASSERT leaves only
  // this helper: after a failed load the test body still goes on.
  void Load(const std::string& name, const Pairs& pairs, const std::string& description = "Test quiz") {
    quizzes.WriteQuiz(name + ".VLX", description, pairs);
    QuizSession.quizName = name;
    ASSERT_TRUE(LoadQuizFile());
  }

  // One try: the typed line, then the key pressed after the verdict.
  void Answer(const std::string& typed, const std::string& after = " ") {
    // The carriage return ends the typed line. An empty second argument queues no key after the
    // verdict, so the run stops with the verdict still on the screen.
    machine.Type(typed + "\r");
    machine.Type(after);
  }

  // A run stopped while a line was typed leaves the answer window active;
  // the next run starts from the full screen, as it would from the menu.
  void NewGame() {
    console::SetFullWindow();
    QuizSession.newGame = 1;
    PlayQuiz();
  }
  bool NewGameUntilKeysRunOut() {
    return ContinueUntilKeysRunOut(true);
  }
  // With the default argument newGame is left as it stands, so the score and question number set
  // by the test or by an earlier run are kept.
  bool ContinueUntilKeysRunOut(bool newGame = false) {
    console::SetFullWindow();
    if (newGame) QuizSession.newGame = 1;
    return RunUntilKeysRunOut([] { PlayQuiz(); });
  }

  // Column 34, row 23, nine cells: " Correct " carries a blank on each side to be as wide as
  // "Incorrect".
  std::string Verdict() { return Text(34, 23, 9); }

  // The tones switched on, in order (the screen header also switches the
  // speaker off, so the offs say little).
  std::vector<int> TonesOn() const {
    std::vector<int> on;
    for (const auto& t : machine.tones)
      if (t.hertz != 0) on.push_back(t.hertz);
    return on;
  }

  QuizDirectory quizzes;
};

// ---------------------------------------------------------------- screen --
TEST_F(Play, ScreenWhileTheFirstQuestionIsAsked) {
  Load("GEOGRAPH", {{"What is the capital of France?", "Paris"}}, "Capitals of Europe");
  // No keys are queued, so the run stops at the first question's empty answer line, and that is
  // the screen compared below.
  EXPECT_TRUE(NewGameUntilKeysRunOut());
  ExpectGolden(Dump(), "play_screen.txt");
  EXPECT_EQ(RowText(1).substr(0, 20), "Question 1/1        ");
  EXPECT_EQ(Text(30, 1, 18), "Capitals of Europe") << "39 - 18 div 2 = column 30";
  EXPECT_EQ(Text(35, 11, 8), "Question");
  EXPECT_EQ(Text(36, 17, 6), "Answer");
  EXPECT_EQ(Text(10, 4, 5), "Score");
  EXPECT_EQ(Text(46, 4, 6), "Answer");
  EXPECT_EQ(Text(7, 12, 30), "What is the capital of France?");
  EXPECT_EQ(ForegroundAt(7, 12), 11);
  EXPECT_EQ(BackgroundAt(7, 12), 4);
  EXPECT_EQ(BackgroundAt(35, 23), 1) << "the verdict box is blue";
}

TEST_F(Play, DescriptionOfFortyCharactersStartsAtColumnNineteen) {
  const std::string forty(40, 'd');
  Load("LONGDESC", {{"q", "a"}}, forty);
  NewGameUntilKeysRunOut();
  // The centring rule gives 39 - 40 div 2 = 19, so the text fills columns 19 to 58 and column 59
  // is the first blank.
  EXPECT_EQ(Text(19, 1, 40), forty);
  EXPECT_EQ(Text(59, 1, 1), " ");
}

// ------------------------------------------------------------ score line --
TEST_F(Play, ScoreLineTable) {
  // Percentages round to the nearest whole number, halves away from zero: 1/8 is 12.5 and shows
  // 13, -1/8 shows -13, while 41/80 is 51.25 and shows 51. No attempts show 0 rather than dividing
  // by zero.
  struct Case {
    int correct, attempted;
    const char* score;
    const char* percentage;
  } cases[] = {
      {1, 3, "1/3    ", " 33% percent"}, {2, 3, "2/3    ", " 67% percent"},
      {1, 8, "1/8    ", " 13% percent"}, {5, 5, "5/5    ", "100% percent"},
      {0, 0, "0/0    ", "  0% percent"}, {0, 7, "0/7    ", "  0% percent"},
      // Exact halves, which binary floating point puts a hair below .5.
      {23, 40, "23/40  ", " 58% percent"}, {29, 200, "29/200 ", " 15% percent"},
      {23, 80, "23/80  ", " 29% percent"}, {41, 80, "41/80  ", " 51% percent"},
      {51, 80, "51/80  ", " 64% percent"}, {80, 80, "80/80  ", "100% percent"},
      {0, 200, "0/200  ", "  0% percent"}, {-1, 8, "-1/8   ", "-13% percent"},
  };
  Load("TEN", Numbered(10));
  for (const Case& c : cases) {
    // Back to the start for each case, so that there is a question left to ask. The score is
    // independent of it: 29/200 is shown although the quiz holds ten questions.
    QuizSession.currentQuestion = 0;
    QuizSession.correct = static_cast<std::int16_t>(c.correct);
    QuizSession.attempted = static_cast<std::int16_t>(c.attempted);
    lastKey = 13;
    ContinueUntilKeysRunOut();  // the score is kept
    EXPECT_EQ(Text(7, 6, 7), c.score);
    EXPECT_EQ(Text(7, 7, 12), c.percentage) << c.correct << "/" << c.attempted;
    EXPECT_EQ(ForegroundAt(7, 7), 4);
    EXPECT_EQ(BackgroundAt(7, 7), 3);
  }
}

TEST_F(Play, FiveQuestionsRightOnOneThreeAndFive) {
  Load("FIVE", Numbered(5));
  Answer("A1");
  Answer("wrong");
  Answer("A3");
  Answer("wrong");
  // Four answers are queued for five questions, so the run stops while question 5 is asked and the
  // score line still counts four: 2 of 4 is 50%.
  EXPECT_TRUE(NewGameUntilKeysRunOut());
  EXPECT_EQ(RowText(1).substr(0, 12), "Question 5/5");
  EXPECT_EQ(Text(7, 6, 3), "2/4");
  EXPECT_EQ(Text(7, 7, 12), " 50% percent");

  // The second half plays the whole quiz from a fresh state. The reset also wipes the options and
  // the session, so the directory is set and the quiz loaded again, and the tones are cleared to
  // keep the first half's beeps out of the count below.
  ResetProgramState();
  machine.Install();
  machine.tones.clear();
  QuizOptions.quizDirectory = quizzes.path;
  Load("FIVE", Numbered(5));
  for (const char* a : {"A1", "wrong", "A3", "wrong", "A5"}) Answer(a);
  // All five answers and their keys are queued, so PlayQuiz returns by itself and the plain call
  // is enough.
  NewGame();
  EXPECT_EQ(QuizSession.attempted, 5);
  EXPECT_EQ(QuizSession.correct, 3);
  EXPECT_EQ(QuizSession.currentQuestion, 5);
  EXPECT_EQ(QuizSession.newGame, 0);
  EXPECT_EQ(TonesOn(), (std::vector<int>{400, 400})) << "two beeps and no tune";
}

// -------------------------------------------------------------- verdicts --
TEST_F(Play, VerdictsStandInTheVerdictBoxUntilAKey) {
  Load("TWO", Numbered(2));
  Answer("A1", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Verdict(), " Correct ");
  EXPECT_EQ(ForegroundAt(34, 23), 12);
  EXPECT_EQ(BackgroundAt(34, 23), 1);
  EXPECT_FALSE(console::Screen().cursorVisible) << "the cursor is hidden under a verdict";

  // This is a new game, so question 1 is answered again, with a key to leave its verdict, before
  // the wrong answer to question 2.
  Answer("A1");
  Answer("no", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Verdict(), "Incorrect");
  EXPECT_EQ(Text(7, 18, 10), "no        ") << "the typed line stays until the key";
}

// Pasted from a system that keeps accents apart, "café" arrives as "cafe"
// and a combining acute; it is the same answer as the quiz's café (130).
TEST_F(Play, DecomposedAccentsAreTheAccentedLetter) {
  struct Case {
    std::string typed;  // as the terminal sends it
    const char* verdict;
  };
  // The bytes are UTF-8: CC 81 is the combining acute, CC 80 the combining grave and C3 A9 the
  // single letter é. Only the first two lines amount to the stored é; a plain e does not match it.
  const Case cases[] = {
      {"cafe\xCC\x81\r", " Correct "},
      {"caf\xC3\xA9\r", " Correct "},
      {"cafe\r", "Incorrect"},
      {"cafe\xCC\x80\r", "Incorrect"},  // è is another letter
  };
  for (const Case& c : cases) {
    Load("CAFE", {{"Coffee house", "caf\x82"}});
    machine.TypeTerminalBytes(c.typed);
    NewGameUntilKeysRunOut();
    EXPECT_EQ(Verdict(), c.verdict) << "typed " << c.typed;
  }
}

TEST_F(Play, CapitalsCompareOnlyTheLettersAToZ) {
  // With capitalsOn at 1 the case of A to Z is ignored; at 0 it must match. Blanks count in both
  // settings, so " Paris" is wrong either way, and an empty line is right when the stored answer
  // is empty.
  struct Case {
    int capitalsOn;
    std::string stored, typed;
    bool right;
  } cases[] = {
      {1, "Paris", "paris", true},      {1, "Paris", "PARIS", true},
      {1, "Paris", "pArIs", true},      {1, "Paris", " Paris", false},
      {1, "Paris", "Paris ", false},    {0, "Paris", "Paris", true},
      {0, "Paris", "paris", false},     {0, "Paris", " Paris", false},
      {1, "\x82lan", "\x90LAN", false},  // accented letters keep their case
      {1, "\x82lan", "\x82LAN", true},   {1, "a-b{c}", "A-B{C}", true},
      {1, "", "", true},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = quizzes.path;
    QuizOptions.capitalsOn = static_cast<std::uint8_t>(c.capitalsOn);
    // Switched on so that the wrong cases also pass through the answer display before answerText
    // is checked against the stored text.
    QuizOptions.showAnswers = 1;
    Load("CAPS", {{"Capital of France?", c.stored}});
    Answer(c.typed, "");
    NewGameUntilKeysRunOut();
    EXPECT_EQ(Verdict(), c.right ? " Correct " : "Incorrect")
        << "capitals " << c.capitalsOn << " typed [" << c.typed << "]";
    EXPECT_EQ(QuizSession.correct, c.right ? 1 : 0);
    EXPECT_EQ(QuizSession.answerText, c.stored) << "the stored answer is never changed";
  }
}

TEST_F(Play, EscWhileTypingOnlyErasesTheLine) {
  Load("ONE", Numbered(1));
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, the A and the 1 would become part of the escape.
  Answer("Lond\x1b" "A1", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Verdict(), " Correct ");
  EXPECT_EQ(typedAnswer, "A1");
}

// ----------------------------------------------------------- Show Answers --
TEST_F(Play, ShowAnswersShowsTheStoredAnswerUntilAKey) {
  QuizOptions.showAnswers = 1;
  Load("CITY", {{"Capital of France?", "Paris"}, {"Capital of Spain?", "Madrid"}});
  Answer("PARIS", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Verdict(), " Correct ");
  EXPECT_EQ(Text(26, 5, 10), "          ") << "nothing shown after a right answer";

  // The same typed line that was right a moment ago is now wrong, because its case no longer
  // matches "Paris".
  QuizOptions.capitalsOn = 0;
  Answer("PARIS", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Verdict(), "Incorrect");
  EXPECT_EQ(Text(26, 5, 6), "Paris ") << "in its stored case";
  EXPECT_EQ(ForegroundAt(26, 5), 0);
  EXPECT_EQ(BackgroundAt(26, 5), 3);

  Answer("PARIS");  // the key blanks it; question 2 is then asked
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Text(26, 5, 47), std::string(47, ' '));
  EXPECT_EQ(Text(7, 12, 17), "Capital of Spain?");

  QuizOptions.showAnswers = 0;
  Answer("PARIS", "");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(Text(26, 5, 6), "      ");
}

TEST_F(Play, LongAnswerWrapsInTheDisplayAndScrolls) {
  QuizOptions.showAnswers = 1;
  std::string answer;
  // The alphabet repeats every 26 letters, but a row holds 47, so the rows start with different
  // letters (v, q and l at offsets 47, 94 and 141) and a row in the wrong place is noticed.
  for (int i = 0; i < 150; ++i) answer += static_cast<char>('a' + i % 26);
  Load("LONG", {{"q", answer}});
  Answer("x", "");
  NewGameUntilKeysRunOut();
  // 47 columns a row: 141 characters fill the three rows and scroll them once.
  EXPECT_EQ(Text(26, 5, 47), answer.substr(47, 47));
  EXPECT_EQ(Text(26, 6, 47), answer.substr(94, 47));
  // 150 - 141 leaves 9 letters, and 38 blanks fill the rest of the 47 columns.
  EXPECT_EQ(Text(26, 7, 47), answer.substr(141) + std::string(38, ' '));
  EXPECT_EQ(Text(24, 4, 1), "│") << "the box's frame and title row are untouched";
  EXPECT_EQ(Text(46, 4, 6), "Answer");
}

// ------------------------------------------------------- question window --
TEST_F(Play, QuestionWrapsAtColumnSeventyTwoAndScrolls) {
  auto letters = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
  };
  // A row holds 66 characters, columns 7 to 72, and the window has two rows. Filling the second
  // row scrolls at once: 131 characters still fit, but 132 move the second row up to row 12 and
  // leave row 13 blank. With 140, the last 8 characters, from offset 132, stand in row 13.
  struct Case {
    int length;
    int row12From, row13From;  // 0-based offsets into the question, -1: blank row
  } cases[] = {{66, 0, -1}, {100, 0, 66}, {131, 0, 66}, {132, 66, -1}, {140, 66, 132}};
  for (const Case& c : cases) {
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = quizzes.path;
    const std::string q = letters(c.length);
    Load("WRAP", {{q, "a"}});
    NewGameUntilKeysRunOut();
    // Builds a full 66-column row: substr stops at the end of the question, so offset 132 of 140
    // gives 8 letters and 58 blanks, and -1 gives blanks only.
    auto expected = [&](int from) {
      std::string s = from < 0 ? "" : q.substr(static_cast<std::size_t>(from), 66);
      return s + std::string(66 - s.size(), ' ');
    };
    EXPECT_EQ(Text(7, 12, 66), expected(c.row12From)) << c.length;
    EXPECT_EQ(Text(7, 13, 66), expected(c.row13From)) << c.length;
    EXPECT_EQ(Text(5, 12, 2), "│ ");
    EXPECT_EQ(Text(73, 13, 2), " │") << "the frame is untouched";
    EXPECT_EQ(Text(35, 11, 8), "Question") << "the scroll stays inside rows 12-13";
    EXPECT_EQ(console::WindowTop(), 18) << "the answer window is active while typing";
  }
}

// ------------------------------------------------------------------ modes --
TEST_F(Play, RetryModeCountsAQuestionOnceOnTheRightTry) {
  // Zero selects the Retry game, where a wrong answer followed by a key other than Esc asks the
  // same question again.
  QuizOptions.percentageGame = 0;
  Load("RETRY", Numbered(2));
  Answer("x");
  Answer("y");
  EXPECT_TRUE(NewGameUntilKeysRunOut());
  EXPECT_EQ(RowText(1).substr(0, 12), "Question 1/2") << "the same question again";
  EXPECT_EQ(Text(7, 6, 7), "0/0    ") << "the score line does not move";
  EXPECT_EQ(Text(7, 12, 17), "Question number 1");

  Answer("x");
  Answer("y");
  Answer("A1");
  Answer("A2");
  // Drops the two beeps of the run above, so that the list below holds this game's tones alone.
  machine.tones.clear();
  NewGame();
  EXPECT_EQ(QuizSession.attempted, 2);
  EXPECT_EQ(QuizSession.correct, 2);
  EXPECT_EQ(TonesOn(), (std::vector<int>{400, 400, 300, 500, 450, 500, 450, 300}))
      << "two beeps, then the tune: a Retry game ends clean";
}

TEST_F(Play, EscAfterTheVerdictStopsAndContinueResumesAfterIt) {
  Load("TEN", Numbered(10));
  for (int k = 1; k <= 3; ++k) Answer("A" + std::to_string(k));
  // The fourth answer is wrong and Esc follows its verdict, which gives 3 right of 4 attempted.
  Answer("x", "\x1b");
  NewGame();
  EXPECT_EQ(QuizSession.currentQuestion, 4);
  EXPECT_EQ(QuizSession.attempted, 4) << "the question left with Esc counts";
  EXPECT_EQ(QuizSession.correct, 3);

  // lastKey outlives a run, and the last one ended with Esc; the menu's Enter is put back as in
  // SetUp.
  lastKey = 13;
  EXPECT_TRUE(ContinueUntilKeysRunOut());
  EXPECT_EQ(RowText(1).substr(0, 17), "Question 5/10    ");
  EXPECT_EQ(Text(7, 6, 7), "3/4    ");
}

TEST_F(Play, EscInRetryModeEndsAWrongQuestion) {
  QuizOptions.percentageGame = 0;
  Load("RETRY", Numbered(3));
  // Any other key would ask the question again without counting it. Esc closes it as attempted and
  // not correct.
  Answer("x", "\x1b");
  NewGame();
  EXPECT_EQ(QuizSession.attempted, 1);
  EXPECT_EQ(QuizSession.correct, 0);
}

TEST_F(Play, RandomModeDrawsEachQuestionAndNeverStopsByItself) {
  QuizOptions.randomOn = 1;
  QuizOptions.soundOn = 0;
  Load("THREE", Numbered(3));
  // The seed is set twice: first to learn the eight draws, then so that play meets the same
  // sequence. This holds only while play draws exactly once per question with the same range;
  // Random(3) + 1 turns 0 to 2 into questions 1 to 3.
  platform::SeedRandom(12345);
  std::vector<int> drawn;
  for (int i = 0; i < 8; ++i) drawn.push_back(platform::Random(3) + 1);
  platform::SeedRandom(12345);

  for (int i = 0; i < 7; ++i) Answer("A" + std::to_string(drawn[static_cast<std::size_t>(i)]));
  // The Esc here is what ends the run. Without it play would go on drawing and wait for more keys.
  Answer("A" + std::to_string(drawn[7]), "\x1b");
  NewGame();
  EXPECT_EQ(QuizSession.attempted, 8) << "more questions than the quiz holds";
  EXPECT_EQ(QuizSession.correct, 8) << "each answer matched the question drawn";
  EXPECT_EQ(QuizSession.currentQuestion, drawn[7]);
}

TEST_F(Play, RandomModeOnAnEmptyQuizAsksQuestionOne) {
  QuizOptions.randomOn = 1;
  Load("EMPTY", {});
  // An empty line answers the question that random mode asks even at a count of 0; in order, the
  // same quiz asks nothing.
  machine.Type("\r");
  NewGameUntilKeysRunOut();
  EXPECT_EQ(RowText(1).substr(0, 12), "Question 1/0");
}

// ------------------------------------------------------- when play stops --
TEST_F(Play, QuizOfCountZeroAsksNothingAndPlaysTheTune) {
  Load("EMPTY", {});
  NewGame();
  EXPECT_EQ(QuizSession.attempted, 0);
  EXPECT_EQ(QuizSession.currentQuestion, 0);
  EXPECT_EQ(RowText(1).substr(0, 20), std::string(20, ' ')) << "no question number";
  EXPECT_EQ(Text(7, 6, 3), "   ") << "an empty score box";
  // The tune asks for no wrong answers, not for a right one, so 0 of 0 earns it.
  EXPECT_EQ(TonesOn(), kTune);
}

TEST_F(Play, ContinueAtTheEndAsksNothing) {
  Load("TWO", Numbered(2));
  // The session as a finished game leaves it: both questions asked and one answered wrong. newGame
  // is not set, so PlayQuiz keeps these values.
  QuizSession.currentQuestion = 2;
  QuizSession.attempted = 2;
  QuizSession.correct = 1;
  PlayQuiz();
  EXPECT_EQ(QuizSession.attempted, 2);
  EXPECT_TRUE(TonesOn().empty()) << "no tune: a question was wrong";

  QuizSession.correct = 2;
  PlayQuiz();
  EXPECT_EQ(TonesOn(), kTune);
}

TEST_F(Play, NoQuizLoadedShowsTheBoxAndKeepsNewGame) {
  // One key to dismiss the message box.
  machine.Type(" ");
  NewGame();
  EXPECT_EQ(Text(25, 14, 31), "No Quizfile Is Currently Loaded");
  EXPECT_EQ(QuizSession.newGame, 1);

  Load("TWO", Numbered(2));
  // The mark alone brings up the box, even though a quiz has just been loaded.
  QuizSession.quizMissing = 1;
  machine.Type(" ");
  PlayQuiz();
  EXPECT_EQ(Text(25, 14, 31), "No Quizfile Is Currently Loaded");
  EXPECT_EQ(QuizSession.newGame, 1);

  // Continue after that: newGame was left set, so the score starts afresh.
  QuizSession.quizMissing = 0;
  // By these values the quiz is at its end and nothing would be asked. Since newGame is still 1,
  // play starts over instead, and one right answer and Esc leave question 1 and one attempt.
  QuizSession.currentQuestion = 2;
  QuizSession.attempted = 2;
  lastKey = 13;
  Answer("A1", "\x1b");
  PlayQuiz();
  EXPECT_EQ(QuizSession.currentQuestion, 1);
  EXPECT_EQ(QuizSession.attempted, 1);
  EXPECT_EQ(QuizSession.newGame, 0);
}

// ---------------------------------------------------------------- sounds --
TEST_F(Play, TuneNotesAndDurations) {
  PlayTune();
  // The times are when each tone starts, so a note lasts until the next entry: 450, 350, 200, 300,
  // 450 and 700 ms, with no gap between notes. The last entry switches the speaker off.
  const std::vector<std::pair<int, std::uint64_t>> expected = {
      {300, 0}, {500, 450}, {450, 800}, {500, 1000}, {450, 1300}, {300, 1750}, {0, 2450}};
  ASSERT_EQ(machine.tones.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(machine.tones[i].hertz, expected[i].first) << "note " << i + 1;
    EXPECT_EQ(machine.tones[i].atMs, expected[i].second) << "note " << i + 1;
  }
}

TEST_F(Play, SoundOffStaysSilent) {
  QuizOptions.soundOn = 0;
  Load("ONE", Numbered(1));
  // The first game would beep for the wrong answer and the second would earn the tune, so both
  // sounds are covered.
  Answer("x");
  NewGame();
  Answer("A1");
  NewGame();
  EXPECT_TRUE(TonesOn().empty());
}

TEST_F(Play, WrongAnswerBeepsThenTheKeyIsRead) {
  Load("ONE", Numbered(1));
  Answer("x", "");
  NewGameUntilKeysRunOut();
  // Checked first because the index below, size - 2, would wrap around on a shorter list.
  ASSERT_GE(machine.tones.size(), 2u);
  // The run stops waiting for the key after the verdict, so the last two entries are the beep's on
  // and off. The off is already there: the full 500 ms pass before a key is read.
  const auto& on = machine.tones[machine.tones.size() - 2];
  const auto& off = machine.tones.back();
  EXPECT_EQ(on.hertz, 400);
  EXPECT_EQ(off.hertz, 0);
  EXPECT_EQ(off.atMs - on.atMs, 500u);
}

}  // namespace

// The play screen: one question at a time, the typed answer judged, the
// running score and percentage, until the quiz is done or Esc is pressed.
#include "quiz/play.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/services.h"
#include "quiz/percentage.h"
#include "quiz/screens.h"
#include "platform/unicode_text.h"
#include "quiz/window_text.h"
#include "storage/history.h"
#include "storage/quiz_format.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

const TuneNote tuneNotes[6] = {{300, 450}, {500, 350}, {450, 200},
                               {500, 300}, {450, 450}, {300, 700}};

namespace {

constexpr const char* kPlayTitle = kPlayScreenTitle;
constexpr std::string_view kQuestionRowBlank =
    "                                                                  ";  // 66
constexpr std::string_view kDisplayRowBlank =
    "                                               ";  // 47: columns 26-72

// The quiz file failed to give the question on show (a read error).
bool quizUnreadable = false;

void DrawQuestionBox() { DrawBox(5, 10, 74, 14, 9, 4, 1, "Question"); }
void DrawAnswerBox() { DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer"); }

// Only a-z change: accented letters and everything else stay as typed.
template <std::size_t N>
void UpperCaseLetters(BoundedText<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

// ----------------------------------------------------------- the screen --
void DrawPlayScreen() {
  SetColours(7, 0);
  ShowHeader(kPlayTitle, 0, 4, 7);
  SetColours(0, 7);
  ClearLineAt(1, 1);
  console::GotoXY(39 - console::TextCells(QuizSession.description, QuizIsUtf8()) / 2, 1);
  console::WriteText(QuizSession.description, QuizIsUtf8());

  DrawQuestionBox();
  DrawAnswerBox();
  DrawBox(5, 3, 20, 8, 14, 3, 1, "Score");
  DrawBox(31, 22, 46, 24, 4, 9, 0, "");
  DrawBox(24, 3, 74, 8, 15, 3, 0, "Answer");
}

void ShowScore() {
  SetColours(4, 3);
  console::GotoXY(7, 6);
  console::WriteInt(QuizSession.correct);
  console::Write("/");
  console::WriteInt(QuizSession.attempted);
  console::Write("    ");
  console::GotoXY(7, 7);
  if (QuizSession.attempted != 0) {
    WritePercentage(QuizSession.correct, QuizSession.attempted, 3, 0);
    console::Write("% percent");
  } else {
    console::Write("  0% percent");
  }
}

void ShowQuestionNumber() {
  SetColours(6, 7);
  console::GotoXY(1, 1);
  console::Write("Question ");
  console::WriteInt(QuizSession.currentQuestion);
  console::Write("/");
  console::WriteInt(QuizSession.questionCount);
  console::Write("     ");
}

// --------------------------------------------------------------- a try --
// One answer to the current question. Gives true when the question is done
// with: Esc after the verdict, Percentage mode, or an accepted answer.
bool TryQuestion(const PathText& quizPath) {
  ShowScore();

  SetColours(11, 4);
  WriteAt(7, 12, kQuestionRowBlank);
  WriteAt(7, 13, kQuestionRowBlank);
  if (FetchQuestion(QuizSession.currentQuestion) != dos::kOk) {
    quizUnreadable = true;
    return true;
  }
  WriteQuizTextInWindow(7, 12, 7 + kQuestionColumns - 1, 12 + kQuestionRows - 1,
                        QuizSession.questionText);

  DrawAnswerBox();
  SetColours(10, 4);
  ShowCursor();
  ReadQuizLineInWindow(7, 18, 72, 20, typedAnswer, QuizIsUtf8());
  const BoundedText<kQuizLineBytes> typedAsEntered = typedAnswer;  // the history keeps its case

  expectedAnswer = QuizSession.answerText;
  bool right;
  if (QuizIsUtf8()) {
    // Both in NFC already (the line input and the reading rules give it);
    // with Capitals on every letter's case is folded.
    right = QuizOptions.capitalsOn == 1 ? unicode::SameFolded(typedAnswer, expectedAnswer)
                                        : typedAnswer.view() == expectedAnswer.view();
  } else {
    if (QuizOptions.capitalsOn == 1) {
      UpperCaseLetters(typedAnswer);
      UpperCaseLetters(expectedAnswer);
    }
    right = typedAnswer.view() == expectedAnswer.view();
  }

  SetColours(12, 9);
  HideCursor();
  history::RecordTry(quizPath, QuizSession.currentQuestion, right,
                     QuizSession.questionText.view(), QuizSession.answerText.view(),
                     typedAsEntered.view(), QuizIsUtf8());
  if (right) {
    QuizSession.correct = static_cast<std::int16_t>(QuizSession.correct + 1);
    WriteAt(34, 23, " Correct ");
  } else {
    WriteAt(34, 23, "Incorrect");
    if (QuizOptions.soundOn == 1) Beep();
    if (QuizOptions.showAnswers == 1) ShowCorrectAnswer();
  }

  lastKey = static_cast<std::uint8_t>(console::ReadKey());
  ShowCursor();

  SetColours(0, 3);
  for (int row = 5; row <= 7; ++row) WriteAt(26, row, kDisplayRowBlank);
  SetColours(12, 9);
  WriteAt(34, 23, "         ");

  return lastKey == 27 || QuizOptions.percentageGame == 1 || right;
}

}  // namespace

// ------------------------------------------------------------------ play --
void PlayQuiz() {
  if (QuizSession.quizName.empty() || QuizSession.quizMissing == 1) {
    ShowNoQuizLoaded();
    return;
  }
  if (QuizSession.newGame == 1) {
    QuizSession.currentQuestion = 0;
    QuizSession.attempted = 0;
    QuizSession.correct = 0;
  }
  QuizSession.newGame = 0;
  // The quiz's path for the history, made once for the game's tries.
  const PathText quizPath = QuizFilePath();
  history::StartTries();

  DrawPlayScreen();

  for (;;) {
    if (lastKey == 27) break;
    if (QuizOptions.randomOn != 1 && QuizSession.currentQuestion >= QuizSession.questionCount)
      break;
    if (QuizOptions.randomOn == 1)
      QuizSession.currentQuestion = static_cast<std::int16_t>(
          platform::Random(QuizSession.questionCount));
    QuizSession.currentQuestion = static_cast<std::int16_t>(QuizSession.currentQuestion + 1);
    ShowQuestionNumber();
    quizUnreadable = false;
    while (!TryQuestion(quizPath)) {
    }
    if (quizUnreadable) {
      // No empty question stands in for one that could not be read; the
      // question is not counted as tried, and Continue Quiz comes back to it.
      QuizSession.currentQuestion = static_cast<std::int16_t>(QuizSession.currentQuestion - 1);
      ShowFileFailure("Quizfile Could Not Be Read", "The game stops at this question");
      return;
    }
    QuizSession.attempted = static_cast<std::int16_t>(QuizSession.attempted + 1);
  }

  if (QuizSession.currentQuestion == QuizSession.questionCount &&
      QuizSession.attempted == QuizSession.correct && QuizOptions.soundOn == 1)
    PlayTune();
}

// ------------------------------------------------------- the right answer --
void ShowCorrectAnswer() {
  SetColours(0, 3);
  WriteQuizTextInWindow(26, 5, 72, 7, QuizSession.answerText);
}

// --------------------------------------------------------------- the tune --
void PlayTune() {
  for (const TuneNote& note : tuneNotes) {
    platform::Sound(note.hertz);
    platform::Delay(note.milliseconds);
  }
  platform::NoSound();
}

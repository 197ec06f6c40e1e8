// The boxes and dialogs more than one screen shows, and the session's
// reset: what the screens share, so that none calls into another.
#include <cstdio>

#include "platform/console.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

// ---------------------------------------------------------------- session --
void ResetSession() {
  QuizSession.questionCount = 0;
  QuizSession.currentQuestion = 0;
  QuizSession.attempted = 0;
  QuizSession.correct = 0;
  newQuestionNumber = 0;
  QuizSession.questionText.Clear();
  QuizSession.answerText.Clear();
  typedAnswer.Clear();
  expectedAnswer.Clear();
  QuizSession.quizMissing = 0;
}

// ------------------------------------------------------------------ boxes --
void ShowNoQuizLoaded() {
  DrawBox(18, 13, 62, 15, 14, 4, 1, "No Quizfile Is Currently Loaded");
  WaitKey(0);
}

void ShowFileFailure(std::string_view title, std::string_view message,
                     std::string_view secondLine) {
  DrawBox(14, 12, 66, 16, 14, 4, 1, title);
  SetColours(15, 4);
  WriteAt(40 - static_cast<int>(message.size()) / 2, 14, message);
  if (!secondLine.empty()) WriteAt(40 - static_cast<int>(secondLine.size()) / 2, 15, secondLine);
  WaitKey(0);
}

// ----------------------------------------------------- the entry screen --
// The screen on which question newQuestionNumber and its answer are typed,
// in a new quiz and when questions are added to one.
void DrawQuestionEntry() {
  SetColours(7, 0);
  ShowHeader(kScreenTitle, 0, 4, 7);
  DrawBox(5, 10, 74, 14, 9, 4, 1, "Question");
  SetColours(11, 7);
  WriteAt(1, 1, "Question ");
  console::WriteInt(newQuestionNumber);
  console::Write("    ");
}

// A quiz holds as many questions as its count line can: no more are asked
// for, in a new quiz nor when questions are added.
void ShowQuizFull() {
  char message[64];
  std::snprintf(message, sizeof message, "It holds the most questions a quiz can: %d",
                static_cast<int>(kMostQuestions));
  ShowFileFailure("Quizfile Is Full", message);
}

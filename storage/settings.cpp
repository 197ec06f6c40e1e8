// Placeholder until the file layer lands: the defaults, nothing written.
#include "storage/settings.h"

#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

void LoadSettings() {
  QuizFileCursor.lastReadQuestion = 1;
  QuizOptions.soundOn = 1;
  QuizOptions.randomOn = 0;
  QuizOptions.capitalsOn = 1;
  QuizOptions.percentageGame = 1;
  QuizOptions.showAnswers = 1;
  QuizSession.correct = 0;
  QuizSession.currentQuestion = 1;
  QuizOptions.saveOnExit = 0;
  if (QuizOptions.quizDirectory.empty()) QuizOptions.quizDirectory = "C:\\VELTRIX";
}

void SaveSettings() {
  CloseQuizFile();
  CursorOn();
  SetColours(7, 0);
  ClearScreen();
}

// Placeholder until the file layer lands: no quiz can be loaded yet.
#include "storage/quizfile.h"

QuizFileCursorRecord QuizFileCursor;

bool LoadQuizFile() {
  QuizFileCursor.quizFileClosed = 1;
  return false;
}
void FetchQuestion(std::int16_t n) { QuizFileCursor.lastReadQuestion = n; }
void ReplaceQuizFile() { QuizFileCursor.quizFileClosed = 1; }
void CloseQuizFile() { QuizFileCursor.quizFileClosed = 1; }

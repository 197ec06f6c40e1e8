// Placeholder until this screen is built: with no quiz loaded it says so.
#include "quiz/screens.h"
#include "storage/records.h"

void PlayQuiz() {
  if (QuizSession.quizName.empty() || QuizSession.quizMissing) ShowNoQuizLoaded();
}

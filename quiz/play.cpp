// Placeholder for quiz play: returns to the main menu at once.
#include "quiz/screens.h"

void PlayQuiz() {}

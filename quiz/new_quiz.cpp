// Placeholder for the new quiz screen: returns to the main menu at once.
#include "quiz/screens.h"

void CreateNewQuiz() {}

// Placeholder for the edit menu: returns to the main menu at once.
#include "quiz/screens.h"

void EditQuiz() {}

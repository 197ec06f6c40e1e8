// Placeholder for the question viewer: returns to the main menu at once.
#include "quiz/screens.h"

void ViewQuestions() {}

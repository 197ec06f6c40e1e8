// Placeholder for the quiz file browser: returns to the main menu at once.
#include "quiz/screens.h"

void BrowseQuizFiles() {}

// Placeholder for the statistics screen: returns to the main menu at once.
#include "quiz/screens.h"

void ShowStatistics() {}

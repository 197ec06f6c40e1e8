// Placeholder for the options screen: returns to the main menu at once.
#include "quiz/screens.h"

void EditOptions() {}

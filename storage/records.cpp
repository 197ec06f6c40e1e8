/*
 * Gives the globals declared extern in records.h their single definition and starting values.
 */
#include "storage/records.h"

QuizOptionsRecord QuizOptions;
QuizSessionRecord QuizSession;
std::uint8_t deleteEnabled = 0;
std::int16_t newQuestionNumber = 0;
BoundedText<255> selectedFileName;
BoundedText<kQuizLineBytes> typedAnswer;
BoundedText<kQuizLineBytes> expectedAnswer;

// The quiz program's program-wide state. Screens read and write these records
// directly; nothing else passes between screens.
#pragma once
#include <cstdint>

#include "storage/quiz_format.h"
#include "toolkit/bounded_text.h"

// ---------------------------------------------------------------- options --
// The six play options and the quiz directory; kept in the options file.
struct QuizOptionsRecord {
  std::uint8_t soundOn = 1;
  std::uint8_t randomOn = 0;
  std::uint8_t capitalsOn = 1;
  std::uint8_t showAnswers = 1;
  std::uint8_t percentageGame = 1;  // 1 Percentage: each question once; 0 Retry
  std::uint8_t saveOnExit = 0;
  BoundedText<255> quizDirectory;   // no trailing backslash
};
extern QuizOptionsRecord QuizOptions;

// ---------------------------------------------------------------- session --
// The loaded quiz, the player's place in it and the score.
struct QuizSessionRecord {
  BoundedText<12> quizName;     // base name without extension; empty: none loaded
  // The loaded quiz's encoding; its texts below are code page 437 bytes or
  // UTF-8, as the quiz is.
  QuizEncoding encoding = QuizEncoding::kCp437;
  BoundedText<kDescriptionBytes> description;
  std::int16_t questionCount = 0;
  std::int16_t currentQuestion = 0;
  std::int16_t attempted = 0;
  std::int16_t correct = 0;
  BoundedText<kQuizLineBytes> questionText;  // the question and answer read last
  BoundedText<kQuizLineBytes> answerText;
  std::uint8_t quizMissing = 0;   // the quiz the progress file names was not found
  std::uint8_t newGame = 0;       // the next PlayQuiz starts from a cleared score
};
extern QuizSessionRecord QuizSession;

// ------------------------------------------------------------ other state --
extern std::uint8_t deleteEnabled;         // 1: the question viewer offers deletion
extern std::int16_t newQuestionNumber;     // the question being typed in the editor
extern BoundedText<255> selectedFileName;  // the name the file browser chose last
extern BoundedText<kQuizLineBytes> typedAnswer;     // the play screen's typed line
extern BoundedText<kQuizLineBytes> expectedAnswer;  // and its copy of the answer

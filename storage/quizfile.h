// The quiz file: its reader, the forward cursor over it, and its replacement
// from the temporary file.
#pragma once
#include <cstdint>

struct QuizFileCursorRecord {
  std::int16_t lastReadQuestion = 0;  // question whose answer line was read last
  std::uint8_t quizFileClosed = 0;    // 1: re-open before the next read
};
extern QuizFileCursorRecord QuizFileCursor;

bool LoadQuizFile();
void FetchQuestion(std::int16_t n);
void ReplaceQuizFile();
void CloseQuizFile();

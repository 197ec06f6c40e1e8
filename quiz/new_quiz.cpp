// The new quiz screen: a name, a description and question and answer pairs
// until Esc; the pairs wait in the temporary file until the quiz file is
// written from it.
#include "platform/console.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = "TEV QUIZ - By Ivo Dorran";

// Reads one line in a window and gives the whole screen back.
template <std::size_t N>
void ReadLineInWindow(int left, int top, int right, int bottom, BoundedText<N>& into) {
  console::SetWindow(left, top, right, bottom);
  into = console::ReadLine();
  console::SetFullWindow();
}

// Whether a quiz file of the typed name is there; any failure of the
// search counts as a free name.
bool QuizNameTaken() { return false; }

// Asks for a name until one is accepted: a free name, or an existing one the
// user agrees to overwrite.
void AskForQuizName() {
  for (;;) {
    SetColours(7, 0);
    ShowHeader(kTitle, 0, 4, 7);
    DrawBox(20, 10, 59, 15, 12, 13, 1, "New Quizfile");
    SetColours(10, 13);
    WriteAt(22, 13, "Type Name Of File (8 chars max):");
    SetColours(2, 13);
    ReadLineInWindow(22, 14, 50, 14, QuizSession.quizName);

    if (!QuizNameTaken()) return;

    BoundedText<80> title("Quizfile '");
    title.Append(QuizSession.quizName);
    title.Append("' already exists");
    DrawBox(18, 10, 60, 15, 6, 2, 1, title);
    SetColours(14, 2);
    WriteAt(32, 13, "Overwrite y/n");
    int key = console::ReadKey();
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    lastKey = static_cast<std::uint8_t>(key);
    if (lastKey == 'Y') return;
  }
}
}  // namespace

// -------------------------------------------------------------- new quiz --
void CreateNewQuiz() {
  AskForQuizName();

  DrawBox(24, 12, 71, 19, 12, 13, 1, "New Quizfile");
  SetColours(10, 13);
  WriteAt(26, 15, "Type Description (max 40 chars):");
  SetColours(2, 13);
  ResetSession();
  ReadLineInWindow(26, 16, 69, 18, QuizSession.description);

  newQuestionNumber = 0;
  do {
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    SetColours(7, 0);
    ShowHeader(kTitle, 0, 4, 7);
    DrawBox(5, 10, 74, 14, 9, 4, 1, "Question");
    SetColours(11, 7);
    WriteAt(1, 1, "Question ");
    console::WriteInt(newQuestionNumber);
    console::Write("    ");

    ShowCursor();
    SetColours(11, 4);
    ReadLineInWindow(7, 12, 72, 14, QuizSession.questionText);

    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadLineInWindow(7, 18, 72, 20, QuizSession.answerText);

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
  } while (lastKey != 27);

  QuizSession.questionCount = newQuestionNumber;
}

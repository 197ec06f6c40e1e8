// The edit menu of the loaded quiz: adding questions, deleting them through
// the question viewer, and the way back to the main menu.
#include "platform/console.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = "TEV QUIZ - By Ivo Dorran";

template <std::size_t N>
void ReadLineInWindow(int left, int top, int right, int bottom, BoundedText<N>& into) {
  console::SetWindow(left, top, right, bottom);
  into = console::ReadLine();
  console::SetFullWindow();
}

bool NoQuizLoaded() { return QuizSession.quizName.empty() || QuizSession.quizMissing != 0; }

// ------------------------------------------------------- adding questions --
void AddQuestions() {
  newQuestionNumber = QuizSession.questionCount;
  do {
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    QuizSession.questionCount = static_cast<std::int16_t>(QuizSession.questionCount + 1);
    SetColours(7, 0);
    ShowHeader(kTitle, 0, 4, 7);
    DrawBox(5, 10, 74, 14, 9, 4, 1, "Question");
    SetColours(11, 7);
    WriteAt(1, 1, "Question ");
    console::WriteInt(newQuestionNumber);
    console::Write("    ");

    SetColours(11, 4);
    ShowCursor();
    ReadLineInWindow(7, 12, 72, 14, QuizSession.questionText);
    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadLineInWindow(7, 18, 72, 20, QuizSession.answerText);

    CloseQuizFile();
    QuizSession.questionCount = newQuestionNumber;

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    ShowCursor();
  } while (lastKey != 27);
}
}  // namespace

// ------------------------------------------------------------- edit menu --
void EditQuiz() {
  if (!NoQuizLoaded()) {
    do {
      SetColours(7, 0);
      ShowHeader(kTitle, 0, 4, 7);
      BoundedText<255> title("Edit ");
      if (!selectedFileName.empty())
        title.Append(selectedFileName);
      else
        title.Append(QuizSession.quizName);
      DrawBox(25, 10, 55, 16, 14, 4, 1, title);

      MenuItems[1] = "Add Questions";
      MenuItems[2] = "Delete Questions";
      MenuItems[3] = "Main Menu";
      SelectFromMenu(27, 12, 3, 5, 4, 1);
      switch (menuChoice) {
        case 1: AddQuestions(); break;
        case 2: deleteEnabled = 1; ViewQuestions(); break;
        default: break;
      }
    } while (menuChoice != 3);
  }
  if (QuizSession.quizName.empty() || QuizSession.quizMissing == 1) ShowNoQuizLoaded();
  menuChoice = 0;
}

// The question viewer: pages through the loaded quiz one question at a time
// and, reached from the edit menu, deletes the question on show.
#include "platform/console.h"
#include "quiz/screens.h"
#include "quiz/window_text.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = kScreenTitle;
constexpr const char* kBlankArea =
    "                                                                  ";  // 66

std::uint8_t viewerRedraw = 0;  // 1: the next pass draws the header and both boxes
std::uint8_t viewerDone = 0;    // 1: Esc was pressed

// The eight keys the viewer answers to. Scan codes and characters are not
// told apart, so H, P, I, Q, G and O move as the keys whose scan codes they share.
bool IsViewerKey(int value) {
  switch (value) {
    case 81: case 80: case 73: case 72: case 27: case 13: case 71: case 79: return true;
    default: return false;
  }
}

int ReadViewerKey() {
  for (;;) {
    int value = console::ReadKey();
    if (value == 0) value = console::ReadKey();
    if (IsViewerKey(value)) return value;
  }
}

}  // namespace

// ------------------------------------------------------------ the viewer --
void ViewQuestions() {
  if (!QuizSession.quizName.empty() && QuizSession.quizMissing == 0) {
    SetColours(7, 0);
    ShowHeader(kTitle, 0, 4, 7);
    QuizSession.currentQuestion = 1;
    viewerRedraw = 1;

    while (viewerDone != 1) {
      if (viewerRedraw == 1) {
        SetColours(7, 0);
        ShowHeader(kTitle, 0, 4, 7);
      }
      SetColours(6, 7);
      WriteAt(1, 1, "Question ");
      console::WriteInt(QuizSession.currentQuestion);
      console::Write("/");
      console::WriteInt(QuizSession.questionCount);
      console::Write("     ");

      if (FetchQuestion(QuizSession.currentQuestion) != dos::kOk) {
        // No empty question stands in for one that could not be read.
        ShowFileFailure("Quizfile Could Not Be Read", "Nothing was changed");
        break;
      }

      if (viewerRedraw == 1) DrawBox(5, 10, 74, 14, 9, 4, 1, "Question");
      SetColours(11, 4);
      WriteAt(7, 12, kBlankArea);
      WriteAt(7, 13, kBlankArea);
      WriteQuizTextInWindow(7, 12, 72, 13, QuizSession.questionText);

      if (viewerRedraw == 1) {
        DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
        viewerRedraw = 0;
      }
      SetColours(10, 4);
      WriteAt(7, 18, kBlankArea);
      WriteAt(7, 19, kBlankArea);
      WriteQuizTextInWindow(7, 18, 72, 20, QuizSession.answerText);

      SetColours(12, 4);
      HideCursor();
      const int value = ReadViewerKey();
      lastKey = static_cast<std::uint8_t>(value);

      std::int16_t& current = QuizSession.currentQuestion;
      switch (value) {
        case 27: viewerDone = 1; break;
        case 80: current = static_cast<std::int16_t>(current + 1); break;
        case 72: current = static_cast<std::int16_t>(current - 1); break;
        case 81: current = static_cast<std::int16_t>(current + 10); break;
        case 73: current = static_cast<std::int16_t>(current - 10); break;
        case 71: current = 1; break;
        case 79: current = QuizSession.questionCount; break;
        default: break;
      }
      if (current > QuizSession.questionCount) current = QuizSession.questionCount;
      if (current < 1) current = 1;

      // With every question gone there is nothing left to delete, and a
      // deletion would take the count below zero.
      if (value == 13 && deleteEnabled == 1 && QuizSession.questionCount > 0) {
        viewerRedraw = 1;
        DrawBox(10, 7, 70, 9, 14, 4, 1, "Are You Sure you want to delete this question (Y/N)?");
        HideCursor();
        lastKey = static_cast<std::uint8_t>(console::ReadKey());
        if (lastKey == 'y' || lastKey == 'Y') DeleteCurrentQuestion();
      }
    }
  }

  viewerDone = 0;
  if (QuizSession.quizName.empty() || QuizSession.quizMissing == 1) ShowNoQuizLoaded();
}

// -------------------------------------------------------------- deleting --
// The quiz goes without question `currentQuestion` into the temporary file
// and the quiz file at once. When any step fails the quiz file keeps its
// old content, and so the count stays what the file says.
void DeleteCurrentQuestion() {
  const std::int16_t c = QuizSession.currentQuestion;
  const std::int16_t oldCount = QuizSession.questionCount;
  const BoundedText<kQuizLineBytes> question = QuizSession.questionText, answer = QuizSession.answerText;
  std::int16_t newCount = oldCount;
  const int failure = DeleteQuizPair(c, question, answer, newCount);
  if (failure != dos::kOk) {
    QuizSession.questionCount = oldCount;
    if (failure == dos::kSharingViolation)
      ShowFileFailure("Quizfile In Use", "The question has not been deleted");
    else if (failure == kQuizChanged)
      ShowFileFailure("Quizfile Changed", "Another program changed it; nothing was deleted");
    else if (failure == dos::kDiskReadError)
      ShowFileFailure("Quizfile Could Not Be Read", "The question has not been deleted");
    else
      ShowFileFailure("Quizfile Could Not Be Written", "The question has not been deleted");
    return;
  }
  QuizSession.questionCount = newCount;
  if (c == QuizSession.questionCount + 1)
    QuizSession.currentQuestion = static_cast<std::int16_t>(c - 1);
}

// The edit menu of the loaded quiz: adding questions, deleting them through
// the question viewer, and the way back to the main menu.
#include <cstdio>
#include <cstring>

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "quiz/window_text.h"
#include "storage/quiz_convert.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = kScreenTitle;

bool NoQuizLoaded() { return QuizSession.quizName.empty() || QuizSession.quizMissing != 0; }

// ------------------------------------------------------- adding questions --
// The failure box's title for a file layer code: another program holding
// the quiz past the wait and a read that failed are told apart from a
// failing write.
const char* FailureTitle(int code) {
  if (code == dos::kSharingViolation) return "Quizfile In Use";
  if (code == dos::kDiskReadError) return "Quizfile Could Not Be Read";
  return "Quizfile Could Not Be Written";
}

// The typed pair (UTF-8) as the quiz holds it: code page 437 bytes while
// both lines have a form there; otherwise the quiz becomes a UTF-8 quiz
// first, every pair in it kept. 0 or the conversion's failure.
int KeepTypedPair() {
  if (QuizIsUtf8()) return dos::kOk;
  std::string question, answer;
  if (Utf8TextAsCp437(QuizSession.questionText, question) &&
      Utf8TextAsCp437(QuizSession.answerText, answer)) {
    QuizSession.questionText = question;
    QuizSession.answerText = answer;
    return dos::kOk;
  }
  if (const int rc = ConvertQuizToUtf8()) return rc;
  QuizSession.encoding = QuizEncoding::kUtf8;
  QuizSession.description = Cp437TextAsUtf8(QuizSession.description);
  return dos::kOk;
}

// Pairs typed and put into the file one by one, until Esc, a full quiz or
// a failure.
void AddPairsUntilEsc(std::int16_t oldCount, AddedPairs& added) {
  for (;;) {
    if (newQuestionNumber >= kMostQuestions) {
      ShowQuizFull();
      break;
    }
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    QuizSession.questionCount = newQuestionNumber;
    DrawQuestionEntry();

    SetColours(11, 4);
    ShowCursor();
    ReadQuizLineInWindow(7, 12, 72, 14, QuizSession.questionText, true);
    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadQuizLineInWindow(7, 18, 72, 20, QuizSession.answerText, true);

    if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();
    int failure = KeepTypedPair();
    if (failure == dos::kOk) failure = AddQuizPair(added, QuizSession.questionText, QuizSession.answerText);
    if (failure != dos::kOk) {
      // Stop here; the pairs put in before this one are still counted in.
      QuizSession.questionCount = static_cast<std::int16_t>(oldCount + added.pairs);
      ShowFileFailure(FailureTitle(failure), "This question has not been added");
      break;
    }

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    ShowCursor();
    if (lastKey == 27) break;
  }
}

void AddQuestions() {
  const std::int16_t fileCount = QuizSession.questionCount;
  // A count line below zero counts no pair: the new ones are numbered from 1.
  const std::int16_t oldCount = fileCount < 0 ? 0 : fileCount;
  AddedPairs added;
  newQuestionNumber = oldCount;
  try {
    AddPairsUntilEsc(oldCount, added);
  } catch (const platform::ProgramEnd&) {
    // The window closed or the program was told to end while adding: the
    // pairs already in the file are counted in, as Esc would have done,
    // before the program leaves, or taken back when the count cannot be
    // written. Nothing can be shown any more.
    std::int16_t newCount = 0;
    if (added.pairs > 0 && RewriteQuizCount(added, newCount) != dos::kOk)
      TakeBackAddedPairs(added);
    throw;
  }

  if (added.pairs == 0) {  // nothing reached the file
    QuizSession.questionCount = fileCount;
    return;
  }
  std::int16_t newCount = 0;
  const int failure = RewriteQuizCount(added, newCount);
  if (failure == dos::kOk) {
    QuizSession.questionCount = newCount;
    // Another program rewrote the quiz meanwhile without some of the new
    // pairs: the count is true, and the user hears of the loss.
    if (added.missing > 0) {
      char lost[48];
      std::snprintf(lost, sizeof lost, "%d of the new questions are gone:", added.missing);
      ShowFileFailure("Quizfile Changed", lost, "another program rewrote the quiz");
    }
    return;
  }

  // A quiz file whose count leaves out pairs at its end is no quiz file: it
  // goes back to what it was before, if it can.
  QuizSession.questionCount = fileCount;
  if (TakeBackAddedPairs(added) == dos::kOk) {
    ShowFileFailure(FailureTitle(failure), "The new questions have not been added");
    return;
  }
  std::int16_t countThere = fileCount;
  if (added.shared && ReadQuizCount(QuizFileCursor.quizFile.name, countThere) == dos::kOk)
    QuizSession.questionCount = countThere;
  char count[40];
  std::snprintf(count, sizeof count, "but its count still says %d", countThere);
  ShowFileFailure(FailureTitle(failure), "The new questions are at the end of the file,", count);
}
}  // namespace

// ------------------------------------------------------------- edit menu --
bool EditQuizStarts() { return !NoQuizLoaded(); }

int ShowEditMenu() {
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
  const int choice = menuChoice;
  if (choice == 1) AddQuestions();
  return choice;
}

void EditQuizEnds() {
  if (QuizSession.quizName.empty() || QuizSession.quizMissing == 1) ShowNoQuizLoaded();
  menuChoice = 0;
}

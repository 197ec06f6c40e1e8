// The new quiz screen: a name, a description and question and answer pairs
// until Esc; the pairs wait in the temporary file until the quiz file is
// written from it.
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "quiz/window_text.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = "TEV QUIZ - By Ivo Dorran";

// The scratch copy of the pairs: the description, then a question line and
// an answer line for each pair typed, and no count.
dos::TextFile temporaryFile;

// Whether a quiz file of the typed name is there; any failure of the search
// (no such file, no such directory) leaves the name free.
bool QuizNameTaken() {
  dos::SearchRec found;
  return dos::FindFirst(QuizFilePath(), dos::kArchive, found) == dos::kOk;
}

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

// Nothing new reached the disk. The quiz of that name is whatever the disk
// holds: an old file that was to be overwritten is loaded again, and
// without one no quiz is loaded.
void GiveUpNewQuiz(std::string_view message) {
  dos::Close(temporaryFile);
  dos::Close(QuizFileCursor.quizFile);
  ShowFileFailure("New Quizfile Could Not Be Written", message);
  if (!LoadQuizFile()) QuizSession.quizName.Clear();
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

  if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  dos::Assign(quizFile, QuizFilePath());

  newQuestionNumber = 0;
  dos::Assign(temporaryFile, QuizDirectoryFile("tempfile.tmp"));
  if (dos::Create(temporaryFile) != dos::kOk ||
      WriteTextLine(temporaryFile, QuizSession.description) != dos::kOk) {
    GiveUpNewQuiz("No file for the questions could be made");
    return;
  }

  // ------------------------------------------------- questions and answers --
  do {
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    DrawQuestionEntry();

    ShowCursor();
    SetColours(11, 4);
    ReadLineInWindow(7, 12, 72, 14, QuizSession.questionText);
    if (WriteTextLine(temporaryFile, QuizSession.questionText) != dos::kOk) {
      GiveUpNewQuiz("The questions could not be saved");
      return;
    }

    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadLineInWindow(7, 18, 72, 20, QuizSession.answerText);
    if (WriteTextLine(temporaryFile, QuizSession.answerText) != dos::kOk) {
      GiveUpNewQuiz("The questions could not be saved");
      return;
    }

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
  } while (lastKey != 27);

  // --------------------------------------------------- the quiz file itself --
  QuizSession.questionCount = newQuestionNumber;
  // Another program may be making or changing the same quiz, or using the
  // temporary file, in the same directory: both are locked, in the order
  // every program takes them, until the quiz file is in place.
  dos::FileLock quizLock, temporaryLock;
  int locked = dos::LockFile(quizFile.name, quizLock);
  if (locked == dos::kOk) locked = dos::LockFile(QuizDirectoryFile("tempfile.tmp"), temporaryLock);
  if (locked != dos::kOk) {  // any lock not had, not only one in use: no quiz
    // The pairs typed stay in tempfile.tmp when its own lock can be had
    // (the quiz's name may be what failed).
    if (locked != dos::kSharingViolation &&
        (temporaryLock.held ||
         dos::LockFile(QuizDirectoryFile("tempfile.tmp"), temporaryLock) == dos::kOk) &&
        dos::Close(temporaryFile) == dos::kOk) {
      GiveUpNewQuiz("Your questions are kept in tempfile.tmp");
      return;
    }
    dos::Assign(temporaryFile, "");
    GiveUpNewQuiz(locked == dos::kSharingViolation ? "The quiz is in use by another program"
                                                   : "The quiz could not be locked");
    return;
  }
  if (dos::Close(temporaryFile) != dos::kOk) {
    GiveUpNewQuiz("The questions could not be saved");
    return;
  }
  if (dos::OpenForReading(temporaryFile) != dos::kOk || dos::Create(quizFile) != dos::kOk) {
    GiveUpNewQuiz("Your questions are kept in tempfile.tmp");
    return;
  }
  int failure = dos::kOk;
  auto note = [&failure](int result) {
    if (failure == dos::kOk) failure = result;
  };
  ReadTextLine(temporaryFile, QuizSession.description);
  note(WriteTextLine(quizFile, QuizSession.description));
  note(WriteNumberLine(quizFile, QuizSession.questionCount));
  for (int i = 1; i <= QuizSession.questionCount; ++i) {
    ReadTextLine(temporaryFile, QuizSession.questionText);
    ReadTextLine(temporaryFile, QuizSession.answerText);
    note(WriteTextLine(quizFile, QuizSession.questionText));
    note(WriteTextLine(quizFile, QuizSession.answerText));
  }
  dos::Close(temporaryFile);
  note(dos::Close(quizFile));
  QuizFileCursor.quizFileClosed = 1;
  if (failure != dos::kOk) GiveUpNewQuiz("Your questions are kept in tempfile.tmp");
}

// ---------------------------------------------------- the entry screen --
// The screen on which question newQuestionNumber and its answer are typed,
// here and when questions are added to a quiz.
void DrawQuestionEntry() {
  SetColours(7, 0);
  ShowHeader(kTitle, 0, 4, 7);
  DrawBox(5, 10, 74, 14, 9, 4, 1, "Question");
  SetColours(11, 7);
  WriteAt(1, 1, "Question ");
  console::WriteInt(newQuestionNumber);
  console::Write("    ");
}

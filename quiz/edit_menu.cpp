// The edit menu of the loaded quiz: adding questions, deleting them through
// the question viewer, and the way back to the main menu.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "quiz/window_text.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = "TEV QUIZ - By Ivo Dorran";

bool NoQuizLoaded() { return QuizSession.quizName.empty() || QuizSession.quizMissing != 0; }

// ------------------------------------------------------- adding questions --
// A count line holds a signed 16-bit number: no quiz can hold more.
constexpr std::int16_t kMostQuestions = 32767;

dos::TextFile temporaryFile;

// What this run of adding has put into the quiz file so far. The pairs go
// at the end of its readable text, each as soon as it has been typed.
struct AddedPairs {
  QuizFileShape before;    // the file before the first pair went in
  int pairs = 0;
  long insertedBytes = 0;  // the pairs and the line end written before them
  long FileBytesNow() const { return before.fileBytes + insertedBytes; }
};

// Puts the typed pair at the end of the readable text. A last line without
// a line end gets one first, so the question does not join that line.
int InsertTypedPair(AddedPairs& added) {
  char bytes[2 + 255 + 2 + 255 + 2];
  std::size_t length = 0;
  auto put = [&](std::string_view text) {
    if (!text.empty()) std::memcpy(bytes + length, text.data(), text.size());
    length += text.size();
  };
  if (added.pairs == 0 && added.before.lineOpen) put("\r\n");
  put(QuizSession.questionText);
  put("\r\n");
  put(QuizSession.answerText);
  put("\r\n");
  const int failure = SpliceQuizFile(added.before.textBytes + added.insertedBytes, 0,
                                     std::string_view(bytes, length), added.FileBytesNow());
  if (failure == dos::kOk) {
    ++added.pairs;
    added.insertedBytes += static_cast<long>(length);
  }
  return failure;
}

// Copies lines first..last of the quiz file to the temporary file; lines
// past `linesThere` are written empty.
int CopyQuizFileLines(long first, long last, long linesThere) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  int failure = dos::OpenForReading(quizFile);
  for (long line = 1; line < first; ++line) SkipLine(quizFile);
  for (long line = first; line <= last && failure == dos::kOk; ++line) {
    Text255 text;
    if (line <= linesThere) ReadTextLine(quizFile, text);
    failure = WriteTextLine(temporaryFile, text);
  }
  CloseQuizFile();
  return failure;
}

// Copies what follows the readable text of the quiz file, from its first
// Ctrl-Z on.
int CopyQuizFileTail() {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  int failure = dos::OpenForReading(quizFile);
  while (!AtEndOfText(quizFile)) SkipLine(quizFile);
  if (failure == dos::kOk) failure = CopyRestOfFile(quizFile, temporaryFile);
  CloseQuizFile();
  return failure;
}

// Gives the quiz file its new count. The `oldCount` pairs counted before
// stay first (empty ones stand in for those the file lacked), the added
// ones follow them, as they were numbered on the screen, then the pairs the
// old count did not cover, and last what stood after the readable text.
int RewriteQuizCount(std::int16_t oldCount, const AddedPairs& added) {
  const long linesBefore = added.before.lines;
  const long counted = 2 + 2L * oldCount;
  const long addedLines = 2L * added.pairs;
  dos::Assign(temporaryFile, QuizDirectoryFile("tempfile.tmp"));
  int failure = dos::Create(temporaryFile);
  if (failure == dos::kOk) {
    dos::TextFile& quizFile = QuizFileCursor.quizFile;
    failure = dos::OpenForReading(quizFile);
    QuizSession.description.Clear();
    if (linesBefore >= 1) ReadTextLine(quizFile, QuizSession.description);
    CloseQuizFile();
  }
  if (failure == dos::kOk) failure = WriteTextLine(temporaryFile, QuizSession.description);
  if (failure == dos::kOk) failure = WriteNumberLine(temporaryFile, QuizSession.questionCount);
  if (failure == dos::kOk) failure = CopyQuizFileLines(3, counted, linesBefore);
  if (failure == dos::kOk)
    failure = CopyQuizFileLines(linesBefore + 1, linesBefore + addedLines, linesBefore + addedLines);
  if (failure == dos::kOk && linesBefore > counted)
    failure = CopyQuizFileLines(counted + 1, linesBefore, linesBefore);
  if (failure == dos::kOk) failure = CopyQuizFileTail();

  const int closed = failure == dos::kOk ? dos::Close(temporaryFile) : dos::kOk;
  dos::Assign(temporaryFile, "");  // a failed file is thrown away, not put in place
  if (failure == dos::kOk) failure = closed;
  if (failure == dos::kOk) failure = ReplaceQuizFile();
  return failure;
}

void AddQuestions() {
  const std::int16_t fileCount = QuizSession.questionCount;
  // A count line below zero counts no pair: the new ones are numbered from 1.
  const std::int16_t oldCount = fileCount < 0 ? 0 : fileCount;
  AddedPairs added;
  newQuestionNumber = oldCount;
  for (;;) {
    if (newQuestionNumber >= kMostQuestions) {
      ShowFileFailure("Quizfile Is Full", "It holds the most questions a quiz can: 32767");
      break;
    }
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    QuizSession.questionCount = newQuestionNumber;
    DrawQuestionEntry();

    SetColours(11, 4);
    ShowCursor();
    ReadLineInWindow(7, 12, 72, 14, QuizSession.questionText);
    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadLineInWindow(7, 18, 72, 20, QuizSession.answerText);

    if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();
    if ((added.pairs == 0 && MeasureQuizFile(added.before) != dos::kOk) ||
        InsertTypedPair(added) != dos::kOk) {
      // Stop here; the pairs put in before this one are still counted in.
      QuizSession.questionCount = static_cast<std::int16_t>(oldCount + added.pairs);
      ShowFileFailure("Quizfile Could Not Be Written", "This question has not been added");
      break;
    }

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    ShowCursor();
    if (lastKey == 27) break;
  }

  if (added.pairs == 0) {  // nothing reached the file
    QuizSession.questionCount = fileCount;
    return;
  }
  QuizSession.questionCount = static_cast<std::int16_t>(oldCount + added.pairs);
  if (RewriteQuizCount(oldCount, added) == dos::kOk) return;

  // A quiz file whose count leaves out pairs at its end is no quiz file: it
  // goes back to what it was before, if it can.
  QuizSession.questionCount = fileCount;
  if (SpliceQuizFile(added.before.textBytes, added.insertedBytes, "", added.FileBytesNow()) ==
      dos::kOk) {
    ShowFileFailure("Quizfile Could Not Be Written", "The new questions have not been added");
    return;
  }
  char count[40];
  std::snprintf(count, sizeof count, "but its count still says %d", fileCount);
  ShowFileFailure("Quizfile Could Not Be Written", "The new questions are at the end of the file,",
                  count);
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

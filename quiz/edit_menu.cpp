// The edit menu of the loaded quiz: adding questions, deleting them through
// the question viewer, and the way back to the main menu.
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
dos::TextFile temporaryFile;

bool AtEndOfText(dos::TextFile& file) {
  const int b = dos::PeekByte(file);
  return b < 0 || b == 26;
}

// What the quiz file holds before anything is appended: its lines, by the
// reading rules, and its bytes as appending keeps them (a Ctrl-Z at the very
// end is dropped). False when it cannot be read.
bool MeasureQuizFile(long& lines, long& bytes) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  if (dos::OpenForReading(quizFile) != dos::kOk) return false;
  int b, last = -1;
  for (bytes = 0; (b = dos::ReadByte(quizFile)) >= 0; ++bytes) last = b;
  if (last == 26) --bytes;
  dos::OpenForReading(quizFile);
  for (lines = 0; !AtEndOfText(quizFile); ++lines) SkipLine(quizFile);
  dos::Close(quizFile);
  return true;
}

// Cuts the appended pairs off again, byte for byte back to the old file.
void TakeBackAppendedPairs(long bytes) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  dos::TextFile oldText;
  dos::Assign(oldText, quizFile.name);
  if (dos::OpenForReading(oldText) != dos::kOk) return;
  int failure = dos::Create(quizFile);
  char chunk[512];
  std::size_t held = 0;
  for (long i = 0; i < bytes && failure == dos::kOk; ++i) {
    const int b = dos::ReadByte(oldText);
    if (b < 0) break;
    chunk[held++] = static_cast<char>(b);
    if (held == sizeof chunk || i + 1 == bytes) {
      failure = dos::Write(quizFile, std::string_view(chunk, held));
      held = 0;
    }
  }
  if (held > 0 && failure == dos::kOk) dos::Write(quizFile, std::string_view(chunk, held));
  dos::Close(quizFile);
  dos::Close(oldText);
  QuizFileCursor.quizFileClosed = 1;
}

// Copies lines first..last of the quiz file to the temporary file; lines the
// quiz file does not have are written empty.
int CopyQuizFileLines(long first, long last, long linesThere) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  int failure = dos::OpenForReading(quizFile);
  for (long line = 1; line < first; ++line) SkipLine(quizFile);
  for (long line = first; line <= last && failure == dos::kOk; ++line) {
    Text255 text;
    if (line <= linesThere) ReadTextLine(quizFile, text);
    failure = WriteTextLine(temporaryFile, text);
  }
  dos::Close(quizFile);
  return failure;
}

// Gives the quiz file its new count. The pairs counted before stay first and
// the added ones follow them, as they were numbered on the screen; pairs the
// old count did not cover (lines 3 + 2 * oldCount to the old end) come after.
int RewriteQuizCount(std::int16_t oldCount, long linesBefore) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  dos::Assign(temporaryFile, QuizDirectoryFile("tempfile.tmp"));
  int failure = dos::OpenForReading(quizFile);
  if (failure == dos::kOk) failure = dos::Create(temporaryFile);
  if (failure == dos::kOk) {
    ReadTextLine(quizFile, QuizSession.description);
    failure = WriteTextLine(temporaryFile, QuizSession.description);
  }
  dos::Close(quizFile);
  if (failure == dos::kOk) failure = WriteNumberLine(temporaryFile, QuizSession.questionCount);

  const long added = 2L * (QuizSession.questionCount - oldCount);
  const long counted = 2 + 2L * oldCount;
  if (failure == dos::kOk) failure = CopyQuizFileLines(3, counted, linesBefore);
  if (failure == dos::kOk)
    failure = CopyQuizFileLines(linesBefore + 1, linesBefore + added, linesBefore + added);
  if (failure == dos::kOk && linesBefore > counted)
    failure = CopyQuizFileLines(counted + 1, linesBefore, linesBefore);

  const int closed = dos::Close(temporaryFile);
  if (failure == dos::kOk) failure = closed;
  CloseQuizFile();
  if (failure == dos::kOk) failure = ReplaceQuizFile();
  return failure;
}

// Appends one typed pair to the quiz file.
int AppendPair() {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  int failure = dos::OpenForAppending(quizFile);
  if (failure == dos::kOk) failure = WriteTextLine(quizFile, QuizSession.questionText);
  if (failure == dos::kOk) failure = WriteTextLine(quizFile, QuizSession.answerText);
  const int closed = dos::Close(quizFile);
  if (failure == dos::kOk) failure = closed;
  QuizFileCursor.quizFileClosed = 1;
  return failure;
}

void AddQuestions() {
  const std::int16_t oldCount = QuizSession.questionCount;
  long linesBefore = -1;  // measured just before the first pair is appended
  long bytesBefore = 0;
  newQuestionNumber = QuizSession.questionCount;
  do {
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    QuizSession.questionCount = static_cast<std::int16_t>(QuizSession.questionCount + 1);
    DrawQuestionEntry();

    SetColours(11, 4);
    ShowCursor();
    ReadLineInWindow(7, 12, 72, 14, QuizSession.questionText);
    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadLineInWindow(7, 18, 72, 20, QuizSession.answerText);

    if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();
    if (linesBefore < 0 && !MeasureQuizFile(linesBefore, bytesBefore)) linesBefore = -1;
    if (linesBefore < 0 || AppendPair() != dos::kOk) {
      // Stop here; the pairs appended before this one are still counted in.
      QuizSession.questionCount = static_cast<std::int16_t>(newQuestionNumber - 1);
      ShowFileFailure("Quizfile Could Not Be Written", "This question has not been added");
      break;
    }
    QuizSession.questionCount = newQuestionNumber;

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    ShowCursor();
  } while (lastKey != 27);

  if (QuizSession.questionCount == oldCount) return;  // nothing reached the file
  if (RewriteQuizCount(oldCount, linesBefore) != dos::kOk) {
    // A quiz file whose count leaves out pairs at its end is no quiz file:
    // it goes back to what it was before.
    TakeBackAppendedPairs(bytesBefore);
    QuizSession.questionCount = oldCount;
    ShowFileFailure("Quizfile Could Not Be Written", "The new questions have not been added");
  }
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

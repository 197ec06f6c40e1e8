// The options file "C:\VELTRIX.OPT" and the progress file VELTRIX.INI in the
// quiz directory: read once at start-up, written once at exit.
#include "storage/settings.h"

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kOptionsFile = "C:\\VELTRIX.OPT";
}  // namespace

// ------------------------------------------------------------ LoadSettings --
void LoadSettings() {
  QuizFileCursor.lastReadQuestion = 1;
  QuizOptions.soundOn = 1;
  QuizOptions.randomOn = 0;
  QuizOptions.capitalsOn = 1;
  QuizOptions.percentageGame = 1;
  QuizOptions.showAnswers = 1;
  QuizSession.correct = 0;
  QuizSession.currentQuestion = 1;
  QuizOptions.saveOnExit = 0;

  dos::SearchRec found;
  if (dos::FindFirst(kOptionsFile, dos::kAnyFile, found) == dos::kOk) {
    dos::TextFile options;
    dos::Assign(options, kOptionsFile);
    dos::OpenForReading(options);
    ReadTextLine(options, QuizOptions.quizDirectory);
    QuizOptions.soundOn = ReadNumber8(options);
    QuizOptions.capitalsOn = ReadNumber8(options);
    QuizOptions.randomOn = ReadNumber8(options);
    QuizOptions.showAnswers = ReadNumber8(options);
    QuizOptions.percentageGame = ReadNumber8(options);
    QuizOptions.saveOnExit = ReadNumber8(options);
    dos::Close(options);
  }

  // With no quiz directory yet this is "\VELTRIX.INI", in the root of the
  // current drive, and the quiz it names is looked for there too.
  if (dos::FindFirst(QuizDirectoryFile("VELTRIX.INI"), dos::kAnyFile, found) == dos::kOk) {
    dos::TextFile progress;
    dos::Assign(progress, QuizDirectoryFile("veltrix.ini"));
    dos::OpenForReading(progress);
    ReadTextLine(progress, QuizSession.quizName);
    QuizSession.attempted = ReadNumber16(progress);
    QuizSession.correct = ReadNumber16(progress);
    QuizSession.currentQuestion = ReadNumber16(progress);
    dos::Close(progress);
    if (!LoadQuizFile()) QuizSession.quizMissing = 1;
  }

  if (QuizOptions.quizDirectory.empty()) QuizOptions.quizDirectory = "C:\\VELTRIX";
}

// ------------------------------------------------------------ SaveSettings --
// Nothing here is checked: a file that cannot be written is simply not
// written, and every file that is written replaces the old one in one step.
void SaveSettings() {
  if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();

  if (QuizOptions.saveOnExit == 1) {
    dos::TextFile progress;
    dos::Assign(progress, QuizDirectoryFile("VELTRIX.INI"));
    dos::Create(progress);
    WriteTextLine(progress, QuizSession.quizName);
    WriteNumberLine(progress, QuizSession.attempted);
    WriteNumberLine(progress, QuizSession.correct);
    WriteNumberLine(progress, QuizSession.currentQuestion);
    dos::Close(progress);
    ShowCursor();
  }

  dos::TextFile options;
  dos::Assign(options, kOptionsFile);
  dos::SetFileAttributes(kOptionsFile, dos::kArchive);
  dos::Create(options);
  WriteTextLine(options, QuizOptions.quizDirectory);
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.soundOn));
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.capitalsOn));
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.randomOn));
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.showAnswers));
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.percentageGame));
  WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.saveOnExit));
  dos::Close(options);

  CursorOn();
  // Hidden again, done in-process: the host's hidden attribute is the dot name.
  dos::SetFileAttributes(kOptionsFile, dos::kArchive | dos::kHidden);
  // Ctrl-Break checking has no host form: the terminal is given back whole
  // when the program ends.
  SetColours(7, 0);
  ClearScreen();
}

// The options file "C:\VELTRIX.OPT" and the progress file VELTRIX.INI in the
// quiz directory: read once at start-up, written once at exit.
#include "storage/settings.h"

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "storage/records.h"

namespace {
bool noOptionsFileAtLoad = false;
// A read of the file failed at start: what was read is not what it holds,
// and exit does not put it over the file.
bool optionsUnreadAtLoad = false;
bool progressUnreadAtLoad = false;
}  // namespace

const char* const kFirstRunAdvice =
    "run veltrix-install to set up the quiz directory with the sample quizzes";

std::string FirstRunReport() {
  return std::string("veltrix: there was no options file (") + kOptionsFile + "): " +
         kFirstRunAdvice + "\n";
}

bool NoOptionsFileAtLoad() { return noOptionsFileAtLoad; }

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

  optionsUnreadAtLoad = false;
  progressUnreadAtLoad = false;
  dos::SearchRec found;
  const int searched = dos::FindFirst(kOptionsFile, dos::kAnyFile, found);
  // Not there at all (a drive C refused to the search is another story).
  noOptionsFileAtLoad = searched == dos::kFileNotFound || searched == dos::kNoMoreFiles ||
                        searched == dos::kPathNotFound;
  if (searched == dos::kOk) {
    dos::TextFile options;
    dos::Assign(options, kOptionsFile);
    // The file the search found, not looked up again.
    const int opened = dos::OpenFound(options, found);
    ReadTextLine(options, QuizOptions.quizDirectory);
    QuizOptions.soundOn = ReadNumber8(options);
    QuizOptions.capitalsOn = ReadNumber8(options);
    QuizOptions.randomOn = ReadNumber8(options);
    QuizOptions.showAnswers = ReadNumber8(options);
    QuizOptions.percentageGame = ReadNumber8(options);
    QuizOptions.saveOnExit = ReadNumber8(options);
    optionsUnreadAtLoad = opened != dos::kOk || options.readFailed;
    dos::Close(options);
  }

  // With no quiz directory yet this is "\VELTRIX.INI", in the root of the
  // current drive, and the quiz it names is looked for there too.
  if (dos::FindFirst(QuizDirectoryFile("VELTRIX.INI"), dos::kAnyFile, found) == dos::kOk) {
    dos::TextFile progress;
    dos::Assign(progress, QuizDirectoryFile("veltrix.ini"));
    const int opened = dos::OpenFound(progress, found);
    ReadTextLine(progress, QuizSession.quizName);
    QuizSession.attempted = ReadNumber16(progress);
    QuizSession.correct = ReadNumber16(progress);
    QuizSession.currentQuestion = ReadNumber16(progress);
    progressUnreadAtLoad = opened != dos::kOk || progress.readFailed;
    dos::Close(progress);
    if (!LoadQuizFile()) QuizSession.quizMissing = 1;
  }

  if (QuizOptions.quizDirectory.empty()) QuizOptions.quizDirectory = "C:\\VELTRIX";
}

std::string QuizDirectoryLineWhole() {
  dos::TextFile options;
  dos::Assign(options, kOptionsFile);
  std::string line;
  if (dos::OpenForReading(options) != dos::kOk) return line;
  // As ReadTextLine reads it, without the cut; a path is never longer
  // than the host's longest.
  for (int b; line.size() < 4096 && (b = dos::ReadByte(options)) >= 0 && b != 13 && b != 26;)
    line += static_cast<char>(b);
  dos::Close(options);
  return line;
}

// ------------------------------------------------------------ SaveSettings --
UnwrittenFilesRecord UnwrittenFiles;

namespace {
// The first failure among the steps that write one file.
struct FirstFailure {
  int code = dos::kOk;
  void Note(int result) {
    if (code == dos::kOk) code = result;
  }
};

void NoteUnwritten(std::string_view dosPath, int code, bool leftUnhidden = false,
                   bool unconfirmed = false) {
  if (unconfirmed && code == dos::kOk) code = dos::kDiskWriteError;
  if (code == dos::kOk || UnwrittenFiles.count == 2) return;
  UnwrittenFile& file = UnwrittenFiles.files[UnwrittenFiles.count++];
  file.leftUnhidden = leftUnhidden;
  file.unconfirmed = unconfirmed && !leftUnhidden;
  file.dosPath = PathText{};
  file.dosPath.Append(dosPath);
  file.code = code;
  file.hostPath.clear();
  if (dos::HostPathOf(dosPath, file.hostPath) != dos::kOk) file.hostPath.clear();
}

const char* ReasonOf(int code) {
  switch (code) {
    case dos::kFileNotFound: return "file not found";
    case dos::kPathNotFound: return "path not found";
    case dos::kAccessDenied: return "access denied";
    case dos::kInvalidDrive: return "invalid drive";
    case dos::kSharingViolation: return "in use (another program was writing it)";
    case dos::kDiskReadError:
      return "disk read error (it could not be read at start, and it is kept as it was)";
    case dos::kDiskWriteError: return "disk write error (the disk is full or refused the write)";
    default: return "input/output error";
  }
}
}  // namespace

// Every step is done in the order the program has always kept, whatever
// failed before it; each file is written beside its old one and replaces it
// in one step, so a file that fails keeps its old content. What failed is
// noted for the entry point, which tells the user once the screen is gone.
namespace {
// The progress file: 0, or the first failing step's code.
int WriteProgressFile(const PathText& progressPath) {
  // Several programs may share the quiz directory, and so this file.
  dos::LockedWrite write;
  FirstFailure failure;
  failure.Note(dos::LockForWriting(write, progressPath));
  if (failure.code == dos::kOk) failure.Note(dos::BeginWriting(write));
  dos::TextFile& progress = write.file;
  failure.Note(WriteTextLine(progress, QuizSession.quizName));
  failure.Note(WriteNumberLine(progress, QuizSession.attempted));
  failure.Note(WriteNumberLine(progress, QuizSession.correct));
  failure.Note(WriteNumberLine(progress, QuizSession.currentQuestion));
  if (failure.code == dos::kOk) failure.Note(dos::FinishWriting(write));
  dos::AbandonWriting(write);
  return failure.code;
}

// The options file, hidden: 0, or the first failing step's code;
// `leftUnhidden` when it was written and only the hiding failed.
int WriteOptionsFile(bool& leftUnhidden) {
  leftUnhidden = false;
  FirstFailure failure;
  // Unhidden, written and hidden again under one lock: two programs ending
  // at once never leave both names, or neither. A file a killed program
  // left unhidden is hidden again here.
  dos::LockedWrite write;
  failure.Note(dos::LockForWriting(write, kOptionsFile));
  const bool locked = failure.code == dos::kOk;
  if (locked) dos::SetFileAttributes(kOptionsFile, dos::kArchive);  // no file yet is no failure
  if (locked) failure.Note(dos::BeginWriting(write));
  dos::TextFile& options = write.file;
  failure.Note(WriteTextLine(options, QuizOptions.quizDirectory));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.soundOn)));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.capitalsOn)));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.randomOn)));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.showAnswers)));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.percentageGame)));
  failure.Note(WriteNumberLine(options, static_cast<std::int8_t>(QuizOptions.saveOnExit)));
  if (failure.code == dos::kOk) failure.Note(dos::Close(options));
  // Hidden again, done in-process: the host's hidden attribute is the dot name.
  if (locked) {
    const int hidden = dos::SetFileAttributes(kOptionsFile, dos::kArchive | dos::kHidden);
    leftUnhidden = failure.code == dos::kOk && hidden != dos::kOk;
    failure.Note(hidden);
  }
  dos::AbandonWriting(write);  // a write that failed is thrown away; the lock goes
  return failure.code;
}
}  // namespace

int SaveSettings() {
  UnwrittenFiles = UnwrittenFilesRecord{};
  if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();

  // A file that could not be read at start is not put over: what the
  // program holds of it is not what it holds.
  if (QuizOptions.saveOnExit == 1) {
    const PathText progressPath = QuizDirectoryFile("VELTRIX.INI");
    const long before = dos::UnconfirmedWrites();
    const int progress = progressUnreadAtLoad ? dos::kDiskReadError : WriteProgressFile(progressPath);
    NoteUnwritten(progressPath, progress, false,
                  progress == dos::kOk && dos::UnconfirmedWrites() != before);
  }

  bool leftUnhidden = false;
  const long before = dos::UnconfirmedWrites();
  const int options = optionsUnreadAtLoad ? dos::kDiskReadError : WriteOptionsFile(leftUnhidden);
  NoteUnwritten(kOptionsFile, options, leftUnhidden,  // its host name as it stands now
                (options == dos::kOk || leftUnhidden) && dos::UnconfirmedWrites() != before);
  return UnwrittenFiles.count;
}

std::string UnwrittenFilesReport() {
  std::string report;
  for (int i = 0; i < UnwrittenFiles.count; ++i) {
    const UnwrittenFile& file = UnwrittenFiles.files[i];
    report += "veltrix: ";
    report += file.dosPath.view();
    report += file.leftUnhidden  ? " was written but could not be hidden again (host file "
              : file.unconfirmed ? " was written, but the disk did not confirm it (host file "
                                 : " was not written (host file ";
    report += file.hostPath.empty() ? std::string("unknown") : file.hostPath;
    report += "): ";
    report += ReasonOf(file.code);
    report += ", DOS error " + std::to_string(file.code) + "\n";
  }
  return report;
}

int UnwrittenFilesExitCode() {
  return UnwrittenFiles.count == 0 ? 0 : UnwrittenFiles.files[0].code;
}

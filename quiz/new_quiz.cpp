// The new quiz screen: a name, a description and question and answer pairs
// until Esc; each line typed goes into the temporary file at once, and the
// quiz file is written from it at the end.
#include <cstdio>
#include <string>

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "quiz/window_text.h"
#include "storage/quiz_convert.h"
#include "storage/quiz_format.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = kScreenTitle;

PathText TemporaryPath() { return QuizDirectoryFile("tempfile.tmp"); }

// What this screen has put into tempfile.tmp: the description, then a
// question line and an answer line for each pair typed, and no count. Each
// line is in the file as soon as it has been typed, so a program ended in
// any way, a kill included, leaves every pair there. It is a scratch file,
// not waited for on the disk; the quiz file written from it is.
// Another program of the same quiz directory may put a quiz of its own in
// tempfile.tmp between two lines (deleting and adding do): the file is
// then made again from `lines`, every byte this screen wrote into it.
// The lines are code page 437 until a typed character needs UTF-8; then
// they become UTF-8, the mark first, and the file is made again from them.
// Since any other program may replace tempfile.tmp, the same lines also go
// into a file of this screen's own, NEWnnnnn.TMP beside it (the first
// number free), which no other program writes: a kill at any moment
// leaves every line typed there, whatever happened to tempfile.tmp. It goes
// once the quiz file is written.
struct Scratch {
  dos::FileLock lock;    // the lock file, kept open from one line to the next
  dos::FileStamp stamp;  // tempfile.tmp as this screen's last line left it
  std::string lines;
  int pairs = 0;         // pairs whose answer line is in
  QuizEncoding encoding = QuizEncoding::kCp437;
  bool remake = false;   // `lines` changed as a whole: both files are made again
  PathText ownPath;      // the screen's own copy, once made
  dos::FileLock ownLock;
  dos::FileStamp ownStamp;
};

// A typed line (UTF-8) as the new quiz holds it: code page 437 while every
// character so far has a form there, UTF-8 from the first that has none,
// when everything typed before becomes UTF-8 too.
template <std::size_t N>
void TakeTypedLine(Scratch& scratch, BoundedText<N>& line) {
  if (scratch.encoding == QuizEncoding::kCp437) {
    std::string cp437;
    if (Utf8TextAsCp437(line, cp437)) {
      line = cp437;
      return;
    }
    scratch.encoding = QuizSession.encoding = QuizEncoding::kUtf8;
    if (!scratch.lines.empty()) {  // the description, and any pairs, are in
      scratch.lines = std::string(kUtf8Mark) + Cp437TextAsUtf8(scratch.lines);
      scratch.remake = true;
      QuizSession.description = Cp437TextAsUtf8(QuizSession.description);
    }
  }
}

// Lets go of the lock at the end of a step; the lock file stays open.
struct StepLock {
  dos::FileLock& lock;
  ~StepLock() { dos::Release(lock); }
};

// Makes tempfile.tmp anew, holding `lines`, in one step. Its lock is held.
int RemakeScratch(Scratch& scratch) {
  dos::TextFile file;
  dos::Assign(file, TemporaryPath());
  int rc = dos::CreateScratch(file);
  if (rc == dos::kOk) rc = dos::Write(file, scratch.lines);
  const int closed = dos::Close(file);  // a failed write is thrown away here
  if (rc == dos::kOk) rc = closed;
  if (rc == dos::kOk) rc = dos::StampOf(scratch.lock, scratch.stamp);
  return rc;
}

// The screen's own copy made anew, holding `lines`. Its lock is held.
int RemakeOwnCopy(Scratch& scratch) {
  dos::TextFile file;
  dos::Assign(file, scratch.ownPath.view());
  int rc = dos::CreateScratch(file);
  if (rc == dos::kOk) rc = dos::Write(file, scratch.lines);
  const int closed = dos::Close(file);
  if (rc == dos::kOk) rc = closed;
  if (rc == dos::kOk) rc = dos::StampOf(scratch.ownLock, scratch.ownStamp);
  return rc;
}

// Claims the first NEWnnnnn.TMP that is not there, under its lock, and
// puts `lines` into it. A name taken (another screen's, or one left by a
// killed program, which keeps its lines) is passed over.
int StartOwnCopy(Scratch& scratch) {
  for (int n = 1; n <= 99999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "NEW%05d.TMP", n);
    scratch.ownPath = QuizDirectoryFile(name);
    if (int rc = dos::LockFile(scratch.ownPath.view(), scratch.ownLock)) return rc;
    dos::FileStamp there;
    const int found = dos::StampOf(scratch.ownLock, there);
    if (found == dos::kFileNotFound) {
      const int rc = RemakeOwnCopy(scratch);
      dos::Release(scratch.ownLock);
      if (rc != dos::kOk) scratch.ownPath = PathText{};
      return rc;
    }
    dos::Unlock(scratch.ownLock);
    if (found != dos::kOk) return found;
  }
  scratch.ownPath = PathText{};
  return dos::kAccessDenied;
}

// Puts `bytes`, the last of `lines`, into the screen's own copy.
int AddOwnLine(Scratch& scratch, std::string_view bytes) {
  StepLock step{scratch.ownLock};
  if (int rc = dos::LockFile(scratch.ownPath.view(), scratch.ownLock)) return rc;
  dos::FileStamp now;
  const bool ours = !scratch.remake && dos::StampOf(scratch.ownLock, now) == dos::kOk &&
                    now == scratch.ownStamp;
  return ours ? dos::AppendInPlace(scratch.ownLock, bytes, scratch.ownStamp, 1, true)
              : RemakeOwnCopy(scratch);
}

// The quiz file is written: the own copy has served.
void DropOwnCopy(Scratch& scratch) {
  if (scratch.ownPath.length == 0) return;
  if (dos::LockFile(scratch.ownPath.view(), scratch.ownLock) == dos::kOk) {
    dos::FileStamp now;
    if (dos::StampOf(scratch.ownLock, now) == dos::kOk && now == scratch.ownStamp)
      dos::Erase(scratch.ownPath.view());
  }
  dos::Unlock(scratch.ownLock);
  scratch.ownPath = PathText{};
}

// At the end of the screen, however it ends short of a kill: the own copy
// goes while tempfile.tmp still holds what this screen put there (what
// the box then names), and stays otherwise.
struct OwnCopyEnd {
  Scratch& scratch;
  ~OwnCopyEnd() {
    if (scratch.ownPath.length == 0) return;
    dos::FileStamp now;
    if (dos::LockFile(TemporaryPath(), scratch.lock) == dos::kOk &&
        dos::StampOf(scratch.lock, now) == dos::kOk && now == scratch.stamp)
      DropOwnCopy(scratch);
    dos::Unlock(scratch.lock);
    dos::Unlock(scratch.ownLock);
  }
};

// tempfile.tmp and the screen's own copy with the description alone: 0,
// 32 (in use) or the file layer's code.
int StartScratch(Scratch& scratch, std::string_view description) {
  StepLock step{scratch.lock};
  if (int rc = dos::LockFile(TemporaryPath(), scratch.lock)) return rc;
  scratch.lines.assign(scratch.encoding == QuizEncoding::kUtf8 ? kUtf8Mark : "");
  scratch.lines.append(description).append("\r\n");
  scratch.pairs = 0;
  if (int rc = RemakeScratch(scratch)) return rc;
  return StartOwnCopy(scratch);
}

// Puts one typed line into tempfile.tmp: in place at its end with a single
// write while it is the file this screen's last line left, made anew
// otherwise. On a failure the file holds the lines before it.
int AddScratchLine(Scratch& scratch, std::string_view text) {
  StepLock step{scratch.lock};
  if (int rc = dos::LockFile(TemporaryPath(), scratch.lock)) return rc;
  std::string bytes(text);
  bytes += "\r\n";
  dos::FileStamp now;
  const bool ours =
      !scratch.remake && dos::StampOf(scratch.lock, now) == dos::kOk && now == scratch.stamp;
  const std::size_t before = scratch.lines.size();
  scratch.lines += bytes;
  int rc = AddOwnLine(scratch, bytes);
  if (rc == dos::kOk)
    rc = ours ? dos::AppendInPlace(scratch.lock, bytes, scratch.stamp, 1, true)
              : RemakeScratch(scratch);
  if (rc != dos::kOk) scratch.lines.resize(before);
  else scratch.remake = false;
  return rc;
}

// Writes the quiz file from tempfile.tmp: its description and the first
// `pairs` pairs, under the quiz file's lock and then tempfile.tmp's, in
// the order every program takes them. 0, or the first failure's code (32:
// in use; 100: tempfile.tmp could not be read), and then nothing was
// replaced. Draws nothing, so it serves the way out on a signal too.
int WriteQuizFromScratch(Scratch& scratch, int pairs) {
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  dos::FileLock quizLock;
  int rc = dos::LockFile(quizFile.name, quizLock);
  if (rc == dos::kOk) rc = dos::LockFile(TemporaryPath(), scratch.lock);
  dos::FileStamp now;
  if (rc == dos::kOk && !(dos::StampOf(scratch.lock, now) == dos::kOk && now == scratch.stamp))
    rc = RemakeScratch(scratch);
  dos::TextFile temporary;
  dos::Assign(temporary, TemporaryPath());
  if (rc == dos::kOk) rc = dos::OpenForReading(temporary);
  if (rc == dos::kOk) rc = dos::Create(quizFile);
  if (rc != dos::kOk) {
    dos::Unlock(scratch.lock);
    return rc;
  }

  auto note = [&rc](int result) {
    if (rc == dos::kOk) rc = result;
  };
  QuizSession.questionCount = static_cast<std::int16_t>(pairs);
  const QuizEncoding encoding = ReadQuizDescription(temporary, QuizSession.description);
  QuizSession.encoding = encoding;
  note(WriteDescriptionLine(quizFile, encoding, QuizSession.description));
  note(WriteNumberLine(quizFile, QuizSession.questionCount));
  for (int i = 1; i <= pairs && rc == dos::kOk; ++i) {
    ReadQuizLine(temporary, encoding, QuizSession.questionText);
    ReadQuizLine(temporary, encoding, QuizSession.answerText);
    note(WriteTextLine(quizFile, QuizSession.questionText));
    note(WriteTextLine(quizFile, QuizSession.answerText));
  }
  // A read that failed is no end of the file: what was read is not the
  // quiz typed, and it replaces nothing.
  if (temporary.readFailed) note(dos::kDiskReadError);
  dos::Close(temporary);
  if (rc == dos::kOk) {
    rc = dos::Close(quizFile);
  } else {
    const std::string name = quizFile.name;
    dos::Assign(quizFile, name);  // the new file is thrown away unwritten
  }
  QuizFileCursor.quizFileClosed = 1;
  dos::Unlock(scratch.lock);
  if (rc == dos::kOk) DropOwnCopy(scratch);
  return rc;
}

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

    // A drive, a folder or ".." would put the quiz outside the quiz
    // directory: such a name is refused, as DOS refuses a bad name.
    if (!IsNameAlone(QuizSession.quizName)) {
      ShowFileFailure("Not A Quizfile Name", "A name has no drive, no \\ or / and no ..",
                      "Type the name of the file alone");
      continue;
    }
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

// Nothing new reached the quiz file. The quiz of that name is whatever the
// disk holds: an old file that was to be overwritten is loaded again, and
// without one no quiz is loaded.
void GiveUpNewQuiz(std::string_view title, std::string_view message,
                   std::string_view secondLine = {}) {
  dos::Close(QuizFileCursor.quizFile);
  QuizFileCursor.quizFileClosed = 1;
  ShowFileFailure(title, message, secondLine);
  if (!LoadQuizFile()) QuizSession.quizName.Clear();
}

// A failed line of tempfile.tmp: the pairs before it are kept there.
void GiveUpOnLine(const Scratch& scratch) {
  if (scratch.pairs == 0)
    GiveUpNewQuiz("New Quizfile Could Not Be Written", "The questions could not be saved");
  else
    GiveUpNewQuiz("New Quizfile Could Not Be Written", "The last question could not be saved;",
                  "the others are kept in tempfile.tmp");
}

// Pairs typed until Esc, or until the quiz holds as many as a quiz can;
// false when one could not be saved (the box has said so).
bool TypePairsUntilEsc(Scratch& scratch) {
  for (;;) {
    if (newQuestionNumber >= kMostQuestions) {
      ShowQuizFull();
      return true;
    }
    newQuestionNumber = static_cast<std::int16_t>(newQuestionNumber + 1);
    DrawQuestionEntry();

    ShowCursor();
    SetColours(11, 4);
    ReadQuizLineInWindow(7, 12, 72, 14, QuizSession.questionText, true);
    TakeTypedLine(scratch, QuizSession.questionText);
    if (AddScratchLine(scratch, QuizSession.questionText) != dos::kOk) return false;

    DrawBox(5, 16, 74, 20, 9, 4, 1, "Answer");
    SetColours(10, 4);
    ReadQuizLineInWindow(7, 18, 72, 20, QuizSession.answerText, true);
    TakeTypedLine(scratch, QuizSession.answerText);
    if (AddScratchLine(scratch, QuizSession.answerText) != dos::kOk) return false;
    ++scratch.pairs;

    SetColours(12, 4);
    HideCursor();
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    if (lastKey == 27) return true;
  }
}
}  // namespace

// -------------------------------------------------------------- new quiz --
void CreateNewQuiz() {
  // The way out on a signal leaves the progress file naming the quiz that
  // was loaded before, unless the new one has been written.
  const QuizSessionRecord before = QuizSession;
  Scratch scratch;
  OwnCopyEnd ownCopyEnd{scratch};
  bool written = false;
  bool givenUp = false;  // a box has said that no quiz was written
  try {
    AskForQuizName();

    DrawBox(24, 12, 71, 19, 12, 13, 1, "New Quizfile");
    SetColours(10, 13);
    WriteAt(26, 15, "Type Description (max 40 chars):");
    SetColours(2, 13);
    ResetSession();
    QuizSession.encoding = QuizEncoding::kCp437;
    ReadQuizLineInWindow(26, 16, 69, 18, QuizSession.description, true, kDescriptionLength);
    TakeTypedLine(scratch, QuizSession.description);

    if (QuizFileCursor.quizFileClosed == 0) CloseQuizFile();
    dos::Assign(QuizFileCursor.quizFile, QuizFilePath());

    newQuestionNumber = 0;
    if (StartScratch(scratch, QuizSession.description) != dos::kOk) {
      GiveUpNewQuiz("New Quizfile Could Not Be Written", "No file for the questions could be made");
      return;
    }

    if (!TypePairsUntilEsc(scratch)) {
      givenUp = true;
      GiveUpOnLine(scratch);
      return;
    }
  } catch (const platform::ProgramEnd&) {
    // The window closed or the program was told to end: the pairs typed
    // so far become the quiz, as Esc would have made it. Nothing can be
    // shown any more; when no quiz was written the pairs stay in
    // tempfile.tmp and the quiz loaded before is the loaded one again.
    // After a box that said the quiz was not written, it is not.
    if (scratch.pairs > 0 && !givenUp) written = WriteQuizFromScratch(scratch, scratch.pairs) == dos::kOk;
    if (!written) {
      dos::Close(QuizFileCursor.quizFile);
      QuizSession = before;
      QuizFileCursor.quizFileClosed = 1;
    }
    throw;
  }

  // --------------------------------------------------- the quiz file itself --
  const int failure = WriteQuizFromScratch(scratch, scratch.pairs);
  if (failure == dos::kOk) return;
  if (failure == dos::kSharingViolation)
    GiveUpNewQuiz("New Quizfile Could Not Be Written", "The quiz is in use by another program",
                  "Your questions are kept in tempfile.tmp");
  else if (failure == dos::kDiskReadError)
    GiveUpNewQuiz("Quizfile Could Not Be Read", "tempfile.tmp could not be read back;",
                  "nothing was changed");
  else
    GiveUpNewQuiz("New Quizfile Could Not Be Written", "Your questions are kept in tempfile.tmp");
}

// The options file and the progress file.
#pragma once
#include <string>

#include "storage/quizfile.h"

// The options file: the six play options and the quiz directory, written by
// the installer and by the program's Exit.
constexpr const char* kOptionsFile = "C:\\VELTRIX.OPT";

void LoadSettings();
// The options file's first line, the quiz directory, whole: the program
// keeps its first 255 characters (QuizOptions.quizDirectory), the
// companion shows and uses all of it. "" when there is no options file.
std::string QuizDirectoryLineWhole();
// True when the last LoadSettings found no options file on drive C: the
// installer has never run for this user.
bool NoOptionsFileAtLoad();

// ------------------------------------------------------------- first run --
// What to do before the first run, said by the quiz program after an Exit
// that started without an options file and by veltrix-quiz list and path
// when the quiz directory does not exist yet.
extern const char* const kFirstRunAdvice;
// The quiz program's line for standard error after such a run.
std::string FirstRunReport();
// Writes the progress file (when Save On Exit is on) and the options file;
// draws nothing. Gives the number of files it could not write; they are
// listed in UnwrittenFiles, for the exit path to tell.
int SaveSettings();

// ------------------------------------------------------- unwritten files --
// The files the last SaveSettings could not write, in the order it tried
// them. The program says so once the terminal is given back.
struct UnwrittenFile {
  PathText dosPath;      // e.g. C:\VELTRIX.OPT
  std::string hostPath;  // where that lands on the host; empty when it cannot be told
  int code = 0;          // the file layer's result code of the first failing step
  // Written, but the rename that hides it again failed: it stands under
  // its plain name (which the program reads as well).
  bool leftUnhidden = false;
  // Written, but the disk did not confirm the change of its folder (the
  // sync after the rename failed): after a crash the old file may be back.
  bool unconfirmed = false;
};
struct UnwrittenFilesRecord {
  int count = 0;
  UnwrittenFile files[2];
};
extern UnwrittenFilesRecord UnwrittenFiles;

// One line per unwritten file: its DOS path, its host path and the reason.
// Empty when every file was written.
std::string UnwrittenFilesReport();
// The exit code that goes with the report: 0 when every file was written,
// otherwise the result code of the first file not written (3, 5, 101, ...),
// as the installer ends with its input/output error number.
int UnwrittenFilesExitCode();

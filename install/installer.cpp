// The installer: the notice, the directory prompt, the copies, the options
// file, and the change into the new directory.
#include "install/installer.h"

#include <initializer_list>
#include <string_view>

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "storage/settings.h"
#include "toolkit/screen.h"

#ifndef VELTRIX_SUPPORT_EMAIL
#define VELTRIX_SUPPORT_EMAIL "support@veltrix.example"
#endif

BoundedText<255> installDirectory;
std::uint8_t directoryAccepted = 0;
std::string distributionDirectory;
std::string sampleQuizDirectory;

namespace {

constexpr const char* kDefaultShown = "C:\\VELTRIX";
constexpr const char* kDefaultUsed = "c:\\veltrix";

// The distribution, in the order it is copied; the first is the program,
// the rest are quizzes.
constexpr int kDistributionFiles = 5;
constexpr const char* kDistribution[kDistributionFiles] = {
    "VELTRIX.EXE", "BFREN03.VLX", "FRENCH02.VLX", "PHYSICS1.VLX", "GENERAL.VLX"};

// The copies that failed, by their index in kDistribution, with the error
// number each gave.
int failedCopies = 0;
int failedFile[kDistributionFiles];
int failedError[kDistributionFiles];

// ------------------------------------------------------------ file steps --
bool FileOpensForReading(std::string_view name) {
  // An empty name is the standard input, which always opens.
  if (name.empty()) return true;
  dos::TextFile file;
  dos::Assign(file, name);
  if (dos::OpenForReading(file) != dos::kOk) return false;
  dos::Close(file);
  return true;
}

bool IsDirectory(const std::string& path) {
  std::uint8_t attributes = 0;
  return dos::GetFileAttributes(path, attributes) == dos::kOk &&
         (attributes & dos::kDirectory) != 0;
}

// The file goes into the directory under its own name; a copy never lands
// on a file that merely carries the directory's name.
int CopyIntoDirectory(std::string_view sourceDirectory, std::string_view fileName,
                      std::string_view directory) {
  BoundedText<255> target = directory;
  const char last = directory.empty() ? '\\' : directory.back();
  std::size_t wanted = directory.size() + fileName.size();
  if (last != '\\' && last != '/' && last != ':') {
    target.Append("\\");
    ++wanted;
  }
  target.Append(fileName);
  if (target.size() != wanted) return dos::kPathNotFound;  // no such path fits
  // A directory that has the file's name stands where the file goes, as a
  // file would that cannot be replaced: the copy never goes into it.
  if (IsDirectory(std::string(target.view()))) return dos::kAccessDenied;
  std::string source(sourceDirectory);
  if (!source.empty() && source.back() != '/') source += '/';
  source += fileName;
  // A quiz program may be using the installed quizzes: the copy replaces
  // one under its lock, as every writer of a quiz does.
  dos::FileLock lock;
  if (const int locked = dos::LockFile(target, lock)) return locked;
  const int rc = dos::CopyFile(source, target);
  dos::Unlock(lock);
  return rc;
}

int WriteLines(dos::TextFile& file, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    int error = dos::Write(file, line);
    if (error == dos::kOk) error = dos::Write(file, "\r\n");
    if (error != dos::kOk) return error;
  }
  return dos::kOk;
}

// ----------------------------------------------------------- the way out --
void WriteLine(std::string_view text) {
  console::Write(text);
  console::WriteLineBreak();
}

// An input/output failure ends the run at once with its error number.
[[noreturn]] void EndWithError(int errorNumber) {
  SetColours(7, 0);
  ClearScreen();
  console::Write("Installation stopped: input/output error ");
  console::WriteInt(errorNumber);
  console::WriteLineBreak();
  platform::EndProgram(errorNumber);
}

}  // namespace

// ---------------------------------------------------------- distribution --
void FindDistribution(std::string_view executableDirectory) {
  distributionDirectory = executableDirectory;
  sampleQuizDirectory.clear();
  constexpr std::string_view kBin = "/bin";
  if (!executableDirectory.ends_with(kBin)) return;
  std::string prefix(executableDirectory.substr(0, executableDirectory.size() - kBin.size()));
  const std::string shared = prefix + "/share/veltrix";
  if (IsDirectory(shared)) sampleQuizDirectory = shared;
}

// ---------------------------------------------------------------- notice --
void ShowNotice() {
  SetColours(7, 0);
  ClearScreen();
  WriteLine("If an error occurs and this installation doesn't work then please e-mail");
  WriteLine("me at " VELTRIX_SUPPORT_EMAIL);
  WriteLine("");
  SetColours(14, 0);
  WriteLine("Press any key to continue");
  WaitKey(0);
  SetColours(7, 0);
  ClearScreen();
}

// ------------------------------------------------------ directory prompt --
void AskInstallDirectory() {
  do {
    directoryAccepted = 1;
    installDirectory = kDefaultUsed;
    ShowHeader("VELTRIX INSTALLER", 1, 4, 7);
    DrawBox(15, 10, 65, 16, 7, 4, 1, "Install Directory");
    SetColours(7, 4);
    WriteAt(17, 13, "Please enter name of directory to install to:");
    WriteAt(17, 14, "(press enter to install in default directory)");
    SetColours(14, 4);
    WriteAt(17, 15, kDefaultShown);

    // The first key only tells whether the default is taken; any other key
    // starts the typing and is not part of the name.
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    if (lastKey != 13) {
      WriteAt(17, 15, "                ");
      console::GotoXY(17, 15);
      installDirectory = console::ReadLine();
    }
    SetColours(7, 0);

    if (FileOpensForReading(installDirectory)) {
      DrawBox(15, 6, 65, 8, 12, 5, 1, "Sorry a file exists with that name");
      directoryAccepted = 0;
      WaitKey(0);
    }
    if (directoryAccepted == 1 && dos::MakeDirectory(installDirectory) != dos::kOk) {
      // Whatever the reason (it exists, its parent is missing, the drive is
      // not ready), the user decides whether to go on.
      DrawBox(15, 6, 65, 8, 9, 2, 1, "Directory Already exists - Continue (Y/N)?");
      lastKey = static_cast<std::uint8_t>(console::ReadKey());
      directoryAccepted = (lastKey == 'y' || lastKey == 'Y') ? 1 : 0;
    }
  } while (directoryAccepted != 1);
}

// ---------------------------------------------------------- installation --
// Every file is tried; a failure is remembered and reported at the end, so
// that a broken distribution never looks like a finished installation.
void CopyDistribution() {
  failedCopies = 0;
  for (int i = 0; i < kDistributionFiles; ++i) {
    const bool quiz = i > 0;
    const std::string& source =
        quiz && !sampleQuizDirectory.empty() ? sampleQuizDirectory : distributionDirectory;
    const int error = CopyIntoDirectory(source, kDistribution[i], installDirectory);
    if (error != 0) {
      failedFile[failedCopies] = i;
      failedError[failedCopies] = error;
      ++failedCopies;
    }
  }
}

void WriteOptionsFile() {
  // Under the file's lock, as the quiz program writes it: a program ending
  // meanwhile never leaves both names, or neither. The hidden file is found
  // too; it loses the attribute so that it can be replaced, and gets it
  // back once the new one is in place.
  dos::LockedWrite write;
  int error = dos::LockForWriting(write, kOptionsFile);
  if (error != dos::kOk) EndWithError(error);
  dos::SearchRec found;
  if (dos::FindFirst(kOptionsFile, dos::kHidden, found) == dos::kOk)
    dos::SetFileAttributes(kOptionsFile, dos::kArchive);

  error = dos::BeginWriting(write);
  if (error == dos::kOk)
    error = WriteLines(write.file, {installDirectory.view(), "1", "1", "0", "1", "1", "1"});
  const int closeError = dos::Close(write.file);
  if (error == dos::kOk) error = closeError;
  // Hidden again also when the new file failed: the old one stays as it was.
  // A hiding that fails is said too: the file stands under its plain name.
  const int hidden = dos::SetFileAttributes(kOptionsFile, dos::kHidden);
  if (error != dos::kOk) EndWithError(error);
  if (hidden != dos::kOk) {
    SetColours(7, 0);
    ClearScreen();
    console::Write("Installation stopped: C:\\VELTRIX.OPT was written but could not be hidden,");
    console::WriteLineBreak();
    console::Write("input/output error ");
    console::WriteInt(hidden);
    console::WriteLineBreak();
    platform::EndProgram(hidden);
  }
}

void EnterInstallDirectory() {
  const int error = dos::ChangeDirectory(installDirectory);
  if (error != dos::kOk) EndWithError(error);
}

// ------------------------------------------------------------ the program --
int RunInstaller() {
  try {
    failedCopies = 0;
    ShowNotice();
    AskInstallDirectory();
    CopyDistribution();
    WriteOptionsFile();
    EnterInstallDirectory();

    SetColours(7, 0);
    ClearScreen();
    if (failedCopies == 0) {
      WriteLine("DONE");
      return 0;
    }
    console::Write("These files could not be copied to ");
    WriteLine(installDirectory);
    for (int i = 0; i < failedCopies; ++i) {
      console::Write("  ");
      console::Write(kDistribution[failedFile[i]]);
      console::Write(" (error ");
      console::WriteInt(failedError[i]);
      WriteLine(")");
    }
    WriteLine("The installation is not complete.");
    return failedError[0];
  } catch (const platform::ProgramEnd& end) {
    // Told to end by a signal: nothing of the screen stays behind.
    if (end.signal != 0) {
      SetColours(7, 0);
      ClearScreen();
    }
    return end.exitCode;
  }
}

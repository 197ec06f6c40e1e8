// The DOS file layer: drives, path forms, names, hidden and read-only files,
// the directory search, directories, atomic text files and the copy.
#include "platform/files/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/unit/file_sandbox.h"

using namespace testing_support;

namespace {

// Exercises the DOS file layer on real host directories: DOS paths go in, and the tests compare
// the host files, the names found and the DOS error codes that come out. Drives C and D are
// sandbox directories. The layer keeps a current drive and a current directory for each drive, so
// the results of relative paths depend on earlier calls. Tests that change the environment or the
// working directory reset the layer afterwards so that it starts afresh.
class DosFiles : public ::testing::Test {
 protected:
  // The order of the last two calls matters. Changing to D first and C second leaves C:\QUIZ
  // current while D still remembers \WORK, and the relative paths in the tests rely on both.
  void SetUp() override {
    c = DriveRoot('C');
    d = AddDrive('D');
    MakeHostDirectory(c + "/QUIZ");
    MakeHostDirectory(c + "/QUIZ/French");
    WriteHostFile(c + "/QUIZ/French/Verbs.VLX", "verbs\r\n");
    MakeHostDirectory(d + "/Work");
    ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), dos::kOk);
    ASSERT_EQ(dos::ChangeDirectory("C:\\QUIZ"), dos::kOk);
  }
  // Host paths of the two drive roots, from which the expected host names are built.
  std::string c, d;
};

// ------------------------------------------------------------ path forms --
TEST_F(DosFiles, EachPathFormReachesTheSameHostFile) {
  // The file has a mixed-case host name, so each DOS spelling must be matched without regard to
  // case and then answered with the name as it is on disk. Names that do not exist yet become
  // upper case, except that a new .EXE becomes a lower-case name without an extension.
  const std::string verbs = c + "/QUIZ/French/Verbs.VLX";
  struct Case {
    std::string path, host;
  } cases[] = {
      {"C:\\QUIZ\\FRENCH\\VERBS.VLX", verbs},               // drive and root
      {"c:/quiz/french/verbs.vlx", verbs},                  // "/" separates too
      {"C:FRENCH\\VERBS.VLX", verbs},                       // drive's current dir
      {"\\QUIZ\\FRENCH\\VERBS.VLX", verbs},                 // current drive's root
      {"FRENCH\\VERBS.VLX", verbs},                         // relative
      {"FRENCH\\..\\FRENCH\\.\\VERBS.VLX", verbs},          // . and ..
      {"..\\..\\..\\QUIZ\\FRENCH\\VERBS.VLX", verbs},       // .. stops at the root
      {"FRENCH\\VERBS   .VLX", verbs},                      // blanks after the base
      {"FRENCH\\VERBS.VLX  ", verbs},                       // blanks after the extension
      {"C:\\QUIZ\\\\FRENCH\\VERBS.VLX", verbs},             // doubled separator
      {c + "/QUIZ/French/Verbs.VLX", verbs},                // host absolute path
      {c + "/quiz/FRENCH\\verbs.vlx", verbs},               // host path, DOS matching
      {"D:NOTES.TXT", d + "/Work/NOTES.TXT"},               // D keeps its own directory
      {"D:\\new.txt", d + "/NEW.TXT"},                      // new names in upper case
      {"C:\\QUIZ\\My Quiz.vlx", c + "/QUIZ/MY QUIZ.VLX"},   // a blank inside stays
      {"C:\\VELTRIX.EXE", c + "/veltrix"},                  // a program
      {"C:\\", c},
      {"C:", c + "/QUIZ"},
  };
  for (const auto& k : cases) EXPECT_EQ(HostOf(k.path), k.host) << k.path;
}

TEST_F(DosFiles, MissingDirectoriesAndUnsetDrivesAreErrors) {
  int rc;
  // HostOf passes the code back through its second argument; the path it returns is of no interest
  // here.
  HostOf("C:\\NOPE\\X.VLX", &rc);
  EXPECT_EQ(rc, dos::kPathNotFound);
  HostOf("C:\\QUIZ\\FRENCH\\VERBS.VLX\\X", &rc);  // a file is no directory
  EXPECT_EQ(rc, dos::kPathNotFound);
  HostOf("E:\\X.VLX", &rc);
  EXPECT_EQ(rc, dos::kInvalidDrive);
  // Resolving a path on an unset drive reports an invalid drive, but opening a file or making a
  // directory there reports path not found.
  EXPECT_EQ(ReadAll("E:\\X.VLX"), "error 3");
  EXPECT_EQ(dos::MakeDirectory("E:\\X"), dos::kPathNotFound);
}

TEST_F(DosFiles, DriveCDefaultsToTheDataHomeAndIsMadeOnFirstUse) {
  // The variable must be cleared before the reset, so that the layer settles on its default for C.
  unsetenv("VELTRIX_DRIVE_C");
  dos::ResetFileLayer();
  const std::string home = SandboxRoot() + "/xdg/veltrix/C";
  // The reset alone creates nothing; the directory appears with the first write.
  EXPECT_FALSE(HostExists(home));
  EXPECT_EQ(WriteAll("C:\\VELTRIX.OPT", "x"), dos::kOk);
  EXPECT_EQ(ReadHostFile(home + "/VELTRIX.OPT"), "x");
}

// A path is looked at once per component; a symbolic link on the way is
// seen as what it leads to, on a lettered drive and on the host drive.
TEST_F(DosFiles, LinksOnTheWayAreSeenAsWhatTheyLeadTo) {
  const std::string quiz = c + "/QUIZ";
  // The links cover a directory, a file, a target that does not exist, a program, and a file used
  // as if it were a directory. Each has to behave like its target.
  ASSERT_EQ(symlink((quiz + "/French").c_str(), (quiz + "/LINKDIR").c_str()), 0);
  ASSERT_EQ(symlink((quiz + "/French/Verbs.VLX").c_str(), (quiz + "/LINKED.VLX").c_str()), 0);
  ASSERT_EQ(symlink((quiz + "/nowhere").c_str(), (quiz + "/DANGLING.VLX").c_str()), 0);
  WriteHostFile(quiz + "/tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod((quiz + "/tool").c_str(), 0755), 0);
  ASSERT_EQ(symlink((quiz + "/tool").c_str(), (quiz + "/RUN").c_str()), 0);
  ASSERT_EQ(symlink((quiz + "/French/Verbs.VLX").c_str(), (quiz + "/FILEDIR").c_str()), 0);
  // The read column holds either the file's text or "error" with the DOS code, so one comparison
  // covers success and failure.
  struct Case {
    std::string path, read;
    std::uint8_t attributes;  // 0: GetFileAttributes fails
  } cases[] = {
      {"C:\\QUIZ\\LINKDIR\\VERBS.VLX", "verbs\r\n", dos::kArchive},
      {quiz + "/LINKDIR/Verbs.VLX", "verbs\r\n", dos::kArchive},
      {"C:\\QUIZ\\LINKDIR", "error 5", dos::kDirectory},
      {"C:\\QUIZ\\LINKED.VLX", "verbs\r\n", dos::kArchive},
      {quiz + "/LINKED.VLX", "verbs\r\n", dos::kArchive},
      {"C:\\QUIZ\\DANGLING.VLX", "error 2", 0},
      {"C:\\QUIZ\\RUN.EXE", "#!/bin/sh\n", dos::kArchive},  // a link to a program
      {"C:\\QUIZ\\FILEDIR\\X.VLX", "error 3", 0},           // a link to a file is no directory
      {quiz + "/FILEDIR/X.VLX", "error 3", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(ReadAll(k.path), k.read);
    std::uint8_t attributes = 0;
    const int rc = dos::GetFileAttributes(k.path, attributes);
    // A failed call counts as 0 here, so whatever it left in the variable has no effect on the
    // check.
    EXPECT_EQ(rc == dos::kOk ? attributes : 0, k.attributes) << "code " << rc;
  }
  EXPECT_EQ(HostOf("C:\\QUIZ\\RUN.EXE"), quiz + "/RUN") << "a link without a dot to a program is X.EXE";
}

// At start drive C is the current drive: a root-relative path lands on C,
// not at the host's "/". Its current directory is the working directory
// when that lies inside C's root (through a link too), and C's root
// otherwise. A path that begins with "/" stays a host path.
TEST_F(DosFiles, AtStartDriveCIsCurrent) {
  // The working directory belongs to the whole process, so it is saved here and put back once the
  // cases are done.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The name is too long for 8.3. The current directory must therefore show the alias LONGFR~1,
  // while files still land in the long-named host folder.
  MakeHostDirectory(c + "/QUIZ/Long French Folder");
  const std::string link = SandboxRoot() + "/link-to-c";
  ASSERT_EQ(symlink(c.c_str(), link.c_str()), 0);
  struct Case {
    // The fields are the host directory at start, the DOS current directory expected, and the host
    // paths for a relative and a root-relative name.
    std::string working, current, relative, rooted;
  } cases[] = {
      {"/", "C:\\", c + "/X.TXT", c + "/QUIZ"},
      {SandboxRoot(), "C:\\", c + "/X.TXT", c + "/QUIZ"},
      {c, "C:\\", c + "/X.TXT", c + "/QUIZ"},
      {c + "/QUIZ/French", "C:\\QUIZ\\FRENCH", c + "/QUIZ/French/X.TXT", c + "/QUIZ"},
      {c + "/QUIZ/Long French Folder", "C:\\QUIZ\\LONGFR~1",
       c + "/QUIZ/Long French Folder/X.TXT", c + "/QUIZ"},
      {link + "/QUIZ", "C:\\QUIZ", c + "/QUIZ/X.TXT", c + "/QUIZ"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.working);
    ASSERT_EQ(chdir(k.working.c_str()), 0);
    // The current directory is chosen when the layer starts, so the reset has to follow the chdir.
    dos::ResetFileLayer();
    EXPECT_EQ(dos::CurrentDirectory(), k.current);
    EXPECT_EQ(HostOf("x.txt"), k.relative);
    EXPECT_EQ(HostOf("\\QUIZ"), k.rooted);
    EXPECT_EQ(HostOf("/tmp"), "/tmp");
  }
  ASSERT_EQ(chdir(saved), 0);
  // Without a drive C the host drive is current, at the working directory.
  setenv("VELTRIX_DRIVE_C", (SandboxRoot() + "/missing").c_str(), 1);
  // The variable now names a directory that does not exist. No default takes its place, and drive
  // C is simply absent.
  dos::ResetFileLayer();
  EXPECT_EQ(dos::CurrentDirectory(), saved);
}

// ------------------------------------------------------ change directory --
TEST_F(DosFiles, ChangeDirectorySelectsDrivesAndKeepsEachDrivesDirectory) {
  // The steps run in order and each starts from the state the previous one left. After the failed
  // E: the call for C: still finds \QUIZ. D:\NOPE fails yet selects D, because the drive part is
  // handled before the directory. The file path likewise selects C, whose directory is still
  // \QUIZ\FRENCH from before.
  struct Step {
    const char* path;
    int code;
    std::string after;
  } steps[] = {
      {"D:", dos::kOk, "D:\\WORK"},                      // D's own directory
      {"E:", dos::kInvalidDrive, "D:\\WORK"},            // nothing changes
      {"C:", dos::kOk, "C:\\QUIZ"},
      {"french", dos::kOk, "C:\\QUIZ\\FRENCH"},
      {"D:\\NOPE", dos::kPathNotFound, "D:\\WORK"},      // the drive stays selected
      {"C:\\QUIZ\\FRENCH\\VERBS.VLX", dos::kPathNotFound, "C:\\QUIZ\\FRENCH"},
      {"\\", dos::kOk, "C:\\"},
      {"", dos::kPathNotFound, "C:\\"},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(dos::ChangeDirectory(s.path), s.code) << s.path;
    EXPECT_EQ(dos::CurrentDirectory(), s.after) << s.path;
  }
  // A host path makes the host drive current, and the current directory is then given in host
  // form.
  EXPECT_EQ(dos::ChangeDirectory(c + "/QUIZ"), dos::kOk);
  EXPECT_EQ(dos::CurrentDirectory(), c + "/QUIZ");
  EXPECT_EQ(HostOf("\\x"), "/X");  // the host drive's root is "/"
}

// A name already taken gives access denied, whether it belongs to a directory or to a file. A
// missing parent gives path not found, and the parents are not created along the way.
TEST_F(DosFiles, MakeDirectory) {
  EXPECT_EQ(dos::MakeDirectory("C:\\newdir"), dos::kOk);
  struct stat st;
  ASSERT_EQ(stat((c + "/NEWDIR").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(dos::MakeDirectory("C:\\NEWDIR"), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("C:\\QUIZ\\FRENCH\\VERBS.VLX"), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("C:\\NO\\SUB"), dos::kPathNotFound);
}

// ------------------------------------------------------------- attributes --
TEST_F(DosFiles, HiddenIsTheDotNameAndSettingItRenames) {
  // The leading dot exists on the host only; the DOS name leaves it out. A lookup therefore has to
  // try both forms to find the file.
  WriteHostFile(c + "/.SECRET.TXT", "s");
  EXPECT_EQ(HostOf("C:\\secret.txt"), c + "/.SECRET.TXT");
  std::uint8_t a = 0;
  ASSERT_EQ(dos::GetFileAttributes("C:\\SECRET.TXT", a), dos::kOk);
  EXPECT_EQ(a, dos::kHidden | dos::kArchive);

  // The given set replaces the old one. Leaving out the hidden flag makes the file visible, which
  // takes the dot off its host name and keeps the content.
  EXPECT_EQ(dos::SetFileAttributes("C:\\SECRET.TXT", dos::kArchive), dos::kOk);
  EXPECT_FALSE(HostExists(c + "/.SECRET.TXT"));
  EXPECT_EQ(ReadHostFile(c + "/SECRET.TXT"), "s");
  ASSERT_EQ(dos::GetFileAttributes("C:\\SECRET.TXT", a), dos::kOk);
  EXPECT_EQ(a, dos::kArchive);

  // The way back: the same file gets its dot again.
  EXPECT_EQ(dos::SetFileAttributes("C:\\SECRET.TXT", dos::kHidden), dos::kOk);
  EXPECT_EQ(ReadHostFile(c + "/.SECRET.TXT"), "s");
  EXPECT_EQ(dos::SetFileAttributes("C:\\NONE.TXT", dos::kHidden), dos::kFileNotFound);
  EXPECT_EQ(dos::GetFileAttributes("C:\\NO\\NONE.TXT", a), dos::kPathNotFound);
}

TEST_F(DosFiles, ReadOnlyIsNoWritePermissionAndIsNeverReplaced) {
  const std::string verbs = c + "/QUIZ/French/Verbs.VLX";
  EXPECT_EQ(dos::SetFileAttributes("C:\\QUIZ\\FRENCH\\VERBS.VLX", dos::kReadOnly), dos::kOk);
  struct stat st;
  ASSERT_EQ(stat(verbs.c_str(), &st), 0);
  // Write permission is gone for owner, group and others alike.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  std::uint8_t a = 0;
  dos::GetFileAttributes("C:\\QUIZ\\FRENCH\\VERBS.VLX", a);
  // The archive flag is reported for this file although only read-only was set.
  EXPECT_EQ(a, dos::kReadOnly | dos::kArchive);

  WriteHostFile(c + "/NEW.VLX", "new");
  // Creating, appending and copying are each refused. The host would not stop a replacement by
  // rename, since that needs write permission on the directory and not on the file, so the layer
  // has to check the file itself.
  EXPECT_EQ(WriteAll("C:\\QUIZ\\FRENCH\\VERBS.VLX", "x"), dos::kAccessDenied);
  EXPECT_EQ(WriteAll("C:\\QUIZ\\FRENCH\\VERBS.VLX", "x", true), dos::kAccessDenied);
  EXPECT_EQ(dos::CopyFile("C:\\NEW.VLX", "C:\\QUIZ\\FRENCH\\VERBS.VLX"), dos::kAccessDenied);
  EXPECT_EQ(ReadHostFile(verbs), "verbs\r\n");

  // Setting attributes without the read-only flag restores write permission, and the same write
  // then succeeds.
  EXPECT_EQ(dos::SetFileAttributes("C:\\QUIZ\\FRENCH\\VERBS.VLX", dos::kArchive), dos::kOk);
  EXPECT_EQ(WriteAll("C:\\QUIZ\\FRENCH\\VERBS.VLX", "x"), dos::kOk);
}

// ------------------------------------------------------- directory search --
std::vector<std::string> Find(std::string_view pattern, std::uint8_t mask, int& first) {
  // Collects the names in search order. The code of the first call goes out through `first`, since
  // an empty list alone does not tell a missing directory from a pattern without matches. Any code
  // other than kOk ends the loop.
  std::vector<std::string> names;
  dos::SearchRec rec;
  first = dos::FindFirst(pattern, mask, rec);
  for (int rc = first; rc == dos::kOk; rc = dos::FindNext(rec)) names.push_back(rec.name);
  return names;
}

// The directory mixes upper and lower case, a hidden file, a directory named like a quiz and a
// runnable file without an extension, which is listed as PROG.EXE.
TEST_F(DosFiles, FindFirstAndNextByPatternAndAttributes) {
  const std::string list = c + "/LIST";
  MakeHostDirectory(list);
  WriteHostFile(list + "/A.VLX", "a");
  WriteHostFile(list + "/b.vlx", "b");
  WriteHostFile(list + "/.HID.VLX", "h");
  MakeHostDirectory(list + "/Sub.vlx");
  WriteHostFile(list + "/notes.txt", "n");
  WriteHostFile(list + "/prog", "#");
  chmod((list + "/prog").c_str(), 0755);

  using V = std::vector<std::string>;
  // The mask adds to the result: plain files match with any mask, hidden files and directories
  // only when their flag is in it. Names come in alphabetical order. When nothing matches, a plain
  // name gives file not found and a wildcard pattern gives no more files.
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    int first;
    V names;
  } cases[] = {
      {"C:\\LIST\\*.VLX", 0, dos::kOk, V{"A.VLX", "B.VLX"}},
      {"C:\\LIST\\*.VLX", dos::kArchive, dos::kOk, V{"A.VLX", "B.VLX"}},
      {"C:\\LIST\\*.VLX", dos::kHidden, dos::kOk, V{"A.VLX", "B.VLX", "HID.VLX"}},
      {"C:\\LIST\\*.VLX", dos::kDirectory, dos::kOk, V{"A.VLX", "B.VLX", "SUB.VLX"}},
      {"C:\\LIST\\*.*", 0, dos::kOk, V{"A.VLX", "B.VLX", "NOTES.TXT", "PROG.EXE"}},
      {"C:\\LIST\\?.vlx", dos::kAnyFile, dos::kOk, V{"A.VLX", "B.VLX"}},
      {"C:\\LIST\\*", dos::kAnyFile, dos::kOk, V{"A.VLX", "B.VLX", "HID.VLX", "NOTES.TXT", "PROG.EXE", "SUB.VLX"}},
      {"C:\\LIST\\b.VLX", 0, dos::kOk, V{"B.VLX"}},
      {"C:\\LIST\\PROG.EXE", 0, dos::kOk, V{"PROG.EXE"}},
      {"C:\\LIST\\HID.VLX", dos::kHidden, dos::kOk, V{"HID.VLX"}},
      {"C:\\LIST\\HID.VLX", 0, dos::kFileNotFound, V{}},
      {"C:\\LIST\\A.VLX", 0, dos::kOk, V{"A.VLX"}},
      {"C:\\LIST\\sub.vlx", 0, dos::kFileNotFound, V{}},
      {"C:\\LIST\\sub.vlx", dos::kDirectory, dos::kOk, V{"SUB.VLX"}},
      {"C:\\LIST\\NOTES.TXT", dos::kReadOnly, dos::kOk, V{"NOTES.TXT"}},
      {"C:\\LIST\\Z.VLX", dos::kAnyFile, dos::kFileNotFound, V{}},
      {"C:\\LIST\\*.DOC", dos::kAnyFile, dos::kNoMoreFiles, V{}},
      {"C:\\NOWHERE\\*.VLX", 0, dos::kPathNotFound, V{}},
      {"E:\\*.VLX", 0, dos::kPathNotFound, V{}},
  };
  for (const auto& k : cases) {
    int first = -1;
    EXPECT_EQ(Find(k.pattern, k.mask, first), k.names) << k.pattern << " mask " << int(k.mask);
    EXPECT_EQ(first, k.first) << k.pattern << " mask " << int(k.mask);
  }

  // A plain name gives the entry as a pattern search gives it.
  for (const char* name : {"A.VLX", "B.VLX", "HID.VLX", "PROG.EXE", "SUB.VLX"}) {
    // A name without wildcards may be looked up directly, without walking the directory, so both
    // ways are compared field by field. The inner loop steps the pattern search until it reaches
    // the same name.
    dos::SearchRec byName, byPattern;
    ASSERT_EQ(dos::FindFirst(std::string("C:\\LIST\\") + name, dos::kAnyFile, byName), dos::kOk) << name;
    ASSERT_EQ(dos::FindFirst("C:\\LIST\\*", dos::kAnyFile, byPattern), dos::kOk);
    while (byPattern.name != name) ASSERT_EQ(dos::FindNext(byPattern), dos::kOk) << name;
    EXPECT_EQ(byName.attributes, byPattern.attributes) << name;
    EXPECT_EQ(byName.size, byPattern.size) << name;
    EXPECT_EQ(byName.hostName, byPattern.hostName) << name;
    // A search for a plain name has one result at most.
    EXPECT_EQ(dos::FindNext(byName), dos::kNoMoreFiles) << name;
  }

  dos::SearchRec rec;
  // A further call after the end gives the same code again, so a caller that asks once too often
  // does no harm.
  ASSERT_EQ(dos::FindFirst("C:\\LIST\\S*", dos::kDirectory, rec), dos::kOk);
  EXPECT_EQ(rec.attributes, dos::kDirectory);
  EXPECT_EQ(dos::FindNext(rec), dos::kNoMoreFiles);
  EXPECT_EQ(dos::FindNext(rec), dos::kNoMoreFiles);
}

// ------------------------------------------------------------- text files --
TEST_F(DosFiles, OpeningForReadingGivesDosCodes) {
  // One TextFile serves all the cases: each is closed before the next name is assigned, and
  // closing is accepted after a failed open too.
  dos::TextFile f;
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"C:\\QUIZ\\FRENCH\\VERBS.VLX", dos::kOk},
      {"C:\\QUIZ\\FRENCH\\NOUNS.VLX", dos::kFileNotFound},
      {"C:\\QUIZ\\GERMAN\\NOUNS.VLX", dos::kPathNotFound},
      {"C:\\QUIZ\\FRENCH", dos::kAccessDenied},  // a directory is no text file
  };
  for (const auto& k : cases) {
    dos::Assign(f, k.path);
    EXPECT_EQ(dos::OpenForReading(f), k.code) << k.path;
    EXPECT_EQ(dos::IsOpen(f), k.code == dos::kOk);
    dos::Close(f);
  }
  // The last case failed to open and was then closed, so these calls meet a file that is not open.
  // Reading gives the end-of-file value, while writing gives an error code.
  EXPECT_EQ(dos::ReadByte(f), -1);                            // closed: empty
  EXPECT_EQ(dos::Write(f, "x"), dos::kFileNotOpenForOutput);  // and ignores writes
  EXPECT_EQ(dos::Close(f), dos::kOk);                         // closing twice is nothing
}

// Text written after Create is kept apart from the target until Close puts it in place. A reader
// sees the old content up to that point and the complete new content afterwards.
TEST_F(DosFiles, CreateReplacesOnlyWhenClosed) {
  const std::string verbs = c + "/QUIZ/French/Verbs.VLX";
  dos::TextFile f;
  dos::Assign(f, "C:\\QUIZ\\FRENCH\\VERBS.VLX");
  ASSERT_EQ(dos::Create(f), dos::kOk);
  dos::Write(f, "new content\r\n");
  EXPECT_EQ(ReadHostFile(verbs), "verbs\r\n");  // the old file until Close
  ASSERT_EQ(dos::Close(f), dos::kOk);
  EXPECT_EQ(ReadHostFile(verbs), "new content\r\n");  // under its own host name

  // A file that is never closed never replaces anything, and leaves no trace.
  {
    // The inner block ends the life of g while it is still open. Its destructor must drop the
    // text, not finish the replacement.
    dos::TextFile g;
    dos::Assign(g, "C:\\QUIZ\\FRENCH\\VERBS.VLX");
    ASSERT_EQ(dos::Create(g), dos::kOk);
    dos::Write(g, "lost");
  }
  EXPECT_EQ(ReadHostFile(verbs), "new content\r\n");
  int first;
  // The mask lets hidden entries through as well, and the one quiz file must be all there is.
  EXPECT_EQ(Find("C:\\QUIZ\\FRENCH\\*.*", dos::kAnyFile, first), std::vector<std::string>{"VERBS.VLX"});

  // A missing directory and a target that is itself a directory are reported with different codes.
  EXPECT_EQ(WriteAll("C:\\QUIZ\\NOPE\\X.VLX", "x"), dos::kPathNotFound);
  EXPECT_EQ(WriteAll("C:\\QUIZ\\FRENCH", "x"), dos::kAccessDenied);
}

TEST_F(DosFiles, AppendKeepsTheOldTextAndDropsAFinalCtrlZ) {
  // Byte 0x1A marks the end of a DOS text file. Left in place, it would stand between the old text
  // and the new, and a DOS reader would stop before "two".
  WriteHostFile(c + "/LOG.TXT", "one\r\n\x1a");
  EXPECT_EQ(WriteAll("C:\\log.txt", "two\r\n", true), dos::kOk);
  EXPECT_EQ(ReadHostFile(c + "/LOG.TXT"), "one\r\ntwo\r\n");
  // Appending needs an existing file; a failed attempt must not leave an empty one behind.
  EXPECT_EQ(WriteAll("C:\\MISSING.TXT", "x", true), dos::kFileNotFound);
  EXPECT_FALSE(HostExists(c + "/MISSING.TXT"));
}

TEST_F(DosFiles, CopyKeepsTheProgramRunnableAndCopiesIntoADirectory) {
  MakeHostDirectory(c + "/SRC");
  WriteHostFile(c + "/SRC/veltrix", "#!program");
  // The execute permission is what makes a host file without an extension appear as VELTRIX.EXE,
  // so the copy has to carry it over to be found under that name.
  chmod((c + "/SRC/veltrix").c_str(), 0755);
  ASSERT_EQ(dos::MakeDirectory("C:\\DEST"), dos::kOk);
  // The target is a directory, so the copy goes inside it under the source's own name.
  EXPECT_EQ(dos::CopyFile("C:\\SRC\\VELTRIX.EXE", "C:\\DEST"), dos::kOk);
  struct stat st;
  ASSERT_EQ(stat((c + "/DEST/veltrix").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(ReadHostFile(c + "/DEST/veltrix"), "#!program");
  int first;
  EXPECT_EQ(Find("C:\\DEST\\*.*", 0, first), std::vector<std::string>{"VELTRIX.EXE"});

  EXPECT_EQ(dos::CopyFile("C:\\SRC\\NONE.VLX", "C:\\DEST"), dos::kFileNotFound);
  EXPECT_EQ(dos::CopyFile("C:\\SRC\\VELTRIX.EXE", "C:\\NOPE\\X"), dos::kPathNotFound);
  // Both spellings lead to the same host file. The copy is refused, and the check below shows that
  // the content was not emptied first.
  EXPECT_EQ(dos::CopyFile("C:\\SRC\\VELTRIX.EXE", "C:\\SRC\\veltrix.exe"), dos::kAccessDenied);
  EXPECT_EQ(ReadHostFile(c + "/SRC/veltrix"), "#!program");
}

}  // namespace

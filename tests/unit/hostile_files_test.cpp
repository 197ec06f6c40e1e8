// Links and odd files that others planted in a shared quiz directory, and
// what killed programs left there: no write follows a link out of its place
// (the link itself is replaced, what it leads to stays), a read through a
// link still works, a read-only output is never replaced, and the leftovers
// of a kill go at the next write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/quiz_edit.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

const std::string kOutsideBytes = "not a quiz: someone's own file\n";

class HostileFiles : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    outside = SandboxRoot() + "/outside";
    MakeHostDirectory(outside);
  }
  // A link named `name` in the quiz directory to a file outside it.
  std::string PlantLink(const std::string& name, bool dangling = false) {
    const std::string target = outside + "/" + name + ".target";
    if (!dangling) WriteHostFile(target, kOutsideBytes);
    EXPECT_EQ(symlink(target.c_str(), HostPath(name).c_str()), 0);
    return target;
  }
  static bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  std::string outside;
};

// tempfile.tmp, the quiz itself and the lock file, each a link out of the
// directory, while pairs are added, the count rewritten and a pair deleted.
TEST_F(HostileFiles, EditingNeverWritesThroughALink) {
  struct Case {
    const char* what;
    const char* link;
    bool dangling;
  };
  for (const Case& k : {Case{"tempfile.tmp", "TEMPFILE.TMP", false},
                        Case{"the lock file", ".~GENERAL.VLX.lock", false},
                        Case{"a dangling lock file", ".~GENERAL.VLX.lock", true},
                        Case{"a dangling tempfile.tmp", "TEMPFILE.TMP", true}}) {
    SCOPED_TRACE(k.what);
    for (const std::string& name : HostNames(HostPath(""))) unlink(HostPath(name).c_str());
    for (const std::string& name : HostNames(outside)) unlink((outside + "/" + name).c_str());
    LoadQuiz("GENERAL", QuizBytes(3));
    const std::string target = PlantLink(k.link, k.dangling);

    {
      AddedPairs added;
      ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
      std::int16_t count = 0;
      ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
      EXPECT_EQ(count, 4);
    }
    std::int16_t count = 0;
    ASSERT_EQ(DeleteQuizPair(1, "Q1", "A1", count), dos::kOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Numbers", 3, 2, 4));
    if (k.dangling) {
      EXPECT_FALSE(HostExists(target)) << "nothing made where the link leads";
    } else {
      EXPECT_EQ(ReadHostFile(target), kOutsideBytes) << "the outside file is as it was";
    }
    EXPECT_FALSE(IsLink(HostPath(k.link)));
  }
}

// A quiz that is a link is read through it; a pair added replaces the link
// by a quiz of the directory's own, and what it led to stays as it was.
TEST_F(HostileFiles, AQuizThatIsALinkIsReadButReplacedOnWriting) {
  const std::string target = outside + "/shared.vlx";
  WriteHostFile(target, QuizBytes(2));
  ASSERT_EQ(symlink(target.c_str(), HostPath("GENERAL.VLX").c_str()), 0);
  QuizSession.quizName = "GENERAL";
  ASSERT_TRUE(LoadQuizFile());
  EXPECT_EQ(QuizSession.questionCount, 2);
  {
    AddedPairs added;
    ASSERT_EQ(AddQuizPair(added, "Q3", "A3"), dos::kOk);
    std::int16_t count = 0;
    ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
  }
  EXPECT_EQ(ReadHostFile(target), QuizBytes(2));
  EXPECT_FALSE(IsLink(HostPath("GENERAL.VLX")));
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(3));
}

// The options file a link: the link is replaced, hidden as ever.
TEST_F(HostileFiles, TheOptionsFileIsNeverWrittenThroughALink) {
  const std::string target = outside + "/options";
  WriteHostFile(target, kOutsideBytes);
  const std::string hidden = DriveRoot('C') + "/.VELTRIX.OPT";
  ASSERT_EQ(symlink(target.c_str(), hidden.c_str()), 0);
  SaveSettings();
  EXPECT_EQ(UnwrittenFiles.count, 0);
  EXPECT_EQ(ReadHostFile(target), kOutsideBytes);
  EXPECT_FALSE(IsLink(hidden));
  EXPECT_FALSE(HostExists(DriveRoot('C') + "/VELTRIX.OPT"));
}

// A kill during exit between the options file's unhiding and its hiding
// left it visible: the next save hides it again.
TEST_F(HostileFiles, AnOptionsFileLeftVisibleIsHiddenAgain) {
  const std::string visible = DriveRoot('C') + "/VELTRIX.OPT";
  WriteHostFile(visible, "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  SaveSettings();
  EXPECT_EQ(UnwrittenFiles.count, 0);
  EXPECT_FALSE(HostExists(visible));
  EXPECT_TRUE(HostExists(DriveRoot('C') + "/.VELTRIX.OPT"));
}

// The companion's output a link, or a file read-only by its mode (which
// root may write all the same): --force replaces the link itself and
// refuses the read-only file.
TEST_F(HostileFiles, TheCompanionsOutputNeverGoesThroughALinkNorOverARead_onlyFile) {
  const std::string quiz = WorkPath("IN.VLX");
  WriteHostFile(quiz, QuizBytes(2));
  for (const char* command : {"reverse", "shuffle"}) {
    SCOPED_TRACE(command);
    const std::string link = WorkPath(std::string("LINK-") + command + ".VLX");
    const std::string target = outside + "/" + command + ".target";
    WriteHostFile(target, kOutsideBytes);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const CompanionRun run = RunQuizTool({command, quiz, "-o", link, "--force"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(target), kOutsideBytes);
    EXPECT_FALSE(IsLink(link));

    const std::string readOnly = WorkPath(std::string("RO-") + command + ".VLX");
    WriteHostFile(readOnly, kOutsideBytes);
    chmod(readOnly.c_str(), 0444);
    const CompanionRun refused = RunQuizTool({command, quiz, "-o", readOnly, "--force"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, readOnly + ": cannot write it: permission denied; nothing was written\n");
    EXPECT_EQ(ReadHostFile(readOnly), kOutsideBytes);
  }
}

// Siblings left by killed writers, of any file of the directory, go at
// the next write there; a sibling whose writer still runs is left alone,
// as is one another process holds open under the name of a dead one.
TEST_F(HostileFiles, SiblingsOfKilledWritersGoAtTheNextWrite) {
  LoadQuiz("GENERAL", QuizBytes(1));
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  const std::string deadSibling = HostPath(".~OTHER.VLX." + std::to_string(dead) + ".0.tmp");
  const std::string liveSibling = HostPath(".~GENERAL.VLX." + std::to_string(getppid()) + ".7.tmp");
  const std::string heldSibling = HostPath(".~X.VLX." + std::to_string(dead) + ".1.tmp");
  const std::string notSibling = HostPath(".~NOTES." + std::to_string(dead) + ".tmp");
  for (const std::string& path : {deadSibling, liveSibling, heldSibling, notSibling})
    WriteHostFile(path, "half a quiz");
  // A writer elsewhere (another machine's, by the number) holds its lock.
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open(heldSibling.c_str(), O_WRONLY);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    char byte = 0;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &range) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
    _exit(read(stop[0], &byte, 1) == 1 ? 0 : 2);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  AddedPairs added;
  ASSERT_EQ(AddQuizPair(added, "Q2", "A2"), dos::kOk);
  std::int16_t count = 0;
  ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
  EXPECT_FALSE(HostExists(deadSibling)) << "its writer is gone";
  EXPECT_TRUE(HostExists(liveSibling)) << "its writer runs";
  EXPECT_TRUE(HostExists(heldSibling)) << "its writer holds it";
  EXPECT_TRUE(HostExists(notSibling)) << "no sibling's name";
  ASSERT_EQ(write(stop[1], "x", 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(status, 0);
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) close(fd);
}

// Lock files: one made by another user that this one may not write, left
// by a killed program or an older one, is taken over; held, it is in use.
// A lock file made now is open to every user who may write the directory.
TEST_F(HostileFiles, LockFilesAreOpenToEveryWriterAndStaleOnesAreTakenOver) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  LoadQuiz("GENERAL", QuizBytes(1));
  chmod(SandboxRoot().c_str(), 0755);
  chmod(DriveRoot('C').c_str(), 0755);
  chmod(HostPath("").c_str(), 0777);
  const std::string lockFile = HostPath(".~GENERAL.VLX.lock");

  auto asUser = [](auto body) {
    pid_t pid = fork();
    if (pid == 0) {
      umask(022);
      if (setgroups(0, nullptr) != 0 || setresgid(4301, 4301, 4301) != 0 ||
          setresuid(4301, 4301, 4301) != 0)
        _exit(90);
      dos::ResetFileLayer();
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };

  // Root's stale lock file, 0644 as an older program made it.
  WriteHostFile(lockFile, "");
  chmod(lockFile.c_str(), 0644);
  dos::SetLockWait(0);
  EXPECT_EQ(asUser([] {
              dos::FileLock lock;
              return dos::LockFile("C:\\QUIZ\\GENERAL.VLX", lock);
            }),
            dos::kOk);
  EXPECT_FALSE(HostExists(lockFile)) << "taken over, then removed by its holder";

  // Held by root: in use for the other user, and nothing written.
  {
    dos::FileLock held;
    ASSERT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", held), dos::kOk);
    chmod(lockFile.c_str(), 0644);
    EXPECT_EQ(asUser([] {
                dos::FileLock lock;
                return dos::LockFile("C:\\QUIZ\\GENERAL.VLX", lock);
              }),
              dos::kSharingViolation);
    // A lock file made now: read and write for all who may write here.
    dos::Release(held);
    chmod(lockFile.c_str(), 0600);
    dos::Unlock(held);
    ASSERT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", held), dos::kOk);
    struct stat st;
    ASSERT_EQ(stat(lockFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
  }
  dos::SetLockWait(2000);
}

// A lock that cannot be had for any reason is a write that fails: the
// companion's fix --in-place, run by another user while the quiz program
// holds the quiz under a lock file that user cannot open (as an older
// program made it), writes nothing and says so.
TEST_F(HostileFiles, FixInPlaceWithoutItsLockWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  chmod(SandboxRoot().c_str(), 0755);
  chmod(DriveRoot('C').c_str(), 0755);
  chmod(HostPath("").c_str(), 0777);
  const std::string quiz = HostPath("GENERAL.VLX");
  const std::string broken = "Numbers\r\n9\r\nQ1\r\nA1\r\n";  // a count to repair
  WriteHostFile(quiz, broken);
  chmod(quiz.c_str(), 0666);
  dos::FileLock held;
  ASSERT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", held), dos::kOk);
  chmod(held.path.c_str(), 0644);
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(4302, 4302, 4302) != 0 ||
        setresuid(4302, 4302, 4302) != 0)
      _exit(90);
    dos::SetLockWait(0);
    const CompanionRun run = RunQuizTool({"fix", quiz, "--in-place"});
    _exit(run.exitCode == 1 && run.err == quiz + ": cannot write it: another program is changing "
                                                 "it (it is locked); nothing was written\n"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0) << "fix must fail without its lock";
  EXPECT_EQ(ReadHostFile(quiz), broken);
}

// Every companion command that writes a quiz writes it under the quiz's
// lock, as the quiz program does: while a program holds the lock (adding a
// pair), each one waits and then fails, and the quiz is left as it was.
TEST_F(HostileFiles, CompanionCommandsWriteAQuizOnlyUnderItsLock) {
  const std::string quiz = HostPath("GENERAL.VLX");
  const std::string bytes = "Numbers\r\n1\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n";  // a count to repair
  const std::string list = WorkPath("list.tsv");
  WriteHostFile(list, "hello\tbonjour\n");
  const std::string other = WorkPath("OTHER.VLX");
  WriteHostFile(other, QuizBytes(1));
  const std::vector<std::vector<std::string>> commands = {
      {"import", list, "-o", quiz, "--force"},
      {"reverse", quiz, "-o", quiz, "--force"},
      {"shuffle", quiz, "-o", quiz, "--force", "--seed", "1"},
      {"merge", other, quiz, "-o", quiz, "--force"},
      {"fix", quiz, "--in-place"},
      {"fix", other, "-o", quiz, "--force"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[2]);
    WriteHostFile(quiz, bytes);
    dos::FileLock held;
    ASSERT_EQ(dos::LockHostFile(quiz, held), dos::kOk);
    dos::SetLockWait(0);
    const CompanionRun run = RunQuizTool(command);
    dos::SetLockWait(2000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, quiz + ": cannot write it: another program is changing it (it is locked); "
                              "nothing was written\n");
    EXPECT_EQ(ReadHostFile(quiz), bytes);
    dos::Unlock(held);
    EXPECT_EQ(RunQuizTool(command).exitCode, 0) << "once the lock is free";
  }
}

}  // namespace

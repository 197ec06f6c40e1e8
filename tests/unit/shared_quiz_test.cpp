// A quiz directory shared by several programs at once: pairs added by two
// programs to one quiz all stay, the count adds up, and a file held by
// another program past the wait is reported "in use", never overwritten.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "storage/quiz_edit.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"

using platform::Text;
using namespace testing_support;

namespace {

class SharedQuiz : public EditorTest {
 protected:
  void TearDown() override { dos::SetLockWait(2000); }

  // The pairs of a quiz file after its description and count, in file order.
  static std::vector<std::string> Questions(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    std::vector<std::string> questions;
    for (std::size_t i = 2; i + 1 < lines.size(); i += 2) questions.push_back(lines[i]);
    return questions;
  }

  // A writer in its own process: `pairs` pairs tagged with `tag`, then the
  // count rewrite. With pipes it takes turns with the other writer: it
  // waits for a byte on `wait` before each step and passes one on `pass`
  // after it; `skipFirst` lets its first turn go by, and its rewrite waits
  // for a turn only with `rewriteInTurn`. Without pipes it runs as fast as
  // it can.
  static pid_t StartWriter(char tag, int pairs, int wait = -1, int pass = -1,
                           bool skipFirst = false, bool rewriteInTurn = false, uid_t user = 0) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (user != 0) {
      BecomeUser(user);
      alarm(60);  // a writer left waiting for a turn that never comes fails
    }
    dos::ResetFileLayer();
    AddedPairs added;
    bool inTurn = true;
    auto turn = [&](auto step) {
      char token = 0;
      const bool taking = wait >= 0 && inTurn;
      if (taking && read(wait, &token, 1) != 1) _exit(90);
      const int rc = step();
      if (taking && write(pass, &token, 1) != 1) _exit(91);
      return rc;
    };
    if (skipFirst) turn([] { return 0; });
    for (int i = 1; i <= pairs; ++i) {
      const std::string q = std::string(1, tag) + "Q" + std::to_string(i);
      const std::string a = std::string(1, tag) + "A" + std::to_string(i);
      if (const int rc = turn([&] { return AddQuizPair(added, q, a); }); rc != dos::kOk) {
        std::fprintf(stderr, "%c: pair %d: %d\n", tag, i, rc);
        _exit(10);
      }
    }
    std::int16_t count = 0;
    inTurn = rewriteInTurn;
    if (turn([&] { return RewriteQuizCount(added, count); }) != dos::kOk) _exit(11);
    _exit(0);
  }

  // This process, a forked one, becomes another user of its own group and
  // no other, with the usual umask: a second user of a class directory.
  static void BecomeUser(uid_t user) {
    umask(022);
    if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
        setresuid(user, user, user) != 0)
      _exit(92);
  }

  static int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void ExpectAllPairs(int n, int each) {
    const std::string bytes = FileBytes("GENERAL.VLX");
    std::int16_t count = 0;
    ASSERT_EQ(ReadQuizCount("C:\\QUIZ\\GENERAL.VLX", count), dos::kOk);
    EXPECT_EQ(count, n + 2 * each);
    const std::vector<std::string> questions = Questions(bytes);
    ASSERT_EQ(questions.size(), static_cast<std::size_t>(n + 2 * each)) << bytes;
    std::multiset<std::string> seen(questions.begin(), questions.end());
    for (int i = 1; i <= n; ++i) EXPECT_EQ(questions[i - 1], "Q" + std::to_string(i)) << "old pairs stay first";
    for (char tag : {'a', 'b'})
      for (int i = 1; i <= each; ++i)
        EXPECT_EQ(seen.count(std::string(1, tag) + "Q" + std::to_string(i)), 1u) << tag << i;
    // Every pair is whole: each question is followed by its own answer.
    for (std::size_t at = bytes.find("\r\n", bytes.find("\r\n") + 2) + 2; at < bytes.size();) {
      const std::size_t qEnd = bytes.find("\r\n", at);
      const std::size_t aEnd = bytes.find("\r\n", qEnd + 2);
      std::string q = bytes.substr(at, qEnd - at), a = bytes.substr(qEnd + 2, aEnd - qEnd - 2);
      ASSERT_EQ(q.substr(0, q.find('Q')) + "A" + q.substr(q.find('Q') + 1), a);
      at = aEnd + 2;
    }
  }
};

TEST_F(SharedQuiz, TwoWritersTakingTurnsKeepEveryPairAndTheCountAddsUp) {
  const int n = 5;
  LoadQuiz("GENERAL", QuizBytes(n));
  int toA[2], toB[2];
  ASSERT_EQ(pipe(toA), 0);
  ASSERT_EQ(pipe(toB), 0);
  // A pair of A, a pair of B, and so on; B starts a turn late, so A's
  // count rewrite comes between B's last two pairs: A's rewrite finds 99 of
  // B's pairs among its own, B's last pair goes into the file A rewrote,
  // and B's rewrite finds A's count.
  pid_t a = StartWriter('a', 100, toA[0], toB[1], false, true);
  pid_t b = StartWriter('b', 100, toB[0], toA[1], true, false);
  char token = 0;
  ASSERT_EQ(write(toA[1], &token, 1), 1);
  EXPECT_EQ(ExitCode(a), 0);
  EXPECT_EQ(ExitCode(b), 0);
  for (int fd : {toA[0], toA[1], toB[0], toB[1]}) close(fd);
  ExpectAllPairs(n, 100);
}

TEST_F(SharedQuiz, TwoWritersAtOnceKeepEveryPairAndTheCountAddsUp) {
  const int n = 40;
  LoadQuiz("GENERAL", QuizBytes(n));
  pid_t a = StartWriter('a', 100);
  pid_t b = StartWriter('b', 100);
  EXPECT_EQ(ExitCode(a), 0);
  EXPECT_EQ(ExitCode(b), 0);
  ExpectAllPairs(n, 100);
}

// Another program holds the quiz past the wait: the box says so and the
// file is left as that program has it.
TEST_F(SharedQuiz, AFileHeldElsewhereIsInUseAndLeftAlone) {
  struct Case {
    const char* what;
    const char* held;  // the file the other program holds
    bool deleting;
    const char* message;
  } cases[] = {
      {"adding, the quiz held", "C:\\QUIZ\\GENERAL.VLX", false, "This question has not been added"},
      {"deleting, the quiz held", "C:\\QUIZ\\GENERAL.VLX", true, "The question has not been deleted"},
      {"deleting, tempfile.tmp held", "C:\\QUIZ\\tempfile.tmp", true, "The question has not been deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    LoadQuiz("GENERAL", QuizBytes(3));
    dos::SetLockWait(30);
    dos::FileLock other;  // a lock of its own, as another program's
    ASSERT_EQ(dos::LockFile(c.held, other), dos::kOk);
    if (c.deleting) {
      deleteEnabled = 1;
      machine.Type(kEnter);
      machine.Type("y");
      EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
    } else {
      machine.Type(kEnter);
      machine.Type("NQ\r");
      machine.Type("NA\r");
      EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
    }
    EXPECT_EQ(Text(33, 13, 15), "Quizfile In Use") << platform::ScreenText();
    EXPECT_EQ(Text(40 - static_cast<int>(std::strlen(c.message)) / 2, 14,
                   static_cast<int>(std::strlen(c.message))),
              c.message);
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(3));
    EXPECT_EQ(QuizSession.questionCount, 3);
  }
}

// A file has one lock whatever names it: its DOS path (the quiz program),
// its host path (the companion), or the hidden form of an options file.
TEST_F(SharedQuiz, OneLockWhateverNamesTheFile) {
  LoadQuiz("GENERAL", QuizBytes(1));
  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\QUIZ\r\n");
  dos::SetLockWait(20);
  struct Case {
    const char* held;
    std::string other;
    bool hostPath;
  } cases[] = {
      {"C:\\QUIZ\\GENERAL.VLX", HostPath("GENERAL.VLX"), true},
      {"C:\\QUIZ\\general.vlx", "C:\\QUIZ\\GENERAL.VLX", false},
      {"C:\\VELTRIX.OPT", DriveRoot('C') + "/VELTRIX.OPT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " against " + c.other);
    dos::FileLock held, other;
    ASSERT_EQ(dos::LockFile(c.held, held), dos::kOk);
    EXPECT_EQ(c.hostPath ? dos::LockHostFile(c.other, other) : dos::LockFile(c.other, other),
              dos::kSharingViolation);
    dos::Unlock(held);
    EXPECT_EQ(c.hostPath ? dos::LockHostFile(c.other, other) : dos::LockFile(c.other, other), dos::kOk)
        << "free once released";
  }
}

// ------------------------------------------- the lock file kept while adding --
// Between two pairs the lock is free (the user may type for minutes) and
// its file is only kept open. Whatever another program does with the file
// meanwhile, a pair goes in only under the lock that is at the file's
// place then.
TEST_F(SharedQuiz, BetweenTwoPairsTheLockIsFreeAndAReplacedLockFileIsSeen) {
  const std::string lockFile = HostPath(".~GENERAL.VLX.lock");
  const std::string quiz = "C:\\QUIZ\\GENERAL.VLX";
  struct Case {
    const char* what;
    // What the other program does between the two pairs; it holds `other`
    // while the second pair is tried.
    void (*between)(const std::string& quiz, dos::FileLock& other);
  } cases[] = {
      {"it holds the kept lock file",
       [](const std::string& q, dos::FileLock& other) { ASSERT_EQ(dos::LockFile(q, other), dos::kOk); }},
      {"it removes the kept lock file and holds a new one",
       [](const std::string& q, dos::FileLock& other) {
         ASSERT_EQ(dos::LockFile(q, other), dos::kOk);
         dos::Unlock(other);  // its holder removes it
         ASSERT_EQ(dos::LockFile(q, other), dos::kOk);
       }},
      {"it removes the lock file by hand and holds a new one",
       [](const std::string& q, dos::FileLock& other) {
         ASSERT_EQ(unlink(HostPath(".~GENERAL.VLX.lock").c_str()), 0);
         ASSERT_EQ(dos::LockFile(q, other), dos::kOk);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadQuiz("GENERAL", QuizBytes(3));
    dos::SetLockWait(2000);
    {
      AddedPairs added;
      ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
      EXPECT_TRUE(HostExists(lockFile)) << "kept for the next pair";
      // Free while the user types; this one lets go as a run of adding of
      // its own does, keeping the file.
      dos::SetLockWait(0);
      dos::FileLock probe;
      EXPECT_EQ(dos::LockFile(quiz, probe), dos::kOk);
      dos::Release(probe);
      dos::FileLock other;
      c.between(quiz, other);
      dos::SetLockWait(30);
      EXPECT_EQ(AddQuizPair(added, "Q5", "A5"), dos::kSharingViolation);
      EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(3) + "Q4\r\nA4\r\n");
      std::int16_t count = 0;
      EXPECT_EQ(RewriteQuizCount(added, count), dos::kSharingViolation);
      dos::Unlock(other);
      ASSERT_EQ(AddQuizPair(added, "Q5", "A5"), dos::kOk);
      ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
      EXPECT_EQ(count, 5);
      EXPECT_FALSE(HostExists(lockFile)) << "the count rewrite removes it";
    }
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(5));
    EXPECT_FALSE(HostExists(lockFile));
  }
}

// A run of adding that ends while another program holds the lock file it
// kept leaves the file to that program: its lock stays good.
TEST_F(SharedQuiz, ARunEndingWhileAnotherHoldsItsLockFileLeavesItThere) {
  LoadQuiz("GENERAL", QuizBytes(3));
  dos::SetLockWait(20);
  dos::FileLock other;
  {
    AddedPairs added;
    ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
    ASSERT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", other), dos::kOk);
  }
  EXPECT_TRUE(HostExists(HostPath(".~GENERAL.VLX.lock")));
  dos::FileLock third;
  EXPECT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", third), dos::kSharingViolation);
  dos::Unlock(other);
  EXPECT_FALSE(HostExists(HostPath(".~GENERAL.VLX.lock")));
  EXPECT_EQ(dos::LockFile("C:\\QUIZ\\GENERAL.VLX", third), dos::kOk);
}

// A lock file left by a program killed while adding, between two pairs or
// while it held the lock, is taken over at once by the next program, which
// removes it when it is done.
TEST_F(SharedQuiz, ALockFileLeftByAKilledProgramBlocksNobody) {
  for (bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "killed holding the lock" : "killed between two pairs");
    LoadQuiz("GENERAL", QuizBytes(3));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dos::ResetFileLayer();
      AddedPairs added;
      if (AddQuizPair(added, "Q4", "A4") != dos::kOk) _exit(10);
      if (holding && dos::LockFile("C:\\QUIZ\\GENERAL.VLX", added.quizLock) != dos::kOk) _exit(11);
      raise(SIGKILL);
    }
    EXPECT_EQ(ExitCode(child), 128 + SIGKILL);
    ASSERT_TRUE(HostExists(HostPath(".~GENERAL.VLX.lock")));
    dos::SetLockWait(0);  // not even a wait: the lock is free
    {
      AddedPairs added;
      ASSERT_EQ(AddQuizPair(added, "Q5", "A5"), dos::kOk);
      std::int16_t count = 0;
      ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
      EXPECT_EQ(count, 4) << "the killed program's pair stands uncounted";
    }
    // The killed program's pair stood beyond the count: it follows the
    // counted ones.
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Numbers", 4, 1, 3) + "Q5\r\nA5\r\nQ4\r\nA4\r\n");
    EXPECT_FALSE(HostExists(HostPath(".~GENERAL.VLX.lock")));
  }
}

// Two runs of adding in one program's turn-taking, each with its lock file
// kept: the first one's count rewrite removes the file the second keeps,
// which then makes a new one. Every pair stays and the counts add up.
TEST_F(SharedQuiz, TwoRunsOfAddingTakingTurnsShareTheLockFile) {
  const int n = 2;
  LoadQuiz("GENERAL", QuizBytes(n));
  dos::SetLockWait(0);  // neither ever waits: the lock is let go after each step
  AddedPairs a, b;
  std::int16_t count = 0;
  ASSERT_EQ(AddQuizPair(a, "aQ1", "aA1"), dos::kOk);
  ASSERT_EQ(AddQuizPair(b, "bQ1", "bA1"), dos::kOk);
  ASSERT_EQ(AddQuizPair(a, "aQ2", "aA2"), dos::kOk);
  ASSERT_EQ(AddQuizPair(b, "bQ2", "bA2"), dos::kOk);
  ASSERT_EQ(RewriteQuizCount(a, count), dos::kOk);
  EXPECT_EQ(count, n + 2);
  EXPECT_FALSE(HostExists(HostPath(".~GENERAL.VLX.lock")));
  ASSERT_EQ(AddQuizPair(b, "bQ3", "bA3"), dos::kOk);
  ASSERT_EQ(RewriteQuizCount(b, count), dos::kOk);
  EXPECT_EQ(count, n + 5);
  EXPECT_EQ(FileBytes("GENERAL.VLX"), "Numbers\r\n7\r\nQ1\r\nA1\r\nQ2\r\nA2\r\naQ1\r\naA1\r\nbQ1\r\nbA1\r\n"
                                      "aQ2\r\naA2\r\nbQ2\r\nbA2\r\nbQ3\r\nbA3\r\n");
  EXPECT_FALSE(HostExists(HostPath(".~GENERAL.VLX.lock")));
}

// The companion rewrites the quiz between two pairs: reversed over itself
// it keeps the pairs typed so far, uncounted, and the count rewrite counts
// them in; a quiz replaced by its counted pairs alone (another program's
// rewrite) has lost them, and the count rewrite says how many.
TEST_F(SharedQuiz, ARewriteBetweenTwoPairsLosesNoneOrSaysSo) {
  {
    LoadQuiz("GENERAL", QuizBytes(2));
    AddedPairs added;
    ASSERT_EQ(AddQuizPair(added, "Q3", "A3"), dos::kOk);
    const CompanionRun r =
        RunQuizTool({"reverse", "--force", HostPath("GENERAL.VLX"), "-o", HostPath("GENERAL.VLX")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
    std::int16_t count = 0;
    ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(added.missing, 0);
    EXPECT_EQ(FileBytes("GENERAL.VLX"),
              "Numbers\r\n4\r\nA1\r\nQ1\r\nA2\r\nQ2\r\nQ3\r\nA3\r\nQ4\r\nA4\r\n");
  }
  {
    LoadQuiz("GENERAL", QuizBytes(2));
    AddedPairs added;
    ASSERT_EQ(AddQuizPair(added, "Q3", "A3"), dos::kOk);
    ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
    WriteHostFile(HostPath("GENERAL.VLX"), QuizBytes(2));  // the counted pairs alone
    ASSERT_EQ(AddQuizPair(added, "Q5", "A5"), dos::kOk);
    std::int16_t count = 0;
    ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
    EXPECT_EQ(added.missing, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Numbers", 3, 1, 2) + "Q5\r\nA5\r\n");
  }
}

// The add screen tells of pairs another program took out meanwhile.
TEST_F(SharedQuiz, TheAddScreenSaysWhenNewPairsWereTakenOut) {
  LoadQuiz("GENERAL", QuizBytes(2));
  machine.Type(kEnter);
  machine.Type("Q3\r");
  machine.Type("A3\r");
  machine.Type(" ");
  machine.Do([&] { WriteHostFile(HostPath("GENERAL.VLX"), QuizBytes(2)); });
  machine.Type("Q4\r");
  machine.Type("A4\r");
  machine.Type(kEsc);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(Text(32, 13, 16), "Quizfile Changed") << platform::ScreenText();
  EXPECT_EQ(Text(24, 14, 32), "1 of the new questions are gone:");
  EXPECT_EQ(Text(24, 15, 32), "another program rewrote the quiz");
  EXPECT_EQ(QuizSession.questionCount, 3);
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Numbers", 3, 1, 2) + "Q4\r\nA4\r\n");
}

// After a count rewrite or a delete tempfile.tmp holds the new quiz as a
// file of its own, not as a second name of it: what writes tempfile.tmp in
// place (Create New Quiz adds its lines there) leaves the quiz as it is.
TEST_F(SharedQuiz, TheTemporaryFileIsACopyNotASecondName) {
  for (bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "count rewrite");
    LoadQuiz("GENERAL", QuizBytes(3));
    std::int16_t count = 0;
    if (deleting) {
      ASSERT_EQ(DeleteQuizPair(3, "Q3", "A3", count), dos::kOk);
    } else {
      AddedPairs added;
      ASSERT_EQ(AddQuizPair(added, "Q4", "A4"), dos::kOk);
      ASSERT_EQ(RewriteQuizCount(added, count), dos::kOk);
    }
    const std::string quiz = FileBytes("GENERAL.VLX");
    EXPECT_EQ(FileBytes("TEMPFILE.TMP"), quiz);
    struct stat q, t;
    ASSERT_EQ(stat(HostPath("GENERAL.VLX").c_str(), &q), 0);
    ASSERT_EQ(stat(HostPath("TEMPFILE.TMP").c_str(), &t), 0);
    EXPECT_NE(q.st_ino, t.st_ino);
    EXPECT_EQ(q.st_nlink, 1u);
    FILE* f = std::fopen(HostPath("TEMPFILE.TMP").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("another program's line\r\n", f);
    std::fclose(f);
    EXPECT_EQ(FileBytes("GENERAL.VLX"), quiz);
  }
}

// The question on show is no longer the one at its place in the file:
// nothing is deleted.
TEST_F(SharedQuiz, DeletingAQuestionChangedElsewhereDeletesNothing) {
  LoadQuiz("GENERAL", QuizBytes(3));
  deleteEnabled = 1;
  const std::string changed = QuizBytes("Numbers", 3, 2, 4);  // Q1 went, Q4 came
  machine.Type(kEnter);
  machine.Do([&] { WriteHostFile(HostPath("GENERAL.VLX"), changed); });
  machine.Type("y");
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(Text(32, 13, 16), "Quizfile Changed") << platform::ScreenText();
  EXPECT_EQ(Text(17, 14, 47), "Another program changed it; nothing was deleted");
  EXPECT_EQ(FileBytes("GENERAL.VLX"), changed);
}

}  // namespace

// Two users of one world-writable quiz directory, each with the usual
// umask, and the companion run by a third: the lock files each one makes
// are open to the others, so adding in turns and at once in two programs,
// with fix --in-place and reverse --force running meanwhile, lands every
// pair once, the count matches the pairs, and nothing else is left.
class TwoUsers : public SharedQuiz {
 protected:
  static constexpr uid_t kFirst = 4201, kSecond = 4202, kThird = 4203;
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as three users";
    SharedQuiz::SetUp();
    // The way down to the quiz directory is open to all; the directory
    // itself may be written by all, as a class directory is.
    for (const std::string& path : {SandboxRoot(), DriveRoot('C')}) chmod(path.c_str(), 0755);
    chmod(HostPath("").c_str(), 0777);
  }

  // A quiz that every user of the directory may write, as a class's is.
  void LoadSharedQuiz(int n) {
    LoadQuiz("GENERAL", QuizBytes(n));
    chmod(HostPath("GENERAL.VLX").c_str(), 0666);
  }

  // Runs the companion as `user` again and again until `stop` has a byte;
  // exits with the number of runs that failed, 0 when all went well.
  static pid_t StartCompanion(uid_t user, std::vector<std::string> args, int stop) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    BecomeUser(user);
    int failed = 0;
    for (int runs = 0;; ++runs) {
      pollfd p{stop, POLLIN, 0};
      if (runs > 0 && poll(&p, 1, 0) > 0) break;
      dos::ResetFileLayer();
      const CompanionRun run = RunQuizTool(args);
      if (run.exitCode != 0) {
        std::fprintf(stderr, "%s\n", run.err.c_str());
        ++failed;
      }
    }
    _exit(failed > 100 ? 100 : failed);
  }

  void ExpectOnlyTheQuizLeft(const std::set<std::string>& others) {
    std::set<std::string> expected = others;
    expected.insert("GENERAL.VLX");
    std::set<std::string> names = HostNames(HostPath(""));
    names.erase("TEMPFILE.TMP");  // the count rewrite leaves it, as ever
    EXPECT_EQ(names, expected) << "no lock file, no sibling is left";
  }
};

TEST_F(TwoUsers, TakingTurnsEveryPairLandsOnce) {
  const int n = 5;
  LoadSharedQuiz(n);
  int toA[2], toB[2];
  ASSERT_EQ(pipe(toA), 0);
  ASSERT_EQ(pipe(toB), 0);
  pid_t a = StartWriter('a', 100, toA[0], toB[1], false, true, kFirst);
  pid_t b = StartWriter('b', 100, toB[0], toA[1], true, false, kSecond);
  char token = 0;
  ASSERT_EQ(write(toA[1], &token, 1), 1);
  EXPECT_EQ(ExitCode(a), 0) << "the first user's pairs were refused";
  EXPECT_EQ(ExitCode(b), 0) << "the second user's pairs were refused";
  for (int fd : {toA[0], toA[1], toB[0], toB[1]}) close(fd);
  ExpectAllPairs(n, 100);
  ExpectOnlyTheQuizLeft({});
}

TEST_F(TwoUsers, AtOnceWithTheCompanionFixingAndReversingMeanwhile) {
  const int n = 40;
  LoadSharedQuiz(n);
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  const std::string quiz = HostPath("GENERAL.VLX");
  pid_t fix = StartCompanion(kThird, {"fix", quiz, "--in-place"}, stop[0]);
  pid_t reverse = StartCompanion(kThird, {"reverse", quiz, "-o", HostPath("R.VLX"), "--force"},
                                 stop[0]);
  pid_t a = StartWriter('a', 100, -1, -1, false, false, kFirst);
  pid_t b = StartWriter('b', 100, -1, -1, false, false, kSecond);
  EXPECT_EQ(ExitCode(a), 0) << "the first user's pairs were refused";
  EXPECT_EQ(ExitCode(b), 0) << "the second user's pairs were refused";
  ASSERT_EQ(write(stop[1], "x", 1), 1);
  EXPECT_EQ(ExitCode(fix), 0) << "a fix failed";
  EXPECT_EQ(ExitCode(reverse), 0) << "a reverse failed";
  close(stop[0]);
  close(stop[1]);
  ExpectAllPairs(n, 100);
  // The reversed quiz is whole: the pairs the quiz counted when it was read.
  const std::string reversed = FileBytes("R.VLX");
  const std::vector<std::string> answers = Questions(reversed);
  ASSERT_GE(answers.size(), static_cast<std::size_t>(n)) << reversed;
  for (int i = 1; i <= n; ++i) EXPECT_EQ(answers[i - 1], "A" + std::to_string(i));
  ExpectOnlyTheQuizLeft({"R.VLX"});
}

// A quiz replaced whole keeps its mode, and its owner and group where the
// writer may give them: root rewriting a user's quiz leaves it the user's;
// another user's replace cannot give the owner, but leaves the quiz one
// its first owner may still rewrite (the directory being theirs to write).
TEST_F(TwoUsers, AReplaceLeavesTheQuizToThoseWhoCouldWriteIt) {
  LoadQuiz("GENERAL", QuizBytes(3));
  const std::string quiz = HostPath("GENERAL.VLX");
  ASSERT_EQ(chown(quiz.c_str(), kFirst, kFirst), 0);
  ASSERT_EQ(chmod(quiz.c_str(), 0640), 0);
  const CompanionRun root = RunQuizTool({"reverse", "--force", quiz, "-o", quiz});
  ASSERT_EQ(root.exitCode, 0) << root.err;
  struct stat st;
  ASSERT_EQ(stat(quiz.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kFirst);
  EXPECT_EQ(st.st_gid, kFirst);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The second user adds by a whole replace (the file is not theirs to
  // write in place); the first user may then still rewrite it.
  ASSERT_EQ(chmod(quiz.c_str(), 0644), 0);
  const pid_t second = fork();
  if (second == 0) {
    BecomeUser(kSecond);
    dos::ResetFileLayer();
    AddedPairs added;
    std::int16_t count = 0;
    if (AddQuizPair(added, "Q4", "A4") != dos::kOk) _exit(10);
    if (RewriteQuizCount(added, count) != dos::kOk) _exit(11);
    _exit(0);
  }
  ASSERT_EQ(ExitCode(second), 0);
  ASSERT_EQ(stat(quiz.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  const pid_t first = fork();
  if (first == 0) {
    BecomeUser(kFirst);
    dos::ResetFileLayer();
    const CompanionRun run = RunQuizTool({"reverse", "--force", quiz, "-o", quiz});
    if (run.exitCode != 0) std::fprintf(stderr, "%s\n", run.err.c_str());
    _exit(run.exitCode);
  }
  EXPECT_EQ(ExitCode(first), 0) << "the first user could no longer rewrite the quiz";
  EXPECT_EQ(FileBytes("GENERAL.VLX"), "Numbers\r\n4\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nQ3\r\nA3\r\nA4\r\nQ4\r\n");
}

// A class directory with the sticky bit (1777), where only a file's owner
// may replace it: another user's tempfile.tmp keeps nobody from deleting
// from their own quiz, and a quiz of root's that this user may write in
// place but not replace takes no pair it could not count.
TEST_F(TwoUsers, AStickyDirectoryLosesNothingAndStopsNoOne) {
  ASSERT_EQ(chmod(HostPath("").c_str(), 01777), 0);
  const auto asUser = [](uid_t user, const std::function<int()>& run) {
    const pid_t pid = fork();
    if (pid == 0) {
      BecomeUser(user);
      dos::ResetFileLayer();
      _exit(run());
    }
    return ExitCode(pid);
  };
  LoadQuiz("GENERAL", QuizBytes(3));
  const std::string quiz = HostPath("GENERAL.VLX");
  ASSERT_EQ(chown(quiz.c_str(), kFirst, kFirst), 0);
  ASSERT_EQ(asUser(kSecond, [] {
              WriteHostFile(HostPath("TEMPFILE.TMP"), "the second user's\r\n");
              return 0;
            }),
            0);
  EXPECT_EQ(asUser(kFirst,
                   [] {
                     std::int16_t count = 0;
                     return DeleteQuizPair(2, "Q2", "A2", count);
                   }),
            dos::kOk);
  EXPECT_EQ(FileBytes("GENERAL.VLX"), "Numbers\r\n2\r\nQ1\r\nA1\r\nQ3\r\nA3\r\n");
  EXPECT_EQ(FileBytes("TEMPFILE.TMP"), "the second user's\r\n");

  ASSERT_EQ(chown(quiz.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(quiz.c_str(), 0666), 0);
  const std::string before = FileBytes("GENERAL.VLX");
  EXPECT_EQ(asUser(kFirst,
                   [] {
                     AddedPairs added;
                     return AddQuizPair(added, "Q4", "A4");
                   }),
            dos::kAccessDenied);
  EXPECT_EQ(FileBytes("GENERAL.VLX"), before) << "no pair the count rewrite could not count";
}

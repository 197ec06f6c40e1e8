// Faults found by reading the file layer and the screens: transfers, opens
// and renames cut short by a signal, a status read after a failed fstat, a stamp that a
// program can set back, extensions that only begin like the one searched
// for, a delete that misread a well-formed quiz, and the character type.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_calls.h"
#include "platform/files/host_files.h"
#include "platform/terminal/terminal.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"

using filecalls::Call;
using namespace testing_support;

namespace {

struct Disarmed {
  ~Disarmed() { filecalls::Disarm(); }
};

// A signal during a copy (a resize: the handlers do not restart calls)
// interrupts a transfer or cuts it short; the copy goes on either way.
TEST(SmallFaults, ACopyGoesOnAfterAnInterruptedOrShortTransfer) {
  const std::string from = DriveRoot('C') + "/FROM.VLX";
  const std::string bytes(300000, 'x');
  WriteHostFile(from, bytes);
  struct Case {
    const char* what;
    filecalls::Fault fault;
  } cases[] = {
      {"interrupted before any byte", {Call::kCopy, 1, EINTR}},
      {"interrupted after the first transfer", {Call::kCopy, 2, EINTR}},
      {"a short transfer", {Call::kCopy, 1, 0}},
      {"an interrupted read", {Call::kRead, 1, EINTR}},
      {"an interrupted write", {Call::kWrite, 1, EINTR}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Disarmed disarmed;
    std::remove((DriveRoot('C') + "/TO.VLX").c_str());
    filecalls::Arm(c.fault);
    EXPECT_EQ(dos::CopyFile("C:\\FROM.VLX", "C:\\TO.VLX"), dos::kOk);
    EXPECT_TRUE(ReadHostFile(DriveRoot('C') + "/TO.VLX") == bytes) << "the copy is whole";
  }
}

// An open or a rename that a signal cuts short is made again, not taken
// for "access denied": the file is written, and written once.
TEST(SmallFaults, AnInterruptedOpenOrRenameIsMadeAgain) {
  const std::pair<Call, long> cases[] = {{Call::kOpen, 1}, {Call::kOpen, 2}, {Call::kRename, 1}};
  for (const auto& [call, nth] : cases) {
    {
      SCOPED_TRACE(std::string(filecalls::NameOf(call)) + " #" + std::to_string(nth));
      Disarmed disarmed;
      WriteHostFile(DriveRoot('C') + "/TO.VLX", "old\r\n");
      dos::TextFile file;
      dos::Assign(file, "C:\\TO.VLX");
      filecalls::Arm({call, nth, EINTR});
      int rc = dos::Create(file);
      if (rc == dos::kOk) rc = dos::Write(file, "new\r\n");
      if (rc == dos::kOk) rc = dos::Close(file);
      EXPECT_EQ(rc, dos::kOk);
      EXPECT_TRUE(filecalls::FaultHit());
      EXPECT_EQ(ReadHostFile(DriveRoot('C') + "/TO.VLX"), "new\r\n");
    }
  }
}

// A link swapped in at the quiz's place after its stamp was taken, just
// before the append opens it: the append refuses it, and what the link
// leads to is not written.
TEST(SmallFaults, AnAppendInPlaceRefusesALinkSwappedIn) {
  Disarmed disarmed;
  const std::string quiz = DriveRoot('C') + "/GENERAL.VLX";
  const std::string outside = SandboxRoot() + "/outside.txt";
  WriteHostFile(quiz, "General\r\n0\r\n");
  WriteHostFile(outside, "not a quiz\n");
  dos::FileLock lock;
  ASSERT_EQ(dos::LockFile("C:\\GENERAL.VLX", lock), dos::kOk);
  dos::FileStamp stamp;
  ASSERT_EQ(dos::StampOf(lock, stamp), dos::kOk);
  ASSERT_EQ(stamp.links, 1u);
  filecalls::ActBefore(Call::kOpen, 1, [&] {
    ASSERT_EQ(std::rename(quiz.c_str(), (quiz + ".moved").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), quiz.c_str()), 0);
  });
  dos::FileStamp after;
  EXPECT_NE(dos::AppendInPlace(lock, "Q\r\nA\r\n", after), dos::kOk);
  EXPECT_EQ(ReadHostFile(outside), "not a quiz\n");
  EXPECT_EQ(ReadHostFile(quiz + ".moved"), "General\r\n0\r\n");
}

// The new file stands in place, but the sync of its folder failed: the
// companion says the disk did not confirm it, and the exit report of the
// quiz program does too, rather than nothing. The folder's sync is the
// last sync of a write, counted in a run without a fault.
TEST(SmallFaults, AFailedSyncOfTheFolderIsReported) {
  Disarmed disarmed;
  const std::string quiz = DriveRoot('C') + "/A.VLX", out = DriveRoot('C') + "/R.VLX";
  WriteHostFile(quiz, "Capitals\r\n1\r\nFrance\r\nParis\r\n");
  filecalls::Arm({Call::kLink, 1000000, EIO});  // only counts
  ASSERT_EQ(testing_support::RunQuizTool({"reverse", quiz, "-o", out}).exitCode, 0);
  const long syncs = filecalls::CallsMade(Call::kSync);
  ASSERT_GE(syncs, 2);
  std::remove(out.c_str());
  filecalls::Arm({Call::kSync, syncs, EIO});
  const testing_support::CompanionRun run =
      testing_support::RunQuizTool({"reverse", quiz, "-o", out});
  EXPECT_TRUE(filecalls::FaultHit());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("the disk did not confirm"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(out), "Capitals\r\n1\r\nParis\r\nFrance\r\n");

  ResetProgramState();
  dos::ResetFileLayer();
  const std::string options = DriveRoot('C') + "/.VELTRIX.OPT";
  WriteHostFile(options, "C:\\\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  LoadSettings();
  filecalls::Arm({Call::kLink, 1000000, EIO});
  ASSERT_EQ(SaveSettings(), 0);
  const long settingsSyncs = filecalls::CallsMade(Call::kSync);
  filecalls::Arm({Call::kSync, settingsSyncs, EIO});
  EXPECT_EQ(SaveSettings(), 1);
  EXPECT_TRUE(filecalls::FaultHit());
  EXPECT_NE(UnwrittenFilesReport().find("C:\\VELTRIX.OPT was written, but the disk did not confirm"),
            std::string::npos)
      << UnwrittenFilesReport();
}

TEST(SmallFaults, AFailedFstatIsTheFailureItSays) {
  const std::string path = DriveRoot('C') + "/history.tsv";
  WriteHostFile(path, "a line\n");
  Disarmed disarmed;
  filecalls::Arm({Call::kStatus, 1, EIO});
  std::string bytes;
  EXPECT_EQ(hostfiles::ReadWholeFile(path, bytes), EIO);
  EXPECT_EQ(bytes, "");
}

// A write in place of the same size whose modification time is set back
// (a copy that keeps times, `touch -d`) still changes the stamp.
TEST(SmallFaults, TheStampIsTheChangeTime) {
  const std::string path = DriveRoot('C') + "/STAMP.VLX";
  WriteHostFile(path, "Quiz\r\n1\r\nQ\r\nA\r\n");
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  dos::FileStamp old;
  ASSERT_EQ(dos::StampOf("C:\\STAMP.VLX", old), dos::kOk);
  FILE* f = std::fopen(path.c_str(), "r+");
  ASSERT_NE(f, nullptr);
  std::fputs("Quiz\r\n1\r\nQ\rxA\r\n", f);  // one line less, the same size
  std::fclose(f);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  dos::FileStamp now;
  ASSERT_EQ(dos::StampOf("C:\\STAMP.VLX", now), dos::kOk);
  EXPECT_FALSE(now == old);
}

// A host name is a quiz only when its own extension is VLX, in any case;
// an alias still serves a long base name.
TEST(SmallFaults, TheSearchMatchesTheHostNamesWholeExtension) {
  const std::string t = DriveRoot('C') + "/T";
  MakeHostDirectory(t);
  for (const char* name : {"GENERAL.VLX", "GENERAL.VLX~", "X.VLXX", "LongerFrenchQuiz.vlx",
                           "mixed.vLx", "A.B.C.VLX", "notes.vl", "backup.vlx.bak"})
    WriteHostFile(t + "/" + name, name);
  auto listed = [](const char* pattern) {
    std::string names;
    dos::SearchRec rec;
    for (int rc = dos::FindFirst(pattern, 0, rec); rc == dos::kOk; rc = dos::FindNext(rec))
      names += (names.empty() ? "" : " ") + rec.name;
    return names;
  };
  struct Case {
    const char* pattern;
    const char* listed;
  } cases[] = {
      {"C:\\T\\*.VLX", "ABC~1.VLX GENERAL.VLX LONGER~1.VLX MIXED.VLX"},
      {"C:\\T\\*.VL?", "ABC~1.VLX GENERAL.VLX LONGER~1.VLX MIXED.VLX"},
      {"C:\\T\\*.VL*", "ABC~1.VLX GENERAL.VLX GENERA~1.VLX LONGER~1.VLX MIXED.VLX NOTES.VL X~1.VLX"},
      {"C:\\T\\*.*",
       "ABC~1.VLX BACKUP~1.BAK GENERAL.VLX GENERA~1.VLX LONGER~1.VLX MIXED.VLX NOTES.VL X~1.VLX"},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.pattern), c.listed) << c.pattern;
  // Named, the alias still opens its file.
  EXPECT_EQ(ReadAll("C:\\T\\GENERA~1.VLX"), "GENERAL.VLX~");
}

// "Blank line two": the count stands on line 3, after an empty line, which
// the number rule passes over; the viewer showed Q1 as question 1, and the
// delete finds it there; the count rewrite after adding counts the pairs
// from there too.
class BlankLineTwo : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    LoadQuiz("BLANK", "Blank line two\r\n\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
  }
};

TEST_F(BlankLineTwo, AddingCountsThePairsAfterTheCount) {
  machine.Type(kEnter);
  machine.Type("NQ\r");
  machine.Type("NA\r");
  machine.Type(kEsc);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
  EXPECT_EQ(FileBytes("BLANK.VLX"), "Blank line two\r\n3\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nNQ\r\nNA\r\n");
  EXPECT_EQ(QuizSession.questionCount, 3);
}

// Only a number after the blank lines is a count that stands lower down:
// text that is no number leaves the count at 0 on line 2, and the count
// rewrite after adding keeps that text as the line it is.
TEST_F(BlankLineTwo, AddingWithoutANumberAfterTheBlankLineLosesNoLine) {
  struct Case {
    const char* quiz;
    const char* after;
  } cases[] = {
      {"No count\r\n\r\nQ1\r\nA1\r\n", "No count\r\n1\r\nNQ\r\nNA\r\nQ1\r\nA1\r\n"},
      {"No count\r\n\r\n\r\nfive\r\nA1\r\n", "No count\r\n1\r\nNQ\r\nNA\r\n\r\nfive\r\nA1\r\n"},
      // A number is the count, whatever stands around it.
      {"Counted\r\n\r\n1\r\nQ1\r\nA1\r\n", "Counted\r\n2\r\nQ1\r\nA1\r\nNQ\r\nNA\r\n"},
  };
  for (const Case& c : cases) {
    LoadQuiz("NOCOUNT", c.quiz);
    machine.Type(kEnter);
    machine.Type("NQ\r");
    machine.Type("NA\r");
    machine.Type(kEsc);
    EXPECT_TRUE(RunUntilKeysRunOut([] { EditQuiz(); }));
    EXPECT_EQ(FileBytes("NOCOUNT.VLX"), c.after) << c.quiz;
  }
}

TEST_F(BlankLineTwo, DeletingFindsThePairOnShow) {
  deleteEnabled = 1;
  machine.Type(kEnter);
  machine.Type("y");
  EXPECT_TRUE(RunUntilKeysRunOut([] { ViewQuestions(); }));
  EXPECT_EQ(platform::ScreenText().find("Quizfile Changed"), std::string::npos);
  EXPECT_EQ(FileBytes("BLANK.VLX"), "Blank line two\r\n1\r\nQ2\r\nA2\r\n");
  EXPECT_EQ(QuizSession.questionCount, 1);
}

// The screen's glyphs need a UTF-8 character type: when the environment's
// is none and the fallback is missing too, the start says so.
TEST(SmallFaults, TheCharacterTypeMustBeUtf8) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const char* lcAll = std::getenv("LC_ALL");
  const std::string savedLcAll = lcAll ? lcAll : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(terminal::TakeUtf8CharacterType("xx_NOWHERE.UTF-8"));
  EXPECT_TRUE(terminal::TakeUtf8CharacterType("C.UTF-8"));
  if (lcAll) setenv("LC_ALL", savedLcAll.c_str(), 1);
  else unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace

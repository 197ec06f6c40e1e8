// The answer history in a folder shared between machines (VELTRIX_HISTORY_DIR):
// each installation appends to a file of its own, named by its id; every
// reader reads all the folder's history files and the state directory's
// old history.tsv as one history in time order, a conflict copy's lines
// once, a half-synced file's cut line never; and a try that names its
// quiz's DOS path counts for the quiz of that DOS path on this machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/host_files.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

class HistoryFolder : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();  // the clock the time stamps come from
    folder = SandboxRoot() + "/synced";
    MakeHostDirectory(folder);
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    MakeHostDirectory(DriveRoot('C') + "/QUIZ");
    quiz = DriveRoot('C') + "/QUIZ/CAPITALS.VLX";
    WriteHostFile(quiz, QuizBytes("Capitals", {{"Peru?", "Lima"}, {"Chad?", "N'Djamena"}}));
  }
  void TearDown() override { unsetenv("VELTRIX_HISTORY_DIR"); }

  static std::string Line(const std::string& time, const std::string& key, int number, bool right,
                          const std::string& dos = "") {
    history::Try t;
    t.time = time;
    t.quizPath = key;
    t.question = number;
    t.right = right;
    t.questionText = number == 1 ? "Peru?" : "Chad?";
    t.storedAnswer = "x";
    t.typedAnswer = "x";
    t.dosPath = dos;
    return history::FormatLine(t);
  }

  // What the folder's reader hands on: time, key and number of each try.
  static std::vector<std::string> Read(int* error = nullptr) {
    std::vector<std::string> out;
    const int rc = history::ScanHistoryFolder([&out](const history::TryView& t) {
      out.push_back(std::string(t.time) + " " + std::string(t.quizPath) + " " +
                    std::to_string(t.question));
    });
    if (error) *error = rc;
    return out;
  }

  std::string folder, quiz;
};

TEST_F(HistoryFolder, EachInstallationAppendsToAFileOfItsOwn) {
  // Without the variable: the state directory's history.tsv, as ever.
  ASSERT_EQ(history::RecordTry("C:\\QUIZ\\CAPITALS.VLX", 1, true, "Peru?", "Lima", "Lima"), 0);
  const std::string old = ReadHostFile(HistoryFile());
  ASSERT_NE(old, "");
  EXPECT_NE(old.find("\tLima\tC:\\QUIZ\\CAPITALS.VLX\n"), std::string::npos)
      << "the DOS path last: " << old;
  history::EndSession();

  setenv("VELTRIX_HISTORY_DIR", "relative/folder", 1);  // no absolute path: ignored
  EXPECT_EQ(history::HistoryPath(), HistoryFile());
  setenv("VELTRIX_HISTORY_DIR", (folder + "/").c_str(), 1);
  const std::string id = history::InstallationId();
  ASSERT_EQ(id.size(), 16u);
  EXPECT_EQ(ReadHostFile(SandboxRoot() + "/state/veltrix/installation-id"), id + "\n");
  EXPECT_EQ(history::InstallationId(), id) << "kept, not made again";
  EXPECT_EQ(history::HistoryPath(), folder + "/history-" + id + ".tsv");
  ASSERT_EQ(history::RecordTry("C:\\QUIZ\\CAPITALS.VLX", 2, false, "Chad?", "N'Djamena", "?"), 0);
  history::EndSession();
  const std::string mine = ReadHostFile(folder + "/history-" + id + ".tsv");
  EXPECT_NE(mine.find("\tChad?\tN'Djamena\t?\tC:\\QUIZ\\CAPITALS.VLX\n"), std::string::npos) << mine;
  EXPECT_EQ(ReadHostFile(HistoryFile()), old) << "the old file is only read now";
  EXPECT_EQ(HostNames(folder).size(), 1u);

  // Both are read, as one history.
  EXPECT_EQ(Read().size(), 2u);
}

TEST_F(HistoryFolder, AllFilesAreOneHistoryInTimeOrderWithCopiesCountedOnce) {
  setenv("VELTRIX_HISTORY_DIR", folder.c_str(), 1);
  const std::string key = history::QuizKey(quiz);
  // The laptop, an hour east of the desktop; the desktop; the old file.
  const std::string a1 = Line("2026-12-20T10:00:00+01:00", key, 1, true);   // 09:00 UTC
  const std::string a2 = Line("2026-12-21T10:00:00+01:00", key, 1, false);  // 09:00 UTC
  const std::string b1 = Line("2026-12-20T09:30:00+00:00", key, 2, true);   // 09:30 UTC
  const std::string b2 = Line("2026-12-20T09:30:00+00:00", key, 2, true);   // the same, again
  const std::string o1 = Line("2026-12-19T08:00:00+00:00", key, 2, false);
  WriteHostFile(folder + "/history-aaaaaaaaaaaaaaaa.tsv", a1 + a2);
  WriteHostFile(folder + "/history-bbbbbbbbbbbbbbbb.tsv", b1 + b2);
  WriteHostFile(HistoryFile(), o1);
  // A sync engine's conflict copy of the laptop's file, one try behind; a
  // file half synced, its last line cut; a part file and another file.
  WriteHostFile(folder + "/history-aaaaaaaaaaaaaaaa.sync-conflict-20261221-100000-XYZ.tsv", a1);
  WriteHostFile(folder + "/history-aaaaaaaaaaaaaaaa (conflicted copy 2026-12-21).tsv", a1 + a2);
  WriteHostFile(folder + "/history-cccccccccccccccc.tsv",
                Line("2026-12-20T12:00:00+00:00", key, 1, true) + a2.substr(0, 30));
  WriteHostFile(folder + "/.history-dddddddddddddddd.tsv.tmp", Line("2026-12-20T13:00:00Z", key, 1, true));
  WriteHostFile(folder + "/notes.tsv", Line("2026-12-20T13:00:00Z", key, 1, true));
  ASSERT_EQ(mkfifo((folder + "/history-fifo.tsv").c_str(), 0600), 0);  // never waited for

  int error = -1;
  EXPECT_EQ(Read(&error), (std::vector<std::string>{
                              "2026-12-19T08:00:00+00:00 " + key + " 2",
                              "2026-12-20T10:00:00+01:00 " + key + " 1",
                              "2026-12-20T09:30:00+00:00 " + key + " 2",
                              "2026-12-20T09:30:00+00:00 " + key + " 2",  // played twice
                              "2026-12-20T12:00:00+00:00 " + key + " 1",
                              "2026-12-21T10:00:00+01:00 " + key + " 1",
                          }));
  EXPECT_EQ(error, 0);

  unsetenv("VELTRIX_HISTORY_DIR");
  EXPECT_EQ(Read(&error).size(), 1u) << "the state directory alone";
  std::remove(HistoryFile().c_str());
  EXPECT_TRUE(Read(&error).empty());
  EXPECT_EQ(error, ENOENT);
}

// Quizzes synced to other host paths on another machine share their tries
// through the DOS path; a DOS path this machine has no quiz at keeps the
// host path its writer saw.
TEST_F(HistoryFolder, ATryCountsForTheQuizOfItsDosPathOnThisMachine) {
  setenv("VELTRIX_HISTORY_DIR", folder.c_str(), 1);
  const std::string here = history::QuizKey(quiz);
  WriteHostFile(folder + "/history-aaaaaaaaaaaaaaaa.tsv",
                Line("2026-12-20T10:00:00+01:00", "/Users/a/C/QUIZ/CAPITALS.VLX", 1, true,
                     "C:\\QUIZ\\CAPITALS.VLX") +
                    Line("2026-12-20T10:01:00+01:00", "/Users/a/C/QUIZ/GONE.VLX", 1, true,
                         "C:\\QUIZ\\GONE.VLX") +
                    Line("2026-12-20T10:02:00+01:00", "/Users/a/C/QUIZ/CAPITALS.VLX", 2, false));
  EXPECT_EQ(Read(), (std::vector<std::string>{
                        "2026-12-20T10:00:00+01:00 " + here + " 1",
                        "2026-12-20T10:01:00+01:00 /Users/a/C/QUIZ/GONE.VLX 1",
                        "2026-12-20T10:02:00+01:00 /Users/a/C/QUIZ/CAPITALS.VLX 2",
                    }));
  // The companion counts them so, the quiz named or not, from one file or
  // merged with the desktop's: due sees the laptop's tries.
  const std::vector<std::string> due = {"due", "--now", "2026-12-20", "--format", "tsv", "--days", "1"};
  for (const bool named : {true, false}) {
    std::vector<std::string> args = due;
    if (named) args.push_back(quiz);
    CompanionRun run = RunQuizTool(args);
    EXPECT_NE(run.out.find(here + "\t2\t0\t0\t1\t"), std::string::npos) << named << run.out;
  }
  WriteHostFile(folder + "/history-bbbbbbbbbbbbbbbb.tsv",
                Line("2026-12-19T10:00:00+00:00", "/srv/b/C/QUIZ/CAPITALS.VLX", 2, false,
                     "C:\\QUIZ\\CAPITALS.VLX"));
  for (const bool named : {true, false}) {
    std::vector<std::string> args = due;
    if (named) args.push_back(quiz);
    CompanionRun run = RunQuizTool(args);
    // Chad missed the day before: due today.
    EXPECT_NE(run.out.find(here + "\t2\t1\t0\t0\t"), std::string::npos) << named << run.out;
  }

  // An eighth field that is no DOS path is damage, not a DOS path.
  history::Try t;
  for (const char* bad : {"C:\\QUIZ\\X.TXT", "C:QUIZ.VLX", "c:\\quiz\\x.vlx", "words"})
    EXPECT_FALSE(
        history::ParseLine(std::string("2026-12-20T10:00:00Z\t/q/A.VLX\t1\t1\tq\ta\tt\t") + bad, t))
        << bad;
  EXPECT_TRUE(history::ParseLine("2026-12-20T10:00:00Z\t/q/A.VLX\t1\t1\tq\ta\tt\tD:\\A.VLX", t));
  EXPECT_EQ(t.dosPath, "D:\\A.VLX");
}

}  // namespace

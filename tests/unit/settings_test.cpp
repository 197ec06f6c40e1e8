// The options file and the progress file: what start-up reads and what exit
// leaves on the disk, byte for byte.
#include "storage/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_calls.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/file_size_limit.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

class Settings : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    c = DriveRoot('C');
    hidden = c + "/.VELTRIX.OPT";
    visible = c + "/VELTRIX.OPT";
  }
  // The next run: fresh program state, as start-up has it.
  void Restart() {
    ResetProgramState();
    dos::ResetFileLayer();
  }
  std::string c, hidden, visible;
};

TEST_F(Settings, FirstExitWritesTheDefaultsHidden) {
  LoadSettings();
  EXPECT_EQ(QuizOptions.quizDirectory, "C:\\VELTRIX");
  EXPECT_TRUE(QuizSession.quizName.empty());
  EXPECT_EQ(QuizSession.quizMissing, 0);
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 1);
  EXPECT_EQ(QuizSession.currentQuestion, 1);
  SaveSettingsAndLeave();
  EXPECT_EQ(ReadHostFile(hidden), "C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  EXPECT_FALSE(HostExists(visible));
  EXPECT_FALSE(HostExists(c + "/VELTRIX"));  // nothing else made

  // The screen is left empty, light grey on black, with the two-line cursor.
  EXPECT_EQ(platform::RowText(1), std::string(80, ' '));
  EXPECT_EQ(platform::ForegroundAt(1, 1), 7);
  EXPECT_EQ(platform::BackgroundAt(1, 1), 0);
  std::uint8_t start, end;
  console::GetCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
}

TEST_F(Settings, OptionsAreReadInTheirOrderAndWrittenBackHidden) {
  struct Case {
    const char* what;
    bool hiddenAtStart;
    std::string bytes;
    int sound, capitals, random, show, percentage, save;
    std::string directory, written;
  } cases[] = {
      {"visible, written by hand", false, "C:\\MINE\r\n0\r\n1\r\n1\r\n0\r\n0\r\n0\r\n", 0, 1, 1, 0, 0, 0,
       "C:\\MINE", "C:\\MINE\r\n0\r\n1\r\n1\r\n0\r\n0\r\n0\r\n"},
      {"hidden, LF only after the directory", true, "C:\\MINE\r\n1\n0\n1\n1\n1\n0\n", 1, 0, 0, 0, 0, 0,
       "C:\\MINE", "C:\\MINE\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"},
      {"only the directory line", true, "C:\\ONLY\r\n", 0, 0, 0, 0, 0, 0, "C:\\ONLY",
       "C:\\ONLY\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"},
      {"flags outside 0 and 1", false, "C:\\ODD\r\n255\r\n2\r\n-1\r\n$101\r\nx\r\n0\r\n", 255, 2, 255, 1, 0, 0,
       "C:\\ODD", "C:\\ODD\r\n-1\r\n2\r\n-1\r\n1\r\n0\r\n0\r\n"},
      {"empty file", true, "", 0, 0, 0, 0, 0, 0, "C:\\VELTRIX", "C:\\VELTRIX\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Restart();
    unlink(hidden.c_str());
    unlink(visible.c_str());
    WriteHostFile(k.hiddenAtStart ? hidden : visible, k.bytes);
    LoadSettings();
    EXPECT_EQ(QuizOptions.soundOn, k.sound);
    EXPECT_EQ(QuizOptions.capitalsOn, k.capitals);
    EXPECT_EQ(QuizOptions.randomOn, k.random);
    EXPECT_EQ(QuizOptions.showAnswers, k.show);
    EXPECT_EQ(QuizOptions.percentageGame, k.percentage);
    EXPECT_EQ(QuizOptions.saveOnExit, k.save);
    EXPECT_EQ(QuizOptions.quizDirectory, k.directory);
    SaveSettings();
    EXPECT_EQ(ReadHostFile(hidden), k.written);
    EXPECT_FALSE(HostExists(visible));
  }
}

TEST_F(Settings, ProgressRoundTripKeepsABrowserNameAndLoadsItsQuiz) {
  MakeHostDirectory(c + "/QUIZ");
  WriteHostFile(c + "/QUIZ/AB.VLX", "French verbs\r\n2\r\nto be\r\netre\r\nto have\r\navoir\r\n");
  WriteHostFile(hidden, "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
  LoadSettings();
  ASSERT_EQ(QuizOptions.saveOnExit, 1);
  EXPECT_TRUE(QuizSession.quizName.empty());  // no progress file yet

  QuizSession.quizName = "AB      ";  // as the browser leaves it
  QuizSession.attempted = 5;
  QuizSession.correct = -3;
  QuizSession.currentQuestion = 2;
  FetchQuestion(2);  // the quiz file is open at exit
  SaveSettings();
  EXPECT_FALSE(dos::IsOpen(QuizFileCursor.quizFile));
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_EQ(ReadHostFile(c + "/QUIZ/VELTRIX.INI"), "AB      \r\n5\r\n-3\r\n2\r\n");

  Restart();
  LoadSettings();
  EXPECT_EQ(QuizSession.quizName, "AB      ");
  EXPECT_EQ(QuizSession.attempted, 5);
  EXPECT_EQ(QuizSession.correct, -3);
  EXPECT_EQ(QuizSession.currentQuestion, 2);
  EXPECT_EQ(QuizSession.quizMissing, 0);
  EXPECT_EQ(QuizSession.description, "French verbs");
  EXPECT_EQ(QuizSession.questionCount, 2);
  EXPECT_EQ(QuizSession.questionText, "to be");
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 1);
}

TEST_F(Settings, ProgressFileNamingAMissingQuizSetsQuizMissing) {
  MakeHostDirectory(c + "/QUIZ");
  WriteHostFile(hidden, "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  struct Case {
    const char* progress;
    const char* name;
  } cases[] = {
      {"GONE\r\n4\r\n2\r\n3\r\n", "GONE"},
      {"\r\n4\r\n2\r\n3\r\n", ""},  // saved while no quiz was loaded: looks for ".VLX"
  };
  for (const auto& k : cases) {
    Restart();
    WriteHostFile(c + "/QUIZ/veltrix.ini", k.progress);  // found whatever its case
    LoadSettings();
    EXPECT_EQ(QuizSession.quizMissing, 1) << k.name;
    EXPECT_EQ(QuizSession.quizName, k.name);
    EXPECT_EQ(QuizSession.attempted, 4);
    EXPECT_EQ(QuizSession.correct, 2);
    EXPECT_EQ(QuizSession.currentQuestion, 3);
    EXPECT_TRUE(QuizSession.description.empty());
  }
}

TEST_F(Settings, SaveOnExitOffLeavesTheProgressFileOfAnEarlierRun) {
  MakeHostDirectory(c + "/QUIZ");
  WriteHostFile(hidden, "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  WriteHostFile(c + "/QUIZ/VELTRIX.INI", "OLD\r\n1\r\n1\r\n1\r\n");
  LoadSettings();
  QuizSession.attempted = 9;
  SaveSettings();
  EXPECT_EQ(ReadHostFile(c + "/QUIZ/VELTRIX.INI"), "OLD\r\n1\r\n1\r\n1\r\n");

  QuizOptions.saveOnExit = 1;
  QuizOptions.quizDirectory = "C:\\NOWHERE";  // a missing directory: nothing is written
  EXPECT_EQ(SaveSettings(), 1) << "the progress file is not written, and that is told";
  EXPECT_FALSE(HostExists(c + "/NOWHERE"));
  EXPECT_EQ(ReadHostFile(hidden), "C:\\NOWHERE\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
}

// At start drive C is current, so an empty directory line means C's root
// even when the program is started from a folder outside drive C.
TEST_F(Settings, AtStartAnEmptyDirectoryLineLooksInTheRootOfDriveC) {
  dos::ResetFileLayer();
  WriteHostFile(hidden, "\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  WriteHostFile(c + "/VELTRIX.INI", "ROOT\r\n1\r\n0\r\n1\r\n");
  WriteHostFile(c + "/ROOT.VLX", "At the root\r\n1\r\nq\r\na\r\n");
  LoadSettings();
  EXPECT_EQ(QuizSession.quizMissing, 0);
  EXPECT_EQ(QuizSession.description, "At the root");
}

TEST_F(Settings, AnEmptyDirectoryLineLooksInTheRootOfTheCurrentDrive) {
  ASSERT_EQ(dos::ChangeDirectory("C:"), dos::kOk);
  WriteHostFile(hidden, "\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  WriteHostFile(c + "/VELTRIX.INI", "ROOT\r\n1\r\n0\r\n1\r\n");
  WriteHostFile(c + "/ROOT.VLX", "At the root\r\n1\r\nq\r\na\r\n");
  LoadSettings();
  EXPECT_EQ(QuizSession.quizName, "ROOT");
  EXPECT_EQ(QuizSession.quizMissing, 0);
  EXPECT_EQ(QuizSession.description, "At the root");
  EXPECT_EQ(QuizOptions.quizDirectory, "C:\\VELTRIX");
}

// ------------------------------------------------- files not written --
// Every file that exit cannot write is named in the report that the entry
// point prints once the terminal is back: DOS path, host path, reason. The
// files keep their old content, and the exit code is the first failure's.
TEST_F(Settings, FilesNotWrittenAtExitAreReported) {
  const std::string oldOptions = "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n";
  const std::string oldProgress = "OLD\r\n1\r\n1\r\n1\r\n";
  struct Case {
    const char* what;
    const char* directory;
    bool diskFull;
    std::string report;  // with HOST for the sandbox's drive C
    int exitCode;
  } cases[] = {
      {"both written", "C:\\QUIZ", false, "", 0},
      {"drive C full", "C:\\QUIZ", true,
       "veltrix: C:\\QUIZ\\VELTRIX.INI was not written (host file HOST/QUIZ/VELTRIX.INI): "
       "disk write error (the disk is full or refused the write), DOS error 101\n"
       "veltrix: C:\\VELTRIX.OPT was not written (host file HOST/.VELTRIX.OPT): "
       "disk write error (the disk is full or refused the write), DOS error 101\n",
       101},
      {"quiz directory missing", "C:\\NOWHERE", false,
       "veltrix: C:\\NOWHERE\\VELTRIX.INI was not written (host file unknown): "
       "path not found, DOS error 3\n",
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Restart();
    MakeHostDirectory(c + "/QUIZ");
    WriteHostFile(hidden, oldOptions);
    WriteHostFile(c + "/QUIZ/VELTRIX.INI", oldProgress);
    LoadSettings();
    QuizOptions.quizDirectory = k.directory;
    QuizSession.attempted = 7;
    QuizOptions.soundOn = 0;
    int unwritten;
    {
      FileSizeLimit limit(k.diskFull ? 4 : RLIM_INFINITY);
      unwritten = SaveSettingsAndLeave();
    }
    std::string expected = k.report;
    for (std::size_t at; (at = expected.find("HOST")) != std::string::npos;)
      expected.replace(at, 4, c);
    EXPECT_EQ(UnwrittenFilesReport(), expected);
    EXPECT_EQ(unwritten, UnwrittenFiles.count);
    EXPECT_EQ(UnwrittenFilesExitCode(), k.exitCode);
    if (k.diskFull) {
      EXPECT_EQ(ReadHostFile(hidden), oldOptions) << "the old options stay, hidden";
      EXPECT_FALSE(HostExists(visible));
      EXPECT_EQ(ReadHostFile(c + "/QUIZ/VELTRIX.INI"), oldProgress);
    } else {
      EXPECT_EQ(ReadHostFile(hidden), std::string(k.directory) + "\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
    }
    // The screen is given back clean whatever failed.
    EXPECT_EQ(platform::RowText(1), std::string(80, ' '));
  }
}

// The options file written, but the rename that hides it again refused:
// exit says so, and ends with that code, rather than nothing.
TEST_F(Settings, AnOptionsFileLeftUnhiddenIsReported) {
  WriteHostFile(hidden, "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  LoadSettings();
  QuizOptions.soundOn = 0;
  {
    struct Disarm {
      ~Disarm() { filecalls::Disarm(); }
    } disarm;
    // The renames: unhiding, the new file over the old, hiding again.
    filecalls::Arm({filecalls::Call::kRename, 3, EACCES});
    EXPECT_EQ(SaveSettingsAndLeave(), 1);
    EXPECT_TRUE(filecalls::FaultHit());
  }
  EXPECT_EQ(UnwrittenFilesReport(),
            "veltrix: C:\\VELTRIX.OPT was written but could not be hidden again (host file " +
                visible + "): access denied, DOS error 5\n");
  EXPECT_EQ(UnwrittenFilesExitCode(), 5);
  EXPECT_EQ(ReadHostFile(visible), "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  EXPECT_FALSE(HostExists(hidden));
}

// A read that fails at start (EIO, as a network drive gives it) is no end
// of the file: what was read is not the options or the progress, and exit
// does not put it over the file. The file keeps its bytes and the report
// says why it was not written.
TEST_F(Settings, AFileThatCouldNotBeReadAtStartIsNotWrittenOver) {
  const std::string options = "C:\\QUIZ\r\n0\r\n1\r\n1\r\n0\r\n0\r\n1\r\n";
  const std::string progress = "GENERAL\r\n5\r\n4\r\n6\r\n";
  auto setUp = [&] {
    Restart();
    MakeHostDirectory(c + "/QUIZ");
    WriteHostFile(c + "/QUIZ/GENERAL.VLX", "General\r\n1\r\nQ\r\nA\r\n");
    WriteHostFile(hidden, options);
    WriteHostFile(c + "/QUIZ/VELTRIX.INI", progress);
  };
  // The reads that the options file takes, so that the next one is the
  // progress file's.
  setUp();
  unlink((c + "/QUIZ/VELTRIX.INI").c_str());
  filecalls::Arm({filecalls::Call::kLink, 1, EIO});  // never hit: only counts
  LoadSettings();
  const long optionsReads = filecalls::CallsMade(filecalls::Call::kRead);
  filecalls::Disarm();

  const std::string optionsLine =
      "veltrix: C:\\VELTRIX.OPT was not written (host file HOST/.VELTRIX.OPT): disk read error "
      "(it could not be read at start, and it is kept as it was), DOS error 100\n";
  const std::string progressLine =
      "veltrix: C:\\QUIZ\\VELTRIX.INI was not written (host file HOST/QUIZ/VELTRIX.INI): disk read "
      "error (it could not be read at start, and it is kept as it was), DOS error 100\n";
  struct Case {
    const char* what;
    long failingRead;  // 0: every read
    std::string report;
  } cases[] = {
      {"the options file", 1, optionsLine},
      {"the progress file", optionsReads + 1, progressLine},
      // Save On Exit was not read: the progress file is not written anyway.
      {"both", 0, optionsLine},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setUp();
    if (k.failingRead == 0) filecalls::FailReadsPast(0, EIO);
    else filecalls::Arm({filecalls::Call::kRead, k.failingRead, EIO});
    LoadSettings();
    filecalls::Disarm();
    QuizSession.attempted = 9;  // a change the progress file would get
    SaveSettings();
    EXPECT_EQ(ReadHostFile(hidden), options);
    EXPECT_EQ(ReadHostFile(c + "/QUIZ/VELTRIX.INI"), progress);
    std::string expected = k.report;
    for (std::size_t at; (at = expected.find("HOST")) != std::string::npos;)
      expected.replace(at, 4, c);
    EXPECT_EQ(UnwrittenFilesReport(), expected);
    EXPECT_EQ(UnwrittenFilesExitCode(), dos::kDiskReadError);
  }

  // Read whole at the next start, both are written at exit again.
  setUp();
  LoadSettings();
  QuizSession.attempted = 9;
  SaveSettings();
  EXPECT_EQ(UnwrittenFilesReport(), "");
  EXPECT_EQ(ReadHostFile(c + "/QUIZ/VELTRIX.INI"), "GENERAL\r\n9\r\n4\r\n6\r\n");
}

}  // namespace

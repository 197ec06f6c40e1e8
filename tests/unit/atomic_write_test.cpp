// A quiz replacement and the writing of the options and progress files,
// killed with SIGKILL at many points: every time, each file is found whole,
// with its old content or its new one.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/kill_support.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

std::string BigQuiz(char tag, int pairs) {
  std::string q = std::string("Quiz ") + tag + "\r\n" + std::to_string(pairs) + "\r\n";
  for (int k = 1; k <= pairs; ++k)
    q += std::string(60, tag) + std::to_string(k) + "\r\n" + std::string(40, tag) + "\r\n";
  return q;
}

std::string Options(int sound) {
  return "C:\\QUIZ\r\n" + std::to_string(sound) + "\r\n1\r\n0\r\n1\r\n1\r\n1\r\n";
}

std::string Progress(int attempted) {
  return "Q\r\n" + std::to_string(attempted) + "\r\n0\r\n1\r\n";
}

class KilledMidWrite : public HeadlessTest {
 protected:
  // One pass of what the child repeats: a question deleted (the whole quiz
  // through the temporary file and ReplaceQuizFile), then an exit.
  void WriteVersion(bool second) {
    const std::string& quiz = second ? quizB : quizA;
    dos::TextFile t;
    dos::Assign(t, QuizDirectoryFile("tempfile.tmp"));
    dos::Create(t);
    dos::Write(t, quiz);
    dos::Close(t);
    ReplaceQuizFile();
    QuizOptions.soundOn = second ? 0 : 1;
    QuizSession.attempted = second ? 2 : 1;
    SaveSettings();
  }

  const std::string quizA = BigQuiz('a', 2500);  // about 260 KB
  const std::string quizB = BigQuiz('b', 1700);  // a different length
};

TEST_F(KilledMidWrite, EveryFileIsWholeOldOrWholeNew) {
  const std::string c = DriveRoot('C'), dir = c + "/QUIZ";
  MakeHostDirectory(dir);
  WriteHostFile(dir + "/Q.VLX", quizA);
  WriteHostFile(c + "/.VELTRIX.OPT", Options(1));
  LoadSettings();
  ASSERT_EQ(QuizOptions.quizDirectory, "C:\\QUIZ");
  QuizSession.quizName = "Q";
  ASSERT_TRUE(LoadQuizFile());

  // How long one pass takes here decides where the kills fall.
  auto started = std::chrono::steady_clock::now();
  WriteVersion(true);
  WriteVersion(false);
  const long passMicros = std::max<long>(
      200, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                   .count() / 2);

  int seenA = 0, seenB = 0;
  unsigned seed = 12345;
  for (int round = 0; round < 150; ++round) {
    const bool nowB = ReadHostFile(dir + "/Q.VLX") == quizB;
    ASSERT_TRUE(KilledAtARandomMoment(seed, passMicros, [&] {
      for (bool second = !nowB;; second = !second) WriteVersion(second);
    }));

    SCOPED_TRACE("round " + std::to_string(round));
    const std::string quiz = ReadHostFile(dir + "/Q.VLX");
    ASSERT_TRUE(quiz == quizA || quiz == quizB) << "quiz file of " << quiz.size() << " bytes";
    (quiz == quizA ? seenA : seenB)++;
    if (HostExists(dir + "/TEMPFILE.TMP")) {
      const std::string temporary = ReadHostFile(dir + "/TEMPFILE.TMP");
      ASSERT_TRUE(temporary == quizA || temporary == quizB);
    }
    // The options file is hidden or, for a moment, visible; never both, never neither.
    const bool hidden = HostExists(c + "/.VELTRIX.OPT"), visible = HostExists(c + "/VELTRIX.OPT");
    ASSERT_NE(hidden, visible);
    const std::string options = ReadHostFile(c + (hidden ? "/.VELTRIX.OPT" : "/VELTRIX.OPT"));
    ASSERT_TRUE(options == Options(0) || options == Options(1)) << options;
    if (HostExists(dir + "/VELTRIX.INI")) {
      const std::string progress = ReadHostFile(dir + "/VELTRIX.INI");
      ASSERT_TRUE(progress == Progress(1) || progress == Progress(2)) << progress;
    }
  }
  // What the killed writers left behind is cleared by the next write.
  WriteVersion(true);
  for (const std::string& d : {c, dir}) {
    DIR* listing = opendir(d.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* e = readdir(listing)) EXPECT_NE(std::string(e->d_name).rfind(".~", 0), 0u) << e->d_name;
    closedir(listing);
  }

  // The kills fell both before and after replacements were done.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);

  // Whatever a kill left behind, the next start reads the files as usual.
  ResetProgramState();
  dos::ResetFileLayer();
  LoadSettings();
  EXPECT_EQ(QuizOptions.quizDirectory, "C:\\QUIZ");
  EXPECT_EQ(QuizSession.quizName, "Q");
  EXPECT_EQ(QuizSession.quizMissing, 0);
}

}  // namespace

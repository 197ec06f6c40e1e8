// The terminal closed (SIGHUP) or the program told to end (SIGTERM): the
// quiz program leaves as through Exit, keeping the options and the progress,
// with exit code 128 + the signal's number.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/files/file_calls.h"
#include "platform/headless.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

class ExitOnSignal : public HeadlessTest {
 protected:
  std::string OptionsFile() const { return DriveRoot('C') + "/.VELTRIX.OPT"; }
};

std::string Repeat(const std::string& key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += key;
  return s;
}

TEST_F(ExitOnSignal, AnOptionChangedIsSavedAndTheCodeTellsTheSignal) {
  for (int sig : {SIGHUP, SIGTERM}) {
    ResetProgramState();
    machine.Install();
    std::remove(OptionsFile().c_str());
    machine.Type(Repeat(kDown, 7) + kEnter);  // main menu: Options
    machine.Type(kDown + kEnter);             // from OKAY round to Sound: off
    machine.Do([sig] { platform::EndOnSignal(sig); });  // the window closed
    EXPECT_EQ(RunQuizProgram(), 128 + sig) << "signal " << sig;
    EXPECT_EQ(ReadHostFile(OptionsFile()), "C:\\VELTRIX\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n")
        << "signal " << sig;
    EXPECT_FALSE(HostExists(DriveRoot('C') + "/VELTRIX.OPT")) << "left visible";
  }
}

TEST_F(ExitOnSignal, ThePlaceInTheGameIsSavedWithSaveOnExit) {
  MakeHostDirectory(DriveRoot('C') + "/QUIZ");
  WriteHostFile(DriveRoot('C') + "/QUIZ/GENERAL.VLX",
                "General\r\n3\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nQ3\r\nA3\r\n");
  WriteHostFile(DriveRoot('C') + "/QUIZ/VELTRIX.INI", "GENERAL\r\n0\r\n0\r\n1\r\n");
  WriteHostFile(OptionsFile(), "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
  machine.Type(kDown + kEnter);  // Play Quiz
  machine.Type("A1\r");
  machine.Type(" ");
  machine.Type("wrong\r");  // the second question answered, and then the window is closed
  machine.Do([] { platform::EndOnSignal(SIGHUP); });
  EXPECT_EQ(RunQuizProgram(), 129);
  EXPECT_EQ(ReadHostFile(DriveRoot('C') + "/QUIZ/VELTRIX.INI"), "GENERAL\r\n1\r\n1\r\n2\r\n");
  EXPECT_EQ(ReadHostFile(OptionsFile()), "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
}

// Closing the window, or being told to end, while a new quiz is typed: the
// pairs typed so far become the quiz, as Esc would have made it, and the
// progress file names it. Before the first whole pair nothing is written
// and the progress file names the quiz loaded before, at its place; the
// lines typed are in tempfile.tmp either way.
TEST_F(ExitOnSignal, ANewQuizKeepsThePairsTyped) {
  struct Case {
    std::vector<std::string> typed;  // after the name and the description
    int sig;
    const char* quiz;                // HALF.VLX afterwards; "" for none
    const char* progress;
    const char* scratch;             // tempfile.tmp afterwards; "" for none
  };
  const std::string general = "GENERAL\r\n1\r\n1\r\n2\r\n";
  const std::string half = "HALF\r\n0\r\n0\r\n0\r\n";
  const std::string pairs = "Q1\r\nA1\r\nQ2\r\nA2\r\n";
  const Case cases[] = {
      {{}, SIGHUP, "", general.c_str(), "Half done\r\n"},
      {{"Q1\r"}, SIGTERM, "", general.c_str(), "Half done\r\nQ1\r\n"},
      {{"Q1\r", "A1\r", " ", "Q2\r", "A2\r"}, SIGHUP, "Half done\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n",
       half.c_str(), "Half done\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n"},
      {{"Q1\r", "A1\r", " ", "Q2\r", "A2\r", "\r", "Q3\r"}, SIGTERM,
       "Half done\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n", half.c_str(),
       "Half done\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nQ3\r\n"},
  };
  const std::string quizDirectory = DriveRoot('C') + "/QUIZ";
  for (bool descriptionTyped : {false, true}) {
    for (const Case& c : cases) {
      if (!descriptionTyped && !c.typed.empty()) continue;
      SCOPED_TRACE(std::to_string(c.typed.size()) + " fields typed, signal " + std::to_string(c.sig) +
                   (descriptionTyped ? "" : ", while the description is typed"));
      ResetProgramState();
      machine.Install();
      std::filesystem::remove_all(quizDirectory);
      MakeHostDirectory(quizDirectory);
      WriteHostFile(quizDirectory + "/GENERAL.VLX", "General\r\n3\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nQ3\r\nA3\r\n");
      WriteHostFile(quizDirectory + "/VELTRIX.INI", general);
      WriteHostFile(OptionsFile(), "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
      machine.Type(Repeat(kDown, 5) + kEnter);  // Create New Quiz
      machine.Type("HALF\r");
      if (descriptionTyped) machine.Type("Half done\r");
      for (const std::string& field : c.typed) machine.Type(field);
      const int sig = c.sig;
      machine.Do([sig] { platform::EndOnSignal(sig); });
      EXPECT_EQ(RunQuizProgram(), 128 + c.sig);
      if (*c.quiz != 0) {
        EXPECT_EQ(ReadHostFile(quizDirectory + "/HALF.VLX"), c.quiz);
      } else {
        EXPECT_FALSE(HostExists(quizDirectory + "/HALF.VLX"));
      }
      EXPECT_EQ(ReadHostFile(quizDirectory + "/VELTRIX.INI"), descriptionTyped ? c.progress : general);
      if (descriptionTyped) {
        EXPECT_EQ(ReadHostFile(quizDirectory + "/TEMPFILE.TMP"), c.scratch);
      } else {
        EXPECT_FALSE(HostExists(quizDirectory + "/TEMPFILE.TMP"));
      }
      EXPECT_EQ(ReadHostFile(OptionsFile()), "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
    }
  }
}

// A line of a new quiz that could not be saved ends the screen with a box
// saying the quiz was not written: the window closed while that box is up
// leaves it so. The quiz that was to be overwritten keeps its pairs, and
// the progress file still names the quiz loaded before.
TEST_F(ExitOnSignal, ANewQuizGivenUpStaysUnwritten) {
  const std::string quizDirectory = DriveRoot('C') + "/QUIZ";
  const std::string general = "General\r\n3\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nQ3\r\nA3\r\n";
  const std::string progress = "GENERAL\r\n1\r\n1\r\n2\r\n";
  MakeHostDirectory(quizDirectory);
  WriteHostFile(quizDirectory + "/GENERAL.VLX", general);
  WriteHostFile(quizDirectory + "/VELTRIX.INI", progress);
  WriteHostFile(OptionsFile(), "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
  machine.Type(Repeat(kDown, 5) + kEnter);  // Create New Quiz
  machine.Type("GENERAL\r");
  machine.Type("y");  // overwrite it
  machine.Type("Replaced\r");
  for (const char* field : {"N1\r", "M1\r", " "}) machine.Type(field);
  // The disk is full when the second question is typed.
  machine.Do([] { filecalls::Arm({filecalls::Call::kWrite, 1, ENOSPC}); });
  machine.Type("N2\r");
  std::string box;
  machine.Do([&box] {
    box = platform::Text(24, 13, 33);
    filecalls::Disarm();
    platform::EndOnSignal(SIGHUP);  // the window closed while the box is up
  });
  EXPECT_EQ(RunQuizProgram(), 128 + SIGHUP);
  filecalls::Disarm();
  EXPECT_EQ(box, "New Quizfile Could Not Be Written");
  EXPECT_EQ(ReadHostFile(quizDirectory + "/GENERAL.VLX"), general);
  EXPECT_EQ(ReadHostFile(quizDirectory + "/TEMPFILE.TMP"), "Replaced\r\nN1\r\nM1\r\n");
  EXPECT_EQ(ReadHostFile(quizDirectory + "/VELTRIX.INI"), progress);
}

TEST_F(ExitOnSignal, PairsAddedBeforeTheEndAreCountedIn) {
  // Each pair is in the file as soon as it is typed; the count that Esc
  // would have written is written on the way out too. A question still
  // being typed is not a pair.
  struct Case {
    const char* afterLastPair;  // typed after the second new pair
    int sig;
  };
  const Case cases[] = {{"", SIGHUP}, {" NQ5", SIGTERM}};
  for (const Case& c : cases) {
    ResetProgramState();
    machine.Install();
    MakeHostDirectory(DriveRoot('C') + "/QUIZ");
    const std::string quiz = DriveRoot('C') + "/QUIZ/GENERAL.VLX";
    WriteHostFile(quiz, "General\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
    WriteHostFile(DriveRoot('C') + "/QUIZ/VELTRIX.INI", "GENERAL\r\n0\r\n0\r\n1\r\n");
    WriteHostFile(OptionsFile(), "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
    machine.Type(Repeat(kDown, 3) + kEnter);  // Edit Quiz
    machine.Type(kEnter);                     // Add Questions
    for (const char* field : {"NQ3\r", "NA3\r", " ", "NQ4\r", "NA4\r"}) machine.Type(field);
    machine.Type(c.afterLastPair);
    const int sig = c.sig;
    machine.Do([sig] { platform::EndOnSignal(sig); });
    EXPECT_EQ(RunQuizProgram(), 128 + c.sig) << c.sig;
    EXPECT_EQ(ReadHostFile(quiz), "General\r\n4\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nNQ3\r\nNA3\r\nNQ4\r\nNA4\r\n")
        << "signal " << c.sig << " after \"" << c.afterLastPair << "\"";
  }
}

}  // namespace

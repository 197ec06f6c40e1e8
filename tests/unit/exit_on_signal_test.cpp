// The terminal closed (SIGHUP) or the program told to end (SIGTERM): the
// quiz program leaves as through Exit, keeping the options and the progress,
// with exit code 128 + the signal's number.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/backends.h"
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

TEST_F(ExitOnSignal, AQuizBeingCreatedReplacesNothing) {
  // Closing the window half-way through a new quiz leaves no half-written
  // quiz file behind; the options are still saved.
  MakeHostDirectory(DriveRoot('C') + "/QUIZ");
  WriteHostFile(OptionsFile(), "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  machine.Type(Repeat(kDown, 5) + kEnter);  // Create New Quiz
  machine.Type("HALF\r");
  machine.Type("Half done\r");
  machine.Type("Q1\r");
  machine.Do([] { platform::EndOnSignal(SIGTERM); });
  EXPECT_EQ(RunQuizProgram(), 143);
  EXPECT_FALSE(HostExists(DriveRoot('C') + "/QUIZ/HALF.VLX"));
  EXPECT_EQ(ReadHostFile(OptionsFile()), "C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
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

// The options screen: its labels, the flips, where the bar starts, and the
// quiz directory dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/golden.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::Text;
using namespace testing_support;

namespace {

// The options menu stands at column 29, item i on row 11 + i; the bar is
// white on light grey, the other items white on red.
int BarItem() {
  int found = 0;
  for (int i = 1; i <= 8; ++i)
    if (BackgroundAt(29, 11 + i) == 7) found = found ? -1 : i;
  return found;
}

std::string Keys(const std::string& key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += key;
  return s;
}

struct FlagCase {
  int item;
  std::uint8_t QuizOptionsRecord::*field;
  std::string onLabel, offLabel;
};
const FlagCase kFlags[] = {
    {1, &QuizOptionsRecord::soundOn, "Sound ON ", "Sound OFF"},
    {2, &QuizOptionsRecord::randomOn, "Random ON ", "Random OFF"},
    {3, &QuizOptionsRecord::capitalsOn, "Capitals ON ", "Capitals OFF"},
    {4, &QuizOptionsRecord::showAnswers, "Show Answers      ", "Don't Show Answers"},
    {5, &QuizOptionsRecord::percentageGame, "Game Type: Percentage", "Game Type: Retry     "},
    {7, &QuizOptionsRecord::saveOnExit, "Save On Exit: YES", "Save On Exit: NO "},
};

class Options : public HeadlessTest {
 protected:
  // The options screen as entered from the main menu, which leaves 8.
  bool Enter(std::initializer_list<std::string> typing) {
    menuChoice = 8;
    for (const auto& t : typing) machine.Type(t);
    return RunUntilKeysRunOut([] { EditOptions(); });
  }
};

TEST_F(Options, ScreenAsTheUserSeesIt) {
  EXPECT_TRUE(Enter({}));
  ExpectGolden(Dump(), "options_screen.txt");
}

TEST_F(Options, FromTheMainMenuTheBarStartsOnOkayAndEnterLeaves) {
  machine.Type(Keys(kDown, 7) + kEnter);  // main menu: Options
  machine.Type(kEnter);                   // options: OKAY
  EXPECT_TRUE(RunUntilKeysRunOut([] { RunQuizProgram(); }));
  EXPECT_EQ(menuChoice, 1) << "back on the main menu, bar on Load Quiz";
  EXPECT_EQ(Text(30, 9, 9), "Load Quiz");
  const QuizOptionsRecord defaults;
  EXPECT_EQ(QuizOptions.soundOn, defaults.soundOn);
  EXPECT_EQ(QuizOptions.saveOnExit, defaults.saveOnExit);

  ResetProgramState();
  machine.Install();
  machine.Type(Keys(kDown, 7) + kEnter);
  EXPECT_TRUE(RunUntilKeysRunOut([] { RunQuizProgram(); }));
  EXPECT_EQ(BarItem(), 8);
  EXPECT_EQ(Text(29, 19, 4), "OKAY");
}

TEST_F(Options, EachLabelMatchesItsFlag) {
  for (int value : {1, 0}) {
    for (const auto& f : kFlags) QuizOptions.*f.field = static_cast<std::uint8_t>(value);
    Enter({});
    for (const auto& f : kFlags) {
      const std::string& label = value ? f.onLabel : f.offLabel;
      EXPECT_EQ(Text(29, 11 + f.item, static_cast<int>(label.size()) + 1), label + " ")
          << "item " << f.item << " at " << value;
    }
    EXPECT_EQ(Text(29, 17, 19), "Quizfile Directory ");
    EXPECT_EQ(Text(29, 19, 5), "OKAY ");
  }
}

TEST_F(Options, ChoosingAFlagFlipsItAndRelabelsUnderTheBar) {
  for (const auto& f : kFlags) {
    ResetProgramState();
    machine.Install();
    const std::uint8_t before = QuizOptions.*f.field;
    const std::string& first = before ? f.offLabel : f.onLabel;
    const std::string& second = before ? f.onLabel : f.offLabel;
    // From OKAY, Down wraps to item 1.
    Enter({Keys(kDown, f.item) + kEnter});
    EXPECT_EQ(QuizOptions.*f.field, 1 - before) << "item " << f.item;
    EXPECT_EQ(Text(29, 11 + f.item, static_cast<int>(first.size())), first);
    EXPECT_EQ(BarItem(), f.item);
    EXPECT_EQ(BackgroundAt(29 + static_cast<int>(first.size()) - 1, 11 + f.item), 7)
        << "the bar covers the whole new label";

    machine.Type(kEnter);  // and back
    RunUntilKeysRunOut([] { EditOptions(); });
    EXPECT_EQ(QuizOptions.*f.field, before);
    EXPECT_EQ(Text(29, 11 + f.item, static_cast<int>(second.size())), second);
  }
}

TEST_F(Options, RetryFlipsToPercentage) {
  QuizOptions.percentageGame = 0;
  Enter({Keys(kDown, 5) + kEnter});
  EXPECT_EQ(QuizOptions.percentageGame, 1);
  EXPECT_EQ(Text(29, 16, 21), "Game Type: Percentage");
}

TEST_F(Options, OnlyEnterChoosesAndOkayLeavesWithTheBarWhereItWas) {
  Enter({"\x1b y\x08" + kLeft + kEnter});
  EXPECT_EQ(menuChoice, 8);
  EXPECT_EQ(machine.PendingKeys(), 0u) << "OKAY returned";
  const QuizOptionsRecord defaults;
  EXPECT_EQ(QuizOptions.soundOn, defaults.soundOn);
  EXPECT_EQ(QuizOptions.randomOn, defaults.randomOn);
}

// A hand-edited options file can leave any byte in a flag. Only 1 counts as
// on, in play as here: such a flag shows its off label and turns on.
TEST_F(Options, AFlagOtherThanZeroOrOneShowsOffAndFlipsOn) {
  for (int odd : {2, 255}) {
    for (const auto& f : kFlags) {
      ResetProgramState();
      machine.Install();
      QuizOptions.*f.field = static_cast<std::uint8_t>(odd);
      Enter({});
      EXPECT_EQ(Text(29, 11 + f.item, static_cast<int>(f.offLabel.size())), f.offLabel);
      machine.Type(Keys(kDown, f.item) + kEnter);
      RunUntilKeysRunOut([] { EditOptions(); });
      EXPECT_EQ(QuizOptions.*f.field, 1) << "item " << f.item << " from " << odd;
      EXPECT_EQ(Text(29, 11 + f.item, static_cast<int>(f.onLabel.size())), f.onLabel);
    }
  }
}

}  // namespace

// ------------------------------------------------- the directory dialog --
namespace {

namespace fs = std::filesystem;

// Drive C is the test's own temporary folder (file_sandbox.h), with a drive
// D beside it, so the dialog's changes of directory are real but touch
// nothing outside the test.
class DirectoryDialog : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    root = SandboxRoot();
    AddDrive('D');
  }

  // Runs the dialog on a blank screen (the options screen is drawn again
  // after each dialog), with one burst of typing per user action.
  bool Dialog(std::initializer_list<std::string> typing) {
    console::Reset();
    for (const auto& t : typing) machine.Type(t);
    return RunUntilKeysRunOut([] { ChangeQuizDirectory(); });
  }
  // Backspace, then the line typed.
  bool Retype(const std::string& line, std::initializer_list<std::string> more = {}) {
    console::Reset();
    machine.Type("\b");
    machine.Type(line + "\r");
    for (const auto& t : more) machine.Type(t);
    return RunUntilKeysRunOut([] { ChangeQuizDirectory(); });
  }
  std::string Directory() const { return std::string(QuizOptions.quizDirectory.view()); }
  bool NoMessageBox() const { return Text(18, 10, 1) != "┌"; }

  fs::path root;
};

TEST_F(DirectoryDialog, DrawnOverTheOptionsScreen) {
  QuizOptions.quizDirectory = "C:\\VELTRIX";
  menuChoice = 6;
  machine.Type(kEnter);
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditOptions(); }));
  ExpectGolden(Dump(), "options_directory_dialog.txt");
}

TEST_F(DirectoryDialog, EnterOrEscOnAnExistingDirectoryMakesItCurrent) {
  fs::create_directories(root / "C" / "QUIZ");
  for (const std::string& key : {kEnter, kEsc, std::string("xq") + kEnter}) {
    QuizOptions.quizDirectory = "c:\\quiz";
    EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
    EXPECT_FALSE(Dialog({key}));
    EXPECT_EQ(Directory(), "c:\\quiz");
    EXPECT_TRUE(NoMessageBox());
    EXPECT_EQ(Text(30, 15, 8), "c:\\quiz ");
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\QUIZ");
    EXPECT_EQ(machine.PendingKeys(), 0u);
  }
}

TEST_F(DirectoryDialog, AMissingDirectoryIsCreatedOnYes) {
  for (const char* yes : {"y", "Y"}) {
    fs::remove_all(root / "C" / "NEWQUIZ");
    EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
    EXPECT_FALSE(Retype("c:\\newquiz", {yes}));
    EXPECT_EQ(Text(18, 10, 1), "┌");
    EXPECT_EQ(Text(25, 11, 29), "This directory does not exist");
    EXPECT_EQ(Text(29, 13, 22), "Create Directory (y/n)");
    EXPECT_EQ(platform::ForegroundAt(29, 13), 14);
    EXPECT_EQ(BackgroundAt(29, 13), 2);
    EXPECT_EQ(Directory(), "c:\\newquiz");
    EXPECT_TRUE(fs::is_directory(root / "C" / "NEWQUIZ")) << "made in upper case";
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\") << "making it does not change to it";
    EXPECT_EQ(lastKey, 'Y');
  }
}

TEST_F(DirectoryDialog, AnyOtherAnswerSetsTheDefault) {
  for (const std::string& no : {std::string("n"), kEsc, kEnter, kDown}) {
    QuizOptions.quizDirectory = "C:\\ELSEWHERE";
    EXPECT_FALSE(Dialog({kEnter, no}));
    EXPECT_EQ(Directory(), "C:\\VELTRIX");
    EXPECT_FALSE(fs::exists(root / "C" / "ELSEWHERE"));
    EXPECT_FALSE(fs::exists(root / "C" / "VELTRIX")) << "the default is not created";
  }
}

TEST_F(DirectoryDialog, AFileInTheWayIsNotReplaced) {
  { std::ofstream(root / "C" / "NOTES.TXT") << "keep me\r\n"; }
  EXPECT_FALSE(Retype("C:\\notes.txt", {"y", kEsc}));
  EXPECT_EQ(Text(18, 10, 1), "┌");
  EXPECT_EQ(Text(24, 11, 30), "Directory could not be created");
  EXPECT_EQ(Text(32, 13, 26), "File exists with that name");
  EXPECT_EQ(Directory(), "C:\\VELTRIX");
  EXPECT_TRUE(fs::is_regular_file(root / "C" / "NOTES.TXT"));
}

TEST_F(DirectoryDialog, AMissingParentIsAnUnknownError) {
  for (const char* path : {"C:\\NO\\SUCH", "E:\\QUIZ", "E:"}) {
    EXPECT_FALSE(Retype(path, {"y", "k"})) << path;
    EXPECT_EQ(Text(24, 11, 30), "Directory could not be created") << path;
    EXPECT_EQ(Text(32, 13, 13), "Unknown Error") << path;
    EXPECT_EQ(Directory(), "C:\\VELTRIX") << path;
    EXPECT_EQ(lastKey, 'k');
  }
  EXPECT_FALSE(fs::exists(root / "C" / "NO"));
}

TEST_F(DirectoryDialog, AnEmptyLineTestsTheDefault) {
  QuizOptions.quizDirectory = "D:\\QUIZ";
  EXPECT_TRUE(Retype(""));
  EXPECT_EQ(Directory(), "C:\\VELTRIX");
  EXPECT_EQ(Text(29, 13, 22), "Create Directory (y/n)") << "C:\\VELTRIX does not exist yet";

  fs::create_directories(root / "C" / "VELTRIX");
  EXPECT_FALSE(Retype(""));
  EXPECT_EQ(Directory(), "C:\\VELTRIX");
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\VELTRIX");
}

TEST_F(DirectoryDialog, DrivesAndHostPaths) {
  fs::create_directories(root / "quizzes");
  // A drive alone passes once it is selected.
  EXPECT_FALSE(Retype("D:"));
  EXPECT_EQ(Directory(), "D:");
  EXPECT_EQ(dos::CurrentDirectory().substr(0, 2), "D:");
  // A failed test leaves the drive it selected.
  EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
  EXPECT_FALSE(Retype("D:\\MISSING", {"n"}));
  EXPECT_EQ(dos::CurrentDirectory().substr(0, 2), "D:");
  // A host path is a path like any other.
  const std::string host = (root / "quizzes").string();
  EXPECT_FALSE(Retype(host));
  EXPECT_EQ(Directory(), host);
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(fs::path(dos::CurrentDirectory()), root / "quizzes");
}

// A path from the root means drive C at start, not the host's "/".
TEST_F(DirectoryDialog, AtStartARootPathIsOnDriveC) {
  dos::ResetFileLayer();
  EXPECT_FALSE(Retype("\\QUIZ", {"y"}));
  EXPECT_EQ(Directory(), "\\QUIZ");
  EXPECT_TRUE(fs::is_directory(root / "C" / "QUIZ"));
  EXPECT_FALSE(Retype("\\QUIZ"));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\QUIZ");
}

TEST_F(DirectoryDialog, ARelativePathIsTakenFromTheDirectoryItMadeCurrent) {
  fs::create_directories(root / "C" / "SETS");
  EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
  EXPECT_FALSE(Retype("sets"));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\SETS");
  // The same path again now means C:\SETS\SETS.
  EXPECT_FALSE(Dialog({kEnter, "y"}));
  EXPECT_EQ(Directory(), "sets");
  EXPECT_TRUE(fs::is_directory(root / "C" / "SETS" / "SETS"));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\SETS");
}

TEST_F(DirectoryDialog, ALongEntryRunsOnPastTheBox) {
  const std::string path = "C:\\" + std::string(60, 'A');
  EXPECT_TRUE(Retype(path));
  EXPECT_EQ(Directory(), path);
  // The line ran from column 30 and wrapped at the screen's edge; the
  // creation box and its shadow now cover its middle.
  EXPECT_EQ(Text(63, 15, 18), std::string(18, 'A'));
  EXPECT_EQ(Text(1, 16, 13), std::string(12, 'A') + " ");
}

TEST_F(DirectoryDialog, TheOptionsScreenIsDrawnAgainAfterTheDialog) {
  { std::ofstream(root / "C" / "NOTES.TXT") << "x\r\n"; }
  QuizOptions.quizDirectory = "C:\\NOTES.TXT";
  menuChoice = 8;
  machine.Type(kUp + kUp + kEnter);  // Quizfile Directory
  machine.Type(kEnter);              // keep it; it is tested
  machine.Type("y");                 // create it
  machine.Type(kEnter);              // acknowledge the message
  EXPECT_TRUE(RunUntilKeysRunOut([] { EditOptions(); }));
  EXPECT_EQ(Directory(), "C:\\VELTRIX");
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(Text(29, 17, 18), "Quizfile Directory");
  EXPECT_EQ(BarItem(), 6);
}

}  // namespace

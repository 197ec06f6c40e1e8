// The installer: its screens, what lands on the drives, and how each
// failure ends the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "install/installer.h"
#include "platform/program_directory.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_calls.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/golden.h"
#include "tests/unit/test_support.h"

using platform::RowText;
using platform::Text;
using namespace testing_support;

namespace {

// SetUp puts the name of a quiz on the first line of its file, so a copy that lands under the
// wrong name fails the content check.
const char* const kQuizzes[] = {"BFREN03.VLX", "FRENCH02.VLX", "PHYSICS1.VLX", "GENERAL.VLX"};
// The first line is the directory as the installer holds it, in lower case for the default
// although the prompt shows C:\VELTRIX. A typed name keeps its own spelling, so tests that type
// one spell out their own text.
const std::string kInstalledOptions = "c:\\veltrix\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n";

// Takes a string and not a char because a box-drawing character is several bytes long in UTF-8. A
// count of zero or less gives an empty string.
std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Leading spaces stay, so an indented line such as "  GENERAL.VLX (error 2)" is compared with its
// indent. A blank row comes back as an empty string.
std::string Trimmed(int row) {
  std::string s = RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// stat follows symbolic links, so a link to a runnable file passes too. A test that must tell a
// link from a file uses lstat itself. A missing path gives false.
bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// Builds a small distribution for each test and runs the installer against it with typed keys. Run
// is for runs that must finish, RunUntilIdle for those that must stop at a screen to be examined.
class Installer : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    driveC = DriveRoot('C');
    dist = SandboxRoot() + "/dist";
    MakeHostDirectory(dist);
    WriteHostFile(dist + "/veltrix", "#!/bin/sh\n");
    // The run bit is set here so that ExpectInstalledIn can check that copying preserves it.
    chmod((dist + "/veltrix").c_str(), 0755);
    for (const char* q : kQuizzes) WriteHostFile(dist + "/" + q, std::string(q) + "\r\n0\r\n");
    // Both settings outlive a test, and FindDistribution fills them. Run replaces just the first,
    // so a quiz folder left by an earlier test would carry over without this.
    distributionDirectory.clear();
    sampleQuizDirectory.clear();
  }

  // The installer's own folder holds the distribution; it is started from
  // drive C's root.
  int Run(std::initializer_list<std::string> typing) {
    // Taken from dist at every run, so a test can move the distribution between two runs and point
    // dist at the new place.
    distributionDirectory = dist;
    for (const auto& t : typing) machine.Type(t);
    // Stays -1 if the installer stops for a key instead of returning, so a test that expects 0
    // fails as well.
    int code = -1;
    EXPECT_FALSE(RunUntilKeysRunOut([&] { code = RunInstaller(); })) << "waiting for keys";
    return code;
  }
  // The counterpart of Run: true means that the installer used up the typed keys and was waiting
  // for another. The screen then shows what the user would be looking at, and there is no exit
  // code to return.
  bool RunUntilIdle(std::initializer_list<std::string> typing) {
    distributionDirectory = dist;
    for (const auto& t : typing) machine.Type(t);
    return RunUntilKeysRunOut([] { RunInstaller(); });
  }

  // Covers the program and the quizzes. The options file and the current directory differ between
  // tests, which check them on their own.
  void ExpectInstalledIn(const std::string& hostDirectory) {
    EXPECT_TRUE(IsExecutable(hostDirectory + "/veltrix")) << "the program keeps its run bit";
    EXPECT_EQ(ReadHostFile(hostDirectory + "/veltrix"), "#!/bin/sh\n");
    for (const char* q : kQuizzes)
      EXPECT_EQ(ReadHostFile(hostDirectory + "/" + q), std::string(q) + "\r\n0\r\n") << q;
  }

  std::string driveC;
  std::string dist;
};

TEST_F(Installer, NoticeComesFirst) {
  EXPECT_TRUE(RunUntilIdle({}));
  EXPECT_EQ(Trimmed(1),
            "If an error occurs and this installation doesn't work then please e-mail");
  // Text takes column, row and length, counted from 1. ForegroundAt and BackgroundAt take column
  // and row in the same order.
  EXPECT_EQ(Text(1, 2, 6), "me at ");
  EXPECT_NE(RowText(2).find('@'), std::string::npos) << "the support address follows";
  EXPECT_EQ(Trimmed(3), "");
  EXPECT_EQ(Trimmed(4), "Press any key to continue");
  // One run of colour over columns 1 to 80, foreground 7 on background 0.
  EXPECT_EQ(platform::ColourRuns(1), "1-80:7/0");
  EXPECT_EQ(platform::ForegroundAt(1, 4), 14);
  EXPECT_EQ(platform::BackgroundAt(1, 4), 0);
}

TEST_F(Installer, DirectoryPromptAsTheUserSeesIt) {
  // The space answers the notice, which waits for any key. The other tests begin their typing with
  // it for the same reason.
  EXPECT_TRUE(RunUntilIdle({" "}));
  ExpectGolden(Dump(), "installer_prompt.txt");
  EXPECT_EQ(Text(32, 11, 17), "Install Directory");
  EXPECT_EQ(Text(17, 15, 10), "C:\\VELTRIX");
  EXPECT_EQ(platform::ForegroundAt(17, 15), 14);
  EXPECT_EQ(platform::BackgroundAt(17, 15), 4);
  EXPECT_EQ(platform::ColourRuns(5), "1-80:4/7") << "medium shade in red on light grey";
}

TEST_F(Installer, FirstOtherKeyOnlyStartsTheTyping) {
  // The lone D is used up in wiping the default and is not entered, so the field shows D:\QU and
  // not DD:\QU. The 5 letters and 11 spaces fill the 16 columns compared, more than the 10 of the
  // old default.
  EXPECT_TRUE(RunUntilIdle({" ", "D", "D:\\QU"}));
  EXPECT_EQ(Text(17, 15, 16), "D:\\QU" + std::string(11, ' ')) << "the default is wiped";
  EXPECT_EQ(platform::ForegroundAt(17, 15), 14);
  EXPECT_EQ(platform::BackgroundAt(17, 15), 4);
}

TEST_F(Installer, EmptyLineIsRefusedLikeAFile) {
  // The x wipes the default and is itself dropped, so Enter hands in an empty line. Without it
  // Enter would accept the default.
  EXPECT_TRUE(RunUntilIdle({" ", "x", "\r"}));
  // One corner, 49 dashes and one corner make 51 columns, 15 to 65. The two solid blocks checked
  // below start at column 66, right beside the box.
  EXPECT_EQ(Text(15, 6, 51), "┌" + Repeat("─", 49) + "┐");
  EXPECT_EQ(Text(23, 7, 34), "Sorry a file exists with that name");
  EXPECT_EQ(platform::ForegroundAt(15, 7), 12);
  EXPECT_EQ(platform::BackgroundAt(15, 7), 5);
  EXPECT_EQ(Text(66, 7, 2), "██");

  // A key brings the prompt back with the default; Enter then takes it.
  machine.Install();
  EXPECT_EQ(Run({" ", "x", "\r", "k", kEnter}), 0);
  EXPECT_EQ(installDirectory, "c:\\veltrix");
}

TEST_F(Installer, DefaultInstall) {
  EXPECT_EQ(Run({" ", kEnter}), 0);
  EXPECT_EQ(installDirectory, "c:\\veltrix");
  ExpectInstalledIn(driveC + "/VELTRIX");
  // On the host a hidden DOS file bears a leading dot, so VELTRIX.OPT is looked for as
  // .VELTRIX.OPT.
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), kInstalledOptions);
  EXPECT_FALSE(HostExists(driveC + "/VELTRIX.OPT")) << "the options file is hidden";
  EXPECT_EQ(Trimmed(1), "DONE");
  EXPECT_EQ(platform::ColourRuns(1), "1-80:7/0");
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\VELTRIX");
}

// The files come from the installer's own folder wherever it is started:
// from a directory holding other files of the same names, and from a long
// host path whose names are no DOS names.
TEST_F(Installer, TheDistributionComesFromTheInstallersOwnFolder) {
  const std::string elsewhere = driveC + "/OTHER";
  MakeHostDirectory(elsewhere);
  for (const char* q : kQuizzes) WriteHostFile(elsewhere + "/" + q, "not the distribution");
  // An assertion that stops the test: from the root the decoy files would not be in the current
  // directory, and the run would prove nothing about them.
  ASSERT_EQ(dos::ChangeDirectory("C:\\OTHER"), dos::kOk);
  EXPECT_EQ(Run({" ", kEnter}), 0);
  ExpectInstalledIn(driveC + "/VELTRIX");

  const std::string longFolder = SandboxRoot() + "/Veltrix Distribution.unpacked";
  // Moved and not copied, so the old path is gone and a run that still used it would find no
  // files.
  ASSERT_EQ(rename(dist.c_str(), longFolder.c_str()), 0);
  dist = longFolder;
  machine.Install();
  // The first run created C:\VELTRIX, so this one asks whether to continue and needs the y.
  EXPECT_EQ(Run({" ", kEnter, "y"}), 0);
  ExpectInstalledIn(driveC + "/VELTRIX");
}

TEST_F(Installer, ItsOwnFolderIsWhereItsExecutableIs) {
  // The test program stands one level above the distribution folder.
  char expected[PATH_MAX];
  // realpath resolves the ".." and any links, which gives the plain absolute path that the
  // comparison needs.
  ASSERT_NE(realpath(VELTRIX_DIST_DIR "/..", expected), nullptr);
  EXPECT_EQ(platform::ProgramDirectory(), expected);
}

TEST_F(Installer, DriveDTakesTheTypedName) {
  const std::string driveD = AddDrive('D');
  EXPECT_EQ(Run({" ", "D", "D:\\QUIZ\r"}), 0);
  ExpectInstalledIn(driveD + "/QUIZ");
  // The options file stays on drive C even when the program goes to D, and holds the directory as
  // typed.
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), "D:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
  EXPECT_FALSE(HostExists(driveC + "/VELTRIX"));
}

TEST_F(Installer, AgainOverAnExistingInstallation) {
  MakeHostDirectory(driveC + "/VELTRIX");
  WriteHostFile(driveC + "/VELTRIX/GENERAL.VLX", "old\r\n");
  // Each flag is the opposite of what the installer writes and the directory differs too, so any
  // line left over from the old file shows up in the comparison.
  WriteHostFile(driveC + "/.VELTRIX.OPT", "c:\\elsewhere\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");

  EXPECT_TRUE(RunUntilIdle({" ", kEnter}));
  EXPECT_EQ(Text(19, 7, 42), "Directory Already exists - Continue (Y/N)?");
  EXPECT_EQ(platform::ForegroundAt(15, 7), 9);
  EXPECT_EQ(platform::BackgroundAt(15, 7), 2);

  // n: the prompt again, the box gone and the default offered.
  machine.Install();
  EXPECT_TRUE(RunUntilIdle({" ", kEnter, "n"}));
  // These columns lie inside the box, which spans 15 to 65, so the shade here shows that the
  // background was restored.
  EXPECT_EQ(Text(17, 7, 10), "▒▒▒▒▒▒▒▒▒▒");
  EXPECT_EQ(Text(17, 15, 10), "C:\\VELTRIX");
  EXPECT_EQ(ReadHostFile(driveC + "/VELTRIX/GENERAL.VLX"), "old\r\n") << "nothing copied yet";

  machine.Install();
  // After n, Enter accepts the default again and the same question returns. Y in upper case counts
  // as yes, as y does in other tests.
  EXPECT_EQ(Run({" ", kEnter, "n", kEnter, "Y"}), 0);
  ExpectInstalledIn(driveC + "/VELTRIX");
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), kInstalledOptions);
  EXPECT_FALSE(HostExists(driveC + "/VELTRIX.OPT"));
}

TEST_F(Installer, AnExistingFileIsNoDirectory) {
  WriteHostFile(driveC + "/NOTES.TXT", "mine\r\n");
  EXPECT_TRUE(RunUntilIdle({" ", "x", "c:\\notes.txt\r"}));
  EXPECT_EQ(Text(23, 7, 34), "Sorry a file exists with that name");
  // This calls RunInstaller afresh, so k answers the opening notice and not the refusal box of the
  // run before. Enter then takes the default.
  EXPECT_EQ(Run({"k", kEnter}), 0);
  EXPECT_EQ(ReadHostFile(driveC + "/NOTES.TXT"), "mine\r\n");
}

TEST_F(Installer, MissingParentEndsWithPathNotFound) {
  EXPECT_EQ(Run({" ", "x", "c:\\nothere\\sub\r", "y"}), 3);
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"),
            "c:\\nothere\\sub\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n")
      << "the options file is written before the change of directory";
  EXPECT_NE(Trimmed(1).find("error 3"), std::string::npos) << Trimmed(1);
  EXPECT_FALSE(HostExists(driveC + "/NOTHERE"));
}

TEST_F(Installer, AnyOtherKeyThanYRefusesTheDirectory) {
  MakeHostDirectory(driveC + "/VELTRIX");
  // Enter accepts the default at the prompt but is no yes to the question: the prompt returns and
  // no options file has been written.
  EXPECT_TRUE(RunUntilIdle({" ", kEnter, "\r"}));
  EXPECT_EQ(Text(17, 15, 10), "C:\\VELTRIX");
  EXPECT_FALSE(HostExists(driveC + "/.VELTRIX.OPT"));
}

TEST_F(Installer, AFileThatCannotBeCopiedIsNamed) {
  std::remove((dist + "/GENERAL.VLX").c_str());
  const int code = Run({" ", kEnter});
  // A failed copy does not stop the run, but its error becomes the exit code, and the list of
  // failures takes the place of DONE.
  EXPECT_EQ(code, dos::kFileNotFound);
  EXPECT_EQ(Trimmed(1), "These files could not be copied to c:\\veltrix");
  EXPECT_EQ(Trimmed(2), "  GENERAL.VLX (error 2)");
  EXPECT_EQ(Trimmed(3), "The installation is not complete.");
  for (int r = 1; r <= 25; ++r) EXPECT_NE(Trimmed(r), "DONE");
  // Everything else still happened, in its order.
  EXPECT_TRUE(IsExecutable(driveC + "/VELTRIX/veltrix"));
  EXPECT_TRUE(HostExists(driveC + "/VELTRIX/PHYSICS1.VLX"));
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), kInstalledOptions);
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\VELTRIX");
}

// The options file written, but the rename that hides it refused: the run
// ends with that error instead of DONE. The hiding is the last rename of a
// run, counted in a first run.
TEST_F(Installer, AnOptionsFileThatCannotBeHiddenEndsTheRun) {
  // The destructor disarms the fault on every way out, including an ASSERT that returns early, so
  // it cannot reach a later test.
  struct Disarm {
    ~Disarm() { filecalls::Disarm(); }
  } disarm;
  // The fault is set on the millionth link call, which a run does not reach, while the renames are
  // being counted.
  filecalls::Arm({filecalls::Call::kLink, 1000000, EIO});  // only counts
  ASSERT_EQ(Run({" ", kEnter}), 0);
  const long renames = filecalls::CallsMade(filecalls::Call::kRename);
  // A leftover directory would bring up the continue question, for which the second run has no key
  // typed. Both removals put the drive back as the first run found it.
  ASSERT_TRUE(std::filesystem::remove_all(driveC + "/VELTRIX") > 0);
  ASSERT_TRUE(std::filesystem::remove(driveC + "/.VELTRIX.OPT"));
  // The second run must make the same renames as the first for the count to hold. The first also
  // left the current directory in C:\VELTRIX, which has just been deleted.
  ResetProgramState();
  dos::ResetFileLayer();
  machine.Install();
  // If the first run made 5 renames, the 5th of this run fails, and that is the one that hides the
  // options file.
  filecalls::Arm({filecalls::Call::kRename, renames, EACCES});
  const int code = Run({" ", kEnter});
  // Shows that the run met the armed fault and did not end for some other reason.
  EXPECT_TRUE(filecalls::FaultHit());
  EXPECT_EQ(code, dos::kAccessDenied);
  EXPECT_EQ(Trimmed(1),
            "Installation stopped: C:\\VELTRIX.OPT was written but could not be hidden,");
  EXPECT_EQ(Trimmed(2), "input/output error 5");
  EXPECT_EQ(ReadHostFile(driveC + "/VELTRIX.OPT"), kInstalledOptions);
}

TEST_F(Installer, OptionsFileThatCannotBeWrittenEndsTheRun) {
  MakeHostDirectory(driveC + "/VELTRIX.OPT");  // a directory in its place
  const int code = Run({" ", kEnter});
  EXPECT_NE(code, 0);
  // The exact error is left open, but the message must give the same number as the exit code.
  EXPECT_EQ(Trimmed(1), "Installation stopped: input/output error " + std::to_string(code));
  EXPECT_NE(dos::CurrentDirectory(), "C:\\VELTRIX") << "the run ended before the change";
}

}  // namespace

// Where the files come from, by the directory of the installer's executable.
TEST_F(Installer, DistributionFollowsTheExecutable) {
  const std::string prefix = SandboxRoot() + "/usr";
  MakeHostDirectory(prefix);
  MakeHostDirectory(prefix + "/bin");
  MakeHostDirectory(prefix + "/share");
  MakeHostDirectory(prefix + "/share/veltrix");
  const std::string lonely = SandboxRoot() + "/opt";
  MakeHostDirectory(lonely);
  MakeHostDirectory(lonely + "/bin");  // a bin with no share/veltrix beside it
  struct Case {
    std::string executableDirectory, program, quizzes;
  } cases[] = {
      {dist, dist, ""},
      {prefix + "/bin", prefix + "/bin", prefix + "/share/veltrix"},
      {lonely + "/bin", lonely + "/bin", ""},
      {SandboxRoot() + "/bin-not", SandboxRoot() + "/bin-not", ""},
      {"", "", ""},
  };
  // The settings are not cleared between cases, so the order matters: the cases after PREFIX/bin
  // also show that a quiz folder found earlier is reset to empty.
  for (const Case& c : cases) {
    FindDistribution(c.executableDirectory);
    EXPECT_EQ(distributionDirectory, c.program) << c.executableDirectory;
    EXPECT_EQ(sampleQuizDirectory, c.quizzes) << c.executableDirectory;
  }
}

// An installed tree: the program beside the installer in PREFIX/bin, the
// quizzes in PREFIX/share/veltrix, and the installer started elsewhere.
TEST_F(Installer, InstalledTreeWorksFromAnyDirectory) {
  const std::string prefix = SandboxRoot() + "/prefix";
  MakeHostDirectory(prefix);
  MakeHostDirectory(prefix + "/bin");
  MakeHostDirectory(prefix + "/share");
  MakeHostDirectory(prefix + "/share/veltrix");
  WriteHostFile(prefix + "/bin/veltrix", "#!/bin/sh\n");
  chmod((prefix + "/bin/veltrix").c_str(), 0755);
  for (const char* q : kQuizzes)
    WriteHostFile(prefix + "/share/veltrix/" + q, std::string(q) + "\r\n0\r\n");
  const std::string elsewhere = SandboxRoot() + "/elsewhere";
  MakeHostDirectory(elsewhere);

  // Run is not used here because it would set distributionDirectory back to the fixture's dist
  // folder. The keys are typed and the installer started by hand instead.
  FindDistribution(prefix + "/bin");
  EXPECT_EQ(dos::ChangeDirectory(elsewhere), dos::kOk);
  machine.Type(" ");
  machine.Type(kEnter);
  int code = -1;
  EXPECT_FALSE(RunUntilKeysRunOut([&] { code = RunInstaller(); }));
  EXPECT_EQ(code, 0);
  ExpectInstalledIn(driveC + "/VELTRIX");
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), kInstalledOptions);
}

// In an installation directory others may write, a link planted under a
// name the installer writes (a sample quiz, the program, the options file)
// is replaced itself: what it leads to stays as it was.
TEST_F(Installer, LinksInTheWayAreReplacedNotWrittenThrough) {
  const std::string outside = SandboxRoot() + "/outside";
  MakeHostDirectory(outside);
  MakeHostDirectory(driveC + "/VELTRIX");
  for (const char* name : {"GENERAL.VLX", "veltrix", "options"})
    WriteHostFile(outside + "/" + name, std::string("mine: ") + name + "\n");
  ASSERT_EQ(symlink((outside + "/GENERAL.VLX").c_str(), (driveC + "/VELTRIX/GENERAL.VLX").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/veltrix").c_str(), (driveC + "/VELTRIX/veltrix").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/options").c_str(), (driveC + "/.VELTRIX.OPT").c_str()), 0);

  EXPECT_EQ(Run({" ", kEnter, "y"}), 0);
  // Writing through a link would have changed these targets.
  for (const char* name : {"GENERAL.VLX", "veltrix", "options"})
    EXPECT_EQ(ReadHostFile(outside + "/" + name), std::string("mine: ") + name + "\n") << name;
  ExpectInstalledIn(driveC + "/VELTRIX");
  // ExpectInstalledIn follows links and would accept a link to a correct file. lstat looks at the
  // entry itself.
  struct stat st;
  for (const std::string& path :
       {driveC + "/VELTRIX/GENERAL.VLX", driveC + "/VELTRIX/veltrix", driveC + "/.VELTRIX.OPT"}) {
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path << " is a file of its own now";
  }
  EXPECT_EQ(ReadHostFile(driveC + "/.VELTRIX.OPT"), kInstalledOptions);
}

// A directory that bears a sample's name stands where the sample goes: the
// copy fails as over a file that cannot be replaced, and nothing goes into
// the directory.
TEST_F(Installer, ADirectoryNamedLikeASampleIsNoPlaceToCopyInto) {
  MakeHostDirectory(driveC + "/VELTRIX");
  MakeHostDirectory(driveC + "/VELTRIX/PHYSICS1.VLX");
  const int code = Run({" ", kEnter, "y"});
  EXPECT_EQ(code, dos::kAccessDenied);
  EXPECT_EQ(Trimmed(2), "  PHYSICS1.VLX (error 5)");
  // A copy that took the directory as its destination folder would have left a PHYSICS1.VLX inside
  // it.
  EXPECT_TRUE(HostNames(driveC + "/VELTRIX/PHYSICS1.VLX").empty()) << "nothing copied into it";
  EXPECT_EQ(ReadHostFile(driveC + "/VELTRIX/GENERAL.VLX"), "GENERAL.VLX\r\n0\r\n");
}

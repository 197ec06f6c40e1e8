// The installer's screens: the notice, the directory prompt and its boxes,
// and the way the run ends.
#include <gtest/gtest.h>

#include "install/installer.h"
#include "tests/unit/golden.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ColourRuns;
using platform::ForegroundAt;
using platform::RowText;
using platform::Text;
using namespace testing_support;

namespace {

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class Installer : public HeadlessTest {
 protected:
  // Each string is what the user types at one screen.
  bool RunUntilIdle(std::initializer_list<std::string> typing) {
    for (const auto& t : typing) machine.Type(t);
    return RunUntilKeysRunOut([this] { exitCode = RunInstaller(); });
  }
  int exitCode = -1;
};

TEST_F(Installer, NoticeComesFirst) {
  EXPECT_TRUE(RunUntilIdle({}));
  EXPECT_EQ(RowText(1).substr(0, 72),
            "If an error occurs and this installation doesn't work then please e-mail");
  EXPECT_EQ(Text(1, 2, 6), "me at ");
  EXPECT_NE(RowText(2).find('@'), std::string::npos) << "the support address follows";
  EXPECT_EQ(RowText(3), std::string(80, ' '));
  EXPECT_EQ(Text(1, 4, 26), "Press any key to continue ");
  EXPECT_EQ(ColourRuns(1), "1-80:7/0");
  EXPECT_EQ(ForegroundAt(1, 4), 14);
  EXPECT_EQ(BackgroundAt(1, 4), 0);
}

TEST_F(Installer, DirectoryPromptAsTheUserSeesIt) {
  EXPECT_TRUE(RunUntilIdle({" "}));
  ExpectGolden(Dump(), "installer_prompt.txt");
  EXPECT_EQ(Text(32, 11, 17), "Install Directory");
  EXPECT_EQ(Text(17, 15, 10), "C:\\VELTRIX");
  EXPECT_EQ(ForegroundAt(17, 15), 14);
  EXPECT_EQ(BackgroundAt(17, 15), 4);
  EXPECT_EQ(ColourRuns(5), "1-80:4/7") << "medium shade in red on light grey";
}

TEST_F(Installer, EnterTakesTheDefaultInLowerCase) {
  EXPECT_FALSE(RunUntilIdle({" ", kEnter}));
  EXPECT_EQ(installDirectory, "c:\\veltrix");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(RowText(1), "DONE" + std::string(76, ' '));
  EXPECT_EQ(ColourRuns(1), "1-80:7/0");
}

TEST_F(Installer, FirstOtherKeyOnlyStartsTheTyping) {
  EXPECT_TRUE(RunUntilIdle({" ", "D", "D:\\QU"}));
  EXPECT_EQ(Text(17, 15, 16), "D:\\QU" + std::string(11, ' ')) << "the default is wiped";
  EXPECT_EQ(ForegroundAt(17, 15), 14);
  EXPECT_EQ(BackgroundAt(17, 15), 4);

  ResetProgramState();
  machine.Install();
  EXPECT_FALSE(RunUntilIdle({" ", "D", "D:\\QUIZ\r"}));
  EXPECT_EQ(installDirectory, "D:\\QUIZ");
  EXPECT_EQ(exitCode, 0);
}

TEST_F(Installer, EmptyLineIsRefusedLikeAFile) {
  EXPECT_TRUE(RunUntilIdle({" ", "x", "\r"}));
  EXPECT_EQ(Text(15, 6, 51), "┌" + Repeat("─", 49) + "┐");
  EXPECT_EQ(Text(23, 7, 34), "Sorry a file exists with that name");
  EXPECT_EQ(ForegroundAt(15, 7), 12);
  EXPECT_EQ(BackgroundAt(15, 7), 5);
  EXPECT_EQ(Text(66, 7, 2), "██");

  // A key brings the prompt back with the default; Enter then takes it.
  EXPECT_FALSE(RunUntilIdle({"k", kEnter}));
  EXPECT_EQ(installDirectory, "c:\\veltrix");
  EXPECT_EQ(exitCode, 0);
}

}  // namespace

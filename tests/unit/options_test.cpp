// The options screen: its labels, the flips, where the bar starts, and the
// quiz directory dialog.
#include <gtest/gtest.h>

#include <string>

#include "quiz/screens.h"
#include "storage/records.h"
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

// The statistics screen: counters and the percentage as they stand.
#include <gtest/gtest.h>

#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/golden.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::Text;
using namespace testing_support;

namespace {

// Fixture that puts chosen counters straight into the session, so no quiz has to be played to
// reach a given score.
class Statistics : public HeadlessTest {
 protected:
  // No key is typed here, so the screen draws, asks for a key and ends in KeysExhausted; the drawn
  // text stays in place for the checks. A screen that returned without asking for a key would fail
  // the expectation.
  void Show(int correct, int attempted) {
    QuizSession.correct = static_cast<std::int16_t>(correct);
    QuizSession.attempted = static_cast<std::int16_t>(attempted);
    EXPECT_TRUE(RunUntilKeysRunOut([] { ShowStatistics(); }));
  }
};

TEST_F(Statistics, ScreenAsTheUserSeesIt) {
  Show(2, 3);
  ExpectGolden(Dump(), "statistics_screen.txt");
}

TEST_F(Statistics, PercentageHasOneDecimalInAFieldOfFour) {
  // Halves round away from zero: 1 of 16 is 6.25 and shows 6.3, and -1 of 16 shows -6.3. Shorter
  // numbers are padded on the left to four characters, longer ones widen the field, and zero
  // attempts give a bare 0% whatever the correct count.
  const struct { int correct, attempted; const char* shown; } cases[] = {
      {2, 3, "66.7%"},   {1, 3, "33.3%"},  {1, 8, "12.5%"},   {1, 16, " 6.3%"},
      {0, 4, " 0.0%"},   {3, 3, "100.0%"}, {0, 0, "0%"},      {5, 0, "0%"},
      {1, 1000, " 0.1%"}, {999, 1000, "99.9%"},
      // Exact halves at the digit kept, which binary floating point puts a
      // hair below the half.
      {23, 40, "57.5%"}, {29, 200, "14.5%"}, {23, 80, "28.8%"}, {41, 80, "51.3%"},
      {51, 80, "63.8%"}, {80, 80, "100.0%"}, {0, 200, " 0.0%"}, {1, 2000, " 0.1%"},
      {-1, 16, "-6.3%"}, {32767, 1, "3276700.0%"},
  };
  for (const auto& c : cases) {
    Show(c.correct, c.attempted);
    const std::string shown = c.shown;
    EXPECT_EQ(Text(29, 15, 12), "Percentage: ");
    // The trailing blanks also catch remains of a longer value from the case before, as when 0%
    // follows 100.0%. A shown text must not exceed 12 characters, or the unsigned subtraction
    // wraps.
    EXPECT_EQ(Text(41, 15, 12), shown + std::string(12 - shown.size(), ' '))
        << c.correct << " of " << c.attempted;
  }
}

TEST_F(Statistics, CountersStandRightAfterTheirLabels) {
  const struct { int correct, attempted; const char* correctShown; const char* attemptedShown; } cases[] = {
      {0, 0, "0", "0"},
      {7, 12, "7", "12"},
      {-3, 32767, "-3", "32767"},
  };
  for (const auto& c : cases) {
    Show(c.correct, c.attempted);
    const std::string a = c.attemptedShown, k = c.correctShown;
    // 12 columns of label and 12 of value, so the number must start at column 41.
    EXPECT_EQ(Text(29, 13, 24), "Attempted : " + a + std::string(12 - a.size(), ' '));
    EXPECT_EQ(Text(29, 14, 24), "Correct   : " + k + std::string(12 - k.size(), ' '));
    EXPECT_EQ(platform::ForegroundAt(41, 13), 12) << "light red on red";
    EXPECT_EQ(platform::BackgroundAt(41, 13), 4);
  }
}

TEST_F(Statistics, ShownWithoutALoadedQuizAndAnyKeyLeaves) {
  // The zero byte needs the count-and-character constructor, since a "\0" literal would give an
  // empty string.
  for (const std::string& key : {kEsc, std::string("x"), kEnter, std::string(1, '\0')}) {
    QuizSession.quizName.Clear();
    QuizSession.attempted = 4;
    QuizSession.correct = 1;
    machine.Type(key);
    // Called directly because a key is waiting: a second read would throw KeysExhausted and fail
    // the test.
    ShowStatistics();
    EXPECT_EQ(Text(41, 15, 5), "25.0%");
    EXPECT_EQ(lastKey, static_cast<std::uint8_t>(key[0]));
    EXPECT_EQ(machine.PendingKeys(), 0u) << "exactly one key is read";
  }
}

}  // namespace

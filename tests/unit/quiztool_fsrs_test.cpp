// The scheduler against an independent FSRS implementation: every row of
// tests/fixtures/quiztool/fsrs_expected.tsv (written by ts-fsrs through
// tests/tools/fsrs_expected.mjs) is one try of a history; after it, the
// stability, difficulty, interval and due date must be the reference's.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quiztool/schedule/fsrs.h"
#include "quiztool/history_report.h"
#include "tests/unit/file_sandbox.h"

using namespace testing_support;

namespace {

// Splits at tabs. An empty field in the middle is kept, but one after a final tab is not, which
// the caller's check of the field count would catch.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  return out;
}

TEST(FsrsModel, MatchesTheReferenceImplementationOverATableOfHistories) {
  const std::string table =
      ReadHostFile(std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/fsrs_expected.tsv");
  ASSERT_FALSE(table.empty());
  // Each history has its own card, created blank when its name first appears. Rows of different
  // histories may be mixed, but those of one must stand in the order of the tries.
  std::map<std::string, quiztool::fsrs::Card> cards;
  std::stringstream lines(table);
  int rows = 0;
  bool sawMaximum = false, sawSameDay = false;
  std::map<std::string, std::string> lastDate;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 8u) << line;
    const std::string& name = f[0];
    // The scheduler can be made anew for each row, with that row's setting, because what carries
    // over between tries is in the card.
    const quiztool::fsrs::Scheduler scheduler(std::stod(f[1]));
    quiztool::fsrs::Card& card = cards[name];
    scheduler.Review(card, quiztool::DayNumber(f[2]), f[3] == "1");
    SCOPED_TRACE(name + ", try on " + f[2]);
    // Half a unit of the fourth decimal, the most that rounding to four places can change.
    EXPECT_NEAR(card.stability, std::stod(f[4]), 0.00005);
    EXPECT_NEAR(card.difficulty, std::stod(f[5]), 0.00005);
    EXPECT_EQ(card.interval, std::stoi(f[6]));
    EXPECT_EQ(quiztool::DateOfDay(card.DueDay()), f[7]);
    sawMaximum = sawMaximum || card.interval == quiztool::fsrs::kMaximumInterval;
    // Read before the date is stored below; for a history's first try it is empty and matches no
    // date.
    sawSameDay = sawSameDay || lastDate[name] == f[2];
    lastDate[name] = f[2];
    ++rows;
  }
  // Keeps a shortened table from passing unnoticed.
  EXPECT_GE(rows, 60);
  EXPECT_TRUE(sawMaximum) << "the table reaches the maximum interval";
  EXPECT_TRUE(sawSameDay) << "the table has tries on the same day";
}

TEST(FsrsModel, RetrievabilityFallsWithTheDaysSinceTheLastReview) {
  const quiztool::fsrs::Scheduler scheduler;
  quiztool::fsrs::Card card;
  scheduler.Review(card, 100, true);  // stability 2.3065
  EXPECT_DOUBLE_EQ(scheduler.Retrievability(card, 100), 1.0);
  // Stability is the number of days after which recall has fallen to 0.9, so at 2 of 2.3065 days
  // it is still slightly higher.
  EXPECT_NEAR(scheduler.Retrievability(card, 100 + 2), 0.91, 0.01);
  EXPECT_LT(scheduler.Retrievability(card, 130), scheduler.Retrievability(card, 110));
  EXPECT_EQ(scheduler.Retrievability(card, 99), 1.0) << "a day before counts as the same day";
}

}  // namespace

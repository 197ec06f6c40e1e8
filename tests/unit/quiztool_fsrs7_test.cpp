// FSRS-7 against ts-fsrs 6's FSRS-7 model: every row of
// tests/fixtures/quiztool/fsrs7_expected.tsv (written by
// tests/tools/fsrs7_expected.mjs) is one try of a history, its time to the
// second; after it, both stabilities, the difficulty, the recall just
// before it and the interval must be the reference's to 4 decimals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quiztool/schedule/fsrs7.h"
#include "tests/unit/file_sandbox.h"

using namespace testing_support;

namespace {

TEST(Fsrs7Model, MatchesTheReferenceImplementationTryByTry) {
  const std::string table = ReadHostFile(std::string(VELTRIX_SOURCE_DIR) +
                                         "/tests/fixtures/quiztool/fsrs7_expected.tsv");
  ASSERT_FALSE(table.empty());
  const quiztool::fsrs7::Model model;
  std::map<std::string, std::pair<quiztool::fsrs7::Memory, double>> cards;  // memory, last second
  std::stringstream lines(table);
  int rows = 0;
  bool sawSameMinute = false, sawYears = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
    ASSERT_EQ(f.size(), 9u) << line;
    auto& [memory, last] = cards[f[0]];
    const double at = std::stod(f[2]), elapsed = (at - last) / 86400;
    SCOPED_TRACE(f[0] + ", try at second " + f[2]);
    if (!memory.New()) {
      EXPECT_NEAR(model.Retrievability(memory, elapsed), std::stod(f[7]), 0.00005);
    }
    memory = model.Next(memory, elapsed, f[3] == "1");
    EXPECT_NEAR(memory.stability, std::stod(f[4]), 0.00005);
    EXPECT_NEAR(memory.stabilityFast, std::stod(f[5]), 0.00005);
    EXPECT_NEAR(memory.difficulty, std::stod(f[6]), 0.00005);
    EXPECT_NEAR(model.Interval(memory, std::stod(f[1])), std::stod(f[8]), 0.00005);
    sawSameMinute = sawSameMinute || (at > last && at - last < 60);
    sawYears = sawYears || at - last > 365 * 86400.0;
    last = at;
    ++rows;
  }
  EXPECT_GE(rows, 40);
  EXPECT_TRUE(sawSameMinute) << "the table has retries seconds apart";
  EXPECT_TRUE(sawYears) << "the table has gaps of years";
}

}  // namespace

// What due counts for a quiz: the questions due today, overdue and never
// tried, and how many fall due on each of the next days. One computation
// for due's outputs and the report page, so both show the same numbers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "quiztool/schedule/review_cards.h"

namespace quiztool {

struct DueCounts {
  long questions = 0, dueToday = 0, overdue = 0, notTried = 0;
  std::vector<std::pair<std::string, long>> forecast;  // date, falling due
};

// The counts of `quiz` on day `today` (a day number), the forecast over the
// `days` days after it.
DueCounts DueCountsOf(const QuizCards& quiz, long today, int days);

}  // namespace quiztool

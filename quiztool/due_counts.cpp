// The due counts of a quiz's cards.
#include "quiztool/due_counts.h"

#include "quiztool/history_report.h"

namespace quiztool {

DueCounts DueCountsOf(const QuizCards& quiz, long today, int days) {
  DueCounts c;
  c.questions = static_cast<long>(quiz.cards.size());
  // Slot 0 is tomorrow: with today 100 and 7 days, day 107 goes to slot 6 and day 108 is not
  // counted.
  std::vector<long> ahead(static_cast<std::size_t>(days));
  for (const fsrs::Card& card : quiz.cards) {
    if (card.reviews == 0) {
      ++c.notTried;
      continue;
    }
    const long due = card.DueDay();
    if (due == today) ++c.dueToday;
    else if (due < today) ++c.overdue;
    else if (due - today <= days) ++ahead[static_cast<std::size_t>(due - today - 1)];
  }
  // Days with nothing due are listed with 0, so the forecast has `days` entries.
  for (int d = 1; d <= days; ++d)
    c.forecast.emplace_back(DateOfDay(today + d), ahead[static_cast<std::size_t>(d - 1)]);
  return c;
}

}  // namespace quiztool

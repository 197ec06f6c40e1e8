// The scheduling model of review and due: FSRS-6, the open spaced-repetition
// model, with its published default weights, long-term scheduling only (no
// learning steps, no same-day formula) and no interval fuzz, so that any two
// implementations agree to the day. Days are whole calendar days (day
// numbers, history_report.h's DayNumber). A right answer is the grade Good,
// a wrong one Again.
#pragma once

namespace quiztool::fsrs {

constexpr double kDefaultRetention = 0.9;
constexpr double kLowestRetention = 0.70, kHighestRetention = 0.99;
constexpr int kMaximumInterval = 36500;

// A card's memory after its reviews.
struct Card {
  double stability = 0;   // days until recall falls to 90%
  double difficulty = 0;  // 1 to 10
  long lastDay = 0;       // the day of the last review
  int interval = 0;       // whole days from the last review to the next
  long reviews = 0;
  long DueDay() const { return lastDay + interval; }
};

class Scheduler {
 public:
  explicit Scheduler(double retention = kDefaultRetention);

  // One more review of `card` on `day` (a day before the last review counts
  // as the same day). The first review is the card's first as a new card.
  void Review(Card& card, long day, bool right) const;

  // How likely the card is remembered on `day`: 1 on the day of its last
  // review, falling with the whole days since.
  double Retrievability(const Card& card, long day) const;

 private:
  double Interval(double stability) const;  // whole days, at least 1
  double retention_;
  double towardRetention_;
};

}  // namespace quiztool::fsrs

// The scheduling model of review and due: FSRS-6, the open spaced-repetition
// model, with its published default weights or fitted ones
// (parameters.h), long-term scheduling only (no learning steps, no same-day
// formula) and no interval fuzz, so that any two implementations agree to
// the day. Days are whole calendar days (day
// numbers, history_report.h's DayNumber). A right answer is the grade Good,
// a wrong one Again.
#pragma once
#include "quiztool/schedule/fsrs7.h"
#include "quiztool/schedule/parameters.h"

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
  // FSRS-7's: the fast trace, and the last review's time to the second
  // (local, and UTC for the time between reviews).
  double stabilityFast = 0;
  long long lastLocalSecond = 0, lastUtcSecond = 0;
  long DueDay() const { return lastDay + interval; }
};

enum class Model { kFsrs6, kFsrs7 };

class Scheduler {
 public:
  explicit Scheduler(double retention = kDefaultRetention, const Parameters& parameters = {},
                     Model model = Model::kFsrs6,
                     const fsrs7::Weights& fsrs7 = fsrs7::DefaultWeights());

  // One more review of `card` on `day` (a day before the last review counts
  // as the same day). The first review is the card's first as a new card.
  // A review on the day of the last one keeps the stability when the
  // parameters say so (Parameters::SameDayKeepsStability).
  void Review(Card& card, long day, bool right) const;
  // The same for FSRS-7, which counts the time between reviews to the
  // second: the try's local time and its UTC time, in seconds since
  // 1970-01-01. The interval is then the whole days from the last review's
  // date to the date the recall falls to the retention.
  void Review(Card& card, long day, long long localSecond, long long utcSecond, bool right) const;
  const Parameters& parameters() const { return parameters_; }
  Model model() const { return model_; }

  // How likely the card is remembered on `day`: 1 on the day of its last
  // review, falling with the whole days since.
  // (FSRS-7: at noon of that day.)
  double Retrievability(const Card& card, long day) const;

 private:
  double Interval(double stability) const;  // whole days, at least 1
  double ForgettingCurve(double elapsedDays, double stability) const;
  double InitialDifficulty(int grade) const;
  double NextDifficulty(double d, int grade) const;
  double ForgetStability(double d, double s, double r) const;

  Parameters parameters_;
  Model model_;
  fsrs7::Model fsrs7_;
  double retention_;
  bool sameDayKeeps_;
  double decay_, factor_, easyDifficulty_, recallScale_;
  double towardRetention_;
};

}  // namespace quiztool::fsrs

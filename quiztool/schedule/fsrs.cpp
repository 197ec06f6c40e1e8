// FSRS-6 as its reference schedulers compute it, the intermediate values
// rounded to 8 decimals where theirs are, so that stabilities, difficulties
// and intervals agree to the last day (tests/fixtures/quiztool/
// fsrs_expected.tsv, made by tests/tools/fsrs_expected.mjs).
#include "quiztool/schedule/fsrs.h"

#include <algorithm>
#include <cmath>

namespace quiztool::fsrs {
namespace {

constexpr double kLeastStability = 0.001, kMostStability = 36500;
enum Grade { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

// Half up, as the reference rounds: floor(x + 0.5), the floor taken by a
// conversion to a whole number, exact below 2^52 (the model's values, even
// times 10^8, stay far below), where std::floor without SSE4.1 is a longer
// sequence on every review.
double Round(double x) {
  const double y = x + 0.5;
  if (!(std::fabs(y) < 4503599627370496.0)) return std::floor(y);  // whole already, or NaN
  const auto whole = static_cast<double>(static_cast<long long>(y));
  return whole > y ? whole - 1 : whole;
}
double Round8(double x) { return Round(x * 1e8) / 1e8; }
double Clamp(double x, double low, double high) { return std::min(std::max(x, low), high); }
// x to the power y for x > 0, by exp and log: a third of pow's time, and
// as near as the reference's own pow to a few units in the last place,
// far below the 8 decimals the model rounds to.
double Power(double x, double y) { return std::exp(y * std::log(x)); }

}  // namespace

double Scheduler::ForgettingCurve(double elapsedDays, double stability) const {
  if (elapsedDays == 0) return 1;  // pow(1, x), without the call
  return Round8(Power(1 + factor_ * elapsedDays / stability, decay_));
}

double Scheduler::InitialDifficulty(int grade) const {
  const Weights& w = parameters_.w;
  return Round8(w[4] - std::exp((grade - 1) * w[5]) + 1);
}

double Scheduler::NextDifficulty(double d, int grade) const {
  const Weights& w = parameters_.w;
  const double delta = -w[6] * (grade - 3);
  const double damped = d + Round8(delta * (10 - d) / 9);  // linear damping
  const double reverted = Round8(w[7] * easyDifficulty_ + (1 - w[7]) * damped);
  return Clamp(reverted, 1, 10);
}

double Scheduler::ForgetStability(double d, double s, double r) const {
  const Weights& w = parameters_.w;
  const double after = Round8(Clamp(w[11] * Power(d, -w[12]) * (Power(s + 1, w[13]) - 1) *
                                        std::exp((1 - r) * w[14]),
                                    kLeastStability, kMostStability));
  // Long-term only: a lapse never raises the stability.
  return Clamp(Round8(s), kLeastStability, after);
}

Scheduler::Scheduler(double retention, const Parameters& parameters, Model model,
                     const fsrs7::Weights& fsrs7)
    : parameters_(parameters),
      model_(model),
      fsrs7_(fsrs7),
      retention_(retention),
      sameDayKeeps_(parameters.SameDayKeepsStability()),
      decay_(-parameters.w[20]),
      factor_(Round8(std::exp(std::log(0.9) / decay_) - 1)),
      easyDifficulty_(0),
      recallScale_(std::exp(parameters.w[8])),
      towardRetention_(std::pow(retention, 1 / decay_) - 1) {
  easyDifficulty_ = InitialDifficulty(kEasy);
}

inline double Scheduler::Interval(double stability) const {
  return std::max(Round(stability / factor_ * towardRetention_), 1.0);
}

void Scheduler::Review(Card& card, long day, bool right) const {
  const Weights& w = parameters_.w;
  const double most = kMaximumInterval;
  const int grade = right ? kGood : kAgain;
  double stability = 0, days = 0;
  if (card.reviews == 0) {
    // The three intervals up to the grade given, whole days of at least
    // one, in order: hard after again, good after hard, none past the
    // maximum.
    const double first = std::min(Interval(w[kAgain - 1]), most);
    stability = w[grade - 1];
    days = first;
    if (right)
      days = std::min(std::max(Interval(stability),
                               std::min(std::max(Interval(w[kHard - 1]), first + 1), most) + 1),
                      most);
    card.difficulty = Clamp(InitialDifficulty(grade), 1, 10);
    card.lastDay = day;
  } else {
    const double d = card.difficulty, s = card.stability;
    const long elapsed = std::max(0L, day - card.lastDay);
    const double r = ForgettingCurve(static_cast<double>(elapsed), s);
    // The fitted model's same-day try keeps the stability, a lapse too (a
    // recall keeps it anyway: the retrievability is 1).
    const bool keep = elapsed == 0 && sameDayKeeps_;
    const auto againStability = [&] {
      return keep ? Clamp(Round8(s), kLeastStability, kMostStability) : ForgetStability(d, s, r);
    };
    if (!right) {
      stability = againStability();
      days = std::min(Interval(stability), most);
    } else {
      // Recall: hard and good differ only by the hard penalty, in the
      // reference's order of operations.
      const double grow =
          recallScale_ * (11 - d) * Power(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1);
      const double hardStability = Round8(Clamp(s * (1 + grow * w[15]), kLeastStability, kMostStability));
      stability = Round8(Clamp(s * (1 + grow), kLeastStability, kMostStability));
      const double hardDays = Interval(hardStability);
      // Again's stability is at most s: its interval matters only when
      // that of s comes within a day of hard's.
      double first = 0;
      if (Interval(s) + 1 > hardDays) first = std::min(Interval(againStability()), most);
      const double hard = std::min(std::max(hardDays, first + 1), most);
      days = std::min(std::max(Interval(stability), hard + 1), most);
    }
    card.difficulty = NextDifficulty(d, grade);
    card.lastDay = std::max(day, card.lastDay);
  }
  card.stability = stability;
  card.interval = static_cast<int>(days);
  ++card.reviews;
}

void Scheduler::Review(Card& card, long day, long long localSecond, long long utcSecond,
                       bool right) const {
  if (model_ == Model::kFsrs6) {
    Review(card, day, right);
    return;
  }
  fsrs7::Memory memory{card.stability, card.stabilityFast, card.difficulty};
  if (card.reviews == 0) memory = {};
  // A try stamped before the last counts as at the same time.
  const double elapsed =
      card.reviews == 0 ? 0 : static_cast<double>(std::max(0LL, utcSecond - card.lastUtcSecond)) / 86400;
  memory = fsrs7_.Next(memory, elapsed, right);
  card.stability = memory.stability;
  card.stabilityFast = memory.stabilityFast;
  card.difficulty = memory.difficulty;
  if (card.reviews == 0 || utcSecond >= card.lastUtcSecond) {
    card.lastUtcSecond = utcSecond;
    card.lastLocalSecond = localSecond;
    card.lastDay = std::max(day, card.reviews ? card.lastDay : day);
  }
  const double days = std::min(fsrs7_.Interval(memory, retention_), static_cast<double>(kMaximumInterval));
  const auto due = static_cast<long>(
      std::floor((static_cast<double>(card.lastLocalSecond) + days * 86400) / 86400));
  card.interval = static_cast<int>(std::max(0L, due - card.lastDay));
  ++card.reviews;
}

double Scheduler::Retrievability(const Card& card, long day) const {
  if (card.reviews == 0) return 0;
  if (model_ == Model::kFsrs7) {
    const double noon = static_cast<double>(day) * 86400 + 43200;
    return fsrs7_.Retrievability({card.stability, card.stabilityFast, card.difficulty},
                                 std::max(0.0, noon - static_cast<double>(card.lastLocalSecond)) / 86400);
  }
  return ForgettingCurve(static_cast<double>(std::max(0L, day - card.lastDay)), card.stability);
}

}  // namespace quiztool::fsrs

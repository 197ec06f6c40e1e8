// FSRS-6 as its reference schedulers compute it, the intermediate values
// rounded to 8 decimals where theirs are, so that stabilities, difficulties
// and intervals agree to the last day (tests/fixtures/quiztool/
// fsrs_expected.tsv, made by tests/tools/fsrs_expected.mjs).
#include "quiztool/fsrs.h"

#include <algorithm>
#include <cmath>

namespace quiztool::fsrs {
namespace {

// w0 ... w20, the published FSRS-6 defaults.
constexpr double w[21] = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                          0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                          1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kLeastStability = 0.001, kMostStability = 36500;
enum Grade { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

// Half up, as the reference rounds.
double Round(double x) { return std::floor(x + 0.5); }
double Round8(double x) { return Round(x * 1e8) / 1e8; }
double Clamp(double x, double low, double high) { return std::min(std::max(x, low), high); }

const double kDecay = -w[20];
const double kFactor = Round8(std::exp(std::log(0.9) / kDecay) - 1);

double ForgettingCurve(double elapsedDays, double stability) {
  return Round8(std::pow(1 + kFactor * elapsedDays / stability, kDecay));
}

double InitialDifficulty(int grade) { return Round8(w[4] - std::exp((grade - 1) * w[5]) + 1); }

double NextDifficulty(double d, int grade) {
  const double delta = -w[6] * (grade - 3);
  const double damped = d + Round8(delta * (10 - d) / 9);  // linear damping
  const double reverted = Round8(w[7] * InitialDifficulty(kEasy) + (1 - w[7]) * damped);
  return Clamp(reverted, 1, 10);
}

double RecallStability(double d, double s, double r, int grade) {
  const double hardPenalty = grade == kHard ? w[15] : 1;
  const double easyBonus = grade == kEasy ? w[16] : 1;
  return Round8(Clamp(s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) *
                                   (std::exp((1 - r) * w[10]) - 1) * hardPenalty * easyBonus),
                      kLeastStability, kMostStability));
}

double ForgetStability(double d, double s, double r) {
  const double after = Round8(Clamp(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) *
                                        std::exp((1 - r) * w[14]),
                                    kLeastStability, kMostStability));
  // Long-term only: a lapse never raises the stability.
  return Clamp(Round8(s), kLeastStability, after);
}

// Stability after a review with `grade`, `elapsed` days after the last one.
double NextStability(const Card& card, long elapsed, int grade) {
  if (card.reviews == 0) return Clamp(w[grade - 1], kLeastStability, kMostStability);
  const double r = ForgettingCurve(static_cast<double>(elapsed), card.stability);
  return grade == kAgain ? ForgetStability(card.difficulty, card.stability, r)
                         : RecallStability(card.difficulty, card.stability, r, grade);
}

}  // namespace

void Scheduler::Review(Card& card, long day, bool right) const {
  const long elapsed = card.reviews == 0 ? 0 : std::max(0L, day - card.lastDay);
  // The three intervals up to the grade given, whole days of at least one,
  // in order: hard after again, good after hard, none past the maximum.
  const double towardRetention = std::pow(retention_, 1 / kDecay) - 1;
  auto interval = [towardRetention](double stability) {
    return std::max(Round(stability / kFactor * towardRetention), 1.0);
  };
  const double again = NextStability(card, elapsed, kAgain);
  const double first = std::min(interval(again), static_cast<double>(kMaximumInterval));
  double stability = again;
  double days = first;
  if (right) {
    const double hard =
        std::min(std::max(interval(NextStability(card, elapsed, kHard)), first + 1),
                 static_cast<double>(kMaximumInterval));
    stability = NextStability(card, elapsed, kGood);
    days = std::min(std::max(interval(stability), hard + 1), static_cast<double>(kMaximumInterval));
  }
  const int grade = right ? kGood : kAgain;
  card.difficulty = card.reviews == 0 ? Clamp(InitialDifficulty(grade), 1, 10)
                                      : NextDifficulty(card.difficulty, grade);
  card.stability = stability;
  card.interval = static_cast<int>(days);
  card.lastDay = card.reviews == 0 ? day : std::max(day, card.lastDay);
  ++card.reviews;
}

double Scheduler::Retrievability(const Card& card, long day) const {
  if (card.reviews == 0) return 0;
  return ForgettingCurve(static_cast<double>(std::max(0L, day - card.lastDay)), card.stability);
}

}  // namespace quiztool::fsrs

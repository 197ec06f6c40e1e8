/*
 * Carries a two-trace memory from review to review, predicts recall as a weighted mix of a fast
 * and a slow power curve, and inverts that mix to find an interval. PrepareCurve reduces the
 * weights and a memory to a Curve once, and At then evaluates it at as many times as Interval's
 * search needs. The slow trace is updated from the mixed recall, the fast one from its own curve's
 * recall. Nothing but the weights is kept between calls: the caller holds the Memory, and an
 * all-zero one stands for a new card.
 */
#include "quiztool/schedule/fsrs7.h"

#include <algorithm>
#include <cmath>

namespace quiztool::fsrs7 {
namespace {

constexpr double kSMin = 1e-4, kSMax = 36500, kDMin = 1, kDMax = 10;
// One second in days. It must stay above 0, since Interval searches on the logarithm of the time.
constexpr double kMinT = 1.0 / 86400;
enum Grade { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

double Clamp(double x, double low, double high) { return std::min(std::max(x, low), high); }
// Half up, as the reference's Math.round.
double Round8(double x) { return std::floor(x * 1e8 + 0.5) / 1e8; }

struct Fast {
  double decay, scale;
};

// The scale makes the curve pass through w[25] at t = s, which must be above 0. The cap of 60
// keeps the exponential finite for a flat decay: log(0.2) / -0.01 is about 161 and would grow far
// too large.
Fast PrepareFast(const Weights& w, double s) {
  const double decay = -Clamp(w[23] * std::pow(s, w[33] - 0.3), 0.01, 0.95);
  return {decay, (std::exp(std::min(std::log(w[25]) / decay, 60.0)) - 1) / s};
}

double FastRecall(double t, const Fast& f) { return std::pow(1 + f.scale * std::max(t, 0.0), f.decay); }

struct Curve {
  Fast fast;
  double decay, scale, weight1, weight2, total;
};

Curve PrepareCurve(const Weights& w, const Memory& m) {
  const double s = Clamp(m.stability, kSMin, kSMax);
  const double sFast = Clamp(m.stabilityFast, kSMin, kSMax);
  const double d = Clamp(m.difficulty, kDMin, kDMax);
  Curve c;
  c.fast = PrepareFast(w, sFast);
  c.decay = -Clamp(w[24], 0.01, 0.95);
  // At difficulty 5 the exponential is 1 and the slow curve falls to w[26] at t = s. With w[32]
  // above 0.3 a harder card forgets faster.
  c.scale = (std::pow(w[26], 1 / c.decay) - 1) * std::exp((d - 5) * (w[32] - 0.3)) / s;
  c.weight1 = w[27] * std::pow(sFast, -w[29]);
  c.weight2 = w[28] * std::pow(s, w[30]) * std::exp((d - 5) * (w[31] - 0.5));
  c.total = c.weight1 + c.weight2;
  return c;
}

struct Point {
  double retrievability, derivative;
};

Point At(double t, const Curve& c) {
  const double days = std::max(t, 0.0);
  const double fastBase = 1 + c.fast.scale * days;
  const double fast = std::pow(fastBase, c.fast.decay);
  const double fastDerivative = c.fast.decay * std::pow(fastBase, c.fast.decay - 1) * c.fast.scale;
  const double base = 1 + c.scale * days;
  const double slow = std::pow(base, c.decay);
  const double derivative = c.decay * std::pow(base, c.decay - 1) * c.scale;
  // Squeezes the mix into 0.00001 to 0.99999, so recall at time 0 is 0.99999, not 1. The
  // derivative carries the same factor.
  return {(c.weight1 * fast + c.weight2 * slow) / c.total * 0.99998 + 1e-5,
          (c.weight1 * fastDerivative + c.weight2 * derivative) / c.total * 0.99998};
}

double InitDifficulty(const Weights& w, int grade) { return w[4] - std::exp(w[5] * (grade - 1)) + 1; }

// `start` picks the trace's block of eight weights: 7 for the slow trace, 15 for the fast one. A
// lapse never raises s, and a recall at r = 1 leaves it as it was.
double NextStability(const Weights& w, double s, double d, double r, int grade, int start) {
  const auto at = [&](int i) { return w[static_cast<std::size_t>(start + i)]; };
  const double fail = at(3) * (std::pow(s + 1, at(4)) - 1) * std::exp((1 - r) * at(5));
  const double pls = std::min(s, fail);
  if (grade == kAgain) return pls;
  const double hard = grade == kHard ? at(6) : 1, easy = grade == kEasy ? at(7) : 1;
  const double increase = std::exp(at(0) - 1.5) * (11 - d) * std::pow(s, -at(1)) *
                              (std::exp((1 - r) * at(2)) - 1) * hard * easy +
                          1;
  return std::max(pls, s * increase);
}

}  // namespace

const Weights& DefaultWeights() {
  static const Weights w = {0.1104, 2.2395, 3.9221, 11.7841, 6.1686, 0.6457, 3.6807, 1.9795, 0,
                            1.3826, 0.7024, 0.5999, 0.8146,  0.6398, 1,      1.3207, 0.6707,
                            3.8668, 0.4416, 0.0934, 1.8631,  0.6162, 1.0869, 0.1567, 0.0801,
                            0.2421, 0.9464, 0.1433, 0.7145,  0,      0.5667, 0.3734, 0.5333,
                            0.3048};
  return w;
}

const std::array<std::array<double, 2>, kParameterCount>& Bounds() {
  static const std::array<std::array<double, 2>, kParameterCount> b = {{
      {kSMin, 50}, {kSMin, 100}, {kSMin, 100}, {kSMin, 100}, {kDMin, kDMax}, {0.001, 4},
      {0.1, 4},    {0, 4},       {0, 1.2},     {0.3, 3},     {0.01, 1.5},    {0.1, 1},
      {0, 3.5},    {0, 1},       {1, 7},       {0, 4},       {0, 2},         {0.5, 6},
      {0.001, 1.5}, {0.001, 1},  {0, 5},       {0, 1},       {1, 7},         {0.01, 0.25},
      {0.01, 0.95}, {0.2, 0.85}, {0.5, 0.99},  {0.01, 1},    {0.1, 1},       {0, 0.9},
      {0.1, 1.1},  {0, 1},       {0, 0.6},     {0, 0.6},
  }};
  return b;
}

Weights Clipped(Weights w) {
  const auto& b = Bounds();
  // Goes upward because each of w1 to w3 is held against its neighbour's already clipped value: w0
  // = 5 lifts a w1 of 2 to 5. A value that is not finite becomes its lower bound.
  for (std::size_t i = 0; i < w.size(); ++i) {
    double low = b[i][0];
    if (i > 0 && i < 4) low = std::max(low, w[i - 1]);
    if (i == 26) low = std::max(low, w[25]);
    w[i] = Clamp(std::isfinite(w[i]) ? w[i] : low, low, b[i][1]);
  }
  return w;
}

Memory Model::Next(const Memory& m, double elapsedDays, bool right) const {
  const Weights& w = w_;
  const int grade = right ? kGood : kAgain;
  if (m.New()) {
    const double s = Clamp(w[static_cast<std::size_t>(grade - 1)], kSMin, kSMax);
    return {Clamp(Round8(s), kSMin, kSMax), Clamp(Round8(s * 0.8), kSMin, kSMax),
            Clamp(Round8(InitDifficulty(w, grade)), kDMin, kDMax)};
  }
  const double s = Clamp(m.stability, kSMin, kSMax);
  const double sFast = Clamp(m.stabilityFast, kSMin, kSMax);
  const double d = Clamp(m.difficulty, kDMin, kDMax);
  const double r = At(elapsedDays, PrepareCurve(w, m)).retrievability;
  const double stability = NextStability(w, s, d, r, grade, 7);
  double stabilityFast =
      NextStability(w, sFast, d, FastRecall(elapsedDays, PrepareFast(w, sFast)), grade, 15);
  // A lapse also holds the fast trace to 0.8 of the new slow one, the ratio a new card starts
  // with.
  if (grade == kAgain) stabilityFast = std::min(stabilityFast, stability * 0.8);
  double deltaD = -w[6] * (grade - 3);
  // A lapse on a well remembered card raises the difficulty more: the factor is 1 at r = 0.9 and
  // 0.5 at r = 0.4.
  if (grade == kAgain) deltaD *= r + 0.1;
  const double difficulty = 0.01 * InitDifficulty(w, kEasy) + 0.99 * (d + (10 - d) * deltaD / 9);
  return {Clamp(Round8(stability), kSMin, kSMax), Clamp(Round8(stabilityFast), kSMin, kSMax),
          Clamp(Round8(difficulty), kDMin, kDMax)};
}

double Model::Retrievability(const Memory& m, double elapsedDays) const {
  return At(elapsedDays, PrepareCurve(w_, m)).retrievability;
}

double Model::Interval(const Memory& m, double retention) const {
  const double target = Clamp(retention, 1e-4, 0.9999);
  if (target >= 0.9999) return 0;
  const double s = Clamp(m.stability, kSMin, kSMax);
  const double sFast = Clamp(m.stabilityFast, kSMin, kSMax);
  const double most = std::max(s, sFast);
  const Curve c = PrepareCurve(w_, m);
  // Newton's method on the logarithm of the time, then halving if it
  // misses by more than 0.001.
  double logT = std::log(most);
  for (int i = 0; i < 7; ++i) {
    logT = Clamp(logT, std::log(kMinT), std::log(kSMax));
    const double t = Clamp(std::exp(logT), kMinT, kSMax);
    const Point p = At(t, c);
    // The slope by log t is derivative * t. The tiny negative bound prevents a division by zero,
    // and a step changes the time by at most a factor of e^4, about 55.
    logT -= Clamp((p.retrievability - target) / std::min(p.derivative * t, -1e-12), -4, 4);
    if (!std::isfinite(logT)) break;
  }
  const double interval = Clamp(std::exp(logT), 0, kSMax);
  // A NaN fails this comparison too and falls through to the halving.
  if (std::fabs(At(interval, c).retrievability - target) <= 0.001) return interval;
  double low = 0, high = std::min(std::max(most, 1.0), kSMax);
  while (At(high, c).retrievability > target && high < kSMax) high = std::min(high * 2, kSMax);
  // Recall at `low` stays above the target. If even kSMax does not bring it down, the halving
  // closes in on kSMax.
  for (int i = 0; i < 50; ++i) {
    const double mid = (low + high) / 2;
    if (At(mid, c).retrievability > target) low = mid;
    else high = mid;
  }
  return (low + high) / 2;
}

}  // namespace quiztool::fsrs7

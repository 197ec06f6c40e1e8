// FSRS-7, the open spaced-repetition model with two memory traces (a slow
// and a fast one) and time in fractional days, as the FSRS project's
// reference implementations compute it (ts-fsrs 6's models/fsrs-7, ported
// from fsrs-rs), the values rounded to 8 decimals where theirs are:
// tests/fixtures/quiztool/fsrs7_expected.tsv, made by
// tests/tools/fsrs7_expected.mjs. A right answer is the grade Good, a
// wrong one Again.
#pragma once
#include <array>

namespace quiztool::fsrs7 {

constexpr int kParameterCount = 34;
using Weights = std::array<double, kParameterCount>;

// w0 ... w33 as FSRS-7 publishes them.
const Weights& DefaultWeights();
// The weights within the reference's bounds: each in its box, w1 ... w3
// at least the one before, w26 at least w25.
Weights Clipped(Weights w);
// The box of each weight.
const std::array<std::array<double, 2>, kParameterCount>& Bounds();

struct Memory {
  double stability = 0;      // the slow trace's, days
  double stabilityFast = 0;  // the fast trace's, days
  double difficulty = 0;     // 1 to 10
  bool New() const { return stability == 0 && stabilityFast == 0 && difficulty == 0; }
};

class Model {
 public:
  explicit Model(const Weights& w = DefaultWeights()) : w_(w) {}

  // The memory after a review `elapsedDays` (fractional) after the last.
  Memory Next(const Memory& memory, double elapsedDays, bool right) const;
  // How likely the memory is recalled `elapsedDays` after its last review.
  double Retrievability(const Memory& memory, double elapsedDays) const;
  // The fractional days until the recall falls to `retention`.
  double Interval(const Memory& memory, double retention) const;

 private:
  Weights w_;
};

}  // namespace quiztool::fsrs7

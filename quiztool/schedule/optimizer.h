// Fitting the FSRS-6 parameters to a learner's own answer history, and
// scoring parameters against it, by the reference optimizer's method (the
// FSRS project's Rust library): every review after a card's first, a day or
// more after the one before it, is one prediction from the reviews before
// it; the fit is its weighted log loss by Adam, five epochs of batches of
// 512, with the initial stabilities pretrained from each card's first
// interval and short-term scheduling off (w17 ... w19 are 0). The same
// history gives the same parameters on every run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quiztool/schedule/fsrs7.h"
#include "quiztool/schedule/parameters.h"

namespace quiztool::fsrs {

// Every try of every card, in the order they were made.
class ReviewLog {
 public:
  // `utcSecond`: the try's time to the second (FSRS-7's time between
  // tries); without it, noon of its day.
  void Add(std::uint32_t card, long day, bool right, long long utcSecond = kNoSecond) {
    tries_.push_back({card, day, right,
                      utcSecond == kNoSecond ? static_cast<long long>(day) * 86400 + 43200 : utcSecond});
  }
  std::size_t size() const { return tries_.size(); }

  static constexpr long long kNoSecond = -(1LL << 62);
  struct Try {
    std::uint32_t card;
    long day;
    bool right;
    long long utcSecond;
  };
  const std::vector<Try>& tries() const { return tries_; }

 private:
  std::vector<Try> tries_;
};

struct Evaluation {
  double logLoss = 0;
  double rmseBins = 0;  // the binned root mean square error of recall
  long predictions = 0;
};

// The reference's evaluation of `w` over the log; false when the log holds
// no review to predict (or a prediction is not a number).
bool Evaluate(const ReviewLog& log, const Weights& w, Evaluation& result);
// The same predictions by FSRS-7 (its default weights), the time between
// tries to the second: its figures beside FSRS-6's on the same history.
bool EvaluateFsrs7(const ReviewLog& log, Evaluation& result,
                   const fsrs7::Weights& w = fsrs7::DefaultWeights());

// FSRS-7's 34 weights fitted to the same predictions, from its defaults:
// the weighted log loss by Adam (five epochs, the reference's batches by
// card), the gradient by finite differences, clipped to the bounds after
// every step. No reference optimizer fits FSRS-7: its evaluation above
// judges it. `fitted` is false with `why` when there is too little history
// (as for FSRS-6).
struct Fit7 {
  bool fitted = false;
  fsrs7::Weights w = fsrs7::DefaultWeights();
  long predictions = 0;
  std::string why;
};
Fit7 FitFsrs7(const ReviewLog& log, int threads = 1);

struct Fit {
  enum Outcome {
    kFitted,        // all but w0 ... w3 and w17 ... w19 trained
    kInitialOnly,   // too few reviews to train: the initial stabilities only
    kTooLittle,     // too few to fit anything: the defaults
  } outcome = kTooLittle;
  Weights w = DefaultWeights();
  long reviews = 0;      // reviews to learn from
  long predictions = 0;  // of them, those the outlier filter keeps
  std::string why;       // for kInitialOnly and kTooLittle
};

// `threads` share each batch; the result does not depend on their number.
Fit FitParameters(const ReviewLog& log, int threads = 1);

// The reference's fewest reviews to learn from, and to train with.
constexpr long kFewestToFit = 8, kFewestToTrain = 64;

}  // namespace quiztool::fsrs

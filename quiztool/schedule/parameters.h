// The 21 FSRS-6 parameters w0 ... w20 as one validated record: the
// scheduler, review, due and the optimizer all take them from here, so the
// bounds and the defaults are written once. The bounds are the reference
// optimizer's clipping bounds with short-term scheduling off (w19 may be 0)
// and one relearning step (w17 and w18 up to 2).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/schedule/fsrs7.h"

namespace quiztool::fsrs {

constexpr int kParameterCount = 21;
using Weights = std::array<double, kParameterCount>;

struct Bound {
  double low, high;
};

// w0 ... w20 as FSRS-6 publishes them.
const Weights& DefaultWeights();
const std::array<Bound, kParameterCount>& ParameterBounds();

// The weights pulled into their bounds.
Weights Clipped(Weights w);
// "" when every weight is finite and within its bounds, else what is wrong
// with the first that is not ("w7 is 0.9, outside 0.001 to 0.75").
std::string BoundsProblem(const Weights& w);

struct Parameters {
  Weights w = DefaultWeights();

  // A fit with short-term scheduling off sets w17, w18 and w19 to 0: its
  // model keeps the stability on a try the same day as the last one (only
  // the difficulty moves), and the scheduler does the same with it.
  bool SameDayKeepsStability() const { return w[17] == 0 && w[18] == 0 && w[19] == 0; }
  bool IsDefault() const { return w == DefaultWeights(); }
};

// The parameters file: "#" lines are comments, the rest is 21 numbers
// separated by blanks, commas or line ends.
std::string FormatParametersFile(const Parameters& p, std::string_view comment);
// "" and `out` set, or what is wrong with the text (never a partial record).
std::string ParseParameters(std::string_view text, Parameters& out);

// The same for FSRS-7's 34 weights and their bounds (fsrs7.h).
std::string FormatFsrs7ParametersFile(const fsrs7::Weights& w, std::string_view comment);
std::string ParseFsrs7Parameters(std::string_view text, fsrs7::Weights& out);

// The numbers with as many digits as they need (6 at most), ", " between.
std::string NumberList(const double* values, std::size_t count);
inline std::string WeightList(const Weights& w) { return NumberList(w.data(), w.size()); }

}  // namespace quiztool::fsrs

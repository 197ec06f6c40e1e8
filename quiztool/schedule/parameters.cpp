/*
 * Holds the FSRS-6 defaults and bounds, and turns both models' weights into file text and back.
 * Reading goes in two stages: Numbers splits the text and insists on the exact count, then the
 * values are checked against their bounds. A caller's record is assigned only after both stages
 * pass, so a refused file leaves it as it was. Clipped repairs weights silently, while
 * BoundsProblem refuses them with a message.
 */
#include "quiztool/schedule/parameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quiztool::fsrs {

// The static is built on first use, so a Parameters constructed during another file's static
// initialization still gets its defaults.
const Weights& DefaultWeights() {
  static const Weights w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                            0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                            1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  return w;
}

const std::array<Bound, kParameterCount>& ParameterBounds() {
  static const std::array<Bound, kParameterCount> bounds = {{
      {0.001, 100}, {0.001, 100}, {0.001, 100}, {0.001, 100},  // initial stabilities
      {1, 10},                                                 // initial difficulty
      {0.001, 4},   {0.001, 4},   {0.001, 0.75},               // difficulty moves
      {0, 4.5},     {0, 0.8},     {0.001, 3.5},                // recall
      {0.001, 5},   {0.001, 0.25}, {0.001, 0.9}, {0, 4},       // lapse
      {0, 1},       {1, 6},                                    // hard and easy
      {0, 2},       {0, 2},       {0, 0.8},                    // same day
      {0.1, 0.8},                                              // decay
  }};
  return bounds;
}

// A value outside goes to the nearer bound: w7 = 0.9 becomes 0.75. fmax returns its other argument
// for a NaN, so a NaN ends at the low bound instead of passing through.
Weights Clipped(Weights w) {
  const auto& bounds = ParameterBounds();
  for (int i = 0; i < kParameterCount; ++i)
    w[i] = std::fmin(std::fmax(w[i], bounds[i].low), bounds[i].high);
  return w;
}

namespace {

// Six significant digits: 1.23456789 is written as 1.23457. The FSRS-6 bounds are exact at six
// digits, so rounding cannot push a weight within them outside.
std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

}  // namespace

std::string BoundsProblem(const Weights& w) {
  const auto& bounds = ParameterBounds();
  for (int i = 0; i < kParameterCount; ++i) {
    // Tested first, because a NaN compares false with both bounds and would pass the range test
    // below.
    if (!std::isfinite(w[i])) return "w" + std::to_string(i) + " is not a finite number";
    if (w[i] < bounds[i].low || w[i] > bounds[i].high)
      return "w" + std::to_string(i) + " is " + Number(w[i]) + ", outside " +
             Number(bounds[i].low) + " to " + Number(bounds[i].high);
  }
  return "";
}

std::string NumberList(const double* values, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? ", " : "") + Number(values[i]);
  return out;
}

// `comment` must be a single line: only its start gets a "#", and a second line would be read back
// as numbers. The 21 weights fill three lines of seven.
std::string FormatParametersFile(const Parameters& p, std::string_view comment) {
  std::string out = "# FSRS-6 parameters w0 ... w20";
  if (!comment.empty()) out += "\n# " + std::string(comment);
  out += "\n";
  for (int i = 0; i < kParameterCount; ++i) out += Number(p.w[i]) + (i % 7 == 6 ? "\n" : " ");
  return out;
}

namespace {

// The numbers of a parameters file: "" when there are exactly `count`.
std::string Numbers(std::string_view text, std::size_t count, const char* model,
                    std::vector<double>& numbers) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A "#" makes a comment only as the first thing on its line after blanks; after a number it is
    // refused as "not a number".
    if (i < line.size() && line[i] == '#') continue;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' &&
             line[j] != '\r')
        ++j;
      // strtod needs a terminated string, which a piece of `text` is not.
      const std::string word(line.substr(i, j - i));
      char* stop = nullptr;
      const double value = std::strtod(word.c_str(), &stop);
      // The whole word must be used up, so "0.5x" is refused. strtod also takes "nan" and "inf";
      // the callers' finite checks catch those.
      if (word.empty() || *stop != '\0') return "not a number: " + word.substr(0, 40);
      // One number too many is enough to know: with 21 wanted, the vector stops at 22 however long
      // the file is.
      if (numbers.size() > count) break;
      numbers.push_back(value);
      i = j;
    }
  }
  if (numbers.size() != count)
    return (numbers.size() > count ? "more than " + std::to_string(count) + " numbers"
                                   : "holds " + std::to_string(numbers.size()) +
                                         (numbers.size() == 1 ? " number" : " numbers")) +
           "; " + model + " takes " + std::to_string(count) + " (w0 ... w" +
           std::to_string(count - 1) + ")";
  return "";
}

}  // namespace

std::string ParseParameters(std::string_view text, Parameters& out) {
  std::vector<double> numbers;
  if (std::string problem = Numbers(text, kParameterCount, "FSRS-6", numbers); !problem.empty())
    return problem;
  Weights w{};
  for (int i = 0; i < kParameterCount; ++i) w[i] = numbers[static_cast<std::size_t>(i)];
  if (std::string problem = BoundsProblem(w); !problem.empty()) return problem;
  out.w = w;
  return "";
}

std::string FormatFsrs7ParametersFile(const fsrs7::Weights& w, std::string_view comment) {
  std::string out = "# FSRS-7 parameters w0 ... w33";
  if (!comment.empty()) out += "\n# " + std::string(comment);
  out += "\n";
  // 34 weights make four lines of seven and one of six, so the last weight needs its own test to
  // end its line.
  for (std::size_t i = 0; i < w.size(); ++i)
    out += Number(w[i]) + (i % 7 == 6 || i + 1 == w.size() ? "\n" : " ");
  return out;
}

std::string ParseFsrs7Parameters(std::string_view text, fsrs7::Weights& out) {
  std::vector<double> numbers;
  if (std::string problem = Numbers(text, fsrs7::kParameterCount, "FSRS-7", numbers);
      !problem.empty())
    return problem;
  fsrs7::Weights w{};
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = numbers[i];
  const fsrs7::Weights clipped = fsrs7::Clipped(w);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!std::isfinite(w[i])) return "w" + std::to_string(i) + " is not a finite number";
    if (clipped[i] != w[i]) {
      const auto& b = fsrs7::Bounds()[i];
      // A weight within its own bounds that clipping still changed was held against another
      // weight, so the message names that weight instead of a range.
      if (w[i] >= b[0] && w[i] <= b[1])
        return "w" + std::to_string(i) + " is " + Number(w[i]) + ", below w" +
               std::to_string(i == 26 ? 25 : i - 1);
      return "w" + std::to_string(i) + " is " + Number(w[i]) + ", outside " + Number(b[0]) +
             " to " + Number(b[1]);
    }
  }
  out = w;
  return "";
}

}  // namespace quiztool::fsrs

// How the benchmarks judge a row: the median of its rounds against its
// goal, with half the range of the rounds as the spread. One rule, so that
// every table's last column and the runner's exit code mean the same.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2]
                                      : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Verdict {
  double median;
  double spread;
  bool missed;       // over the goal by more than the spread: exit code 3
  const char* word;  // "met", "within the spread" or "missed"
};

inline Verdict Judge(const std::vector<double>& rounds, double goal) {
  const double median = Median(rounds);
  const auto [lo, hi] = std::minmax_element(rounds.begin(), rounds.end());
  const double spread = rounds.empty() ? 0 : (*hi - *lo) / 2;
  const bool met = median <= goal;
  const bool missed = median - goal > spread;
  return {median, spread, missed, met ? "met" : missed ? "missed" : "within the spread"};
}

}  // namespace bench

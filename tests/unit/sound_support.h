// Measuring helpers for the sound tests: runs of equal sign in a stretch of
// samples, and the pitch they make.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound_support {

struct Run {
  int sign;  // +1, -1, or 0 for silence
  std::size_t start;
  std::size_t length;
};

inline std::vector<Run> Runs(const std::vector<std::int16_t>& s, std::size_t from = 0,
                             std::size_t to = SIZE_MAX) {
  std::vector<Run> runs;
  to = std::min(to, s.size());
  for (std::size_t i = from; i < to; ++i) {
    const int sign = (s[i] > 0) - (s[i] < 0);
    if (runs.empty() || runs.back().sign != sign)
      runs.push_back({sign, i, 1});
    else
      ++runs.back().length;
  }
  return runs;
}

// The pitch from the sign changes strictly inside [from, to): half a cycle
// between neighbouring changes.
inline double MeasuredHertz(const std::vector<std::int16_t>& s, std::size_t from,
                            std::size_t to, int sampleRate) {
  const auto runs = Runs(s, from, to);
  if (runs.size() < 3) return 0;
  const double first = static_cast<double>(runs[1].start);
  const double last = static_cast<double>(runs.back().start);
  const double halfCycles = static_cast<double>(runs.size() - 2);
  return halfCycles * sampleRate / 2.0 / (last - first);
}

inline std::size_t CountZeros(const std::vector<std::int16_t>& s, std::size_t from,
                              std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) n += s[i] == 0;
  return n;
}

}  // namespace sound_support

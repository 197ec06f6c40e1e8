// The fixture histories of the optimizer's tests and benchmark, drawn as
// tests/tools/fsrs_fit_history.mjs draws them (the same steps, the same
// SplitMix64 sequence), so that the reference's figures recorded from that
// script hold for these tries; the recorded checksum shows they are the same.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "quiztool/schedule/optimizer.h"
#include "quiztool/seeded_random.h"

namespace testing_support {

struct FitTry {
  std::uint32_t card;
  long day;
  bool right;
};

inline const std::array<double, 21>& KnownFsrsVector() {
  static const std::array<double, 21> w = {0.4, 1.0, 3.2, 10.0, 6.0, 0.9, 2.5, 0.02, 1.6, 0.2, 0.9,
                                           1.6, 0.08, 0.3, 1.5, 0.6, 1.9, 0, 0, 0, 0.2};
  return w;
}

// stretch multiplies the gap between a card's tries, and a card's first day falls in 0 to span -
// 1.
struct FitFixture {
  std::uint64_t seed;
  int cards, tries;
  double stretch;
  int span;
};

// A name other than "known" or "sparse" gets the large set. "known" gives 3000 cards of 12 tries,
// so 36000 tries.
inline FitFixture FitFixtureNamed(const std::string& name) {
  if (name == "known") return {7, 3000, 12, 1.0, 200};
  if (name == "sparse") return {11, 4000, 3, 3.0, 400};
  return {13, 20000, 20, 1.0, 365};  // large
}

inline std::vector<FitTry> FitHistory(const std::string& name) {
  const FitFixture f = FitFixtureNamed(name);
  const auto& w = KnownFsrsVector();
  quiztool::SeededRandom random(f.seed);
  // The top 53 bits over 2^53 give a double in [0, 1). Each call advances the one shared sequence,
  // so adding, dropping or reordering a draw changes every later try and the checksum.
  const auto uniform = [&] { return static_cast<double>(random.Next() >> 11) / 9007199254740992.0; };
  const double decay = -w[20];
  // Chosen so that curve(s, s) is 0.9: with w[20] = 0.2, factor is 0.9^-5 - 1, about 0.694.
  const double factor = std::exp(std::log(0.9) / decay) - 1;
  const auto curve = [&](double t, double s) { return std::pow(1 + factor * t / s, decay); };
  const auto clamp = [](double x, double lo, double hi) { return std::min(std::max(x, lo), hi); };
  struct Event {
    long day;
    std::uint32_t card;
    int order;
    bool right;
  };
  std::vector<Event> events;
  events.reserve(static_cast<std::size_t>(f.cards) * static_cast<std::size_t>(f.tries));
  for (int card = 0; card < f.cards; ++card) {
    long day = static_cast<long>(std::floor(uniform() * f.span));
    int order = 0;
    const bool firstRight = uniform() < 0.6;
    const int rating0 = firstRight ? 3 : 1;
    double s = w[static_cast<std::size_t>(rating0 - 1)];
    // A first wrong answer gives 6 - 1 + 1 = 6; a right one gives 7 - e^1.8, about 0.95, which the
    // clamp lifts to 1.
    double d = clamp(w[4] - std::exp(w[5] * (rating0 - 1)) + 1, 1, 10);
    const auto id = static_cast<std::uint32_t>(card);
    events.push_back({day, id, order++, firstRight});
    bool lastRight = firstRight;
    for (int n = 1; n < f.tries; ++n) {
      long t;
      bool right;
      // The short circuit matters: a number is drawn here only after a wrong answer.
      if (!lastRight && uniform() < 0.3) {
        t = 0;
        right = uniform() < 0.85;
      } else {
        const double jitter = 0.5 + uniform();
        // Mathematically this is s itself, but rounding may differ, and a shorter form could move
        // a gap by a day.
        const double interval = s / factor * (std::pow(0.9, 1 / decay) - 1);
        // JavaScript's Math.round: half up.
        t = std::max(1L, static_cast<long>(std::floor(interval * jitter * f.stretch + 0.5)));
        right = uniform() < curve(static_cast<double>(t), s);
      }
      day += t;
      const int rating = right ? 3 : 1;
      double ns;
      // A repeat on the same day leaves stability alone, though difficulty still changes below.
      if (t == 0) {
        ns = s;
      } else {
        const double r = curve(static_cast<double>(t), s);
        // The cap at s keeps a miss from raising stability. A right answer cannot lower it, as d
        // is at most 10 and r at most 1.
        if (rating == 1)
          ns = std::min(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) *
                            std::exp((1 - r) * w[14]),
                        s);
        else
          ns = s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) *
                            (std::exp((1 - r) * w[10]) - 1));
      }
      const double easy = w[4] - std::exp(3 * w[5]) + 1;
      // A miss at d = 1 gives 1 + 9 * 5 / 9 = 6; a right answer leaves d as it was. The next line
      // then pulls 2% towards easy.
      const double next = d + (10 - d) * (-w[6] * (rating - 3)) / 9;
      d = clamp(w[7] * (easy - next) + next, 1, 10);
      s = clamp(ns, 0.001, 36500);
      events.push_back({day, id, order++, right});
      lastRight = right;
    }
  }
  // The order number keeps a card's tries of one day in sequence and leaves no ties, so an
  // unstable sort gives one result.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return std::tie(a.day, a.card, a.order) < std::tie(b.day, b.card, b.order);
  });
  std::vector<FitTry> out;
  out.reserve(events.size());
  for (const Event& e : events) out.push_back({e.card, e.day, e.right});
  return out;
}

// The reference script's checksum of the tries.
inline std::uint32_t FitChecksum(const std::vector<FitTry>& tries) {
  // Depends on the order of the tries and wraps at 32 bits. Card 2, day 5, right, alone gives
  // 15838 + 15 + 1 = 15854.
  std::uint32_t h = 0;
  for (const FitTry& t : tries)
    h = h * 31u + t.card * 7919u + static_cast<std::uint32_t>(t.day) * 3u + (t.right ? 1u : 0u);
  return h;
}

inline quiztool::fsrs::ReviewLog FitLog(const std::vector<FitTry>& tries) {
  quiztool::fsrs::ReviewLog log;
  for (const FitTry& t : tries) log.Add(t.card, t.day, t.right);
  return log;
}

}  // namespace testing_support

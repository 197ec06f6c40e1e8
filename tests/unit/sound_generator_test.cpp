// The tone generator: pitch, silence, and how one note joins the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sound/tone_generator.h"
#include "tests/unit/sound_support.h"

namespace {

using sound::kSampleRate;
using sound::ToneGenerator;
using sound_support::CountZeros;
using sound_support::MeasuredHertz;

std::vector<std::int16_t> Render(ToneGenerator& g, int hertz, std::size_t samples,
                                 std::vector<std::int16_t> into = {}) {
  g.SetTone(hertz);
  const std::size_t at = into.size();
  into.resize(at + samples);
  g.Generate(into.data() + at, samples);
  return into;
}

TEST(ToneGenerator, SquareWaveHasTheAskedPitch) {
  for (int hertz : {37, 300, 400, 450, 500, 1000, 4321}) {
    ToneGenerator g;
    const auto s = Render(g, hertz, kSampleRate / 2);
    EXPECT_NEAR(MeasuredHertz(s, 0, s.size(), kSampleRate), hertz, hertz * 0.01) << hertz;
    EXPECT_EQ(CountZeros(s, 0, s.size()), 0u) << hertz;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_EQ(*lo, -sound::kAmplitude);
    EXPECT_EQ(*hi, sound::kAmplitude);
  }
}

TEST(ToneGenerator, SilenceIsZeroAndAToneAfterItStartsAFreshCycle) {
  ToneGenerator g;
  auto s = Render(g, 400, 1000);
  s = Render(g, 0, 500, s);
  EXPECT_EQ(CountZeros(s, 1000, 1500), 500u);
  s = Render(g, 400, 120, s);
  // A fresh cycle: a full positive half of 60 samples, then the negative.
  EXPECT_TRUE(std::all_of(s.begin() + 1500, s.begin() + 1560, [](auto v) { return v > 0; }));
  EXPECT_TRUE(std::all_of(s.begin() + 1560, s.end(), [](auto v) { return v < 0; }));
  ToneGenerator negative;
  const auto n = Render(negative, -5, 100);
  EXPECT_EQ(CountZeros(n, 0, n.size()), 100u);
}

// The end-of-quiz tune: six notes back to back. No sample between them is
// silent, and the wave keeps its phase across each change of note: it
// matches, sample for sample, an ideal square wave whose phase runs on
// through the whole tune (give or take one sample at each edge). A wave
// restarted at each note, or one that skipped, would not; the changes are
// placed mid-cycle so that a restart shows.
TEST(ToneGenerator, NotesFollowEachOtherWithoutGapOrBrokenCycle) {
  struct Note { int hertz, ms; };
  const Note tune[] = {{300, 450}, {500, 350}, {450, 200}, {500, 300}, {450, 450}, {300, 700}};
  ToneGenerator g;
  std::vector<std::int16_t> s;
  std::vector<std::size_t> joins;
  for (const auto& n : tune) {
    s = Render(g, n.hertz, static_cast<std::size_t>(n.ms) * kSampleRate / 1000 + 97, s);
    joins.push_back(s.size());
  }
  EXPECT_EQ(CountZeros(s, 0, s.size()), 0u);

  std::size_t from = 0, note = 0, wrong = 0;
  double phase = 0;  // in cycles
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == joins[note]) ++note;
    const double step = static_cast<double>(tune[note].hertz) / kSampleRate;
    const double inCycle = phase - std::floor(phase);
    const bool nearEdge = inCycle < step || std::abs(inCycle - 0.5) < step || inCycle > 1 - step;
    if (!nearEdge && (s[i] > 0) != (inCycle < 0.5)) ++wrong;
    phase += step;
  }
  EXPECT_EQ(wrong, 0u);

  for (std::size_t i = 0; i < std::size(tune); ++i) {
    EXPECT_NEAR(MeasuredHertz(s, from, joins[i], kSampleRate), tune[i].hertz, tune[i].hertz * 0.01);
    from = joins[i];
  }
}

}  // namespace

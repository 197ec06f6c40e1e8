// The sample generator behind every real speaker: a square wave that keeps
// its phase when the pitch changes, so consecutive notes join without a
// click or a gap.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sound {

inline constexpr int kSampleRate = 48000;
// About a quarter of full scale: a square wave is loud.
inline constexpr std::int16_t kAmplitude = 8000;

class ToneGenerator {
 public:
  explicit ToneGenerator(int sampleRate = kSampleRate);

  // The pitch for the samples generated from now on; 0 or less is silence.
  // A change of pitch keeps the wave's phase; a tone after silence starts at
  // the beginning of a cycle.
  void SetTone(int hertz);
  int Tone() const { return hertz_; }
  int SampleRate() const { return sampleRate_; }

  void Generate(std::int16_t* out, std::size_t count);

 private:
  int sampleRate_;
  int hertz_ = 0;
  // Where in its cycle the wave is, in hertz-samples: one cycle is
  // sampleRate_, and each sample moves it on by hertz_. Exact for any whole
  // pitch, so cycles never drift from the asked frequency.
  int phase_ = 0;
};

}  // namespace sound

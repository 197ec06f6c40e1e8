/*
 * Fills sample buffers with a square wave by stepping a phase counter that carries over from one
 * call to the next.
 */
#include "platform/sound/tone_generator.h"

#include <algorithm>

namespace sound {

ToneGenerator::ToneGenerator(int sampleRate) : sampleRate_(std::max(sampleRate, 1)) {}

void ToneGenerator::SetTone(int hertz) {
  if (hertz < 0) hertz = 0;
  // Above half the sample rate a square wave only aliases.
  hertz = std::min(hertz, sampleRate_ / 2);
  if (hertz == hertz_) return;
  if (hertz_ == 0) phase_ = 0;
  hertz_ = hertz;
}

void ToneGenerator::Generate(std::int16_t* out, std::size_t count) {
  if (hertz_ == 0) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // At 48000 samples a second, 400 Hz gives 60 high samples, then 60 low.
    out[i] = 2 * phase_ < sampleRate_ ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    phase_ += hertz_;
    // One subtraction is enough because hertz_ is at most half of sampleRate_.
    if (phase_ >= sampleRate_) phase_ -= sampleRate_;
  }
}

}  // namespace sound

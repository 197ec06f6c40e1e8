// A mono 16-bit PCM WAV file that is readable at every moment: the sizes in
// its header are rewritten after each stretch of samples, so a program that
// is killed still leaves a whole file behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace sound {

class WavWriter {
 public:
  // Creates (or replaces) the file; nullptr when it cannot be created.
  static std::unique_ptr<WavWriter> Create(const std::string& path, int sampleRate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Adds the samples and brings the header up to date. False once a write
  // has failed or the file has reached the format's size limit; what was
  // written before stays readable.
  bool Append(const std::int16_t* samples, std::size_t count);
  std::uint64_t SampleCount() const { return samples_; }

 private:
  WavWriter(std::FILE* file, int sampleRate);
  bool WriteHeader();

  std::FILE* file_;
  int sampleRate_;
  std::uint64_t samples_ = 0;
  bool broken_ = false;
};

}  // namespace sound

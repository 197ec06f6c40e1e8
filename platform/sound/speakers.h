// The speakers that SystemSpeaker chooses among, and the rules of the
// choice. Kept apart from sound.h so that each can be tried on its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backends.h"
#include "platform/sound/tone_generator.h"
#include "platform/sound/wav_writer.h"

namespace sound {

// ------------------------------------------------------------ choosing --
// VELTRIX_SOUND       "off": no sound at all; "bell": the terminal's bell;
//                     anything else, or unset: the sound device when it
//                     opens at the first tone, else the bell.
// VELTRIX_SOUND_WAV   a path: the tones go to this WAV file instead of the
//                     device (when the file cannot be created, the choice
//                     goes on as if the variable were not set).
// VELTRIX_SOUND_DEVICE  the ALSA PCM to open; "default" when unset.
enum class Output { kOff, kBell, kWav, kDevice };

struct Choice {
  Output output;
  std::string target;  // the WAV path or the PCM name
};

// Reads the three variables (nullptr when unset).
Choice ChooseOutput(const char* soundVar, const char* wavVar, const char* deviceVar);

// Builds the speaker of a choice, falling back as the rules above say. For
// the device nothing is loaded or opened until the first ToneOn, so a run
// costs nothing for sound before it sounds; if the device does not open
// then, the bell stands in from that tone on, the first beep included.
std::unique_ptr<platform::Speaker> MakeSpeaker(const Choice& choice, void (*ringBell)());

// ---------------------------------------------------------------- bell --
// Without a sound device the bell stands in for the beep alone: it rings
// when a tone starts from silence at the beep's pitch. The tune's notes
// (other pitches, one following another without a pause) stay silent.
inline constexpr int kBeepHertz = 400;

class BellSpeaker : public platform::Speaker {
 public:
  explicit BellSpeaker(std::function<void()> ringBell) : ringBell_(std::move(ringBell)) {}
  void ToneOn(int hertz) override;
  void ToneOff() override { sounding_ = false; }

 private:
  std::function<void()> ringBell_;
  bool sounding_ = false;
};

class SilentSpeaker : public platform::Speaker {
 public:
  void ToneOn(int) override {}
  void ToneOff() override {}
};

// ----------------------------------------------------------------- wav --
// Renders by the wall clock: at each ToneOn or ToneOff the samples for the
// time since the previous event are written with the previous tone, so the
// file holds the program's delays, its silences included. The rest up to
// the end of the run is written when the speaker goes away.
class WavSpeaker : public platform::Speaker {
 public:
  using NowFunction = std::function<std::int64_t()>;  // nanoseconds, monotonic
  WavSpeaker(std::unique_ptr<WavWriter> writer, NowFunction now);
  ~WavSpeaker() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;

 private:
  void CatchUp();

  std::unique_ptr<WavWriter> writer_;
  NowFunction now_;
  ToneGenerator generator_;
  std::int64_t start_;
  std::uint64_t written_ = 0;
};

std::int64_t MonotonicNanoseconds();

// -------------------------------------------------------------- device --
// A sound device fed by a generator thread. Failed() turns true when the
// device stops taking samples; the caller then falls back to the bell.
class DeviceSpeaker : public platform::Speaker {
 public:
  virtual bool Failed() const = 0;
};

// True when this build can open sound devices at all (it had the ALSA
// headers).
bool DeviceSupportBuilt();

// Loads the ALSA library (libasound.so.2), once; false when it is not on
// this machine or the build has no device support.
bool DeviceLibraryLoads();

// Opens the named ALSA PCM, loading the library first; nullptr when it
// cannot be opened. Never blocks on a busy device, prints nothing.
std::unique_ptr<DeviceSpeaker> OpenDevice(const std::string& name);

}  // namespace sound

// The speaker of the real programs: chooses the output once, at the first
// call, by the environment (see speakers.h and docs/sound.md). The sound
// device itself is opened later, at the first tone.
#include "platform/sound/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/sound/speakers.h"

namespace sound {

// ------------------------------------------------------------ choosing --
Choice ChooseOutput(const char* soundVar, const char* wavVar, const char* deviceVar) {
  const std::string mode = soundVar ? soundVar : "";
  if (mode == "off") return {Output::kOff, ""};
  if (wavVar && *wavVar) return {Output::kWav, wavVar};
  if (mode == "bell") return {Output::kBell, ""};
  return {Output::kDevice, deviceVar && *deviceVar ? deviceVar : "default"};
}

namespace {
// Opens the device at the first tone; the bell takes over when it does not
// open or when it gives out. A speaker-off never opens anything: the
// program sends one with every screen write of its sound routines.
class DeviceOrBell : public platform::Speaker {
 public:
  DeviceOrBell(std::string name, void (*ringBell)()) : name_(std::move(name)), bell_(ringBell) {}
  void ToneOn(int hertz) override {
    if (!tried_) {
      tried_ = true;
      device_ = OpenDevice(name_);
    }
    if (device_ && !device_->Failed()) {
      device_->ToneOn(hertz);
    } else {
      bell_.ToneOn(hertz);
    }
  }
  void ToneOff() override {
    if (device_) device_->ToneOff();
    bell_.ToneOff();
  }

 private:
  std::string name_;
  bool tried_ = false;
  std::unique_ptr<DeviceSpeaker> device_;
  BellSpeaker bell_;
};

std::unique_ptr<platform::Speaker> MakeDeviceOrBell(std::string name, void (*ringBell)()) {
  if (!DeviceSupportBuilt()) return std::make_unique<BellSpeaker>(ringBell);
  return std::make_unique<DeviceOrBell>(std::move(name), ringBell);
}
}  // namespace

std::unique_ptr<platform::Speaker> MakeSpeaker(const Choice& choice, void (*ringBell)()) {
  switch (choice.output) {
    case Output::kOff:
      return std::make_unique<SilentSpeaker>();
    case Output::kWav:
      if (auto writer = WavWriter::Create(choice.target, kSampleRate))
        return std::make_unique<WavSpeaker>(std::move(writer), MonotonicNanoseconds);
      return MakeSpeaker(ChooseOutput(nullptr, nullptr, std::getenv("VELTRIX_SOUND_DEVICE")),
                         ringBell);
    case Output::kDevice:
      return MakeDeviceOrBell(choice.target, ringBell);
    case Output::kBell:
      break;
  }
  return std::make_unique<BellSpeaker>(ringBell);
}

platform::Speaker& SystemSpeaker(void (*ringBell)()) {
  static const std::unique_ptr<platform::Speaker> speaker = MakeSpeaker(
      ChooseOutput(std::getenv("VELTRIX_SOUND"), std::getenv("VELTRIX_SOUND_WAV"),
                   std::getenv("VELTRIX_SOUND_DEVICE")),
      ringBell);
  return *speaker;
}

// ---------------------------------------------------------------- bell --
void BellSpeaker::ToneOn(int hertz) {
  if (!sounding_ && hertz == kBeepHertz && ringBell_) ringBell_();
  sounding_ = true;
}

// ----------------------------------------------------------------- wav --
std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WavSpeaker::WavSpeaker(std::unique_ptr<WavWriter> writer, NowFunction now)
    : writer_(std::move(writer)), now_(std::move(now)), start_(now_()) {}

WavSpeaker::~WavSpeaker() { CatchUp(); }

void WavSpeaker::ToneOn(int hertz) {
  CatchUp();
  generator_.SetTone(hertz);
}

void WavSpeaker::ToneOff() {
  CatchUp();
  generator_.SetTone(0);
}

void WavSpeaker::CatchUp() {
  // The sample count is taken from the time since the start, not summed
  // per event, so rounding never accumulates into drift.
  const std::int64_t elapsed = std::max<std::int64_t>(now_() - start_, 0);
  constexpr std::int64_t kBillion = 1'000'000'000;
  const auto due = static_cast<std::uint64_t>(
      elapsed / kBillion * kSampleRate + (elapsed % kBillion * kSampleRate + kBillion / 2) / kBillion);
  std::int16_t block[4096];
  while (written_ < due) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(due - written_, 4096));
    generator_.Generate(block, n);
    writer_->Append(block, n);
    written_ += n;
  }
}

}  // namespace sound

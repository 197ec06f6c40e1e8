// The sound device: ALSA's PCM (normally "default", which desktops route to
// their sound server), fed by a small thread that runs the tone generator a
// period at a time. ToneOn and ToneOff only change the pitch the thread
// uses for its next period, so they never wait for the device; a change
// lands on a period boundary with the wave's phase kept.
#include "platform/sound/speakers.h"

#if VELTRIX_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace sound {

namespace {

// ALSA reports its troubles on stderr, which here is the screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Latency asked of the device: a tone is heard this long after ToneOn, at
// most, plus one period.
constexpr unsigned kLatencyMicroseconds = 20'000;
// After this long of silence the stream is stopped, so that an idle
// program keeps no thread busy; it restarts on the next tone.
constexpr int kIdleFrames = kSampleRate / 10;
// A device that takes no samples for this long is given up.
constexpr int kStallMilliseconds = 1000;

class AlsaSpeaker : public DeviceSpeaker {
 public:
  AlsaSpeaker(snd_pcm_t* pcm, snd_pcm_uframes_t period)
      : pcm_(pcm), period_(period), thread_([this] { Run(); }) {}

  ~AlsaSpeaker() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    snd_config_update_free_global();
  }

  void ToneOn(int hertz) override { SetTone(hertz); }
  void ToneOff() override { SetTone(0); }
  bool Failed() const override { return failed_.load(); }

 private:
  void SetTone(int hertz) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tone_ = hertz;
    }
    wake_.notify_one();
  }

  void Run() {
    std::vector<std::int16_t> buffer(period_);
    ToneGenerator generator;
    bool running = false;
    int silentFrames = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      const int tone = tone_;
      if (!running) {
        if (tone <= 0) {
          wake_.wait(lock);
          continue;
        }
        if (snd_pcm_prepare(pcm_) < 0) break;
        running = true;
      }
      lock.unlock();
      generator.SetTone(tone);
      generator.Generate(buffer.data(), buffer.size());
      const bool written = WritePeriod(buffer);
      lock.lock();
      if (!written) break;
      silentFrames = tone > 0 ? 0 : silentFrames + static_cast<int>(period_);
      if (silentFrames >= kIdleFrames) {
        snd_pcm_drop(pcm_);
        running = false;
        silentFrames = 0;
      }
    }
    if (!quit_) failed_ = true;
  }

  // Writes one period, waiting for room; false when the device gave out.
  bool WritePeriod(const std::vector<std::int16_t>& buffer) {
    std::size_t done = 0;
    int waited = 0;
    while (done < buffer.size()) {
      const snd_pcm_sframes_t n =
          snd_pcm_writei(pcm_, buffer.data() + done, buffer.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        waited = 0;
        continue;
      }
      if (n == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm_, 100);
        if (ready == 0 && (waited += 100) >= kStallMilliseconds) return false;
        if (ready >= 0) continue;
        if (snd_pcm_recover(pcm_, ready, 1) < 0) return false;
        continue;
      }
      // An underrun (the thread was late) or a suspend: restart the stream.
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
      if (quit_.load()) return true;
    }
    return true;
  }

  snd_pcm_t* pcm_;
  snd_pcm_uframes_t period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int tone_ = 0;
  std::atomic<bool> quit_{false};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace

bool DeviceSupportBuilt() { return true; }

std::unique_ptr<DeviceSpeaker> OpenDevice(const std::string& name) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking so that a busy device fails at once instead of
  // holding up the program's start.
  if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    snd_config_update_free_global();
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         kSampleRate, 1, kLatencyMicroseconds) < 0 ||
      snd_pcm_get_params(pcm, &buffer, &period) < 0) {
    snd_pcm_close(pcm);
    snd_config_update_free_global();
    return nullptr;
  }
  period = std::clamp<snd_pcm_uframes_t>(period, 64, kSampleRate / 100);
  return std::make_unique<AlsaSpeaker>(pcm, period);
}

}  // namespace sound

#else  // no ALSA in this build: the bell stands in

namespace sound {
bool DeviceSupportBuilt() { return false; }
std::unique_ptr<DeviceSpeaker> OpenDevice(const std::string&) { return nullptr; }
}  // namespace sound

#endif

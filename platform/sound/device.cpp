// The sound device: ALSA's PCM (normally "default", which desktops route to
// their sound server), fed by a small thread that runs the tone generator a
// period at a time. ToneOn and ToneOff only change the pitch the thread
// uses for its next period, so they never wait for the device; a change
// lands on a period boundary with the wave's phase kept.
//
// The ALSA library is not linked: it is loaded with dlopen when the first
// device is opened, which is at the first tone. A program that never sounds
// a tone, or has its sound off, never pays for loading it or for reading
// the ALSA configuration. The header is used for the types alone.
#include "platform/sound/speakers.h"

#if VELTRIX_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace sound {

namespace {

// The few library functions the speaker uses, resolved once. All null when
// the library or one of them is missing.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
  decltype(&snd_config_update_free_global) config_update_free_global = nullptr;
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_get_params) pcm_get_params = nullptr;
  decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&snd_pcm_drop) pcm_drop = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_wait) pcm_wait = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
};

template <typename F>
bool Resolve(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// ALSA reports its troubles on stderr, which here is the screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

AlsaLibrary LoadAlsa() {
  // Never closed: the speaker's thread and its clean-up at exit use it.
  void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {};
  AlsaLibrary a;
  const bool all = Resolve(handle, "snd_lib_error_set_handler", a.lib_error_set_handler) &&
                   Resolve(handle, "snd_config_update_free_global", a.config_update_free_global) &&
                   Resolve(handle, "snd_pcm_open", a.pcm_open) &&
                   Resolve(handle, "snd_pcm_close", a.pcm_close) &&
                   Resolve(handle, "snd_pcm_set_params", a.pcm_set_params) &&
                   Resolve(handle, "snd_pcm_get_params", a.pcm_get_params) &&
                   Resolve(handle, "snd_pcm_prepare", a.pcm_prepare) &&
                   Resolve(handle, "snd_pcm_drop", a.pcm_drop) &&
                   Resolve(handle, "snd_pcm_writei", a.pcm_writei) &&
                   Resolve(handle, "snd_pcm_wait", a.pcm_wait) &&
                   Resolve(handle, "snd_pcm_recover", a.pcm_recover);
  if (!all) return {};
  a.lib_error_set_handler(QuietAlsa);
  return a;
}

// The library, loaded at the first call; nullptr when it cannot be.
const AlsaLibrary* Alsa() {
  static const AlsaLibrary library = LoadAlsa();
  return library.pcm_open ? &library : nullptr;
}

// Latency asked of the device: a tone is heard this long after ToneOn, at
// most, plus one period.
constexpr unsigned kLatencyMicroseconds = 20'000;
// After this long of silence the stream is stopped, so that an idle
// program keeps no thread busy; it restarts on the next tone.
constexpr int kIdleFrames = kSampleRate / 10;
// A device that takes no samples for this long is given up.
constexpr int kStallMilliseconds = 1000;

// Starts a thread that takes no signal: it inherits a mask of all of them,
// so that every signal goes to the main thread, whose key wait lets the
// ending ones in only while it sleeps. A signal taken by this thread would
// set its flag without waking the key wait.
template <typename F>
std::thread StartThread(F body) {
  struct Blocked {
    sigset_t before;
    Blocked() {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &before);
    }
    ~Blocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  } blocked;
  return std::thread(std::move(body));
}

class AlsaSpeaker : public DeviceSpeaker {
 public:
  AlsaSpeaker(const AlsaLibrary& alsa, snd_pcm_t* pcm, snd_pcm_uframes_t period)
      : alsa_(alsa), pcm_(pcm), period_(period), thread_(StartThread([this] { Run(); })) {}

  ~AlsaSpeaker() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
    alsa_.pcm_drop(pcm_);
    alsa_.pcm_close(pcm_);
    alsa_.config_update_free_global();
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
        if (alsa_.pcm_prepare(pcm_) < 0) break;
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
        alsa_.pcm_drop(pcm_);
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
          alsa_.pcm_writei(pcm_, buffer.data() + done, buffer.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        waited = 0;
        continue;
      }
      if (n == -EAGAIN) {
        const int ready = alsa_.pcm_wait(pcm_, 100);
        if (ready == 0 && (waited += 100) >= kStallMilliseconds) return false;
        if (ready >= 0) continue;
        if (alsa_.pcm_recover(pcm_, ready, 1) < 0) return false;
        continue;
      }
      // An underrun (the thread was late) or a suspend: restart the stream.
      if (alsa_.pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
      if (quit_.load()) return true;
    }
    return true;
  }

  const AlsaLibrary& alsa_;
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

bool DeviceLibraryLoads() { return Alsa() != nullptr; }

std::unique_ptr<DeviceSpeaker> OpenDevice(const std::string& name) {
  const AlsaLibrary* alsa = Alsa();
  if (!alsa) return nullptr;
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking so that a busy device fails at once instead of
  // holding up the tone that asked for it.
  if (alsa->pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    alsa->config_update_free_global();
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (alsa->pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           kSampleRate, 1, kLatencyMicroseconds) < 0 ||
      alsa->pcm_get_params(pcm, &buffer, &period) < 0) {
    alsa->pcm_close(pcm);
    alsa->config_update_free_global();
    return nullptr;
  }
  period = std::clamp<snd_pcm_uframes_t>(period, 64, kSampleRate / 100);
  return std::make_unique<AlsaSpeaker>(*alsa, pcm, period);
}

}  // namespace sound

#else  // no ALSA in this build: the bell stands in

namespace sound {
bool DeviceSupportBuilt() { return false; }
bool DeviceLibraryLoads() { return false; }
std::unique_ptr<DeviceSpeaker> OpenDevice(const std::string&) { return nullptr; }
}  // namespace sound

#endif

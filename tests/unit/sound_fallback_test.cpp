// Which speaker a run gets, the bell that stands in when there is no sound
// device, and the device path itself.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sound/speakers.h"
#include "tests/unit/sound_support.h"

namespace {

using sound::Output;

// ------------------------------------------------------------------ bell --
struct BellCase {
  const char* what;
  std::vector<int> events;  // a frequency is ToneOn, 0 is ToneOff
  int rings;
};

TEST(BellSpeaker, RingsOncePerBeepAndNeverForTheTune) {
  const std::vector<int> beep = {400, 0};
  const std::vector<int> tune = {300, 500, 450, 500, 450, 300, 0};
  auto join = [](std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const BellCase cases[] = {
      {"a beep", beep, 1},
      {"the tune", tune, 0},
      {"two beeps", join({beep, beep}), 2},
      {"a beep, speaker-offs of screen writes, the tune", join({beep, {0, 0}, tune}), 1},
      {"the tune, then a beep", join({tune, beep}), 1},
      {"speaker-off alone", {0, 0, 0}, 0},
      {"the beep's pitch inside a run of notes", {300, 400, 0}, 0},
      {"the beep's pitch asked twice while sounding", {400, 400, 0}, 1},
  };
  for (const auto& c : cases) {
    int rings = 0;
    sound::BellSpeaker bell([&] { ++rings; });
    for (int e : c.events) e ? bell.ToneOn(e) : bell.ToneOff();
    EXPECT_EQ(rings, c.rings) << c.what;
  }
}

// ------------------------------------------------------------ choosing --
TEST(ChooseOutput, EnvironmentPicksTheSpeaker) {
  struct Case {
    const char* sound;
    const char* wav;
    const char* device;
    Output output;
    std::string target;
  } cases[] = {
      {nullptr, nullptr, nullptr, Output::kDevice, "default"},
      {"", "", "", Output::kDevice, "default"},
      {nullptr, nullptr, "hw:1,0", Output::kDevice, "hw:1,0"},
      {"on", nullptr, nullptr, Output::kDevice, "default"},
      {"bell", nullptr, "hw:1,0", Output::kBell, ""},
      {nullptr, "/tmp/a.wav", nullptr, Output::kWav, "/tmp/a.wav"},
      {"bell", "/tmp/a.wav", nullptr, Output::kWav, "/tmp/a.wav"},
      {"off", "/tmp/a.wav", "hw:1,0", Output::kOff, ""},
  };
  for (const auto& c : cases) {
    const auto got = sound::ChooseOutput(c.sound, c.wav, c.device);
    EXPECT_EQ(got.output, c.output) << (c.sound ? c.sound : "-") << " " << (c.wav ? c.wav : "-");
    EXPECT_EQ(got.target, c.target);
  }
}

int bellRings = 0;
void CountRing() { ++bellRings; }

int RingsForABeep(platform::Speaker& s) {
  bellRings = 0;
  s.ToneOn(400);
  s.ToneOff();
  return bellRings;
}

TEST(MakeSpeaker, FallsBackToTheBellWhenNothingElseOpens) {
  EXPECT_EQ(RingsForABeep(*sound::MakeSpeaker({Output::kBell, ""}, CountRing)), 1);
  EXPECT_EQ(RingsForABeep(*sound::MakeSpeaker({Output::kOff, ""}, CountRing)), 0);
  EXPECT_EQ(RingsForABeep(*sound::MakeSpeaker({Output::kDevice, "no-such-device"}, CountRing)), 1);

  // An uncreatable WAV goes on to the device named in the environment.
  ::setenv("VELTRIX_SOUND_DEVICE", "no-such-device", 1);
  auto s = sound::MakeSpeaker({Output::kWav, "/no/such/dir/x.wav"}, CountRing);
  ::unsetenv("VELTRIX_SOUND_DEVICE");
  EXPECT_EQ(RingsForABeep(*s), 1);
}

TEST(MakeSpeaker, WavChoiceWritesTheFileAndNeverRings) {
  const std::string path = ::testing::TempDir() + "veltrix_make_" + std::to_string(::getpid()) + ".wav";
  {
    auto s = sound::MakeSpeaker({Output::kWav, path}, CountRing);
    EXPECT_EQ(RingsForABeep(*s), 0);
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good());
  std::remove(path.c_str());
}

// ------------------------------------------------------ opening lazily --
// Loading the ALSA library and reading its configuration cost more memory
// and start-up time than the rest of the program; a run pays for them at
// its first tone, not before. Checked in a fresh process (the death-test
// machinery re-runs the test binary), since other tests load the library.
TEST(StartUpCost, NoSoundLibraryBeforeTheFirstTone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto probe = [] {
    auto loaded = [] { return dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
    if (loaded()) return 10;  // linked, or loaded by something at start
    auto s = sound::MakeSpeaker({Output::kDevice, "no-such-device"}, CountRing);
    s->ToneOff();  // the speaker-offs of screen writes open nothing
    s->ToneOff();
    if (loaded()) return 11;
    // The device fails at the first tone: that beep still rings the bell.
    return RingsForABeep(*s) == 1 ? 0 : 12;
  };
  EXPECT_EXIT(std::_Exit(probe()), ::testing::ExitedWithCode(0), "");
}

TEST(StartUpCost, DeviceOpensAtTheFirstToneAndTakesIt) {
  if (!sound::DeviceLibraryLoads()) GTEST_SKIP() << "no ALSA in this build or on this machine";
  // ALSA's "file" PCM creates its file when it is opened.
  const std::string raw = ::testing::TempDir() + "veltrix_lazy_" + std::to_string(::getpid()) + ".raw";
  {
    auto s = sound::MakeSpeaker({Output::kDevice, "file:FILE=" + raw + ",FORMAT=raw"}, CountRing);
    s->ToneOff();
    EXPECT_FALSE(std::filesystem::exists(raw)) << "opened before any tone";
    EXPECT_EQ(RingsForABeep(*s), 0) << "the bell rang beside a working device";
    EXPECT_TRUE(std::filesystem::exists(raw)) << "not opened by the first tone";
  }
  std::remove(raw.c_str());
}

// --------------------------------------------------------------- device --
std::uintmax_t FileSize(const std::string& path) {
  std::error_code e;
  const auto n = std::filesystem::file_size(path, e);
  return e ? 0 : n;
}

void WaitForGrowth(const std::string& path, std::uintmax_t bytes) {
  const auto from = FileSize(path);
  for (int i = 0; i < 5000 && FileSize(path) < from + bytes; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WaitUntilStill(const std::string& path) {
  auto last = FileSize(path);
  for (int i = 0; i < 250; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = FileSize(path);
    if (now == last) return;
    last = now;
  }
}

// ALSA's "file" PCM records what the speaker's thread sends. Its sink takes
// samples as fast as they come, so only the order and the shape of what
// arrives can be checked here, not the timing.
TEST(DeviceSpeaker, FeedsTheDeviceTheTonesInOrderThenSilence) {
  if (!sound::DeviceLibraryLoads()) GTEST_SKIP() << "no ALSA in this build or on this machine";
  const std::string raw = ::testing::TempDir() + "veltrix_pcm_" + std::to_string(::getpid()) + ".raw";
  {
    auto device = sound::OpenDevice("file:FILE=" + raw + ",FORMAT=raw");
    ASSERT_TRUE(device);
    // Each step waits for the thread to have sent some of it, so that a
    // slow machine cannot skip a note.
    device->ToneOn(400);
    WaitForGrowth(raw, 40'000);
    device->ToneOn(500);
    WaitForGrowth(raw, 40'000);
    device->ToneOff();
    WaitUntilStill(raw);  // the stream stops after a while of silence
    EXPECT_FALSE(device->Failed());
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::remove(raw.c_str());
  std::vector<std::int16_t> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);

  // Tone, then silence to the end: one stretch of sound with no gap.
  const auto runs = sound_support::Runs(s);
  ASSERT_GE(runs.size(), 3u);
  ASSERT_EQ(runs.back().sign, 0);
  EXPECT_GE(runs.back().length, static_cast<std::size_t>(sound::kSampleRate / 10));
  const std::size_t toneEnd = runs.back().start;
  EXPECT_EQ(sound_support::CountZeros(s, 0, toneEnd), 0u);

  // The pitch goes 400 then 500: the half cycles are 60 samples, then 48.
  std::size_t change = 1;
  while (change + 1 < runs.size() && runs[change].length > 54) ++change;
  EXPECT_GT(change, 2u) << "no 400 Hz stretch";
  EXPECT_NEAR(sound_support::MeasuredHertz(s, 0, runs[change].start, sound::kSampleRate), 400, 4);
  EXPECT_NEAR(sound_support::MeasuredHertz(s, runs[change].start, toneEnd, sound::kSampleRate), 500, 5);
}

}  // namespace

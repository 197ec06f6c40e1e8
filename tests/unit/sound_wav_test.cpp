// The WAV writer and the speaker that renders into it by the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sound/speakers.h"
#include "platform/sound/wav_writer.h"
#include "tests/unit/sound_support.h"

namespace {

using sound::kSampleRate;
using sound_support::CountZeros;
using sound_support::MeasuredHertz;

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "veltrix_" + std::to_string(::getpid()) + "_" + name;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<unsigned char>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// The file as a reader of WAV files sees it: the header checked, then the
// samples that its data size covers.
std::vector<std::int16_t> ReadWav(const std::string& path) {
  const auto b = ReadBytes(path);
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  EXPECT_EQ(Tag(b, 0), "RIFF");
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "fmt ");
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1u);  // PCM
  EXPECT_EQ(U16(b, 22), 1u);  // mono
  EXPECT_EQ(U32(b, 24), static_cast<std::uint32_t>(kSampleRate));
  EXPECT_EQ(U32(b, 28), static_cast<std::uint32_t>(kSampleRate) * 2);
  EXPECT_EQ(U16(b, 32), 2u);
  EXPECT_EQ(U16(b, 34), 16u);
  EXPECT_EQ(Tag(b, 36), "data");
  const std::uint32_t data = U32(b, 40);
  EXPECT_EQ(U32(b, 4), 36 + data);
  EXPECT_EQ(b.size(), 44u + data) << "header and contents disagree";
  std::vector<std::int16_t> s;
  for (std::size_t i = 44; i + 1 < b.size() && i < 44u + data; i += 2)
    s.push_back(static_cast<std::int16_t>(U16(b, i)));
  return s;
}

TEST(WavWriter, FileIsWholeAfterEveryAppendWhileStillOpen) {
  const std::string path = TempPath("append.wav");
  auto w = sound::WavWriter::Create(path, kSampleRate);
  ASSERT_TRUE(w);
  EXPECT_TRUE(ReadWav(path).empty());

  const std::vector<std::int16_t> first = {1, -2, 32767, -32768, 0};
  ASSERT_TRUE(w->Append(first.data(), first.size()));
  EXPECT_EQ(ReadWav(path), first);  // as a killed program would leave it

  std::vector<std::int16_t> more(10000, -7);
  ASSERT_TRUE(w->Append(more.data(), more.size()));
  EXPECT_EQ(w->SampleCount(), 10005u);
  w.reset();
  const auto s = ReadWav(path);
  ASSERT_EQ(s.size(), 10005u);
  EXPECT_EQ(std::vector<std::int16_t>(s.begin(), s.begin() + 5), first);
  EXPECT_EQ(s.back(), -7);
  std::remove(path.c_str());
}

TEST(WavWriter, UncreatableFileGivesNoWriter) {
  EXPECT_FALSE(sound::WavWriter::Create(TempPath("no/such/dir/x.wav"), kSampleRate));
}

// A clock the test moves by hand, in nanoseconds.
struct FakeClock {
  std::int64_t now = 1'000'000'000;
  void AdvanceMs(double ms) { now += static_cast<std::int64_t>(ms * 1e6); }
};

class WavSpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = TempPath("speaker.wav");
    auto w = sound::WavWriter::Create(path, kSampleRate);
    ASSERT_TRUE(w);
    speaker = std::make_unique<sound::WavSpeaker>(std::move(w), [this] { return clock.now; });
  }
  void TearDown() override { std::remove(path.c_str()); }

  std::vector<std::int16_t> Finish() {
    speaker.reset();
    return ReadWav(path);
  }

  static std::size_t Samples(double ms) { return static_cast<std::size_t>(ms * kSampleRate / 1000); }

  std::string path;
  FakeClock clock;
  std::unique_ptr<sound::WavSpeaker> speaker;
};

// A wrong answer's beep after 100 ms, a pause, then the tune, then the rest
// of the run: each stretch lands where the clock put it, the silences too.
TEST_F(WavSpeakerTest, ToneAndSilenceFollowTheClock) {
  clock.AdvanceMs(100);
  speaker->ToneOn(400);
  clock.AdvanceMs(500);
  speaker->ToneOff();
  clock.AdvanceMs(250);
  speaker->ToneOff();  // a speaker-off with nothing sounding changes nothing
  clock.AdvanceMs(250);
  struct Note { int hertz, ms; };
  const Note tune[] = {{300, 450}, {500, 350}, {450, 200}, {500, 300}, {450, 450}, {300, 700}};
  for (const auto& n : tune) {
    speaker->ToneOn(n.hertz);
    clock.AdvanceMs(n.ms);
  }
  speaker->ToneOff();
  clock.AdvanceMs(300);
  const auto s = Finish();

  ASSERT_EQ(s.size(), Samples(100 + 500 + 500 + 2450 + 300));
  EXPECT_EQ(CountZeros(s, 0, Samples(100)), Samples(100));
  EXPECT_EQ(CountZeros(s, Samples(100), Samples(600)), 0u);
  EXPECT_NEAR(MeasuredHertz(s, Samples(100), Samples(600), kSampleRate), 400, 4);
  EXPECT_EQ(CountZeros(s, Samples(600), Samples(1100)), Samples(500));
  double at = 1100;
  for (const auto& n : tune) {
    EXPECT_EQ(CountZeros(s, Samples(at), Samples(at + n.ms)), 0u) << n.hertz;
    EXPECT_NEAR(MeasuredHertz(s, Samples(at), Samples(at + n.ms), kSampleRate), n.hertz,
                n.hertz * 0.01);
    at += n.ms;
  }
  EXPECT_EQ(CountZeros(s, Samples(at), s.size()), Samples(300));
}

// Thousands of events at odd fractions of a millisecond: the length of the
// file follows the clock, with no rounding piling up.
TEST_F(WavSpeakerTest, ManyShortEventsDoNotDrift) {
  for (int i = 0; i < 5000; ++i) {
    if (i % 2) speaker->ToneOff(); else speaker->ToneOn(1000);
    clock.now += 1'013'117;  // 1.013117 ms
  }
  const auto s = Finish();
  EXPECT_EQ(s.size(), static_cast<std::size_t>(5000 * 1.013117 * kSampleRate / 1000 + 0.5));
}

}  // namespace

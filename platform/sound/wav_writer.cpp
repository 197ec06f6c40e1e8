#include "platform/sound/wav_writer.h"

#include <algorithm>
#include <array>

namespace sound {

namespace {
constexpr std::size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit; stop well before they would wrap.
constexpr std::uint64_t kMaxDataBytes = 0x7FFF0000u;

void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void Put32(unsigned char* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
}  // namespace

std::unique_ptr<WavWriter> WavWriter::Create(const std::string& path, int sampleRate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  std::unique_ptr<WavWriter> w(new WavWriter(f, sampleRate));
  if (!w->WriteHeader()) return nullptr;
  return w;
}

WavWriter::WavWriter(std::FILE* file, int sampleRate) : file_(file), sampleRate_(sampleRate) {}

WavWriter::~WavWriter() { std::fclose(file_); }

bool WavWriter::WriteHeader() {
  const auto dataBytes = static_cast<std::uint32_t>(samples_ * 2);
  std::array<unsigned char, kHeaderBytes> h{};
  auto tag = [&](std::size_t at, const char* t) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(t[i]);
  };
  tag(0, "RIFF");
  Put32(&h[4], 36 + dataBytes);
  tag(8, "WAVE");
  tag(12, "fmt ");
  Put32(&h[16], 16);                                     // fmt chunk size
  Put16(&h[20], 1);                                      // PCM
  Put16(&h[22], 1);                                      // mono
  Put32(&h[24], static_cast<std::uint32_t>(sampleRate_));
  Put32(&h[28], static_cast<std::uint32_t>(sampleRate_) * 2);  // bytes per second
  Put16(&h[32], 2);                                      // bytes per frame
  Put16(&h[34], 16);                                     // bits per sample
  tag(36, "data");
  Put32(&h[40], dataBytes);
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(h.data(), 1, h.size(), file_) != h.size() ||
      std::fseek(file_, 0, SEEK_END) != 0 || std::fflush(file_) != 0) {
    broken_ = true;
  }
  return !broken_;
}

bool WavWriter::Append(const std::int16_t* samples, std::size_t count) {
  if (broken_) return false;
  if ((samples_ + count) * 2 > kMaxDataBytes) {
    broken_ = true;
    return false;
  }
  std::array<unsigned char, 4096> bytes;
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = std::min(count - done, bytes.size() / 2);
    for (std::size_t i = 0; i < n; ++i)
      Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[done + i]));
    if (std::fwrite(bytes.data(), 1, 2 * n, file_) != 2 * n) {
      broken_ = true;
      return false;
    }
    done += n;
  }
  // Samples first, then the sizes that cover them: a file cut off between
  // the two still has a header that is true of what it holds.
  if (std::fflush(file_) != 0) {
    broken_ = true;
    return false;
  }
  samples_ += count;
  return WriteHeader();
}

}  // namespace sound

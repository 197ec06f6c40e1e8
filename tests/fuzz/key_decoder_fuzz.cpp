// The key decoder: the same keys whether the terminal's bytes arrive in one
// read or split anywhere into several quick ones; every extended key is a 0
// and then a scan code; once the lone-Esc time has passed after the last
// byte, nothing is held back. All of it for a UTF-8 terminal and for one of
// ISO-8859-1 (one byte a character).
//
// Input: the bytes, then (taken from the end) where to split them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::KeyDecoder;

// More bytes than one read of the terminal gives, but few enough that the
// decoder's buffer can hold every key they make.
constexpr std::size_t kMaxBytes = 300;
constexpr int kMaxCuts = 20;  // pieces arrive 1 ms apart, all within the wait
constexpr std::int64_t kStart = 1'000'000;

// A reader that hands a key on only when the decoder says that no byte yet
// to come can change it (a letter may still take a combining mark).
template <typename D>
bool KeysFinal(const D& decoder) {
  if constexpr (requires { decoder.MayCompose(); })
    return !decoder.MayCompose();
  else
    return true;
}

void Drain(KeyDecoder& decoder, std::vector<int>& keys) {
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
}

std::string Show(const std::vector<int>& keys) {
  std::string out;
  for (int k : keys) out += std::to_string(k) + " ";
  return out;
}

// What is held is settled by Poll within the lone-Esc time, and then
// nothing is held any more.
void CheckSettles(const KeyDecoder& decoder, std::int64_t now, const std::string& bytes) {
  const std::int64_t wait = decoder.MsUntilSettled(now);
  if (wait == -1) return;
  if (wait < 0 || wait > KeyDecoder::kEscWaitMs)
    fuzz::Fail("MsUntilSettled gives %lld ms for %s", static_cast<long long>(wait), fuzz::Quoted(bytes).c_str());
  KeyDecoder later = decoder;
  later.Poll(now + wait);
  if (later.MsUntilSettled(now + wait) != -1)
    fuzz::Fail("bytes still held %lld ms after %s, when the decoder said it would settle",
               static_cast<long long>(wait), fuzz::Quoted(bytes).c_str());
}

// Bytes 0x80-0xFF of ISO-8859-1.
const char32_t* Latin1() {
  static char32_t table[128];
  for (int b = 0x80; b < 0x100; ++b) table[b - 0x80] = static_cast<char32_t>(b);
  return table;
}

void Check(const std::string& bytes, const std::vector<std::size_t>& cuts,
           const char32_t* highBytes) {
  // In one read.
  KeyDecoder whole;
  if (highBytes != nullptr) whole.UseHighBytes(highBytes);
  std::vector<int> wholeKeys;
  whole.Feed(bytes, kStart);
  CheckSettles(whole, kStart, bytes);
  whole.Poll(kStart + KeyDecoder::kEscWaitMs);
  if (whole.MsUntilSettled(kStart + KeyDecoder::kEscWaitMs) != -1)
    fuzz::Fail("bytes held past the lone-Esc time: %s", fuzz::Quoted(bytes).c_str());
  Drain(whole, wholeKeys);

  // Split at the cuts, one read a millisecond, keys taken as they become
  // final.
  KeyDecoder split;
  if (highBytes != nullptr) split.UseHighBytes(highBytes);
  std::vector<int> splitKeys;
  std::size_t from = 0;
  std::int64_t now = kStart;
  for (std::size_t k = 0; k < cuts.size(); ++k, ++now) {
    split.Feed(std::string_view(bytes).substr(from, cuts[k] - from), now);
    from = cuts[k];
    CheckSettles(split, now, bytes);
    if (KeysFinal(split)) Drain(split, splitKeys);
  }
  --now;
  split.Poll(now + KeyDecoder::kEscWaitMs);
  if (split.MsUntilSettled(now + KeyDecoder::kEscWaitMs) != -1)
    fuzz::Fail("split bytes held past the lone-Esc time: %s", fuzz::Quoted(bytes).c_str());
  Drain(split, splitKeys);

  if (wholeKeys != splitKeys) {
    std::string where;
    for (std::size_t c : cuts) where += std::to_string(c) + " ";
    fuzz::Fail("%s gives %sin one read and %ssplit at %s", fuzz::Quoted(bytes).c_str(),
               Show(wholeKeys).c_str(), Show(splitKeys).c_str(), where.c_str());
  }

  // Every code is a byte; a 0 always leads a scan code.
  for (std::size_t i = 0; i < wholeKeys.size(); ++i) {
    const int code = wholeKeys[i];
    if (code < 0 || code > 255)
      fuzz::Fail("key code %d from %s", code, fuzz::Quoted(bytes).c_str());
    if (code != 0) continue;
    if (i + 1 == wholeKeys.size() || wholeKeys[i + 1] == 0)
      fuzz::Fail("an extended key without its scan code from %s: %s", fuzz::Quoted(bytes).c_str(),
                 Show(wholeKeys).c_str());
    ++i;  // the scan code
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::size_t> cuts(in.ConsumeIntegralInRange<int>(0, kMaxCuts));
  for (auto& c : cuts) c = in.ConsumeIntegral<std::uint16_t>();
  std::string bytes = in.ConsumeRemainingBytesAsString();
  if (bytes.size() > kMaxBytes) bytes.resize(kMaxBytes);
  for (auto& c : cuts) c = bytes.empty() ? 0 : c % (bytes.size() + 1);
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(bytes.size());

  Check(bytes, cuts, nullptr);
  Check(bytes, cuts, Latin1());
  return 0;
}

// The headless backend: the machine as tests drive it. Keys come from a
// script, the date is fixed, delays only move a virtual clock, tones are
// recorded with their times, and the screen is read back as text and colours.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backends.h"

namespace platform {

// Thrown by ReadKey when the script has run out, so a test can stop a screen
// at any point and look at it.
struct KeysExhausted {};

class Headless : public Display, public KeySource, public Speaker, public Clock {
 public:
  // Resets the console and makes this the active backend.
  void Install();

  // Queues DOS key codes as one burst of typing. A burst reaches the
  // keyboard buffer only when the program waits for a key with the buffer
  // empty, as a person types in answer to what the screen shows.
  // Ext(scan) gives the two codes of an extended key.
  void Type(std::string_view codes);
  // Queues one burst of what a terminal would send (UTF-8, escape
  // sequences), turned into key codes by the real key decoder.
  void TypeTerminalBytes(std::string_view bytes);
  // Puts key codes straight into the keyboard buffer: keys typed ahead.
  void TypeAhead(std::string_view codes);
  void TypeAhead(const std::vector<int>& codes);
  static std::string Ext(int scanCode);
  std::size_t PendingKeys() const;
  // Runs `action` when the program next waits for a key with the buffer
  // empty, in its place among the bursts queued so far: something that
  // happens to the machine between two screens, such as a disk filling up.
  void Do(std::function<void()> action);

  void Present(ScreenBuffer& screen) override;
  int ReadKey() override;
  bool KeyWaiting() override { return !buffer_.empty(); }
  void ToneOn(int hertz) override { tones.push_back({hertz, nowMs}); }
  void ToneOff() override { tones.push_back({0, nowMs}); }
  SystemDate Today() override { return date; }
  std::uint32_t HundredthsOfDay() override { return static_cast<std::uint32_t>(nowMs / 10); }
  void Delay(int milliseconds) override { nowMs += static_cast<std::uint64_t>(milliseconds); }
  int UtcOffsetMinutes() override { return utcOffsetMinutes; }

  struct Tone {
    int hertz;  // 0: tone off
    std::uint64_t atMs;
  };
  std::vector<Tone> tones;
  SystemDate date{2026, 12, 22, 2};
  std::uint64_t nowMs = 0;
  int utcOffsetMinutes = 0;
  int presents = 0;

 private:
  // Each action with the number of bursts taken before it is due.
  std::deque<std::pair<std::size_t, std::function<void()>>> actions_;
  std::size_t burstsTaken_ = 0;
  std::deque<int> buffer_;
  std::deque<std::vector<int>> bursts_;
};

// ----------------------------------------------------------- screen dumps --
// A row as UTF-8 text, 80 cells (a wide character once for its two, a mark
// after its character); Text gives a stretch of it.
std::string RowText(int row);
std::string Text(int column, int row, int length);
// The whole screen, 25 rows joined by newlines.
std::string ScreenText();
// Foreground, background and blink of one cell.
int ForegroundAt(int column, int row);
int BackgroundAt(int column, int row);
bool BlinkAt(int column, int row);
// A row's colours as runs "first-last:fg/bg", blinking runs marked "*",
// e.g. "1-80:4/7".
std::string ColourRuns(int row);

}  // namespace platform

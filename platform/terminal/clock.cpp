// The machine's own clock.
#include "platform/terminal/clock.h"

#include "platform/terminal/terminal.h"

#include <chrono>
#include <ctime>

namespace terminal {
namespace {

// Answers each query from a fresh reading of the system clock turned into local time, so a changed
// clock shows at the next call.
class LocalClock final : public platform::Clock {
 public:
  platform::SystemDate Today() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
  }

  std::uint32_t HundredthsOfDay() override {
    using namespace std::chrono;
    // One reading gives both the second and its fraction, so the two cannot straddle a tick.
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::uint32_t secondOfDay = (local.tm_hour * 60u + local.tm_min) * 60u +
                                static_cast<std::uint32_t>(local.tm_sec);
    // 13:45:30.678 is second 49530 and gives 4953067.
    return secondOfDay * 100u + static_cast<std::uint32_t>(ms / 10);
  }

  int UtcOffsetMinutes() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds east of UTC, daylight saving included: -12600 gives -210.
    return static_cast<int>(local.tm_gmtoff / 60);
  }

  // Returns early once SIGHUP or SIGTERM is noted, so the full delay is not guaranteed.
  void Delay(int milliseconds) override { Sleep(milliseconds); }
};

}  // namespace

platform::Clock& SystemClock() {
  static LocalClock clock;
  return clock;
}

}  // namespace terminal

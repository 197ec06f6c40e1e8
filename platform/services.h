// The machine services the program logic uses besides the console: speaker,
// delay, date, time and the pseudo-random generator. Each goes through the
// active backends of backends.h.
#pragma once
#include <cstdint>

#include "platform/backends.h"

namespace platform {

void Sound(int hertz);   // tone on; the screen is brought up to date first
void NoSound();          // tone off
void Delay(int milliseconds);  // the screen is brought up to date first
SystemDate GetDate();
std::uint32_t ClockHundredths();

// The local date and time of day, to the second, and the offset from UTC.
// Read so that a read just at midnight never pairs a new day's time with
// the old day's date.
struct LocalDateTime {
  SystemDate date;
  int hour;
  int minute;
  int second;
  int utcOffsetMinutes;
};
LocalDateTime Now();

void SeedRandom(std::uint32_t seed);
int Random(int n);       // uniform over 0..n-1; 0 when n <= 0

}  // namespace platform

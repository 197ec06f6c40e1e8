/*
 * Forwards sound, delay and time requests to the backends active at the moment of the call, with
 * fixed results when there is no clock. Sound and Delay flush the console first, so pending output
 * comes before the tone or the pause. The random functions use no backend and share one 32-bit
 * state.
 */
#include "platform/services.h"

#include "platform/console.h"

namespace platform {

void Sound(int hertz) {
  console::Flush();
  if (auto* s = ActiveBackends().speaker) s->ToneOn(hertz);
}

void NoSound() {
  if (auto* s = ActiveBackends().speaker) s->ToneOff();
}

void Delay(int milliseconds) {
  console::Flush();
  if (auto* c = ActiveBackends().clock) c->Delay(milliseconds);
}

SystemDate GetDate() {
  if (auto* c = ActiveBackends().clock) return c->Today();
  return SystemDate{1980, 1, 1, 2};
}

std::uint32_t ClockHundredths() {
  if (auto* c = ActiveBackends().clock) return c->HundredthsOfDay();
  return 0;
}

LocalDateTime Now() {
  std::uint32_t before = ClockHundredths();
  SystemDate date = GetDate();
  std::uint32_t after = ClockHundredths();
  if (after < before) date = GetDate();  // midnight passed between the reads
  // The time comes from the later reading, which the date now matches: 4530000 hundredths are
  // 45300 seconds, or 12:35:00.
  const std::uint32_t seconds = after / 100;
  Clock* clock = ActiveBackends().clock;
  const int offset = clock ? clock->UtcOffsetMinutes() : 0;
  return {date, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60), offset};
}

// ------------------------------------------------------------- random --
// A small xorshift generator; draws are made uniform by rejecting the
// values past the last whole multiple of n.
namespace {
std::uint32_t randomState = 0x9E3779B9u;

std::uint32_t NextRandom() {
  std::uint32_t x = randomState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  randomState = x;
  return x;
}
}  // namespace

void SeedRandom(std::uint32_t seed) {
  randomState = seed ? seed * 2654435761u + 1 : 0x9E3779B9u;
  // A xorshift generator never leaves zero, so the state must not start there.
  if (randomState == 0) randomState = 1;
}

int Random(int n) {
  if (n <= 0) return 0;
  // For n = 10 the limit is 4294967290, so the top six values are drawn again.
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % static_cast<std::uint32_t>(n);
  std::uint32_t v;
  do v = NextRandom();
  while (v >= limit);
  return static_cast<int>(v % static_cast<std::uint32_t>(n));
}

}  // namespace platform

// The share of right answers as a percentage, for the play screen's score
// box and the statistics screen.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

// Writes correct / attempted * 100 with `decimals` digits after the point
// (0 or 1; no point for 0), right-aligned in a field of at least `width`.
// The quotient is rounded on whole numbers, so that an exact half such as
// 23 of 40 (57.5) always goes up; in binary floating point 23 / 40 * 100 is
// a hair below 57.5 and would go down. A half goes away from zero, as it
// does for the score's magnitude. `attempted` must not be 0.
inline void WritePercentage(std::int16_t correct, std::int16_t attempted, int width, int decimals) {
  const std::int64_t scale = decimals > 0 ? 1000 : 100;
  const std::int64_t numerator = std::llabs(static_cast<long long>(correct)) * scale;
  const std::int64_t denominator = std::llabs(static_cast<long long>(attempted));
  const std::int64_t rounded = (2 * numerator + denominator) / (2 * denominator);
  const bool negative = rounded != 0 && ((correct < 0) != (attempted < 0));
  char digits[32];
  if (decimals > 0)
    std::snprintf(digits, sizeof digits, "%s%lld.%lld", negative ? "-" : "",
                  static_cast<long long>(rounded / 10), static_cast<long long>(rounded % 10));
  else
    std::snprintf(digits, sizeof digits, "%s%lld", negative ? "-" : "",
                  static_cast<long long>(rounded));
  for (int pad = width - static_cast<int>(std::strlen(digits)); pad > 0; --pad)
    console::WriteChar(' ');
  console::Write(digits);
}

// A pseudo-random sequence fixed by its seed on every platform and standard
// library, so that `shuffle --seed N` gives the same order everywhere: the
// standard distributions are free to differ between libraries.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace quiztool {

// SplitMix64: a 64-bit state stepped by a constant and mixed.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A whole number from 0 to n - 1 (n > 0), every value equally likely:
  // the 2^64 mod n lowest draws, which would favour the small values, are
  // drawn again.
  std::uint64_t Below(std::uint64_t n) {
    const std::uint64_t threshold = (0 - n) % n;
    std::uint64_t r;
    do r = Next(); while (r < threshold);
    return r % n;
  }

 private:
  std::uint64_t state_;
};

// Fisher-Yates: each order of the items equally likely.
template <typename T>
void ShuffleInPlace(std::vector<T>& items, SeededRandom& random) {
  for (std::size_t i = items.size(); i > 1; --i) {
    const std::size_t j = static_cast<std::size_t>(random.Below(i));
    std::swap(items[i - 1], items[j]);
  }
}

}  // namespace quiztool

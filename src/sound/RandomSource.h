// SPDX-License-Identifier: MIT
// The game's chance: a 24-bit linear congruential generator, reseeded from
// the time of day. Bit-exact, so a given clock gives the same deal anywhere.
#pragma once

#include <cstdint>

#include "platform/Machine.h"

namespace vokar {

class RandomSource {
 public:
  static constexpr std::uint32_t kStartSeed = 0x050000;

  explicit RandomSource(std::uint32_t seed = kStartSeed) : seed_(seed & 0xFFFFFF) {}

  // Replaces bits 8-23 of the seed from the upper half of the double.
  void reseed(double value);
  void seedFromClock(Machine& machine);
  // 0 <= r < 1, one of the 2^24 values k / 2^24.
  float nextRandom();
  // floor(r * k) for a draw r, from the exact product: r has 24 significant
  // bits and k at most 3, so a single could round the product up to the next
  // whole number.
  static long double floorTimes(float r, int k);

  std::uint32_t seed() const { return seed_; }

 private:
  std::uint32_t seed_;
};

// The local time of day in seconds since midnight, as the nearest single.
float secondsSinceMidnight(Machine& machine);

}  // namespace vokar

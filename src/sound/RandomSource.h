// The game's chance: a 24-bit linear congruential generator, reseeded from
// the time of day. Bit-exact, so a given clock gives the same deal anywhere.
#pragma once

#include <cstdint>

#include "platform/Machine.h"

namespace vokar {

class RandomSource {
 public:
  static constexpr std::uint32_t kStartSeed = 0x050000;

  // Replaces bits 8-23 of the seed from the upper half of the double.
  void reseed(double value);
  void seedFromClock(Machine& machine);
  // 0 <= r < 1, one of the 2^24 values k / 2^24.
  float nextRandom();
  static float floorOf(float x);

  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t s) { seed_ = s & 0xFFFFFF; }

 private:
  std::uint32_t seed_ = kStartSeed;
};

// The local time of day in seconds since midnight, as the nearest single.
float secondsSinceMidnight(Machine& machine);

}  // namespace vokar

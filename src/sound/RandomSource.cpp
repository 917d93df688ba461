// SPDX-License-Identifier: MIT
#include "sound/RandomSource.h"

#include <bit>
#include <cmath>

namespace vokar {

void RandomSource::reseed(double value) {
  const auto hi = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32);
  const std::uint32_t x = (hi & 0xFFFF) ^ (hi >> 16);
  // The low byte of the old seed survives, so the same value can lead to different sequences. For
  // 1.0, hi is 0x3FF00000 and the upper 16 bits become 0x3FF0.
  seed_ = (x << 8) | (seed_ & 0xFF);
}

void RandomSource::seedFromClock(Machine& machine) {
  reseed(static_cast<double>(secondsSinceMidnight(machine)));
}

float RandomSource::nextRandom() {
  // Unsigned wraparound is harmless, as only the low 24 bits are kept; the quotient is exact and
  // stays below 1.
  seed_ = (seed_ * 16598013u + 12820163u) & 0xFFFFFF;
  return static_cast<float>(seed_) / 16777216.0f;
}

long double RandomSource::floorTimes(float r, int k) {
  return std::floor(static_cast<long double>(r) * k);
}

float secondsSinceMidnight(Machine& machine) {
  const TimeOfDay t = machine.timeOfDay();
  const std::int32_t n = ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  return static_cast<float>(static_cast<double>(n) / 100.0);
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The one clock of the program: an integer count of timer clocks.
#pragma once

#include <cstdint>

namespace vokar {

// All time is one integer count of timer clocks.
using Clocks = std::int64_t;
inline constexpr Clocks kClocksPerSecond = 1193182;
inline constexpr Clocks kSystemTickClocks = 65536;  // the regular clock tick, ~18.2 Hz
inline constexpr Clocks kMelodyTickClocks = 2048;   // the melody player's tick, ~582.6 Hz
inline constexpr Clocks kNoDeadline = INT64_MAX;

}  // namespace vokar

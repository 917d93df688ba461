// SPDX-License-Identifier: MIT
#include "frontends/sim/ScriptedClock.h"

#include <cstdint>

namespace vokar {

TimeOfDay ScriptedClock::read(Clocks now) {
  constexpr std::int64_t kDay = 24LL * 360000;
  // Whole hundredths elapsed: floor(now * 100 / clocks-per-second).
  const std::int64_t elapsed = now * 100 / kClocksPerSecond % kDay;
  if (nextReading_) {
    // Set the clock so that this reading gives what was recorded.
    startCentis_ = static_cast<int>(((*nextReading_ - elapsed) % kDay + kDay) % kDay);
    nextReading_.reset();
  }
  const std::int64_t centis = (startCentis_ + elapsed) % kDay;
  TimeOfDay t;
  t.hours = static_cast<int>(centis / 360000);
  t.minutes = static_cast<int>(centis / 6000 % 60);
  t.seconds = static_cast<int>(centis / 100 % 60);
  t.hundredths = static_cast<int>(centis % 100);
  return t;
}

}  // namespace vokar

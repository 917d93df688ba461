// SPDX-License-Identifier: MIT
#include "frontends/common/RealClock.h"

#include <sys/time.h>

#include <ctime>

namespace vokar {

Clocks RealClock::toClocks(std::chrono::steady_clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  // Split at whole seconds so the product cannot overflow.
  const std::int64_t secs = ns / 1000000000;
  // Below one second, so the product stays under 1000000000 * kClocksPerSecond; the division drops
  // any part of a clock.
  const std::int64_t rest = ns % 1000000000;
  return secs * kClocksPerSecond + rest * kClocksPerSecond / 1000000000;
}

std::chrono::steady_clock::time_point RealClock::at(Clocks t) const {
  // Caught before the arithmetic, since this value means no deadline and not a count.
  if (t == kNoDeadline) return std::chrono::steady_clock::time_point::max();
  const std::int64_t secs = t / kClocksPerSecond;
  const std::int64_t rest = t % kClocksPerSecond;
  // Rounded up because toClocks rounds down: a wait until this instant then finds now() at `t` or
  // later, not one clock short.
  const std::int64_t ns =
      secs * 1000000000 + (rest * 1000000000 + kClocksPerSecond - 1) / kClocksPerSecond;
  return start_ + std::chrono::nanoseconds(ns);
}

TimeOfDay RealClock::timeOfDay() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const std::time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  TimeOfDay t;
  t.hours = local.tm_hour;
  t.minutes = local.tm_min;
  // A leap second can come as 60 and is held at 59.
  t.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

}  // namespace vokar

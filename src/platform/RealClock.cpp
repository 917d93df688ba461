/*
 * Converts between the steady clock and timer clocks, and reads the local time of day separately
 * from the system clock.
 */
#include "platform/RealClock.h"

#include <sys/time.h>

#include <ctime>

namespace vokar {

Clocks RealClock::toClocks(std::chrono::steady_clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  // ns * 1193182 / 1e9 without overflow for centuries of uptime.
  return static_cast<Clocks>((static_cast<__int128>(ns) * kClocksPerSecond) / 1000000000);
}

std::chrono::steady_clock::time_point RealClock::at(Clocks t) const {
  if (t == kNoDeadline) return std::chrono::steady_clock::time_point::max();
  // Rounds up so that a wait never ends before clock t: t = 1 gives 839 ns, which toClocks turns
  // back into 1, while 838 would give 0.
  const auto ns = static_cast<std::int64_t>((static_cast<__int128>(t) * 1000000000 +
                                             kClocksPerSecond - 1) /
                                            kClocksPerSecond);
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
  // A leap second can be reported as 60, which would break the 0-59 range.
  t.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

}  // namespace vokar

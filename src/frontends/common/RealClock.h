// SPDX-License-Identifier: MIT
// Real time for the window and terminal: the timer-clock count since start
// and the local time of day.
#pragma once

#include <chrono>

#include "platform/Machine.h"

namespace vokar {

class RealClock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  Clocks now() const { return toClocks(std::chrono::steady_clock::now() - start_); }
  // The steady-clock instant of a timer-clock count (for blocking waits).
  std::chrono::steady_clock::time_point at(Clocks t) const;
  static Clocks toClocks(std::chrono::steady_clock::duration d);
  static TimeOfDay timeOfDay();

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The time of day a script gives the game: its start clock plus the script's
// time, set afresh wherever a recording says what the game read.
#pragma once

#include <optional>

#include "platform/Machine.h"

namespace vokar {

class ScriptedClock {
 public:
  explicit ScriptedClock(int startCentis = 12 * 360000) : startCentis_(startCentis) {}
  void setStart(int centis) { startCentis_ = centis; }
  // The next reading gives `centis`; the clock runs on from there.
  void setNextReading(int centis) { nextReading_ = centis; }
  // The reading at script time `now`, cut to whole hundredths.
  TimeOfDay read(Clocks now);

 private:
  int startCentis_;
  std::optional<int> nextReading_;
};

}  // namespace vokar

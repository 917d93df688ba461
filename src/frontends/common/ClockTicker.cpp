// SPDX-License-Identifier: MIT
#include "frontends/common/ClockTicker.h"

namespace vokar {

// Each due tick runs singly, and sync repeats that step until it yields nothing.
std::optional<ClockTicker::Ran> ClockTicker::runNextTick(ToneTicker* ticker, Clocks now) {
  if (ticker == nullptr || !ticking_ || nextTick_ > now) return std::nullopt;
  if (!ticker->running()) {
    ticking_ = false;
    return std::nullopt;
  }
  const Ran ran{nextTick_, ticker->tick()};
  // Counted from the due time, not from `now`, so a late call shifts no later tick.
  nextTick_ += kMelodyTickClocks;
  if (!ticker->running()) ticking_ = false;
  return ran;
}

long ClockTicker::sync(ToneTicker* ticker, Clocks now) {
  long ran = 0;
  while (runNextTick(ticker, now)) ++ran;
  return ran;
}

}  // namespace vokar

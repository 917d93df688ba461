/*
 * Drives a tone ticker from the clock, running each melody tick due by now and returning how many
 * ran.
 */
#include "platform/ClockTicker.h"

namespace vokar {

long ClockTicker::sync(ToneTicker* ticker, Clocks now) {
  long ran = 0;
  if (ticker == nullptr) return ran;
  while (ticking_ && nextTick_ <= now) {
    if (!ticker->running()) {
      ticking_ = false;
      break;
    }
    ticker->tick();
    ++ran;
    // Stepping from the due time keeps late calls from shifting the grid.
    nextTick_ += kMelodyTickClocks;
    if (!ticker->running()) ticking_ = false;
  }
  return ran;
}

}  // namespace vokar

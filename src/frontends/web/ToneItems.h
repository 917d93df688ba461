// SPDX-License-Identifier: MIT
// Ticks the tone queue from the clock, as the silent frontends do, and says
// what each tick changed, for a sound that plays on another thread the game
// thread shares no memory with (the page's audio worklet). The changes carry
// their tick number since the player started, so the far side places every
// item on its exact sample however late the message comes.
#pragma once

#include <cstdint>

#include "platform/Machine.h"

namespace vokar {

struct ToneChange {
  long tick = 0;              // melody ticks since the player started (the first is 1)
  std::uint16_t divisor = 0;  // what sounds from this tick on; 0: silence
  bool itemStart = false;     // a tone item started on this tick (else only the tone changed)
  std::uint16_t ticks = 0;    // the started item's length
  bool last = false;          // the player stopped on this tick
};

class ToneItems {
 public:
  // The player started at `now`: its first tick is one melody tick later.
  void started(Clocks now);
  // Runs every tick due at or before `now`, handing each change to `emit`.
  template <typename Emit>
  void sync(ToneTicker* ticker, Clocks now, Emit&& emit);
  void stop() { ticking_ = false; }

  bool ticking() const { return ticking_; }
  // When the sounding item ends (meaningful while ticking): the next moment
  // anything changes.
  Clocks nextChange() const { return origin_ + itemEnd_ * kMelodyTickClocks; }

 private:
  bool ticking_ = false;
  Clocks origin_ = 0;
  long next_ = 1;     // the number of the next tick
  long itemEnd_ = 1;  // the tick on which the sounding item ends
  std::uint16_t divisor_ = 0;
};

template <typename Emit>
void ToneItems::sync(ToneTicker* ticker, Clocks now, Emit&& emit) {
  if (ticker == nullptr) return;
  while (ticking_ && origin_ + next_ * kMelodyTickClocks <= now) {
    if (!ticker->running()) {
      ticking_ = false;
      if (divisor_ != 0) emit(ToneChange{next_, 0, false, 0, true});
      divisor_ = 0;
      break;
    }
    const ToneStart s = ticker->tick();
    const std::uint16_t divisor = ticker->output().divisor;
    const bool last = !ticker->running();
    if (s.started) itemEnd_ = next_ + (s.ticks > 0 ? s.ticks : 1);
    if (s.started || divisor != divisor_ || last)
      emit(ToneChange{next_, divisor, s.started, s.ticks, last});
    divisor_ = divisor;
    ++next_;
    if (next_ > itemEnd_) itemEnd_ = next_;
    if (last) ticking_ = false;
  }
}

}  // namespace vokar

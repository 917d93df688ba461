// SPDX-License-Identifier: MIT
// Ticks the tone queue from the clock where nothing plays it: no audio device,
// sound muted, or the simulator's virtual time. Each sync catches up on every
// melody tick that has come since the player started, so a silent tune lasts
// exactly as long as a heard one and the player's waits end on the same ticks.
#pragma once

#include <optional>

#include "platform/Machine.h"

namespace vokar {

class ClockTicker {
 public:
  // One tick that has run: when it was due, and what it started.
  struct Ran {
    Clocks at;
    ToneStart start;
  };

  // The player started at `now`: its first tick is one melody tick later.
  void started(Clocks now) {
    ticking_ = true;
    nextTick_ = now + kMelodyTickClocks;
  }
  // Runs the next tick if it is due at or before `now` and the ticker still
  // runs; nothing when no tick was due or the ticker had stopped.
  std::optional<Ran> runNextTick(ToneTicker* ticker, Clocks now);
  // Runs every tick due at or before `now` while the ticker keeps running.
  // Returns how many ticks it ran.
  long sync(ToneTicker* ticker, Clocks now);
  // The player was silenced: no tick until it starts again.
  void stop() { ticking_ = false; }

  bool ticking() const { return ticking_; }
  // When the next tick is due (meaningful while ticking).
  Clocks nextTick() const { return nextTick_; }

 private:
  bool ticking_ = false;
  Clocks nextTick_ = 0;
};

}  // namespace vokar

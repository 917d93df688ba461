// SPDX-License-Identifier: MIT
// The tone queue's consumer as the Machine sees it, and the calls by which the
// game thread tells the Machine's tone output what the producer did.
#pragma once

#include <cstdint>

#include "platform/Clocks.h"

namespace vokar {

// What the tone output plays at the moment: a square wave of
// 1193182 / divisor Hz, or nothing.
struct ToneOutput {
  std::uint16_t divisor = 0;  // 0: silent
};

// Describes the tone item that started on a tick (for the simulator's log).
struct ToneStart {
  bool started = false;
  bool gap = false;         // a note's silent tail rather than a note or pause
  std::uint16_t ticks = 0;  // length in melody ticks
  std::uint16_t hz = 0;     // 0 for silence
};

// The consumer side of the tone queue. The Machine calls tick() once per
// melody tick while running() is true: on the audio thread where sound plays,
// or from the clock where it does not. tick() must not allocate or lock.
class ToneTicker {
 public:
  virtual ~ToneTicker() = default;
  virtual bool running() const = 0;
  virtual ToneStart tick() = 0;
  virtual ToneOutput output() const = 0;
};

// The Machine's side of the tone queue: where the producer hands over its
// consumer and says when it starts and stops. Called on the game thread.
class TonePort {
 public:
  virtual ~TonePort() = default;
  // The tone queue's consumer. Attached once at start.
  virtual void attachTicker(ToneTicker* ticker) = 0;
  // The producer has started an idle player: its first tick comes one melody
  // tick from now.
  virtual void tickerStarted() = 0;
  // Brings the ticker up to date with the clock where the clock drives it
  // (a no-op where an audio thread does).
  virtual void syncTicker() = 0;
  // The player was silenced at the program's end: stop the tone at once.
  virtual void tickerSilenced() = 0;
};

}  // namespace vokar

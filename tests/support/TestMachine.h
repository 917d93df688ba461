// SPDX-License-Identifier: MIT
// The one Machine of the tests of sound and audio and of the audio bench: no
// keys, no screen, no printer. Its waits only let time pass to their deadline;
// a wait with no deadline could never end, so it throws WaitedForever. Time is
// virtual unless a real clock is given, and then the waits sleep. What plays
// the tone queue is the user's choice (Tones): the clock, as a frontend with
// no sound does (ClockTones), or whatever the test is about (the renderer fed
// in bursts, the real Sound).
#pragma once

#include <optional>
#include <thread>
#include <vector>

#include "frontends/common/ClockTicker.h"
#include "frontends/common/RealClock.h"
#include "platform/Machine.h"

namespace vokar::test {

struct WaitedForever {};

class TestMachine : public Machine {
 public:
  // The Machine's tone calls, and what time passing means to the player.
  class Tones {
   public:
    virtual ~Tones() = default;
    virtual void attach(ToneTicker* ticker) = 0;
    virtual void started(Clocks /*now*/) {}
    virtual void sync(Clocks /*now*/) {}
    virtual void silenced() {}
    // Time has moved on to `now` while the game thread waited or idled.
    virtual void passed(Clocks /*now*/) {}
    // The beep; false when nothing sounds it.
    virtual bool beep() { return false; }
  };

  // Virtual time from 0.
  explicit TestMachine(Tones& tones) : tones_(tones) {}
  // Real time: now() reads `clock` and the waits sleep.
  TestMachine(Tones& tones, const RealClock& clock) : tones_(tones), clock_(&clock) {}

  Clocks now() override { return clock_ != nullptr ? clock_->now() : now_; }
  TimeOfDay timeOfDay() override {
    return clock_ != nullptr ? RealClock::timeOfDay() : TimeOfDay{};
  }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    if (deadline == kNoDeadline) throw WaitedForever{};
    ++waits;
    if (deadline > now()) {
      ++blocks;
      if (clock_ != nullptr) {
        std::this_thread::sleep_until(clock_->at(deadline));
      } else {
        now_ = deadline;
      }
    }
    tones_.passed(now());
    return std::nullopt;
  }
  void keyBufferRoom(std::size_t) override {}
  void stepTaken() override {}
  void attachScreen(const ScreenModel*) override {}
  bool enterGameMode() override { return true; }
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  bool isConsole() const override { return true; }
  std::string deferredNotice() const override { return {}; }
  void bell() override { tones_.beep(); }
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Timeout; }
  void printerEchoSwitched(bool) override {}
  void attachTicker(ToneTicker* ticker) override { tones_.attach(ticker); }
  void tickerStarted() override { tones_.started(now()); }
  void syncTicker() override { tones_.sync(now()); }
  void tickerSilenced() override { tones_.silenced(); }

  // Lets virtual time pass with the game doing nothing.
  void idle(Clocks clocks) {
    now_ += clocks;
    tones_.passed(now_);
  }

  // Calls of nextEvent, and those of them that had to wait for their deadline.
  long waits = 0;
  long blocks = 0;

 private:
  Tones& tones_;
  const RealClock* clock_ = nullptr;
  Clocks now_ = 0;
};

// The queue ticked from the clock, and only when the player asks for a sync,
// as a frontend with no sound ticks it; records when each item started.
class ClockTones : public TestMachine::Tones {
 public:
  void attach(ToneTicker* ticker) override { ticker_ = ticker; }
  void started(Clocks now) override { clock_.started(now); }
  void sync(Clocks now) override {
    while (const auto ran = clock_.runNextTick(ticker_, now))
      if (ran->start.started) starts.push_back(ran->at);
  }
  void silenced() override { clock_.stop(); }

  bool ticking() const { return clock_.ticking(); }
  Clocks nextTick() const { return clock_.nextTick(); }

  std::vector<Clocks> starts;

 private:
  ClockTicker clock_;
  ToneTicker* ticker_ = nullptr;
};

}  // namespace vokar::test

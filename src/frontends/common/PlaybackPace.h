// SPDX-License-Identifier: MIT
// The viewer's side of watching a recording, in plain C++ that every frontend
// shares (the window, the terminal, the page): the recording's clock as a
// function of the real one (at 1, 2, 4 or 8 times the recorded pace, or
// paused), what the viewer's keys do, and the tone queue's ticks at that pace.
#pragma once

#include <array>
#include <atomic>

#include "platform/Machine.h"

namespace vokar {

class PlaybackPace {
 public:
  static constexpr std::array<int, 4> kSpeeds = {1, 2, 4, 8};

  // The recording's time 0 is the real time `realStart`.
  explicit PlaybackPace(Clocks realStart = 0, int speed = 1);

  // Where the recording is at real time `real`.
  Clocks recordedAt(Clocks real) const;
  // The real time at which the recording reaches `recorded` (never earlier
  // than the real time it is now at); kNoDeadline while paused.
  Clocks realAt(Clocks recorded) const;

  int speed() const { return speed_; }
  bool paused() const { return paused_; }
  // Each change holds the recording where it is at `realNow` and goes on
  // from there at the new pace.
  void setSpeed(int speed, Clocks realNow);
  void faster(Clocks realNow);
  void slower(Clocks realNow);
  void setPaused(bool paused, Clocks realNow);

 private:
  void anchor(Clocks realNow);

  Clocks realAnchor_ = 0;
  Clocks recordedAnchor_ = 0;
  int speed_ = 1;
  bool paused_ = false;
};

// What a key does while a recording plays: none of them reaches the game.
enum class ViewerAction { None, PauseResume, Faster, Slower, Stop };

// Space or P pauses and resumes, + (or =, Right, Up) doubles the speed up to
// 8x, - (or Left, Down) halves it down to 1x, Esc or Q stops; every other key
// (the game's digits, F1 and F10 among them) and every release does nothing.
ViewerAction viewerActionOf(const KeyEvent& e);

// Stands between the tone queue and whatever ticks it (the audio thread, or
// the clock where nothing sounds), so that a recording's tunes keep its pace:
// each tick runs `speed` ticks of the queue, and none while paused, when the
// tone is silent. Its settings are atomics: the audio thread reads them.
class PacedTicker : public ToneTicker {
 public:
  void attach(ToneTicker* inner) { inner_ = inner; }
  ToneTicker* inner() const { return inner_; }
  void set(int speed, bool paused) {
    speed_.store(speed, std::memory_order_relaxed);
    paused_.store(paused, std::memory_order_release);
  }

  bool running() const override { return inner_ != nullptr && inner_->running(); }
  ToneStart tick() override;
  ToneOutput output() const override;

 private:
  ToneTicker* inner_ = nullptr;
  std::atomic<int> speed_{1};
  std::atomic<bool> paused_{false};
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The keyboard hook, the function-key traps polled at step boundaries, the
// keyboard buffer, the timed wait, the pause, and the orderly end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/TextScreen.h"
#include "platform/KeyEvent.h"
#include "platform/Machine.h"

namespace vokar {

enum class TrapState { off, on, suspended };

// The game's place to go to when a trap fires (a phase, for the game).
using TrapTarget = int;

class KeyTrap {
 public:
  static constexpr int kMaxKeyNumber = 31;
  static constexpr std::size_t kBufferSize = 1024;

  KeyTrap(Machine& machine, TextScreen& screen);
  KeyTrap(const KeyTrap&) = delete;
  KeyTrap& operator=(const KeyTrap&) = delete;

  void setKeyTrap(int key, TrapTarget target);
  void keyTrapOn(int key);
  void keyTrapOff(int key);
  void keyTrapSuspend(int key);
  // The step-boundary poll: the target of the first fired trap, or nothing.
  std::optional<TrapTarget> pollTraps();
  // The poll of the waiting loops: records trapped presses, acts on the pause
  // and the printer echo, never reports a target.
  void pollKeys();
  void waitSeconds(std::int32_t n);
  void addEndStep(std::function<void()> step);
  void runEndSteps();
  [[noreturn]] void endProgram();

  // The keyboard hook: every key event, in arrival order.
  void hook(const KeyEvent& event);
  // Runs the hook on every event that has already arrived.
  void pumpPending();
  // Waits for the next event until `deadline` and runs the hook on it;
  // false if nothing came.
  bool pumpUntil(Clocks deadline);

  // The keyboard buffer, read by the number input.
  std::optional<KeyEvent> takeBufferedKey();
  // Blocks until the buffer holds a key, with pollKeys on every pass.
  KeyEvent waitBufferedKey();
  void clearBuffer();

  TrapState state(int key) const { return traps_[key].state; }
  bool pressed(int key) const { return traps_[key].pressed; }

  // The key number of a trappable key (F1-F10 1-10, cursor keys 11-14,
  // F11/F12 30/31), or 0.
  static int keyNumberOf(const KeyEvent& e);

 private:
  // Which key started the pause decides what ends it.
  enum class Pause : std::uint8_t { None, CtrlNumLock, PauseKey };
  struct Trap {
    std::optional<TrapTarget> target;
    TrapState state = TrapState::off;
    bool pressed = false;
  };
  void checkKey(int key, bool allowZero) const;
  template <typename F>
  void forKeys(int key, F f);
  void processRecords();
  void fire(int key);
  void unqueue(int key);
  void requestPause(Pause kind);
  void runPause(Pause kind);
  void pushBuffer(const KeyEvent& e);

  Machine& machine_;
  TextScreen& screen_;
  std::array<Trap, kMaxKeyNumber + 1> traps_{};
  std::array<bool, kMaxKeyNumber + 1> recorded_{};
  bool anyRecorded_ = false;
  std::array<int, kMaxKeyNumber + 1> fired_{};
  int firedCount_ = 0;
  Pause pauseRequested_ = Pause::None;
  bool echoToggleRequested_ = false;
  Pause paused_ = Pause::None;
  bool waitRunning_ = false;
  std::array<KeyEvent, kBufferSize> buffer_{};
  std::size_t bufHead_ = 0;
  std::size_t bufCount_ = 0;
  std::vector<std::function<void()>> endSteps_;
};

}  // namespace vokar

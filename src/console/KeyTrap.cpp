// SPDX-License-Identifier: MIT
#include "console/KeyTrap.h"

#include "console/Errors.h"

namespace vokar {

KeyTrap::KeyTrap(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {
  endSteps_.reserve(8);
}

int KeyTrap::keyNumberOf(const KeyEvent& e) {
  switch (e.key) {
    case Key::Up:
      return 11;
    case Key::Left:
      return 12;
    case Key::Right:
      return 13;
    case Key::Down:
      return 14;
    case Key::F11:
      return 30;
    case Key::F12:
      return 31;
    default: {
      const int f = functionKeyNumber(e.key);
      return f >= 1 && f <= 10 ? f : 0;
    }
  }
}

void KeyTrap::checkKey(int key, bool allowZero) const {
  const bool ok = (key >= 1 && key <= 25) || key == 30 || key == 31 || (allowZero && key == 0);
  if (!ok) raiseIllegalFunctionCall(site::kKeyNumber);
}

template <typename F>
void KeyTrap::forKeys(int key, F f) {
  checkKey(key, true);
  if (key != 0) {
    f(key);
    return;
  }
  for (int k = 1; k <= 25; ++k) f(k);
  f(30);
  f(31);
}

void KeyTrap::setKeyTrap(int key, TrapTarget target) {
  checkKey(key, false);
  traps_[key].target = target;
}

void KeyTrap::fire(int key) {
  for (int i = 0; i < firedCount_; ++i)
    if (fired_[i] == key) return;
  fired_[firedCount_++] = key;
}

void KeyTrap::unqueue(int key) {
  int out = 0;
  for (int i = 0; i < firedCount_; ++i)
    if (fired_[i] != key) fired_[out++] = fired_[i];
  firedCount_ = out;
}

void KeyTrap::keyTrapOn(int key) {
  forKeys(key, [this](int k) {
    traps_[k].state = TrapState::on;
    if (traps_[k].pressed) fire(k);
  });
}

void KeyTrap::keyTrapOff(int key) {
  forKeys(key, [this](int k) {
    traps_[k].state = TrapState::off;
    traps_[k].pressed = false;
    recorded_[k] = false;
    unqueue(k);
  });
}

void KeyTrap::keyTrapSuspend(int key) {
  forKeys(key, [this](int k) {
    traps_[k].state = TrapState::suspended;
    unqueue(k);
  });
}

void KeyTrap::pushBuffer(const KeyEvent& e) {
  if (bufCount_ == kBufferSize) {
    machine_.bell();  // the buffer is full: the key is lost, as on a full type-ahead
    return;
  }
  buffer_[(bufHead_ + bufCount_) % kBufferSize] = e;
  ++bufCount_;
  machine_.keyBufferRoom(kBufferSize - bufCount_);
}

std::optional<KeyEvent> KeyTrap::takeBufferedKey() {
  if (bufCount_ == 0) return std::nullopt;
  const KeyEvent e = buffer_[bufHead_];
  bufHead_ = (bufHead_ + 1) % kBufferSize;
  --bufCount_;
  machine_.keyBufferRoom(kBufferSize - bufCount_);
  return e;
}

void KeyTrap::clearBuffer() {
  bufHead_ = 0;
  bufCount_ = 0;
  machine_.keyBufferRoom(kBufferSize);
}

void KeyTrap::hook(const KeyEvent& e) {
  // 1. Any press ends a running wait; the event goes on.
  if (waitRunning_ && e.press) waitRunning_ = false;
  // 2. Ctrl+Print Screen asks for the printer echo to flip at the next poll.
  if (e.press && e.key == Key::PrtSc && (e.mods & kModCtrl)) {
    echoToggleRequested_ = true;
    anyRecorded_ = true;
  }
  // 3. Trapped keys never reach the buffer; the press is kept for the poll.
  if (const int kn = keyNumberOf(e); kn != 0 && traps_[kn].state != TrapState::off) {
    if (e.press) {
      recorded_[kn] = true;
      anyRecorded_ = true;
    }
    return;
  }
  // 4. Ctrl+Num Lock is taken off the keyboard and asks for the pause. The
  // Pause key's press asks for one too; while paused it is a key like any other.
  if (e.key == Key::NumLock && (e.mods & kModCtrl)) {
    if (e.press) requestPause(Pause::CtrlNumLock);
    return;
  }
  if (e.key == Key::Pause && e.press && paused_ == Pause::None) {
    requestPause(Pause::PauseKey);
    return;
  }
  // 5. During a pause Shift and Ctrl go on, the other shift and lock keys do
  // nothing, and any other event ends it: under Ctrl+Num Lock a release too
  // (of a key held since before the pause), under the Pause key only a press,
  // so that its own release leaves it running.
  if (paused_ != Pause::None) {
    switch (e.key) {
      case Key::Shift:
      case Key::Ctrl:
        break;
      case Key::Alt:
      case Key::CapsLock:
      case Key::NumLock:
      case Key::ScrollLock:
      case Key::Ins:
        return;
      default:
        if (e.press || paused_ == Pause::CtrlNumLock) paused_ = Pause::None;
        return;
    }
  }
  // 6. The system's own handling: keys that mean something go to the buffer.
  if (!e.press) return;
  switch (e.key) {
    case Key::None:
    case Key::Shift:
    case Key::Ctrl:
    case Key::Alt:
    case Key::CapsLock:
    case Key::NumLock:
    case Key::ScrollLock:
    case Key::Pause:
    case Key::PrtSc:
      return;
    default:
      pushBuffer(e);
  }
}

void KeyTrap::pumpPending() {
  while (auto e = machine_.nextEvent(machine_.now())) hook(*e);
}

bool KeyTrap::pumpUntil(Clocks deadline) {
  if (auto e = machine_.nextEvent(deadline)) {
    hook(*e);
    return true;
  }
  return false;
}

void KeyTrap::processRecords() {
  while (anyRecorded_) {
    anyRecorded_ = false;
    for (int k = 1; k <= kMaxKeyNumber; ++k) {
      if (!recorded_[k]) continue;
      recorded_[k] = false;
      if (traps_[k].state == TrapState::on) {
        traps_[k].pressed = true;
        fire(k);
      } else if (traps_[k].state == TrapState::suspended) {
        traps_[k].pressed = true;
      }
    }
    if (echoToggleRequested_) {
      echoToggleRequested_ = false;
      screen_.togglePrinterEcho();
    }
    if (pauseRequested_ != Pause::None) {
      const Pause kind = pauseRequested_;
      pauseRequested_ = Pause::None;
      runPause(kind);
    }
  }
}

void KeyTrap::requestPause(Pause kind) {
  if (paused_ != Pause::None) return;
  pauseRequested_ = kind;
  anyRecorded_ = true;
}

void KeyTrap::runPause(Pause kind) {
  paused_ = kind;
  while (paused_ != Pause::None) pumpUntil(kNoDeadline);
}

void KeyTrap::pollKeys() {
  pumpPending();
  processRecords();
}

std::optional<TrapTarget> KeyTrap::pollTraps() {
  pollKeys();
  if (firedCount_ == 0) return std::nullopt;
  const int k = fired_[0];
  unqueue(k);
  traps_[k].pressed = false;
  traps_[k].state = TrapState::suspended;
  return traps_[k].target;
}

void KeyTrap::waitSeconds(std::int32_t n) {
  const bool limited = n >= 1 && n <= 131071;
  Clocks end = kNoDeadline;
  if (limited) {
    const Clocks ticks = 18 * Clocks{n} + (Clocks{n} + 2) / 5;
    end = (machine_.now() / kSystemTickClocks + ticks) * kSystemTickClocks;
  }
  waitRunning_ = true;
  while (waitRunning_ && machine_.now() < end) pumpUntil(end);
  waitRunning_ = false;
}

KeyEvent KeyTrap::waitBufferedKey() {
  for (;;) {
    pollKeys();
    if (auto k = takeBufferedKey()) return *k;
    pumpUntil(kNoDeadline);
  }
}

void KeyTrap::addEndStep(std::function<void()> step) {
  endSteps_.push_back(std::move(step));
}

void KeyTrap::runEndSteps() {
  for (auto& step : endSteps_) step();
}

void KeyTrap::endProgram() {
  runEndSteps();
  screen_.restoreStartupMode();
  throw ProgramEnd{kExitNormal};
}

}  // namespace vokar

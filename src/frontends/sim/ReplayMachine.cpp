// SPDX-License-Identifier: MIT
#include "frontends/sim/ReplayMachine.h"

#include <algorithm>

namespace vokar {

ReplayMachine::ReplayMachine(Machine& inner, const Script& script, int speed)
    : ForwardingMachine(inner), script_(script), pace_(0, speed), clock_(script.startCentis) {
  ticker_.set(pace_.speed(), pace_.paused());
}

TimeOfDay ReplayMachine::timeOfDay() {
  return clock_.read(now());
}

bool ReplayMachine::enterGameMode() {
  // The real display is taken all the same; the game meets the display the
  // recording met.
  inner().enterGameMode();
  return gameMode_;
}

PrinterStatus ReplayMachine::printerWrite(std::uint8_t) {
  return printer_;
}

void ReplayMachine::attachTicker(ToneTicker* ticker) {
  ticker_.attach(ticker);
  inner().attachTicker(ticker != nullptr ? &ticker_ : nullptr);
}

std::optional<KeyEvent> ReplayMachine::takeDueKey(Clocks deadline) {
  const Clocks now = this->now();
  // A press waits while the game's buffer is full, as the terminal that
  // recorded it held it back, unless the game waits for a key.
  const auto held = [&](bool press) { return holdKeys_ && press && room_ == 0 && deadline <= now; };
  while (next_ < script_.events.size() && script_.events[next_].at <= now) {
    const ScriptEvent& e = script_.events[next_];
    switch (e.kind) {
      case ScriptEvent::Kind::Key:
        if (held(e.key.press)) return std::nullopt;
        ++next_;
        return e.key;
      case ScriptEvent::Kind::Text: {
        const std::string& codes = script_.texts.at(static_cast<std::size_t>(e.value));
        const bool press = nextInText_ % 2 == 0;
        if (held(press)) return std::nullopt;
        const KeyEvent key = typedKey(static_cast<std::uint8_t>(codes[nextInText_ / 2]), press);
        if (++nextInText_ == 2 * codes.size()) {
          nextInText_ = 0;
          ++next_;
        }
        return key;
      }
      case ScriptEvent::Kind::Setting:
        // A setting that ends the program (quit) goes past itself first.
        ++next_;
        e.command->set(*this, e.value);
        continue;
      case ScriptEvent::Kind::Dump:
        // Dumps show nothing here: the screen is the real one.
        break;
    }
    ++next_;
  }
  return std::nullopt;
}

std::optional<KeyEvent> ReplayMachine::nextEvent(Clocks deadline) {
  for (;;) {
    if (const auto key = takeDueKey(deadline)) return key;
    const Clocks now = this->now();
    if (deadline <= now) {
      // A poll: the real machine still presents frames and reads the
      // viewer's keys.
      if (const auto viewer = inner().nextEvent(inner().now())) {
        act(viewerActionOf(*viewer));
        continue;
      }
      return std::nullopt;
    }
    const Clocks next = recordingOver() ? kNoDeadline : script_.events[next_].at;
    // With the recording over and the game waiting for a key, the last
    // screen stays until the viewer stops.
    const Clocks target = std::min(deadline, next);
    if (const auto viewer = inner().nextEvent(pace_.realAt(target))) {
      act(viewerActionOf(*viewer));
      continue;
    }
    // Woken for the time, a tone or a frame: the game looks again.
    return std::nullopt;
  }
}

template <typename Change>
void ReplayMachine::repace(Change change) {
  // Ticks the clock owes the tone queue are run at the pace they came at.
  inner().syncTicker();
  change(inner().now());
  ticker_.set(pace_.speed(), pace_.paused());
}

void ReplayMachine::act(ViewerAction action) {
  switch (action) {
    case ViewerAction::PauseResume:
      repace([this](Clocks real) { pace_.setPaused(!pace_.paused(), real); });
      break;
    case ViewerAction::Faster:
      repace([this](Clocks real) { pace_.faster(real); });
      break;
    case ViewerAction::Slower:
      repace([this](Clocks real) { pace_.slower(real); });
      break;
    case ViewerAction::Stop:
      throw QuitRequested{0};
    case ViewerAction::None:
      break;
  }
}

}  // namespace vokar

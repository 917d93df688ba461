// SPDX-License-Identifier: MIT
// The game reads as a flat list of steps. Every call here is one step, with
// the trap poll before it; a fired trap throws TrapJump out of the step.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/Console.h"
#include "console/NumberInput.h"
#include "game/GameState.h"
#include "sound/MelodyPlayer.h"

namespace vokar {

class Steps {
 public:
  // Enough for the steps that only print (the search); the input and the
  // melody steps need the full set.
  explicit Steps(const Console& console) : console_(console) {}
  Steps(const Console& console, NumberInput& input, MelodyPlayer& player)
      : console_(console), input_(&input), player_(&player) {}

  // The poll before a step: the step cost is charged, then a fired trap jumps.
  void poll() {
    console_.machine.stepTaken();
    if (auto target = console_.traps.pollTraps()) throw TrapJump{static_cast<GamePhase>(*target)};
  }

  void clear() {
    poll();
    console_.screen.clearScreen();
  }
  void screenMode() {
    poll();
    console_.screen.setScreenMode();
  }
  void color(int fg) {
    poll();
    console_.screen.setColor(fg);
  }
  void color(int fg, int bg) {
    poll();
    console_.screen.setColor(fg, bg);
  }
  void locate(int row, int col) {
    poll();
    console_.screen.locate(row, col);
  }
  // One line of text.
  void print(std::string_view text) {
    poll();
    console_.screen.printText(text, End::endLine);
  }
  // One line holding a number alone.
  void print(float value) {
    poll();
    console_.screen.printNumber(value, End::endLine);
  }
  // One line of two items: a text, then a number right after it.
  void print(std::string_view text, float value) {
    poll();
    console_.screen.printText(text, End::keepLine);
    console_.screen.printNumber(value, End::endLine);
  }
  // The number input, with the game's empty prompt; the value it returns is
  // stored by the caller within the same step.
  float readNumber() {
    poll();
    return input_->readNumber("");
  }
  // One melody string.
  void melody(std::string_view text) {
    poll();
    player_->playMelody(text);
  }
  void waitSeconds(std::int32_t n) {
    poll();
    console_.traps.waitSeconds(n);
  }
  void setKeyTrap(int key, GamePhase target) {
    poll();
    console_.traps.setKeyTrap(key, static_cast<TrapTarget>(target));
  }
  void keyTrapOn(int key) {
    poll();
    console_.traps.keyTrapOn(key);
  }
  void keyTrapOff(int key) {
    poll();
    console_.traps.keyTrapOff(key);
  }
  // Entering a subroutine and returning from it are steps of their own.
  void enter() { poll(); }
  void leave() { poll(); }

  const Console& console() const { return console_; }

 private:
  Console console_;
  NumberInput* input_ = nullptr;
  MelodyPlayer* player_ = nullptr;
};

}  // namespace vokar

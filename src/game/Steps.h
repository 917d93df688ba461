// The game reads as a flat list of steps. Every call here is one step, with
// the trap poll before it; a fired trap throws TrapJump out of the step.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/KeyTrap.h"
#include "console/NumberInput.h"
#include "console/TextScreen.h"
#include "game/GameState.h"
#include "sound/MelodyPlayer.h"

namespace vokar {

class Steps {
 public:
  // Enough for the steps that only print (the search); the input and the
  // melody steps need the full set.
  Steps(KeyTrap& traps, TextScreen& screen) : traps_(traps), screen_(screen) {}
  Steps(KeyTrap& traps, TextScreen& screen, NumberInput& input, MelodyPlayer& player)
      : traps_(traps), screen_(screen), input_(&input), player_(&player) {}

  // The poll before a step: the step cost is charged, then a fired trap jumps.
  void poll() {
    traps_.machine().stepTaken();
    if (auto target = traps_.pollTraps()) throw TrapJump{static_cast<GamePhase>(*target)};
  }

  void clear() {
    poll();
    screen_.clearScreen();
  }
  void screenMode() {
    poll();
    screen_.setScreenMode();
  }
  void color(int fg) {
    poll();
    screen_.setColor(fg);
  }
  void color(int fg, int bg) {
    poll();
    screen_.setColor(fg, bg);
  }
  void locate(int row, int col) {
    poll();
    screen_.locate(row, col);
  }
  // One line of text.
  void print(std::string_view text) {
    poll();
    screen_.printText(text, End::endLine);
  }
  // One line holding a number alone.
  void print(float value) {
    poll();
    screen_.printNumber(value, End::endLine);
  }
  // One line of two items: a text, then a number right after it.
  void print(std::string_view text, float value) {
    poll();
    screen_.printText(text, End::keepLine);
    screen_.printNumber(value, End::endLine);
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
    traps_.waitSeconds(n);
  }
  void setKeyTrap(int key, GamePhase target) {
    poll();
    traps_.setKeyTrap(key, static_cast<TrapTarget>(target));
  }
  void keyTrapOn(int key) {
    poll();
    traps_.keyTrapOn(key);
  }
  void keyTrapOff(int key) {
    poll();
    traps_.keyTrapOff(key);
  }
  // Entering a subroutine and returning from it are steps of their own.
  void enter() { poll(); }
  void leave() { poll(); }

  KeyTrap& traps() { return traps_; }
  TextScreen& screen() { return screen_; }

 private:
  KeyTrap& traps_;
  TextScreen& screen_;
  NumberInput* input_ = nullptr;
  MelodyPlayer* player_ = nullptr;
};

}  // namespace vokar

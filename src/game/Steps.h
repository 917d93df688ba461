// The game reads as a flat list of steps. Every call here is one step, with
// the trap poll before it; a fired trap throws TrapJump out of the step.
#pragma once

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "game/GameState.h"

namespace vokar {

class Steps {
 public:
  Steps(KeyTrap& traps, TextScreen& screen) : traps_(traps), screen_(screen) {}

  // The poll before a step: the step cost is charged, then a fired trap jumps.
  void poll() {
    traps_.machine().stepTaken();
    if (auto target = traps_.pollTraps()) throw TrapJump{static_cast<GamePhase>(*target)};
  }

  void clear() {
    poll();
    screen_.clearScreen();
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
  void print(std::string_view text) {
    poll();
    screen_.printText(text, End::endLine);
  }

  KeyTrap& traps() { return traps_; }
  TextScreen& screen() { return screen_; }

 private:
  KeyTrap& traps_;
  TextScreen& screen_;
};

}  // namespace vokar

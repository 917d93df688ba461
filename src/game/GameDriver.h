// SPDX-License-Identifier: MIT
// The spine of the game: arms the two traps, then runs the phases in order
// from the title to the end, and turns a fired trap into a jump to its target.
#pragma once

#include "game/GameState.h"
#include "game/Phases.h"

namespace vokar {

class GameDriver {
 public:
  explicit GameDriver(GameContext game) : game_(game) {}

  // Plays the game to its end; leaves only by the program's end (ProgramEnd)
  // or a stop of the console services.
  [[noreturn]] void run();

 private:
  void startup();
  // Runs one phase from its first step; returns the phase that follows.
  GamePhase runPhase(GamePhase phase);

  GameContext game_;
};

}  // namespace vokar

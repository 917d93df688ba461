// SPDX-License-Identifier: MIT
#include "game/GameDriver.h"

#include "game/Search.h"

namespace vokar {

namespace {
constexpr int kF1 = 1;
constexpr int kF10 = 10;
}  // namespace

void GameDriver::startup() {
  Steps& s = game_.steps;
  s.setKeyTrap(kF10, GamePhase::Farewell);
  s.keyTrapOn(kF10);
  s.setKeyTrap(kF1, GamePhase::Menu);
  s.keyTrapOn(kF1);
}

GamePhase GameDriver::runPhase(GamePhase phase) {
  switch (phase) {
    case GamePhase::Startup:
      startup();
      return GamePhase::Title;
    case GamePhase::Title:
      showTitle(game_);
      return GamePhase::Menu;
    case GamePhase::Menu:
      return runMenu(game_);
    case GamePhase::Deal:
      playDeal(game_);
      return GamePhase::Search;
    case GamePhase::Search:
      searchSolutions(game_.state, game_.steps);
      return GamePhase::Results;
    case GamePhase::Results:
      return showResults(game_);
    case GamePhase::Verdict:
      showVerdict(game_);
      return GamePhase::Farewell;
    case GamePhase::Farewell:
      showFarewell(game_);
      return GamePhase::Ended;
    case GamePhase::Claim:  // the deal's subroutine: no phase and no trap leads to it
    case GamePhase::Ended:
      break;
  }
  game_.steps.console().traps.endProgram();
}

void GameDriver::run() {
  GamePhase phase = GamePhase::Startup;
  for (;;) {
    try {
      phase = runPhase(phase);
    } catch (const TrapJump& jump) {
      // Whatever was running is abandoned; the target starts from its first step.
      phase = jump.target;
    }
  }
}

}  // namespace vokar

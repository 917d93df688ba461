// SPDX-License-Identifier: MIT
// The phases of one game and the tunes they play. Each function is a list of
// steps (game/Steps.h); a fired trap leaves any of them by TrapJump.
#pragma once

#include "game/GameState.h"
#include "game/Steps.h"
#include "platform/Machine.h"
#include "sound/RandomSource.h"

namespace vokar {

// Everything the phases work on, alive for the whole run.
struct GameContext {
  GameState& state;
  Steps& steps;
  RandomSource& random;
  Machine& machine;
};

// The credit line under the title, printed from column 1 in colour 14.
inline constexpr std::string_view kCreditLine =
    "        A PUZZLE OF FOUR NUMBERS, REBUILT FOR MODERN MACHINES";

// Title and menu.
void showTitle(GameContext& game);
// Deal (level 1 to 3, both scores zeroed) or Ended (level 0).
GamePhase runMenu(GameContext& game);

// One deal: the numbers, the level's tune, the prompts, then the claim as a
// subroutine; the search and the results follow as phases of their own.
void playDeal(GameContext& game);
void dealNumbers(GameContext& game);
void askClaim(GameContext& game);
// Deal (the next one) or Verdict (the player quit).
GamePhase showResults(GameContext& game);

// The end of the game.
void quitBranch(GameContext& game);
void showVerdict(GameContext& game);
void showFarewell(GameContext& game);

// The tunes: one melody step per string; each tune and each phrase is a
// subroutine whose entry and return are steps.
void openingPhrase(Steps& steps);
void middlePhrase(Steps& steps);
void closingPhrase(Steps& steps);
void halfSong(Steps& steps);
void wholeSong(Steps& steps);

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "console/Single.h"
#include "game/Phases.h"

namespace vokar {

namespace {
// The quitting claim of -1 has already cost 20 points; the final score is the
// one before it.
long double finalScore(const GameState& g) {
  return static_cast<long double>(g.yourScore) + 20;
}
}  // namespace

void quitBranch(GameContext& game) {
  game.steps.print("your score is", toSingle(finalScore(game.state)));
}

void showVerdict(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  s.print("my   score is", g.myScore);
  s.poll();
  if (finalScore(g) > g.myScore) {  // equal scores are a loss
    s.color(4);
    s.print("YOU WIN!");
    s.color(2);
    s.print("GOOD BYE!");
    wholeSong(s);
    return;
  }
  s.print("YOU");
  s.color(4);
  s.print(" LOSE!");
  s.color(2);
  s.print("GOOD BYE!");
  s.waitSeconds(5);
}

void showFarewell(GameContext& game) {
  Steps& s = game.steps;
  s.clear();
  s.locate(10, 2);
  s.print(" IF YOU WNAT TO KNOW HOW IT BE EDITED,PLEASE FIND THE FILE NAMED AS VOKAR");
  s.print(" ");
  s.print("                                THANK YOU USE IT.");
  s.print(" ");
  s.print("                             NOW . REALY GOODBYE!");
  s.waitSeconds(5);
  s.color(7, 0);
  s.poll();  // the step that ends the program
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "console/Single.h"
#include "game/Phases.h"

namespace vokar {

namespace {

using LD = long double;

}  // namespace

// The clock seeds the generator before the first draw, and the four numbers then come from one
// sequence, so changing the order of the draws changes the deal. The bare polls are steps too:
// each charges its cost and may jump away.
void dealNumbers(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  RandomSource& random = game.random;
  s.poll();
  random.seedFromClock(game.machine);
  s.poll();
  g.a = toSingle(RandomSource::floorTimes(random.nextRandom(), 2) + 2);
  s.poll();
  g.b = toSingle(RandomSource::floorTimes(random.nextRandom(), 4) + 3);
  s.poll();
  g.c = toSingle(RandomSource::floorTimes(random.nextRandom(), 5) + 1);
  s.poll();
  g.d = toSingle(RandomSource::floorTimes(random.nextRandom(), 7) + 2);
  s.print("A=", g.a);
  s.print("B=", g.b);
  s.print("C=", g.c);
  s.print("D=", g.d);
  // checkPatterns only adds to `ways`, so the count has to start from 0 at each deal.
  s.poll();
  g.ways = 0;
}

void playDeal(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  dealNumbers(game);
  s.poll();
  // The harder the level, the shorter the tune. The tests are nested to give each its own poll:
  // level 1 is settled after one, level 3 after three.
  if (g.level == 1) {
    wholeSong(s);
  } else {
    s.poll();
    if (g.level == 2) {
      halfSong(s);
    } else {
      s.poll();
      if (g.level == 3) openingPhrase(s);
    }
  }
  s.color(4);
  s.print("do you have any way to get it?");
  s.print("input your number of ways!");
  s.print("if you want to quit it ,input'-1'");
  s.enter();
  askClaim(game);
  s.leave();
}

// A claim of 3 adds 60 to the player's score, and -1 takes 20 away. The search has not run yet, so
// nothing can be checked here; showResults does that later.
void askClaim(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  g.claim = s.readNumber();
  s.poll();
  // Every claim counts at once, the quitting -1 and the over-claims included.
  g.yourScore = toSingle(static_cast<LD>(g.claim) * 20 + g.yourScore);
  s.clear();
  s.color(6);
  s.print("Try  your BEST!!!");
}

// Needs the finished search, since `ways` must be final before it is printed, paid and compared
// with the claim.
GamePhase showResults(GameContext& game) {
  Steps& s = game.steps;
  GameState& g = game.state;
  s.color(10);
  s.print("I have ");
  s.color(4);
  s.print(g.ways);
  s.color(10);
  s.print("  ways to get it!");
  // The computer is paid before the claim is looked at, the quitting deal too.
  s.poll();
  // Each way pays 5, 10 or 15 points by level: 4 ways at level 2 give 40. The last branch is level
  // 3, because runMenu lets no other value through to a deal.
  if (g.level == 1) {
    s.poll();
    g.myScore = toSingle(static_cast<LD>(g.ways) * 5 + g.myScore);
  } else {
    s.poll();
    if (g.level == 2) {
      s.poll();
      g.myScore = toSingle(static_cast<LD>(g.ways) * 10 + g.myScore);
    } else {
      s.poll();
      g.myScore = toSingle(static_cast<LD>(g.ways) * 15 + g.myScore);
    }
  }
  s.poll();
  if (g.claim == -1) {
    quitBranch(game);
    return GamePhase::Verdict;
  }
  s.poll();
  // Claiming more than was found costs the whole score, earlier deals included: a claim of 5
  // against 3 ways leaves 0. A claim at or below the count keeps its points. Colour 10 is set
  // again for the score lines that follow.
  if (g.claim > g.ways) {
    s.color(4);
    s.print("You are a bad fellow!");
    s.poll();
    g.yourScore = 0;
    s.color(10);
  }
  s.print("your score is", g.yourScore);
  s.print("my   score is", g.myScore);
  halfSong(s);
  s.clear();
  s.color(10);
  s.print("Now continue! Try your best!");
  return GamePhase::Deal;
}

}  // namespace vokar

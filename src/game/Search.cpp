// SPDX-License-Identifier: MIT
#include "game/Search.h"

#include <utility>

#include "console/Single.h"

namespace vokar {

namespace {
using LD = long double;
}  // namespace

// The values are computed in the order of operations the game has always
// used, which is not always the label's own left-to-right order.
const std::array<Pattern, kPatternCount> patternTable = {{
    {"p=a+b+c+d ", [](LD a, LD b, LD c, LD d) { return a + b + c + d; }},
    {"p=a+b+c-d ", [](LD a, LD b, LD c, LD d) { return a + b + (c - d); }},
    {"p=a*b*c*d ", [](LD a, LD b, LD c, LD d) { return a * b * c * d; }},
    {"p=a*b*c+d ", [](LD a, LD b, LD c, LD d) { return a * b * c + d; }},
    {"p=a*(b*c+d)", [](LD a, LD b, LD c, LD d) { return (b * c + d) * a; }},
    {"p=a*b*(c+d)", [](LD a, LD b, LD c, LD d) { return (c + d) * a * b; }},
    {"p=a*b+c+d  ", [](LD a, LD b, LD c, LD d) { return a * b + c + d; }},
    {"p=a*(b+c)+d", [](LD a, LD b, LD c, LD d) { return (b + c) * a + d; }},
    {"p=a*(b+c+d)", [](LD a, LD b, LD c, LD d) { return (b + c + d) * a; }},
    {"p=a*b+c*d  ", [](LD a, LD b, LD c, LD d) { return a * b + c * d; }},
    {"p=a*b*c-d  ", [](LD a, LD b, LD c, LD d) { return a * b * c - d; }},
    {"p=a*b*(c-d)", [](LD a, LD b, LD c, LD d) { return (c - d) * a * b; }},
    {"p=a*(b*c-d)", [](LD a, LD b, LD c, LD d) { return (b * c - d) * a; }},
    {"p=a*(b-c*d)", [](LD a, LD b, LD c, LD d) { return (b - c * d) * a; }},
    {"p=a*b-c*d   ", [](LD a, LD b, LD c, LD d) { return a * b - c * d; }},
    {"p=a*b-c-d   ", [](LD a, LD b, LD c, LD d) { return a * b - c - d; }},
    {"p=a*(b-c-d) ", [](LD a, LD b, LD c, LD d) { return (b - c - d) * a; }},
    {"p=a*(b-c)-d ", [](LD a, LD b, LD c, LD d) { return (b - c) * a - d; }},
    {"p=a*b*c/d   ", [](LD a, LD b, LD c, LD d) { return a * b * c / d; }},
    {"p=a*b/c/d   ", [](LD a, LD b, LD c, LD d) { return a / (c * d) * b; }},
    {"p=a+b+c/d   ", [](LD a, LD b, LD c, LD d) { return a + b + c / d; }},
    {"p=(a+b+c)/d ", [](LD a, LD b, LD c, LD d) { return (a + b + c) / d; }},
    {"p=a+(b+c)/d ", [](LD a, LD b, LD c, LD d) { return (b + c) / d + a; }},
    {"p=a+b*c/d   ", [](LD a, LD b, LD c, LD d) { return b * c / d + a; }},
    {"p=(a+b)*c/d ", [](LD a, LD b, LD c, LD d) { return (a + b) * c / d; }},
    {"p=(a+b*c)/d ", [](LD a, LD b, LD c, LD d) { return (b * c + a) / d; }},
    {"p=(a+b/c)*d ", [](LD a, LD b, LD c, LD d) { return (b / c + a) * d; }},
    {"p=a*b/c-d   ", [](LD a, LD b, LD c, LD d) { return a * b / c - d; }},
    {"p=a*(b-c)/d ", [](LD a, LD b, LD c, LD d) { return (b - c) * a / d; }},
    {"p=a*(b/c-d) ", [](LD a, LD b, LD c, LD d) { return (b / c - d) * a; }},
    {"p=a*(b-c/d) ", [](LD a, LD b, LD c, LD d) { return (b - c / d) * a; }},
    {"p=a*b+c-d   ", [](LD a, LD b, LD c, LD d) { return a * b + (c - d); }},
    {"p=a*(b+c)-d ", [](LD a, LD b, LD c, LD d) { return (b + c) * a - d; }},
    {"p=a*(b+c-d) ", [](LD a, LD b, LD c, LD d) { return (c - d + b) * a; }},
    {"p=a*(b-c)+d ", [](LD a, LD b, LD c, LD d) { return (b - c) * a + d; }},
    {"p=a*b/(c-d) ", [](LD a, LD b, LD c, LD d) { return a / (c - d) * b; }},
}};

// Runs the table on the numbers as they now stand and leaves their order alone; `p` and `ways` are
// what it changes. Each match prints one line, the label and then the four values, so a label's a
// is the number now in `g.a`, not the first one dealt.
void checkPatterns(GameState& g, Steps& steps) {
  TextScreen& screen = steps.console().screen;
  for (int row = 0; row < kPatternCount; ++row) {
    // With c equal to d the last row would divide by zero. Leaving the function skips just that
    // row, since none follows it. The other rows divide by c, d or their product, so they need no
    // such test.
    if (row == kPatternCount - 1) {
      steps.poll();
      if (g.c == g.d) return;  // the last row divides by c - d
    }
    steps.poll();
    // The value is worked out in long double and made single before the comparison. That matters
    // for quotients: with a = 8, b = 9, c = 3, d = 1, the row a/(c*d)*b multiplies an inexact
    // 2.666... by 9, and the exact test against 24 is made on the single result.
    g.p = toSingle(patternTable[row].value(g.a, g.b, g.c, g.d));
    steps.poll();
    if (g.p != 24.0f) continue;
    steps.poll();
    screen.printText(patternTable[row].label, End::keepLine);
    screen.printNumber(g.a, End::keepLine);
    screen.printNumber(g.b, End::keepLine);
    screen.printNumber(g.c, End::keepLine);
    screen.printNumber(g.d, End::endLine);
    steps.poll();
    // Matches are not compared with earlier ones. When two dealt numbers are equal, different
    // orderings give the same line again and each counts, in keeping with rule 2 on the title
    // screen.
    g.ways = toSingle(static_cast<long double>(g.ways) + 1);
  }
}

// Four outer passes each put another number in a, and three inner passes with two checks each go
// through the six orders of the other three: 4 x 3 x 2 = 24. `ways` is not reset here; dealNumbers
// does that. A TrapJump out of a poll leaves the numbers in whatever order they had reached.
void searchSolutions(GameState& g, Steps& steps) {
  // Each call of checkPatterns is a subroutine: its entry and its return are
  // steps of their own.
  auto check = [&] {
    steps.poll();
    checkPatterns(g, steps);
    steps.poll();
  };
  steps.poll();
  g.outerCount = 0;
  for (;;) {
    steps.poll();
    // The counters are floats, but they hold small whole numbers, which are exact, so testing for
    // equality is enough to end the loops.
    if (g.outerCount == 4) return;
    steps.poll();
    g.innerCount = 0;
    for (;;) {
      steps.poll();
      if (g.innerCount == 3) break;
      steps.poll();
      // Swapping the last pair and the middle pair in turn visits all six orders of b, c, d. From
      // 1 2 3 4 the checks see 1243, 1423, 1432, 1342, 1324 and 1234, so the inner loop ends in
      // the order it began with, which the rotation below relies on.
      std::swap(g.c, g.d);
      check();
      steps.poll();
      std::swap(g.b, g.c);
      check();
      steps.poll();
      g.innerCount = toSingle(static_cast<long double>(g.innerCount) + 1);
    }
    // Moves every number one place to the left: 1 2 3 4 becomes 2 3 4 1. The first must be kept
    // aside because the next assignment overwrites it. After four rounds the dealt order is back.
    steps.poll();
    g.rotationTemp = g.a;
    steps.poll();
    g.a = g.b;
    steps.poll();
    g.b = g.c;
    steps.poll();
    g.c = g.d;
    steps.poll();
    g.d = g.rotationTemp;
    steps.poll();
    g.outerCount = toSingle(static_cast<long double>(g.outerCount) + 1);
  }
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScreenText.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"
#include "game/Search.h"
#include "game/Steps.h"

namespace vokar::test {
namespace {

class SearchTest : public ::testing::Test {
 protected:
  VirtualMachine vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  Steps steps{Console{vm, screen, traps}};
  GameState g;

  void SetUp() override { screen.setScreenMode(); }

  // Runs the search with the screen's scrolling out of the way: every match
  // line is collected as it is printed.
  std::vector<std::string> search(float a, float b, float c, float d) {
    g.a = a;
    g.b = b;
    g.c = c;
    g.d = d;
    g.ways = 0;
    screen.clearScreen();
    searchSolutions(g, steps);
    std::vector<std::string> lines;
    const int n = static_cast<int>(g.ways);
    for (int row = 1; row <= std::min(n, 23); ++row)
      lines.push_back(rowTrimmed(screen.model(), row));
    return lines;
  }
};

TEST_F(SearchTest, ThreeThreeOneEightInOrder) {
  const auto lines = search(3, 3, 1, 8);
  EXPECT_EQ(g.ways, 6);
  const std::vector<std::string> expected = {
      "p=a*(b+c)-d  3  8  1  3", "p=a*(b-c)+d  3  8  1  3", "p=a*(b+c)-d  3  1  8  3",
      "p=a*(b+c)-d  3  8  1  3", "p=a*(b-c)+d  3  8  1  3", "p=a*(b+c)-d  3  1  8  3",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(SearchTest, MatchCountsOfKnownDeals) {
  struct Case {
    float a, b, c, d;
    float ways;
  };
  for (const Case& c :
       {Case{2, 3, 1, 4, 36}, Case{2, 4, 4, 4, 48}, Case{3, 3, 3, 8, 48}, Case{2, 3, 1, 2, 0}}) {
    search(c.a, c.b, c.c, c.d);
    EXPECT_EQ(g.ways, c.ways) << c.a << c.b << c.c << c.d;
    // The dealt order comes back.
    EXPECT_EQ(g.a, c.a);
    EXPECT_EQ(g.b, c.b);
    EXPECT_EQ(g.c, c.c);
    EXPECT_EQ(g.d, c.d);
    EXPECT_EQ(g.outerCount, 4);
  }
}

TEST_F(SearchTest, EqualNumbersSwappedAreSeparateWays) {
  // The player's guide works this deal through: three formulas, each found in
  // the four orderings that only swap the two 2s or the two 3s.
  const auto lines = search(2, 3, 3, 2);
  EXPECT_EQ(g.ways, 12);
  std::map<std::string, int> times;
  for (const auto& l : lines) ++times[l];
  const std::map<std::string, int> expected = {
      {"p=a*b*(c+d) 2  2  3  3", 4}, {"p=a*(b*c+d) 3  3  2  2", 4}, {"p=a*(b*c+d) 3  2  3  2", 4}};
  EXPECT_EQ(times, expected);
}

TEST_F(SearchTest, RowThirtySixMatchesWhenCAndDDiffer) {
  const auto lines = search(2, 3, 1, 8);
  bool found = false;
  for (const auto& l : lines) found = found || l.rfind("p=a*b/(c-d)", 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(SearchTest, EveryDealAtOnce) {
  int total = 0;
  int empty = 0;
  int deals = 0;
  for (int a = 2; a <= 3; ++a)
    for (int b = 3; b <= 6; ++b)
      for (int c = 1; c <= 5; ++c)
        for (int d = 2; d <= 8; ++d) {
          search(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                 static_cast<float>(d));
          total += static_cast<int>(g.ways);
          empty += g.ways == 0;
          ++deals;
        }
  EXPECT_EQ(deals, 280);
  EXPECT_EQ(total, 3602);
  EXPECT_EQ(empty, 23);
}

TEST_F(SearchTest, RowsThatNeverMatchAreStillTried) {
  // The last ordering visited is D A B C, and p keeps the value of the last
  // row computed there: row 36 when B and C differ, row 35 when they are equal.
  search(2, 3, 1, 4);  // 4 2 3 1: a / (c - d) * b
  EXPECT_EQ(g.p, 4.0f);
  search(2, 4, 4, 5);  // 5 2 4 4: (b - c) * a + d
  EXPECT_EQ(g.p, -6.0f);
}

TEST_F(SearchTest, AFiredTrapLeavesTheSearchAtTheNextStep) {
  traps.setKeyTrap(10, static_cast<int>(GamePhase::Farewell));
  traps.keyTrapOn(10);
  vm.setStepCost(1000);
  vm.queueKey(50 * 1000, specialKey(Key::F10));
  g.a = 2;
  g.b = 4;
  g.c = 4;
  g.d = 4;
  screen.clearScreen();
  try {
    searchSolutions(g, steps);
    ADD_FAILURE() << "search ran to its end";
  } catch (const TrapJump& jump) {
    EXPECT_EQ(jump.target, GamePhase::Farewell);
  }
  EXPECT_LT(g.ways, 48);
  EXPECT_LT(g.outerCount, 4);
}

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
// The game's phases run one by one on the virtual machine, with the services
// wired as the program wires them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ScreenText.h"
#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/NumberFormat.h"
#include "console/NumberInput.h"
#include "console/TextScreen.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/VirtualMachine.h"
#include "game/Phases.h"
#include "game/Steps.h"
#include "sound/MelodyPlayer.h"
#include "sound/RandomSource.h"

namespace vokar::test {
namespace {

// Members are built in declaration order and each service takes references to earlier ones, so the
// order must stay: machine, screen, traps, console, input, player, and the context last. Every
// test gets a fresh fixture with virtual time at 0, but the cases looped inside one test share the
// machine, its clock and its screen.
class PhaseTest : public ::testing::Test {
 protected:
  PhaseTest() {
    player.resetMelodyPlayer();
    screen.setScreenMode();
  }

  // Queues the keys of `text` at virtual time `at`; '\r' is Enter.
  void keys(Clocks at, std::string_view text) {
    for (char c : text) {
      const auto chord = parseKey(c == '\r' ? std::string("Enter") : std::string(1, c));
      // A failed ASSERT returns from this helper only; the test itself carries on with the keys
      // queued so far.
      ASSERT_TRUE(chord.has_value()) << c;
      // All presses go in before the releases, and every character shares the same time. A typed
      // line therefore relies on keys of equal time arriving in the order they were queued.
      for (const KeyEvent& e : chord->presses) vm.queueKey(at, e);
      for (const KeyEvent& e : chord->releases) vm.queueKey(at, e);
    }
  }
  // Takes a whole key name such as F10, where keys() splits its text into single characters.
  void key(Clocks at, std::string_view name) {
    const auto chord = parseKey(name);
    ASSERT_TRUE(chord.has_value()) << name;
    for (const KeyEvent& e : chord->presses) vm.queueKey(at, e);
    for (const KeyEvent& e : chord->releases) vm.queueKey(at, e);
  }
  void armF10() {
    traps.setKeyTrap(10, static_cast<TrapTarget>(GamePhase::Farewell));
    traps.keyTrapOn(10);
  }
  // Rows count from 1. Trailing blanks are dropped but leading ones stay, which is why some
  // expected texts begin with spaces.
  std::string row(int r) const { return rowTrimmed(screen.model(), r); }

  VirtualMachine vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  Console console{vm, screen, traps};
  NumberInput input{console};
  MelodyPlayer player{vm, traps};
  RandomSource random;
  GameState g;
  Steps steps{console, input, player};
  GameContext game{g, steps, random, vm};
};

TEST_F(PhaseTest, MenuTakesOnlyExactLevels) {
  struct Case {
    std::string_view typed;
    GamePhase next;
    float level;
  };
  // The level is judged by value, not spelling: 2.0 and 1E0 pass as 2 and 1. A bare Enter reads as
  // 0 and ends the game just as a typed 0 does.
  for (const Case& c : {Case{"2\r", GamePhase::Deal, 2}, Case{"2.0\r", GamePhase::Deal, 2},
                        Case{"3\r", GamePhase::Deal, 3}, Case{"1E0\r", GamePhase::Deal, 1},
                        Case{"0\r", GamePhase::Ended, 0}, Case{"\r", GamePhase::Ended, 0}}) {
    g = GameState{};
    // Nonzero scores, different from each other, show whether the menu cleared them, left them or
    // mixed them up.
    g.yourScore = 55;
    g.myScore = 66;
    // Earlier cases may have moved the clock on, so the keys are queued at the present time rather
    // than at 0.
    keys(vm.now(), c.typed);
    EXPECT_EQ(runMenu(game), c.next) << c.typed;
    EXPECT_EQ(g.level, c.level) << c.typed;
    // The scores are zeroed only when a game starts.
    const bool starts = c.next == GamePhase::Deal;
    EXPECT_EQ(g.yourScore, starts ? 0 : 55) << c.typed;
    EXPECT_EQ(g.myScore, starts ? 0 : 66) << c.typed;
  }
}

TEST_F(PhaseTest, MenuAsksAgainOnTheNextRowWithoutAMessage) {
  // Four refusals and one accepted level: 2.5 is not whole, and -1, 4 and 9 lie outside 0 to 3.
  // Each answer takes one row, 10 to 14, which leaves the cursor on row 15.
  keys(0, "2.5\r-1\r4\r9\r3\r");
  EXPECT_EQ(runMenu(game), GamePhase::Deal);
  EXPECT_EQ(g.level, 3);
  EXPECT_EQ(row(1), "please choose (0,1,2,3):");
  EXPECT_EQ(row(5), "0.quit the game");
  EXPECT_EQ(row(10), "? 2.5");
  EXPECT_EQ(row(11), "? -1");
  EXPECT_EQ(row(12), "? 4");
  EXPECT_EQ(row(13), "? 9");
  EXPECT_EQ(row(14), "? 3");
  EXPECT_EQ(screen.row(), 15);
  EXPECT_EQ(screen.foreground(), 2);
}

TEST_F(PhaseTest, MenuSwitchesF1OffSoItReachesTheInputAsAnOrdinaryKey) {
  traps.setKeyTrap(1, static_cast<TrapTarget>(GamePhase::Menu));
  traps.keyTrapOn(1);
  // F1 before the menu's second step still fires: the menu starts over.
  key(0, "F1");
  try {
    runMenu(game);
    FAIL() << "no jump";
  } catch (const TrapJump& j) {
    EXPECT_EQ(j.target, GamePhase::Menu);
  }
  // This F1 arrives while the second run is already waiting for input, after the trap was switched
  // off. It must neither jump nor leave a character in the answer.
  key(kClocksPerSecond, "F1");
  keys(kClocksPerSecond, "1\r");
  EXPECT_EQ(runMenu(game), GamePhase::Deal);
  EXPECT_EQ(traps.state(1), TrapState::off);
  EXPECT_EQ(row(10), "? 1");
}

TEST_F(PhaseTest, DealAtNoonAndAHalfAndAtMidnight) {
  struct Case {
    int centis;
    float a, b, c, d;
  };
  // Times are hundredths of a second since midnight: 12 * 360000 + 50 = 4320050 is half a second
  // past noon.
  for (const Case& c : {Case{4320050, 3, 3, 5, 4}, Case{0, 3, 4, 1, 6}}) {
    // Each case needs its own machine because the start time differs, so the screen, traps and
    // steps are rebuilt on top of it instead of using the fixture's.
    VirtualMachine local;
    local.setStartTime(c.centis);
    TextScreen s{local};
    KeyTrap t{local, s};
    Steps st{Console{local, s, t}};
    RandomSource r;
    GameState state;
    // A leftover count that the deal must set back to 0, or the next search would add to it.
    state.ways = 9;
    GameContext ctx{state, st, r, local};
    s.setScreenMode();
    // The deal prints in whatever colour it finds, so the colour set here is the one checked on
    // row 1.
    s.setColor(2);
    dealNumbers(ctx);
    EXPECT_EQ(state.a, c.a);
    EXPECT_EQ(state.b, c.b);
    EXPECT_EQ(state.c, c.c);
    EXPECT_EQ(state.d, c.d);
    EXPECT_EQ(state.ways, 0);
    EXPECT_EQ(r.seed() & 0xFF, 0xC4u);  // four draws from a low byte of 0
    EXPECT_EQ(rowTrimmed(s.model(), 1), "A= " + std::to_string(static_cast<int>(c.a)));
    EXPECT_EQ(rowTrimmed(s.model(), 4), "D= " + std::to_string(static_cast<int>(c.d)));
    EXPECT_EQ(s.model().at(1, 1).fg, 2);
  }
}

TEST_F(PhaseTest, ClaimScoresAsTypedAndClearsForTheSearch) {
  struct Case {
    std::string_view typed;
    float claim;
    float score;  // from 40
  };
  // A claim adds 20 points per way, fractions and negatives included: 40 + 20 * 2.5 = 90 and 40 +
  // 20 * -3 = -20. No claim is refused or clamped here.
  for (const Case& c : {Case{"3\r", 3, 100}, Case{"2.5\r", 2.5f, 90}, Case{"-3\r", -3, -20},
                        Case{"-1\r", -1, 20}, Case{"0\r", 0, 40}}) {
    g.yourScore = 40;
    keys(vm.now(), c.typed);
    askClaim(game);
    EXPECT_EQ(g.claim, c.claim) << c.typed;
    EXPECT_EQ(g.yourScore, c.score) << c.typed;
    EXPECT_EQ(row(1), "Try  your BEST!!!");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(screen.model().at(1, 1).fg, 6);
  }
}

TEST_F(PhaseTest, HugeClaimOverflowsTheScore) {
  g.yourScore = 40;
  // The claim itself fits a single, but 20 * 1E38 = 2E39 is beyond the largest one, about 3.4E38.
  // The error comes from the scoring, after the claim is stored, so the old score survives.
  keys(0, "1E38\r");
  try {
    askClaim(game);
    FAIL() << "no overflow";
  } catch (const RaisedError& e) {
    EXPECT_STREQ(e.text, kOverflow);
  }
  EXPECT_EQ(g.claim, 1e38f);
  EXPECT_EQ(g.yourScore, 40);
}

TEST_F(PhaseTest, F10AtTheClaimStoresTheClaimThenJumpsBeforeScoring) {
  armF10();
  g.yourScore = 40;
  // Pressed while the input waits, so that no poll comes before its Enter.
  keys(kClocksPerSecond, "5");
  key(kClocksPerSecond, "F10");
  keys(kClocksPerSecond, "\r");
  try {
    askClaim(game);
    FAIL() << "no jump";
  } catch (const TrapJump& j) {
    EXPECT_EQ(j.target, GamePhase::Farewell);
  }
  EXPECT_EQ(g.claim, 5);
  // Scoring the 5 would have made this 140.
  EXPECT_EQ(g.yourScore, 40);
  EXPECT_EQ(row(1), "? 5");  // F10 was not echoed
}

TEST_F(PhaseTest, ResultsScoreTheComputerThenJudgeTheClaim) {
  struct Case {
    float level, ways, claim;
    // Already includes the 20 points per claimed way added by askClaim: a claim of 12 gives 240,
    // and the quitting -1 has turned 40 into 20.
    float your;  // before the results
    float my;
    GamePhase next;
    bool bad;
    float yourAfter, myAfter;
  };
  // The computer gains 5 * level * ways: level 3 with 12 ways adds 180, so 30 becomes 210. A claim
  // above the true count sets the player's score to 0, while a lower one keeps it. Only -1 among
  // these claims leads to the verdict; -3 is scored and play goes on.
  const Case cases[] = {
      {1, 12, 12, 240, 0, GamePhase::Deal, false, 240, 60},
      {2, 12, 12, 240, 0, GamePhase::Deal, false, 240, 120},
      {3, 12, 12, 240, 0, GamePhase::Deal, false, 240, 180},
      {3, 12, 5, 100, 30, GamePhase::Deal, false, 100, 210},
      {1, 2, 2.5f, 50, 0, GamePhase::Deal, true, 0, 10},
      {1, 0, 1, 20, 7, GamePhase::Deal, true, 0, 7},
      {1, 0, 0, 0, 7, GamePhase::Deal, false, 0, 7},
      {2, 3, -3, -60, 5, GamePhase::Deal, false, -60, 35},
      {3, 4, -1, 20, 45, GamePhase::Verdict, false, 20, 105},
  };
  for (const Case& c : cases) {
    const std::string what = "level " + std::to_string(c.level) + " claim " +
                             std::to_string(c.claim) + " ways " + std::to_string(c.ways);
    g.level = c.level;
    g.ways = c.ways;
    g.claim = c.claim;
    g.yourScore = c.your;
    g.myScore = c.my;
    screen.clearScreen();
    EXPECT_EQ(showResults(game), c.next) << what;
    EXPECT_EQ(g.yourScore, c.yourAfter) << what;
    EXPECT_EQ(g.myScore, c.myAfter) << what;
    if (c.next == GamePhase::Verdict) {
      // The quit shows the score before the -1 and leaves the state alone.
      EXPECT_EQ(row(1), "I have");
      EXPECT_EQ(row(4), "your score is " + std::to_string(static_cast<int>(c.your + 20))) << what;
      // The computer's total is already updated in the state, but its line is left for showVerdict
      // to print.
      EXPECT_EQ(row(5), "");
      continue;
    }
    // The next deal's screen: cleared, one line at the top.
    EXPECT_EQ(row(1), "Now continue! Try your best!") << what;
    EXPECT_EQ(row(2), "") << what;
    EXPECT_EQ(screen.foreground(), 10);
  }
}

TEST_F(PhaseTest, ResultLinesAndTheirColors) {
  // With 2 ways and a claim of 3 the player is over, so 60 drops to 0, and the computer gets 5 * 1
  // * 2 = 10.
  g.level = 1;
  g.ways = 2;
  g.claim = 3;
  g.yourScore = 60;
  // Look at the screen once halfSong's first string has been queued, before
  // the clear that ends the results.
  vm.queueAction(kMelodyTickClocks * 10, [this] {
    EXPECT_EQ(row(1), "I have");
    EXPECT_EQ(row(2), " 2");
    EXPECT_EQ(row(3), "  ways to get it!");
    EXPECT_EQ(row(4), "You are a bad fellow!");
    EXPECT_EQ(row(5), "your score is 0");
    EXPECT_EQ(row(6), "my   score is 10");
    const ScreenModel& m = screen.model();
    EXPECT_EQ(m.at(1, 1).fg, 10);
    // Column 2, because the number is printed with a blank in its sign place; the line below
    // starts with two blanks and is checked at column 3.
    EXPECT_EQ(m.at(2, 2).fg, 4);
    EXPECT_EQ(m.at(3, 3).fg, 10);
    EXPECT_EQ(m.at(4, 1).fg, 4);
    EXPECT_EQ(m.at(5, 1).fg, 10);
    EXPECT_EQ(m.at(6, 1).fg, 10);
  });
  EXPECT_EQ(showResults(game), GamePhase::Deal);
  // If the queued action were still pending, its checks would never have run and the test would
  // pass without them.
  EXPECT_FALSE(vm.pendingItems());
}

TEST_F(PhaseTest, VerdictWinsOnlyAboveTheComputer) {
  struct Case {
    float your, my;  // yourScore already holds the -20 of the quitting claim
    bool win;
  };
  // The 20 points taken by the quitting claim are given back before comparing: 26 + 20 = 46 beats
  // 45, while 25 + 20 = 45 is a tie and counts as a loss.
  for (const Case& c : {Case{20, 45, false}, Case{25, 45, false}, Case{26, 45, true},
                        Case{-20, 0, false}, Case{-20, -5, true}}) {
    screen.clearScreen();
    screen.setColor(10);  // as the results leave it
    g.yourScore = c.your;
    g.myScore = c.my;
    const Clocks before = vm.now();
    showVerdict(game);
    // No space follows "is" in the literal, since formatSingle supplies the blank or the minus
    // sign.
    EXPECT_EQ(row(1), "my   score is" + formatSingle(c.my));
    if (c.win) {
      EXPECT_EQ(row(2), "YOU WIN!");
      EXPECT_EQ(row(3), "GOOD BYE!");
      EXPECT_EQ(screen.model().at(2, 1).fg, 4);
    } else {
      EXPECT_EQ(row(2), "YOU");
      EXPECT_EQ(row(3), " LOSE!");
      EXPECT_EQ(row(4), "GOOD BYE!");
      EXPECT_EQ(screen.model().at(2, 1).fg, 10);
      // The division rounds the starting time down to a whole system tick, so the wait ends on a
      // tick boundary and can be up to one tick shorter than 91 full ticks.
      EXPECT_EQ(screen.model().at(3, 2).fg, 4);
      // The loss waits its 5 seconds: 91 clock ticks, on the tick grid.
      EXPECT_EQ(vm.now(), (before / kSystemTickClocks + 91) * kSystemTickClocks);
    }
    EXPECT_EQ(screen.foreground(), 2);
  }
}

TEST_F(PhaseTest, FarewellLinesInTheColorItFinds) {
  // Colours unlike the start-up ones, so that both the printing in the found colour and the
  // restoring at the end can be seen.
  screen.setColor(6, 1);
  showFarewell(game);
  EXPECT_EQ(row(10), "  IF YOU WNAT TO KNOW HOW IT BE EDITED,PLEASE FIND THE FILE NAMED AS VOKAR");
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "                                THANK YOU USE IT.");
  EXPECT_EQ(row(14), "                             NOW . REALY GOODBYE!");
  EXPECT_EQ(screen.model().at(10, 3).fg, 6);
  EXPECT_EQ(screen.model().at(11, 1).code, ' ');
  // Its last step gives the screen back its start-up colours.
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.model().palette[0], 0);
}

TEST_F(PhaseTest, TunesLastTheirReferenceTicksFromAnIdlePlayer) {
  struct Case {
    void (*tune)(Steps&);
    int ticks;
    std::size_t items;
  };
  for (const Case& c :
       {Case{openingPhrase, 2390, 16}, Case{halfSong, 9559, 59}, Case{wholeSong, 19111, 123}}) {
    // The tone record grows over all cases, so each one counts from where the previous one
    // stopped.
    const std::size_t before = vm.tones().size();
    const Clocks start = vm.now();
    // A tune can return while its last items are still queued. Draining them completes the record
    // and also leaves the player idle for the next case, which the one-tick start below depends
    // on.
    c.tune(steps);
    while (player.queue().running()) vm.nextEvent(kNoDeadline);
    const auto& tones = vm.tones();
    ASSERT_EQ(tones.size() - before, c.items);
    int ticks = 0;
    for (std::size_t i = before; i < tones.size(); ++i) ticks += tones[i].ticks;
    EXPECT_EQ(ticks, c.ticks);
    // The first item sounds one tick after the start, the rest back to back.
    EXPECT_EQ(tones[before].start, start + kMelodyTickClocks);
    // Start plus total length gives the end of the last item, so together with the sum this
    // catches a gap or overlap between items.
    EXPECT_EQ(tones.back().start + Clocks{tones.back().ticks} * kMelodyTickClocks,
              start + kMelodyTickClocks + Clocks{c.ticks} * kMelodyTickClocks);
  }
}

TEST_F(PhaseTest, F10DuringATuneHandsNoFurtherStringToThePlayer) {
  armF10();
  key(kClocksPerSecond, "F10");  // while the opening phrase's tune string plays
  try {
    // The whole tune would make 59 items; the jump comes out of the opening phrase, before the
    // later strings are handed over. The notes already queued are not cut off by it.
    halfSong(steps);
    FAIL() << "no jump";
  } catch (const TrapJump& j) {
    EXPECT_EQ(j.target, GamePhase::Farewell);
  }
  while (player.queue().running()) vm.nextEvent(kNoDeadline);
  // Only the opening phrase's 16 items sounded, every one of them to its end.
  EXPECT_EQ(vm.tones().size(), 16u);
}

}  // namespace
}  // namespace vokar::test

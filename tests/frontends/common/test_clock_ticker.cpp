// SPDX-License-Identifier: MIT
// Silent play: the queue ticked from the clock at each sync, catching up on
// every tick that has come since the player started.
#include <gtest/gtest.h>

#include "TuneItems.h"
#include "frontends/common/ClockTicker.h"

namespace vokar::test {
namespace {

constexpr Clocks kTick = kMelodyTickClocks;

// Syncs at uneven moments, as a frontend does when it blocks and wakes: the
// ticks that have run always number the whole ticks elapsed, and a whole
// song's 19,111 ticks end the player on its exact tick.
TEST(ClockTicker, CatchesUpOnEveryElapsedTick) {
  constexpr Clocks kStart = 123457;
  ListTicker ticker({{false, 19110, 2712}});  // then the stop tick: 19,111
  ticker.start();
  ClockTicker clock;
  clock.started(kStart);
  struct Case {
    Clocks at;
    long ticks;
  };
  const Case cases[] = {
      {kStart, 0},
      {kStart + kTick - 1, 0},
      {kStart + kTick, 1},
      {kStart + kTick, 1},  // the same moment again ticks nothing
      {kStart + 5 * kTick + 2047, 5},
      {kStart + 1000 * kTick + 17, 1000},
      {kStart + 19110 * kTick + 2047, 19110},
      {kStart + 19111 * kTick, 19111},
      {kStart + 30000 * kTick, 19111},  // stopped: nothing more
  };
  for (const Case& c : cases) {
    clock.sync(&ticker, c.at);
    EXPECT_EQ(ticker.ticks(), c.ticks) << "at " << c.at - kStart;
  }
  EXPECT_TRUE(ticker.finished());
  EXPECT_FALSE(clock.ticking());
}

// A player that starts again counts from its new start, not from the old grid;
// a silenced one is not ticked until it starts.
TEST(ClockTicker, RestartsOnItsOwnGridAndStopsWhenSilenced) {
  ListTicker first({{false, 3, 2712}});
  first.start();
  ClockTicker clock;
  clock.started(0);
  clock.sync(&first, 100 * kTick);
  EXPECT_EQ(first.ticks(), 4);  // three ticks of sound and the stop tick
  ListTicker second({{false, 50, 2712}});
  second.start();
  clock.started(100 * kTick + 777);
  clock.sync(&second, 101 * kTick + 776);
  EXPECT_EQ(second.ticks(), 0);
  clock.sync(&second, 101 * kTick + 777);
  EXPECT_EQ(second.ticks(), 1);
  clock.stop();
  clock.sync(&second, 200 * kTick);
  EXPECT_EQ(second.ticks(), 1);
  // No ticker attached yet: nothing to do, and nothing breaks.
  clock.started(0);
  EXPECT_EQ(clock.sync(nullptr, 10 * kTick), 0);
}

// One tick at a time, as the simulator moves its clock: each tick says when
// it was due and what it started; a ticker found stopped is not ticked.
TEST(ClockTicker, RunsOneDueTickAtATime) {
  ListTicker ticker({{false, 2, 2712}, {true, 1, 0}});
  ticker.start();
  ClockTicker clock;
  clock.started(100);
  EXPECT_FALSE(clock.runNextTick(&ticker, 100 + kTick - 1));
  struct Step {
    Clocks at;
    bool started;
    bool gap;
    std::uint16_t ticks;
  };
  const Step steps[] = {
      {100 + kTick, true, false, 2},
      {100 + 2 * kTick, false, false, 0},
      {100 + 3 * kTick, true, true, 1},
      {100 + 4 * kTick, false, false, 0},  // the stop tick
  };
  for (const Step& want : steps) {
    const auto ran = clock.runNextTick(&ticker, 100 + 10 * kTick);
    ASSERT_TRUE(ran) << want.at;
    EXPECT_EQ(ran->at, want.at);
    EXPECT_EQ(ran->start.started, want.started) << want.at;
    EXPECT_EQ(ran->start.gap, want.gap) << want.at;
    EXPECT_EQ(ran->start.ticks, want.ticks) << want.at;
  }
  EXPECT_FALSE(clock.ticking());
  EXPECT_FALSE(clock.runNextTick(&ticker, 100 + 10 * kTick));
  // Started while its ticker is idle: the clock stops without ticking it.
  ListTicker idle({{false, 5, 2712}});
  clock.started(0);
  EXPECT_FALSE(clock.runNextTick(&idle, 10 * kTick));
  EXPECT_FALSE(clock.ticking());
  EXPECT_EQ(idle.ticks(), 0);
}

}  // namespace
}  // namespace vokar::test

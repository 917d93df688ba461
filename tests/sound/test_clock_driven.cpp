// SPDX-License-Identifier: MIT
// The player on a machine that ticks the queue only when asked to catch up
// with its clock and wakes a waiter only at its deadline, as a frontend does
// when it has no sound: the waits must find their own deadlines, and find them
// on the tick.
#include <gtest/gtest.h>

#include <string>

#include "TestMachine.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "game/Melodies.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {
namespace {

constexpr Clocks kTick = kMelodyTickClocks;

class ClockDriven : public ::testing::Test {
 protected:
  ClockDriven() { player.resetMelodyPlayer(); }
  // Lets the tune play out, as time passing with the game doing nothing.
  void runOut() {
    while (tones.ticking()) {
      machine.idle(tones.nextTick() - machine.now());
      machine.syncTicker();
    }
  }
  ClockTones tones;
  TestMachine machine{tones};
  TextScreen screen{machine};
  KeyTrap traps{machine, screen};
  MelodyPlayer player{machine, traps};
};

TEST_F(ClockDriven, OpeningPhraseReturnsOnTheSameTick) {
  player.playMelody(melodies::kStrings[0]);
  player.playMelody(melodies::kStrings[1]);
  EXPECT_EQ(machine.now(), 1772 * kTick);
  // The wait blocks until something can have changed: once for each of the
  // 13 items that start before the return, once more for the return itself.
  EXPECT_EQ(tones.starts.size(), 13u);
  EXPECT_EQ(machine.blocks, 14);
  runOut();
  EXPECT_EQ(tones.starts.size(), 16u);
}

TEST_F(ClockDriven, WholeSongKeepsItsTiming) {
  for (int s : melodies::kOpeningPhrase) player.playMelody(melodies::kStrings[s]);
  for (int s : melodies::kMiddlePhrase) player.playMelody(melodies::kStrings[s]);
  for (int s : melodies::kClosingPhrase) player.playMelody(melodies::kStrings[s]);
  EXPECT_EQ(machine.now(), (1 + 19111 - 413) * kTick);
  EXPECT_LE(static_cast<std::size_t>(machine.blocks), tones.starts.size() + 9);
}

TEST_F(ClockDriven, TheFullQueueWaitWakesWhenAnItemLeaves) {
  player.playMelody("mb ml t255 l64 " + std::string(50, 'c'));
  EXPECT_EQ(machine.now(), 78 * kTick);
  EXPECT_EQ(machine.blocks, 12);
}

}  // namespace
}  // namespace vokar::test

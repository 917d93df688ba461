// The player on a machine that ticks the queue only when asked to catch up
// with its clock and wakes a waiter only at its deadline, as a frontend does
// when it has no sound: the waits must find their own deadlines, and find them
// on the tick.
#include <gtest/gtest.h>

#include <vector>

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "game/Melodies.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {
namespace {

constexpr Clocks kTick = kMelodyTickClocks;

struct WaitedForever {};

class ClockDrivenMachine : public Machine {
 public:
  Clocks now() override { return now_; }
  TimeOfDay timeOfDay() override { return {}; }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    if (deadline == kNoDeadline) throw WaitedForever{};
    if (deadline > now_) {
      ++blocks;
      now_ = deadline;
    }
    return std::nullopt;
  }
  void attachScreen(const ScreenModel*) override {}
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  void bell() override {}
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Timeout; }
  void attachTicker(ToneTicker* t) override { ticker_ = t; }
  void tickerStarted() override {
    ticking_ = true;
    nextTick_ = now_ + kTick;
  }
  void syncTicker() override {
    while (ticking_ && nextTick_ <= now_) {
      const ToneStart s = ticker_->tick();
      if (s.started) starts.push_back(nextTick_);
      nextTick_ += kTick;
      if (!ticker_->running()) ticking_ = false;
    }
  }
  // Lets the tune play out, as time passing with the game doing nothing.
  void runOut() {
    while (ticking_) {
      now_ = nextTick_;
      syncTicker();
    }
  }

  int blocks = 0;
  std::vector<Clocks> starts;

 private:
  Clocks now_ = 0;
  Clocks nextTick_ = 0;
  bool ticking_ = false;
  ToneTicker* ticker_ = nullptr;
};

class ClockDriven : public ::testing::Test {
 protected:
  ClockDriven() { player.resetMelodyPlayer(); }
  ClockDrivenMachine machine;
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
  EXPECT_EQ(machine.starts.size(), 13u);
  EXPECT_EQ(machine.blocks, 14);
  machine.runOut();
  EXPECT_EQ(machine.starts.size(), 16u);
}

TEST_F(ClockDriven, WholeSongKeepsItsTiming) {
  for (int s : melodies::kOpeningPhrase) player.playMelody(melodies::kStrings[s]);
  for (int s : melodies::kMiddlePhrase) player.playMelody(melodies::kStrings[s]);
  for (int s : melodies::kClosingPhrase) player.playMelody(melodies::kStrings[s]);
  EXPECT_EQ(machine.now(), (1 + 19111 - 413) * kTick);
  EXPECT_LE(static_cast<std::size_t>(machine.blocks), machine.starts.size() + 9);
}

TEST_F(ClockDriven, TheFullQueueWaitWakesWhenAnItemLeaves) {
  player.playMelody("mb ml t255 l64 " + std::string(50, 'c'));
  EXPECT_EQ(machine.now(), 78 * kTick);
  EXPECT_EQ(machine.blocks, 12);
}

}  // namespace
}  // namespace vokar::test

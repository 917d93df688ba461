// SPDX-License-Identifier: MIT
// The page's sound hears of the tune only through the changes ToneItems
// emits. A machine that wakes as the page does (at its deadline or when the
// sounding item ends) must emit every item on its own tick, numbered so that
// the worklet can place it, and agree item for item with the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"
#include "frontends/web/ToneItems.h"
#include "game/Melodies.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {
namespace {

// The time is stored beside the change because ToneChange counts in ticks from the start of the
// tune, while the test also checks the clock at which each change came out.
struct Emitted {
  ToneChange change;
  Clocks at;  // the machine's clock when it was emitted
};

// A machine without keys or screen whose clock moves only inside nextEvent(), so each run is exact
// and repeatable. The player reaches it through the ticker calls, and what ToneItems emits
// collects in emitted.
class PageLikeMachine : public Machine {
 public:
  Clocks now() override { return now_; }
  TimeOfDay timeOfDay() override { return {}; }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    // Syncing before the wait brings items_ up to date, so nextChange() below is the next change
    // still to come. The second sync, after the clock has moved, emits what falls due at the wake
    // time and stamps it with that time.
    syncTicker();
    Clocks wake = deadline;
    if (items_.ticking() && items_.nextChange() < wake) wake = items_.nextChange();
    // With no deadline and nothing sounding, no event could ever end the wait, so the test fails
    // here instead of hanging.
    if (wake == kNoDeadline) throw std::runtime_error("waited forever");
    // A deadline already past leaves the clock where it is; time never runs backwards.
    if (wake > now_) now_ = wake;
    syncTicker();
    return std::nullopt;
  }
  void keyBufferRoom(std::size_t) override {}
  void stepTaken() override {}
  void attachScreen(const ScreenModel*) override {}
  bool enterGameMode() override { return true; }
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  bool isConsole() const override { return true; }
  std::string deferredNotice() const override { return {}; }
  void bell() override {}
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Timeout; }
  void printerEchoSwitched(bool) override {}
  void attachTicker(ToneTicker* t) override { ticker_ = t; }
  // The clock at this moment is the origin from which the items' ticks count. It is recorded so
  // that the test can turn ticks back into clocks and see how often the ticker started.
  void tickerStarted() override {
    items_.started(now_);
    origins.push_back(now_);
  }
  void syncTicker() override {
    items_.sync(ticker_, now_, [this](const ToneChange& c) { emitted.push_back({c, now_}); });
  }
  void tickerSilenced() override { items_.stop(); }
  // Each pass jumps straight to the next change, so the loop ends once ToneItems has emitted its
  // last one and stops ticking.
  void runOut() {
    while (items_.ticking()) nextEvent(items_.nextChange());
  }

  std::vector<Emitted> emitted;
  std::vector<Clocks> origins;

 private:
  Clocks now_ = 0;
  // Not owned: this is whatever attachTicker() was last given, and null until then.
  ToneTicker* ticker_ = nullptr;
  ToneItems items_;
};

// The same player on either machine, so that both runs differ only in the machine. The members are
// built in the order declared and each takes references to earlier ones, so machine has to stay
// first and player last.
template <typename M>
struct Rig {
  Rig() { player.resetMelodyPlayer(); }
  M machine;
  TextScreen screen{machine};
  KeyTrap traps{machine, screen};
  MelodyPlayer player{machine, traps};
};

// The numbers in a phrase are indices into melodies::kStrings; the result holds the strings
// themselves, in playing order.
std::vector<std::string> phrase(const auto& strings) {
  std::vector<std::string> out;
  for (int s : strings) out.emplace_back(melodies::kStrings[s]);
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> strings;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ToneItemsAgainstSimulator : public ::testing::TestWithParam<Case> {};

TEST_P(ToneItemsAgainstSimulator, EveryItemOnItsTickAndAsTheSimulatorHasIt) {
  // The simulator's tone log is the reference, so it runs to the end of its queue before the
  // page's machine plays the same strings.
  Rig<VirtualMachine> sim;
  sim.machine.setToneLog(true);
  for (const auto& s : GetParam().strings) sim.player.playMelody(s);
  while (sim.player.queue().running()) sim.machine.nextEvent(kNoDeadline);

  Rig<PageLikeMachine> page;
  for (const auto& s : GetParam().strings) page.player.playMelody(s);
  page.machine.runOut();

  const auto& want = sim.machine.tones();
  std::vector<Emitted> items;
  for (const Emitted& e : page.machine.emitted)
    if (e.change.itemStart) items.push_back(e);
  // Exactly one start is required: a second would begin a new count of ticks, and the single
  // origin used below would no longer fit every item.
  ASSERT_EQ(page.machine.origins.size(), 1u);
  const Clocks origin = page.machine.origins[0];
  ASSERT_EQ(items.size(), want.size());
  ASSERT_FALSE(items.empty());
  // Ticks count from 1, as the first item sounds one tick after the start. If it lasts 3 ticks,
  // the next must be numbered 4.
  long tick = 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ToneChange& c = items[i].change;
    // Numbered from the start, back to back, each emitted on its own tick.
    EXPECT_EQ(c.tick, tick) << "item " << i;
    EXPECT_EQ(items[i].at, origin + c.tick * kMelodyTickClocks) << "item " << i;
    // The simulator's first item starts one tick after its player did.
    EXPECT_EQ(c.tick * kMelodyTickClocks, want[i].start - want[0].start + kMelodyTickClocks)
        << "item " << i;
    EXPECT_EQ(c.ticks, want[i].ticks) << "item " << i;
    // Only sound against silence is compared here: divisor 0 and hz 0 both mean a rest. The pitch
    // itself is not checked.
    EXPECT_EQ(c.divisor == 0, want[i].hz == 0) << "item " << i;
    tick += c.ticks;
  }
  // The tune's end comes as one last change to silence.
  const ToneChange& end = page.machine.emitted.back().change;
  // By now tick is one past the last tick of the last item, so the closing silence has to follow
  // without a gap.
  EXPECT_TRUE(end.last);
  EXPECT_EQ(end.divisor, 0);
  EXPECT_EQ(end.tick, tick);
}

INSTANTIATE_TEST_SUITE_P(Tunes, ToneItemsAgainstSimulator,
                         ::testing::Values(Case{"OpeningPhrase", phrase(melodies::kOpeningPhrase)},
                                           Case{"WholeSong",
                                                [] {
                                                  auto v = phrase(melodies::kOpeningPhrase);
                                                  for (auto& s : phrase(melodies::kMiddlePhrase))
                                                    v.push_back(s);
                                                  for (auto& s : phrase(melodies::kClosingPhrase))
                                                    v.push_back(s);
                                                  return v;
                                                }()},
                                           Case{"StaccatoRunPastTheQueue",
                                                {"mb ms t255 l64 " + std::string(50, 'c')}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToneItems, SilencedStopsEmitting) {
  Rig<PageLikeMachine> page;
  page.player.playMelody(melodies::kStrings[1]);
  // Counted after playMelody(), since starting the tune may already have emitted changes. If
  // silencing left the items ticking, runOut() would play on and the count would grow.
  const std::size_t before = page.machine.emitted.size();
  page.player.silenceMelodyPlayer();
  page.machine.runOut();
  EXPECT_EQ(page.machine.emitted.size(), before);
}

}  // namespace
}  // namespace vokar::test

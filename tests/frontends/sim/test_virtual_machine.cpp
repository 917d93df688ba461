// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/common/Cp437.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar::test {
namespace {

// Plays a fixed list of item lengths, one after another.
class ListTicker : public ToneTicker {
 public:
  explicit ListTicker(std::vector<std::uint16_t> items) : items_(std::move(items)) {}
  bool running() const override { return running_; }
  ToneStart tick() override {
    ++ticks;
    // The check for left_ above zero keeps the unsigned count from wrapping before the first item.
    // When the count drops to zero the code falls through, so the next item starts in the same
    // tick: with {3, 5} the starts come at ticks 1 and 4.
    if (left_ > 0 && --left_ > 0) return {};
    // Out of items, which for an empty list is already so on the first tick. This tick still
    // counts, but starts no tone.
    if (next_ == items_.size()) {
      running_ = false;
      return {};
    }
    left_ = items_[next_++];
    return ToneStart{true, false, left_, 440};
  }
  ToneOutput output() const override { return {}; }
  int ticks = 0;

 private:
  std::vector<std::uint16_t> items_;
  std::size_t next_ = 0;
  std::uint16_t left_ = 0;
  bool running_ = true;
};

TEST(VirtualMachine, TicksTheToneQueueExactlyAndWakesAtItemStarts) {
  VirtualMachine vm;
  ListTicker ticker({3, 5});
  vm.attachTicker(&ticker);
  vm.tickerStarted();
  std::vector<Clocks> wakes;
  // No key is queued, so each call returns empty and the clock tells why it came back. The break
  // is what ends the loop, once the clock stands at the deadline.
  while (!vm.nextEvent(100 * kMelodyTickClocks)) {
    wakes.push_back(vm.now());
    if (vm.now() == 100 * kMelodyTickClocks) break;
  }
  ASSERT_EQ(vm.tones().size(), 2u);
  EXPECT_EQ(vm.tones()[0].start, 1 * kMelodyTickClocks);
  EXPECT_EQ(vm.tones()[1].start, 4 * kMelodyTickClocks);
  // The player stops at the tick after the last item's time is up.
  EXPECT_EQ(ticker.ticks, 9);
  // Ticks 1 and 4 start the items, 9 = 4 + 5 is the tick at which the ticker stops, and 100 is the
  // deadline. The ticks in between must not wake the caller.
  EXPECT_EQ(wakes, (std::vector<Clocks>{1 * kMelodyTickClocks, 4 * kMelodyTickClocks,
                                        9 * kMelodyTickClocks, 100 * kMelodyTickClocks}));
}

TEST(VirtualMachine, KeysAndActionsComeInScriptOrder) {
  VirtualMachine vm;
  std::vector<std::string> log;
  vm.queueKey(10, charKey('a', 'a'));
  vm.queueAction(10, [&] { log.push_back("dump@" + std::to_string(vm.now())); });
  vm.queueKey(20, charKey('b', 'b'));
  auto first = vm.nextEvent(kNoDeadline);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ch, 'a');
  EXPECT_EQ(vm.now(), 10);
  // The action shares the key's time but was queued after it, so the first call returns before
  // reaching it. The second call runs it with the clock still at 10, and only then moves on to 20.
  EXPECT_TRUE(log.empty());
  auto second = vm.nextEvent(kNoDeadline);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ch, 'b');
  EXPECT_EQ(log, (std::vector<std::string>{"dump@10"}));
  EXPECT_EQ(vm.now(), 20);
}

TEST(VirtualMachine, ADumpWaitsUntilTheProgramWaits) {
  VirtualMachine vm;
  std::vector<std::string> log;
  const auto dump = [&] { log.push_back("dump@" + std::to_string(vm.now())); };
  vm.queueKey(10, charKey('a', 'a'));
  vm.queueDump(10, dump);
  vm.queueKey(10, charKey('b', 'b'));
  ASSERT_TRUE(vm.nextEvent(kNoDeadline));
  // Polls at that instant leave the dump (and the key after it) for later:
  // the program still has the key to act on.
  EXPECT_FALSE(vm.nextEvent(vm.now()));
  // A second poll shows that polling again does not count as waiting, however often the program
  // does it.
  EXPECT_FALSE(vm.nextEvent(vm.now()));
  EXPECT_TRUE(log.empty());
  // Waiting, even for a moment, means it is done with this instant.
  const auto b = vm.nextEvent(vm.now() + 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->ch, 'b');
  EXPECT_EQ(log, (std::vector<std::string>{"dump@10"}));
  // The deadline was 11, but the key was due at 10, so the clock does not move.
  EXPECT_EQ(vm.now(), 10);
}

TEST(VirtualMachine, WithAStepCostADumpIsMadeOnceStepsPassItsTime) {
  VirtualMachine vm;
  std::vector<Clocks> made;
  vm.queueKey(10, charKey('a', 'a'));
  vm.queueDump(10, [&] { made.push_back(vm.now()); });
  ASSERT_TRUE(vm.nextEvent(kNoDeadline));
  EXPECT_FALSE(vm.nextEvent(vm.now()));
  EXPECT_TRUE(made.empty());
  vm.setStepCost(5);
  // The clock goes from 10 to 15, which puts the dump's time in the past. The next poll must then
  // make it, and the dump sees 15, not the 10 it was queued for.
  vm.stepTaken();
  EXPECT_FALSE(vm.nextEvent(vm.now()));  // a poll, but past the dump's instant
  EXPECT_EQ(made, (std::vector<Clocks>{15}));
}

TEST(VirtualMachine, TheEndMakesTheDumpsOfItsInstantOnly) {
  VirtualMachine vm;
  std::vector<Clocks> made;
  vm.queueKey(10, charKey('a', 'a'));
  // The numbers pushed here are labels, not times: 11 marks the second dump queued for instant 10.
  vm.queueDump(10, [&] { made.push_back(10); });
  vm.queueKey(10, charKey('b', 'b'));
  vm.queueDump(10, [&] { made.push_back(11); });
  vm.queueDump(20, [&] { made.push_back(20); });
  ASSERT_TRUE(vm.nextEvent(kNoDeadline));
  // The key 'b' is still undelivered and stands between the two dumps of instant 10. It must not
  // hold back the second one, while the dump at 20 stays unmade.
  vm.finish();  // the program ended at 10 after the first key
  EXPECT_EQ(made, (std::vector<Clocks>{10, 11}));
}

TEST(VirtualMachine, ATextIsTappedACodeAtATime) {
  VirtualMachine vm;
  vm.queueText(5, "a\x82");
  vm.queueKey(5, specialKey(Key::Enter, 0, true, 13));
  std::vector<KeyEvent> got;
  while (auto e = vm.nextEvent(vm.now())) got.push_back(*e);
  ASSERT_EQ(got.size(), 0u);  // nothing before its time
  // Two codes give a press and a release each, and Enter makes five events. The assertion inside
  // stops the test before an empty result is dereferenced.
  while (got.size() < 5) {
    auto e = vm.nextEvent(kNoDeadline);
    ASSERT_TRUE(e);
    got.push_back(*e);
  }
  EXPECT_EQ(vm.now(), 5);
  EXPECT_EQ(got[0], charKey('a', 'a'));
  EXPECT_EQ(got[1], charKey('a', 'a', 0, false));
  EXPECT_EQ(got[2], charKey(0x82, 0));
  EXPECT_EQ(got[3], charKey(0x82, 0, 0, false));
  EXPECT_EQ(got[4].key, Key::Enter);
}

TEST(VirtualMachine, DeadlineBeforeTheNextKey) {
  VirtualMachine vm;
  vm.queueKey(500, charKey('a', 'a'));
  EXPECT_FALSE(vm.nextEvent(200));
  EXPECT_EQ(vm.now(), 200);
  EXPECT_FALSE(vm.nextEvent(vm.now()));  // a poll takes no time
  EXPECT_EQ(vm.now(), 200);
}

TEST(VirtualMachine, WaitingForAKeyThatNeverComes) {
  VirtualMachine vm;
  vm.queueKey(7, charKey('a', 'a'));
  ASSERT_TRUE(vm.nextEvent(kNoDeadline));
  try {
    vm.nextEvent(kNoDeadline);
    ADD_FAILURE() << "no Starved";
  } catch (const Starved& s) {
    // The queue is empty after the key at 7, so an endless wait has to throw, and the exception
    // carries the time at which the wait began.
    EXPECT_EQ(s.at, 7);
  }
}

TEST(VirtualMachine, StepCostMovesTheClock) {
  VirtualMachine vm;
  vm.setStepCost(1193);
  vm.stepTaken();
  vm.stepTaken();
  EXPECT_EQ(vm.now(), 2386);
}

TEST(VirtualMachine, TimeOfDayCutToHundredths) {
  VirtualMachine vm;
  // The start time is in hundredths of a second: twelve hours are 4,320,000, and 50 more make
  // 12:00:00.50.
  vm.setStartTime(((12 * 60) * 60) * 100 + 50);
  vm.setStepCost(11931);  // just under a hundredth (11931.82 clocks)
  vm.stepTaken();
  EXPECT_EQ(vm.timeOfDay().hundredths, 50);
  vm.setStepCost(1);
  vm.stepTaken();
  // The two steps add up to 11932 clocks, just past 11931.82, so the fraction left by the first
  // step must be kept, not dropped.
  EXPECT_EQ(vm.timeOfDay().hundredths, 51);
  EXPECT_EQ(vm.timeOfDay().hours, 12);
}

TEST(Cp437, GlyphsOfControlCodesAndHighHalf) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  for (const Case c : {Case{1, 0x263A}, Case{3, 0x2665}, Case{27, 0x2190}, Case{127, 0x2302},
                       Case{'A', 'A'}, Case{0x80, 0x00C7}, Case{0xB0, 0x2591}, Case{0xDB, 0x2588},
                       Case{0xE1, 0x00DF}, Case{0xFE, 0x25A0}, Case{0, ' '}}) {
    // The cast makes a failure print the code as a number instead of a raw character.
    EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << int(c.code);
  }
  // Code 0 is left out because it shows as a blank, like code 32, and the way back can give only
  // one of them. The other codes must each have a glyph of their own.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
  }
  std::string s;
  appendGlyphUtf8(s, 0xB0);
  EXPECT_EQ(s, "\xE2\x96\x91");
}

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar::test {
namespace {

// Drives KeyTrap on a simulated machine whose clock and key queue the tests control, so exact
// clock values can be expected. A test queues presses and releases at chosen times, then lets a
// wait, a pump or a poll take them in, and checks where each press went: to the key buffer, to a
// trap record, or nowhere. Pumping and pollKeys only take events in, while pollTraps also hands
// out a trap's target. The pause and the printer echo act at a poll, which is why several tests
// pump first and poll afterwards.
constexpr int kMenu = 2;
constexpr int kFarewell = 8;

Clocks seconds(double s) {
  // The cast drops any fraction of a clock, so queued times and expected times must both come from
  // this helper to compare equal.
  return static_cast<Clocks>(s * kClocksPerSecond);
}

class TrapTest : public ::testing::Test {
 protected:
  // Declaration order matters: members are built from top to bottom, and the screen and the traps
  // are constructed with the ones above them.
  VirtualMachine vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};

  // Both traps get different targets, so a poll's result tells which key fired. Key 10 is armed
  // before key 1, which keeps the order of arming apart from the order of reporting.
  void armGameTraps() {
    traps.setKeyTrap(10, kFarewell);
    traps.keyTrapOn(10);
    traps.setKeyTrap(1, kMenu);
    traps.keyTrapOn(1);
  }
  // Queues a press and its release for the same moment. The press has to go in first, as the tests
  // count on the two being seen in that order.
  void tap(Clocks at, KeyEvent e) {
    vm.queueKey(at, e);
    e.press = false;
    vm.queueKey(at, e);
  }
  // Takes keys until the buffer gives an empty result, so it also removes them. Tests pump or poll
  // beforehand to get the queued events into the buffer.
  std::vector<KeyEvent> drainBuffer() {
    std::vector<KeyEvent> out;
    while (auto k = traps.takeBufferedKey()) out.push_back(*k);
    return out;
  }
};

TEST_F(TrapTest, UninterruptedWaitsLastTheirTicks) {
  struct Case {
    int seconds;
    Clocks ticks;
  };
  // The lengths fit 18.2 ticks a second rounded to the nearest whole tick: 3 s is 54.6 and becomes
  // 55, while 2 s is 36.4 and becomes 36.
  for (const Case c : {Case{10, 182}, Case{5, 91}, Case{1, 18}, Case{3, 55}, Case{2, 36}}) {
    // A new machine for each case starts the clock at 0, so now() is the length of the wait
    // itself.
    VirtualMachine m;
    TextScreen s{m};
    KeyTrap t{m, s};
    t.waitSeconds(c.seconds);
    EXPECT_EQ(m.now(), c.ticks * kSystemTickClocks) << c.seconds << " s";
  }
}

TEST_F(TrapTest, WaitCountsFromTheFirstTickAfterItsStart) {
  // Started just after a tick: one tick less than its length is left over.
  vm.setStepCost(0);
  traps.waitSeconds(1);  // to tick 18 exactly
  // One step of this cost moves the clock from tick 18 to 10 clocks before tick 19. Tick 19 then
  // counts as the first of the 91, and the wait ends at tick 109, which is 90 ticks and 10 clocks
  // after its start.
  vm.setStepCost(kSystemTickClocks - 10);
  vm.stepTaken();  // now just before tick 19
  const Clocks start = vm.now();
  traps.waitSeconds(5);
  EXPECT_EQ(vm.now(), (18 + 91) * kSystemTickClocks);
  EXPECT_EQ(vm.now() - start, 90 * kSystemTickClocks + 10);
}

TEST_F(TrapTest, WaitWithoutLimitEndsOnlyByAKey) {
  // Zero, a negative number and this large number all mean a wait without a time limit, so only
  // the key an hour later ends it.
  for (int n : {0, -5, 131072}) {
    VirtualMachine m;
    TextScreen s{m};
    KeyTrap t{m, s};
    m.queueKey(seconds(3600), charKey('x', 'x'));
    t.waitSeconds(n);
    EXPECT_EQ(m.now(), seconds(3600)) << n;
  }
}

TEST_F(TrapTest, AnyPressEndsTheWaitAndOrdinaryKeysStayBuffered) {
  tap(seconds(2), charKey('7', '7'));
  traps.waitSeconds(10);
  EXPECT_EQ(vm.now(), seconds(2));
  // The wait stops at the press, so the pump takes in whatever else is due at that moment. A
  // single buffered key afterwards shows that the release adds none.
  traps.pumpPending();
  auto keys = drainBuffer();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ch, '7');
}

TEST_F(TrapTest, ShiftAloneEndsTheWaitAndLeavesNothing) {
  tap(seconds(1), specialKey(Key::Shift));
  traps.waitSeconds(10);
  EXPECT_EQ(vm.now(), seconds(1));
  traps.pumpPending();
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
}

TEST_F(TrapTest, ReleaseDoesNotEndAWait) {
  // The last argument makes this a release with no press before it. The wait runs its full 91
  // ticks.
  vm.queueKey(seconds(1), specialKey(Key::Shift, 0, false));
  traps.waitSeconds(5);
  EXPECT_EQ(vm.now(), 91 * kSystemTickClocks);
}

TEST_F(TrapTest, TrappedPressEndsWaitNeverReachesBufferAndIsReportedOnce) {
  armGameTraps();
  tap(seconds(3), specialKey(Key::F1));
  traps.waitSeconds(10);
  EXPECT_EQ(vm.now(), seconds(3));
  EXPECT_EQ(traps.pollTraps(), kMenu);
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
  // Reporting a trap suspends it, so its handler is not entered again until the trap is switched
  // on. Presses in the meantime are still recorded, as pressed() shows below.
  EXPECT_EQ(traps.state(1), TrapState::suspended);
  // Further presses are swallowed and never reported.
  tap(vm.now(), specialKey(Key::F1));
  EXPECT_EQ(traps.pollTraps(), std::nullopt);
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
  EXPECT_TRUE(traps.pressed(1));
}

TEST_F(TrapTest, TwoTrapsBetweenPollsAreReportedInKeyOrderOnePerPoll) {
  armGameTraps();
  // F10 is pressed first but F1 is reported first, because a poll picks the lowest recorded key
  // number and not the earliest press. The other press stays recorded for the next poll.
  tap(seconds(1), specialKey(Key::F10));
  tap(seconds(1), specialKey(Key::F1));
  traps.waitSeconds(10);
  EXPECT_EQ(traps.pollTraps(), kMenu);
  EXPECT_EQ(traps.pollTraps(), kFarewell);
  EXPECT_EQ(traps.pollTraps(), std::nullopt);
}

TEST_F(TrapTest, ModifiedFunctionKeysFireTheirTrap) {
  armGameTraps();
  tap(0, specialKey(Key::F10, kModShift));
  EXPECT_EQ(traps.pollTraps(), kFarewell);
}

TEST_F(TrapTest, PressesDuringALongStepWaitForThePoll) {
  armGameTraps();
  tap(0, specialKey(Key::F10));
  traps.pollKeys();  // a waiting loop's poll records but never reports
  EXPECT_TRUE(traps.pressed(10));
  EXPECT_EQ(traps.pollTraps(), kFarewell);
}

TEST_F(TrapTest, SwitchingOffForgetsThePressAndMakesTheKeyOrdinary) {
  armGameTraps();
  tap(0, specialKey(Key::F1));
  traps.pollKeys();
  // Switching off clears the recorded press for good. That press does not move to the buffer
  // either: only the later tap is found there.
  traps.keyTrapOff(1);
  EXPECT_EQ(traps.pollTraps(), std::nullopt);
  tap(vm.now(), specialKey(Key::F1));
  traps.pollKeys();
  auto keys = drainBuffer();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, Key::F1);
}

TEST_F(TrapTest, SuspendedPressFiresWhenSwitchedOnAgain) {
  traps.setKeyTrap(5, 42);
  // A suspended trap still catches its key: the press is recorded and kept from the buffer, but
  // not reported until keyTrapOn.
  traps.keyTrapSuspend(5);
  tap(0, specialKey(Key::F5));
  EXPECT_EQ(traps.pollTraps(), std::nullopt);
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
  traps.keyTrapOn(5);
  EXPECT_EQ(traps.pollTraps(), 42);
}

TEST_F(TrapTest, KeyZeroAppliesToEveryKey) {
  traps.setKeyTrap(11, 1);
  // Trap 31 belongs to F12, as the poll below returns its target 2. Key 30 has no target here and
  // is still switched on by key 0.
  traps.setKeyTrap(31, 2);
  traps.keyTrapOn(0);
  EXPECT_EQ(traps.state(11), TrapState::on);
  EXPECT_EQ(traps.state(30), TrapState::on);
  tap(0, specialKey(Key::F12));
  EXPECT_EQ(traps.pollTraps(), 2);
  traps.keyTrapOff(0);
  EXPECT_EQ(traps.state(31), TrapState::off);
}

TEST_F(TrapTest, IllegalKeyNumbers) {
  // These values lie just outside the two accepted ranges, which end at 25 and resume from 30 to
  // 31.
  for (int k : {-1, 26, 29, 32}) {
    for (int op = 0; op < 4; ++op) {
      try {
        if (op == 0) traps.setKeyTrap(k, 1);
        if (op == 1) traps.keyTrapOn(k);
        if (op == 2) traps.keyTrapOff(k);
        if (op == 3) traps.keyTrapSuspend(k);
        // Reached only when the call did not raise an error.
        ADD_FAILURE() << "key " << k << " op " << op;
      } catch (const RaisedError& e) {
        EXPECT_STREQ(e.text, kIllegalFunctionCall);
      }
    }
  }
  // Key 0 stands for every key in the switching calls, but a target must name one key.
  EXPECT_THROW(traps.setKeyTrap(0, 1), RaisedError);
  EXPECT_NO_THROW(traps.setKeyTrap(30, 1));
  EXPECT_NO_THROW(traps.setKeyTrap(25, 1));
}

TEST_F(TrapTest, PauseHoldsThePollUntilAKeyPress) {
  armGameTraps();
  vm.queueKey(seconds(1), specialKey(Key::Ctrl, kModCtrl));
  vm.queueKey(seconds(1), specialKey(Key::NumLock, kModCtrl));
  vm.queueKey(seconds(1), specialKey(Key::NumLock, kModCtrl, false));
  vm.queueKey(seconds(1), specialKey(Key::Ctrl, 0, false));
  tap(seconds(2), specialKey(Key::Shift));     // goes on, does not end the pause
  tap(seconds(3), specialKey(Key::CapsLock));  // taken off, nothing
  tap(seconds(4), specialKey(Key::F10));       // recorded during the pause
  tap(seconds(5), charKey('q', 'q'));          // ends the pause, not buffered
  tap(seconds(6), charKey('r', 'r'));
  // Ctrl goes down before NumLock, so the wait is over before the pause is asked for. The
  // remaining events are left for the poll.
  traps.waitSeconds(10);  // ended by the Ctrl press
  EXPECT_EQ(vm.now(), seconds(1));
  EXPECT_EQ(traps.pollTraps(), kFarewell);  // the pause ran inside this poll
  EXPECT_EQ(vm.now(), seconds(5));
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
  traps.waitSeconds(10);
  traps.pumpPending();
  auto keys = drainBuffer();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ch, 'r');
}

// What ends a pause, for each of the two keys that start one. The pause is
// asked for at time 0 and starts in the poll; a press of 'z' at 9 s ends any
// pause that the events of the case leave running.
TEST(Pause, EndsAtTheEventsItsKeyAllows) {
  enum class By { ctrlNumLock, pauseKey };
  struct Timed {
    double at;
    KeyEvent e;
  };
  struct Case {
    const char* name;
    By by;
    std::vector<Timed> events;  // after the pause was asked for
    // A value of 9 means that none of the case's events ended the pause and the final 'z' did.
    double endsAt;
  };
  const KeyEvent a = charKey('a', 'a');
  const KeyEvent aUp = charKey('a', 'a', 0, false);
  const KeyEvent q = charKey('q', 'q');
  auto up = [](Key k, std::uint8_t mods = 0) { return specialKey(k, mods, false); };
  auto down = [](Key k, std::uint8_t mods = 0) { return specialKey(k, mods); };
  const std::vector<Case> cases = {
      {"a release of a key held from before", By::ctrlNumLock, {{1, aUp}}, 1},
      {"its own keys let go, either order",
       By::ctrlNumLock,
       {{1, up(Key::NumLock, kModCtrl)},
        {2, up(Key::Ctrl)},
        {3, down(Key::Ctrl, kModCtrl)},
        {3, down(Key::NumLock, kModCtrl)},
        {4, up(Key::Ctrl)},
        {5, up(Key::NumLock)}},
       9},
      {"shift and lock keys, pressed and let go",
       By::ctrlNumLock,
       {{1, down(Key::Shift)},
        {1, up(Key::Shift)},
        {2, down(Key::Alt)},
        {2, up(Key::Alt)},
        {3, down(Key::CapsLock)},
        {3, up(Key::CapsLock)},
        {4, down(Key::ScrollLock)},
        {4, up(Key::ScrollLock)},
        {5, down(Key::Ins)},
        {5, up(Key::Ins)}},
       9},
      {"a trapped key, pressed and let go",
       By::ctrlNumLock,
       {{1, down(Key::F10)}, {2, up(Key::F10)}},
       9},
      {"the Pause key", By::ctrlNumLock, {{2, down(Key::Pause)}}, 2},
      {"a release of a key not pressed at all", By::ctrlNumLock, {{3, up(Key::Enter)}}, 3},
      {"its own release, then a press", By::pauseKey, {{1, up(Key::Pause)}, {2, q}}, 2},
      {"a release of a key held from before", By::pauseKey, {{1, aUp}, {3, q}}, 3},
      {"shift and lock keys",
       By::pauseKey,
       {{1, down(Key::Shift)}, {1, up(Key::Shift)}, {2, down(Key::CapsLock)}, {3, up(Key::Ctrl)}},
       9},
      {"the Pause key again", By::pauseKey, {{1, up(Key::Pause)}, {4, down(Key::Pause)}}, 4},
  };
  for (const Case& c : cases) {
    VirtualMachine vm;
    TextScreen screen{vm};
    KeyTrap traps{vm, screen};
    traps.setKeyTrap(10, kFarewell);
    traps.keyTrapOn(10);
    // No release is queued here, so the cases can let 'a' go during the pause. Its press is
    // buffered before the pause and therefore comes first in the typed text.
    vm.queueKey(0, a);  // held down from before the pause
    if (c.by == By::ctrlNumLock) {
      vm.queueKey(0, down(Key::Ctrl, kModCtrl));
      vm.queueKey(0, down(Key::NumLock, kModCtrl));
    } else {
      vm.queueKey(0, down(Key::Pause));
    }
    // This must come before the case's events are queued and before the poll.
    traps.pumpPending();  // the hook has seen the request; the pause starts in the poll
    for (const Timed& t : c.events) vm.queueKey(seconds(t.at), t.e);
    vm.queueKey(seconds(9), charKey('z', 'z'));
    traps.pollKeys();
    EXPECT_EQ(vm.now(), seconds(c.endsAt)) << c.name;
    // The event that ended the pause went no further; the keys after it do.
    vm.queueKey(seconds(10), charKey('r', 'r'));
    while (vm.now() < seconds(10)) traps.pumpUntil(seconds(10));
    std::string typed;
    while (auto k = traps.takeBufferedKey()) typed += static_cast<char>(k->ch);
    // When the pause ended early, 'z' is an ordinary key and is buffered, giving "azr". When 'z'
    // itself ended the pause it is used up, giving "ar".
    EXPECT_EQ(typed, c.endsAt < 9 ? "azr" : "ar") << c.name;
  }
}

TEST(TrapEcho, CtrlPrintScreenTogglesTheEchoAtThePollAndTellsTheMachine) {
  // The machine hears of the player's switches only, so that a printer
  // reached by a name can be looked up afresh.
  struct EchoMachine : VirtualMachine {
    std::vector<bool> switches;
    void printerEchoSwitched(bool on) override { switches.push_back(on); }
  } vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  // The first round switches the echo on and the second switches it off, so each must start from
  // the opposite state.
  for (bool want : {true, false}) {
    KeyEvent e = specialKey(Key::PrtSc, kModCtrl);
    vm.queueKey(0, e);
    e.press = false;
    vm.queueKey(0, e);
    traps.pumpPending();
    EXPECT_NE(screen.printerEcho(), want) << "switched before the poll";
    traps.pollKeys();
    EXPECT_EQ(screen.printerEcho(), want);
  }
  EXPECT_FALSE(traps.takeBufferedKey().has_value());
  EXPECT_EQ(vm.switches, (std::vector<bool>{true, false}));
}

// Five taps leave three keys: Ctrl and ScrollLock are skipped, while Ctrl+Break is kept as a key
// of its own.
TEST_F(TrapTest, BufferKeepsKeysInOrderAndSkipsModifiers) {
  tap(0, charKey('1', '1'));
  tap(0, specialKey(Key::Ctrl));
  tap(0, specialKey(Key::Enter, 0, true, 13));
  tap(0, specialKey(Key::Break, kModCtrl));
  tap(0, specialKey(Key::ScrollLock));
  traps.pumpPending();
  auto keys = drainBuffer();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].ch, '1');
  EXPECT_EQ(keys[1].key, Key::Enter);
  EXPECT_EQ(keys[2].key, Key::Break);
}

TEST_F(TrapTest, EndProgramRunsEndStepsThenRestoresThenExitsZero) {
  std::vector<std::string> order;
  // The first step looks at restored() while it runs; "late" would mean the machine was put back
  // before the end steps had their turn.
  traps.addEndStep([&] { order.push_back(vm.restored() ? "late" : "first"); });
  traps.addEndStep([&] { order.push_back("second"); });
  // Turns game mode on first, so that finding it off at the end proves endProgram reset it.
  screen.setScreenMode();
  try {
    // endProgram leaves by throwing ProgramEnd, which carries the exit status; the effects are
    // checked after the catch.
    traps.endProgram();
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(vm.restored());
  EXPECT_FALSE(screen.model().gameMode);
}

}  // namespace
}  // namespace vokar::test

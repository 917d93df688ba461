// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ScreenText.h"
#include "TypedKeys.h"
#include "console/ErrorStop.h"
#include "console/Errors.h"
#include "console/KeyTrap.h"
#include "console/NumberInput.h"
#include "console/Single.h"
#include "console/TextScreen.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar::test {
namespace {

// A machine that differs from the simulator only in its answer to isConsole().
struct NotAConsole : VirtualMachine {
  bool isConsole() const override { return false; }
};

// The console stack on a simulated machine. Members are built in the order of declaration and each
// refers to earlier ones, so vm has to stay first and the order must be kept.
template <typename Vm = VirtualMachine>
struct Rig {
  Vm vm;
  TextScreen screen{vm};
  KeyTrap traps{vm, screen};
  Console console{vm, screen, traps};
  NumberInput input{console};
  int endSteps = 0;
  // Starts in the game's screen mode, so that a test can see it left again. The end step captures
  // this, so a Rig must not be copied or moved.
  Rig() {
    screen.setScreenMode();
    traps.addEndStep([this] { ++endSteps; });
  }

  std::vector<std::string> rows(int count) const {
    std::vector<std::string> out;
    for (int r = 1; r <= count; ++r) out.push_back(rowTrimmed(vm.screen(), r));
    return out;
  }
  // The screen as it stands at `s` seconds, while the stop waits for its key.
  std::vector<std::string>& snapshotAt(double s, int count) {
    // The rows are filled in only when the simulated clock reaches the moment. Callers therefore
    // keep the reference and read it after runGuarded(); a second call would clear the first
    // snapshot.
    snapshot_.clear();
    vm.queueAction(seconds(s), [this, count] { snapshot_ = rows(count); });
    return snapshot_;
  }
  bool blank() const {
    for (int r = 1; r <= kRows; ++r)
      if (!rowTrimmed(vm.screen(), r).empty()) return false;
    return true;
  }

 private:
  std::vector<std::string> snapshot_;
};

using Lines = std::vector<std::string>;

TEST(ErrorStop, ReportRowsThenAKeyThenTheStartupScreen) {
  Rig rig;
  rig.screen.printText("some text", End::keepLine);
  // Taken at 1 second, between the report and the key at 2 seconds; once the stop is over the
  // screen is blank.
  const Lines& shown = rig.snapshotAt(1, 5);
  typeAt(rig.vm, seconds(2), "q");
  const int status = runGuarded(rig.console, [] {
    raiseError(kIllegalFunctionCall, ErrorLocation{0x1A2F, 0x02E4});
  });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(shown,
            (Lines{"some text", "Illegal function call in module VOKAR    at address 1A2F:02E4", "",
                   "Hit any key to return to system", ""}));
  // The simulated clock stands at the key's time, so that key, and nothing earlier, ended the
  // stop.
  EXPECT_EQ(rig.vm.now(), seconds(2));
  EXPECT_TRUE(rig.vm.restored());
  EXPECT_FALSE(rig.vm.screen().gameMode);
  EXPECT_TRUE(rig.blank());
  EXPECT_EQ(rig.endSteps, 1);
}

TEST(ErrorStop, AHugeClaimOverflowsTheScore) {
  Rig rig;
  typeAt(rig.vm, 0, "1E38{Enter}");
  const Lines& shown = rig.snapshotAt(1, 6);
  typeAt(rig.vm, seconds(2), " ");
  float yourScore = 0.0f;
  const int status = runGuarded(rig.console, [&] {
    const float claim = rig.input.readNumber("");
    EXPECT_EQ(claim, 1e38f);
    // The claim itself fits a single, whose largest value is about 3.4E38, but 20 times 1E38 is
    // 2E39. The product is formed in long double, and narrowing it raises the error.
    yourScore = toSingle(static_cast<long double>(yourScore) + 20.0L * claim);
  });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(shown, (Lines{"? 1E38", "", "Overflow in module VOKAR    at address 1A2F:035A", "",
                          "Hit any key to return to system", ""}));
  EXPECT_TRUE(rig.blank());
  EXPECT_TRUE(rig.vm.restored());
}

TEST(ErrorStop, BreakShowsAfterTheTypedText) {
  Rig rig;
  // Keys typed after the break are gone with the buffer; only a later key ends the stop.
  typeAt(rig.vm, 0, "12{^C}34");
  const Lines& shown = rig.snapshotAt(1, 3);
  typeAt(rig.vm, seconds(2), "x");
  const int status = runGuarded(rig.console, [&] { rig.input.readNumber(""); });
  EXPECT_EQ(status, kExitBreak);
  // A break is reported right behind the typed text and names no address, unlike an error.
  EXPECT_EQ(shown, (Lines{"? 12*Break*", "Hit any key to return to system", ""}));
  EXPECT_EQ(rig.vm.now(), seconds(2));
  EXPECT_TRUE(rig.blank());
}

TEST(ErrorStop, KeysBeforeTheMessageAndTrappedKeysDoNotEndTheWait) {
  Rig rig;
  rig.traps.setKeyTrap(10, 8);
  rig.traps.keyTrapOn(10);
  typeAt(rig.vm, seconds(0.1), "a");  // ends the wait, stays in the buffer
  typeAt(rig.vm, seconds(0.3), "b");  // during the short pause
  typeAt(rig.vm, seconds(1.5), "{F10}{Shift}");
  // Sampled at 1.8 seconds, after the F10 and Shift of 1.5 seconds: a machine not yet restored
  // means that neither key ended the stop.
  bool waitingAt1 = false;
  rig.vm.queueAction(seconds(1.8), [&] { waitingAt1 = !rig.vm.restored(); });
  typeAt(rig.vm, seconds(3), "c");
  const int status = runGuarded(rig.console, [&] {
    // The "a" cuts this wait short at 0.1 seconds, so the error is raised with that key still
    // unread. The stop must not take it, nor the "b", for its answer.
    rig.traps.waitSeconds(10);
    raiseError(kOverflow, site::kArithmetic);
  });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_TRUE(waitingAt1);
  EXPECT_EQ(rig.vm.now(), seconds(3));
}

TEST(ErrorStop, EndStepsRunBeforeTheMessage) {
  Rig rig;
  // Starts as true, so the test also fails if the end step never runs.
  bool messageShownAtEndStep = true;
  rig.traps.addEndStep([&] {
    messageShownAtEndStep = false;
    // Looks for the key prompt alone. The report row may already be there, as the end step of the
    // test without a console shows.
    for (int r = 1; r <= kRows; ++r)
      if (rowTrimmed(rig.vm.screen(), r).find("Hit any key") != std::string::npos)
        messageShownAtEndStep = true;
  });
  typeAt(rig.vm, seconds(1), "x");
  EXPECT_EQ(runGuarded(rig.console, [] { raiseError(kOverflow, site::kArithmetic); }), kExitFatal);
  EXPECT_FALSE(messageShownAtEndStep);
}

// However the body ends, the same cleanup is due: end steps run once, the machine is restored and
// the screen is blank. A quit hands on the status it carries.
TEST(ErrorStop, ExitStatusOfEveryEnd) {
  struct Case {
    const char* name;
    std::function<void(KeyTrap&)> body;
    int status;
  };
  const std::vector<Case> cases = {
      {"returns", [](KeyTrap&) {}, kExitNormal},
      {"endProgram", [](KeyTrap& t) { t.endProgram(); }, kExitNormal},
      {"error", [](KeyTrap&) { raiseError(kOverflow, site::kArithmetic); }, kExitFatal},
      {"break", [](KeyTrap&) { throw BreakRaised{}; }, kExitBreak},
      {"window closed", [](KeyTrap&) { throw QuitRequested{0}; }, 0},
      {"signal", [](KeyTrap&) { throw QuitRequested{143}; }, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case, so that endSteps counts from 0 and no key is left over from the
    // case before.
    Rig rig;
    rig.screen.printText("x", End::endLine);
    // For the cases that stop and wait; with no key queued, such a wait would throw Starved.
    typeAt(rig.vm, seconds(1), "k");
    EXPECT_EQ(runGuarded(rig.console, [&] { c.body(rig.traps); }), c.status);
    EXPECT_EQ(rig.endSteps, 1);
    EXPECT_TRUE(rig.vm.restored());
    EXPECT_TRUE(rig.blank());
  }
}

TEST(ErrorStop, QuitDuringTheStopKeepsItsStatus) {
  Rig rig;
  // The quit arrives while the error stop is waiting for its key. Its status 0 must not hide the
  // error, so the result stays kExitFatal.
  rig.vm.queueAction(seconds(1), [] { throw QuitRequested{0}; });
  EXPECT_EQ(runGuarded(rig.console, [] { raiseError(kOverflow, site::kArithmetic); }), kExitFatal);
  EXPECT_TRUE(rig.vm.restored());
}

TEST(ErrorStop, WithoutAConsoleThereIsNoWait) {
  Rig<NotAConsole> rig;
  Lines atEnd;
  // With no wait there is no moment for snapshotAt(), so the end step copies the rows before the
  // screen is cleared.
  rig.traps.addEndStep([&] { atEnd = rig.rows(3); });
  // No key is queued: a wait would starve the machine.
  EXPECT_EQ(runGuarded(rig.console, [] { raiseError(kOverflow, site::kArithmetic); }), kExitFatal);
  EXPECT_EQ(atEnd, (Lines{"", "Overflow in module VOKAR    at address 1A2F:035A", ""}));
  EXPECT_EQ(rig.vm.now(), 0);
  EXPECT_TRUE(rig.vm.restored());
}

TEST(ErrorStop, AFailingPrinterIsReportedOnTheScreenOnly) {
  Rig rig;
  rig.screen.setPrinterEcho(true);  // and no printer attached
  const Lines& shown = rig.snapshotAt(1, 4);
  typeAt(rig.vm, seconds(2), "x");
  const int status = runGuarded(rig.console, [&] { rig.screen.printText("hello", End::endLine); });
  EXPECT_EQ(status, kExitFatal);
  // Only the "h" appears: a character is shown first and then sent to the printer, where the first
  // one already fails. The report itself must not go to the printer, or it would fail there too.
  EXPECT_EQ(shown, (Lines{"h", "Device timeout in module VOKAR    at address 1A2F:01B0", "",
                          "Hit any key to return to system"}));
  EXPECT_EQ(rig.vm.printed(), "");
}

TEST(ErrorStop, OtherExceptionsPassThrough) {
  Rig rig;
  EXPECT_THROW(runGuarded(rig.console, [] { throw std::runtime_error("x"); }), std::runtime_error);
  // The simulator's "nothing will ever come" is not the program's end.
  EXPECT_THROW(runGuarded(rig.console, [&] { rig.input.readNumber(""); }), Starved);
  // Here the error stop itself runs out of events while waiting, and even then Starved comes
  // through instead of an exit status.
  EXPECT_THROW(runGuarded(rig.console, [] { raiseError(kOverflow, site::kArithmetic); }), Starved);
}

}  // namespace
}  // namespace vokar::test

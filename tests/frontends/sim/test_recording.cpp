// SPDX-License-Identifier: MIT
// Recording a session as a script, and the script forms a recording needs.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/sim/RecordingMachine.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/Simulator.h"
#include "frontends/sim/VirtualMachine.h"
#include "game/Game.h"

namespace vokar::test {
namespace {

Script read(const std::string& text) {
  std::istringstream in(text);
  return readScript(in);
}

TEST(Recording, TimesParseBackToTheSameClock) {
  std::vector<Clocks> times = {0,
                               1,
                               2,
                               kClocksPerSecond - 1,
                               kClocksPerSecond,
                               kClocksPerSecond + 1,
                               86400 * kClocksPerSecond - 1,
                               400LL * 86400 * kClocksPerSecond + 12345};
  for (Clocks t = 0; t < 3 * kClocksPerSecond; t += 997) times.push_back(t);
  for (const Clocks t : times) {
    const std::string text = formatScriptTime(t);
    const auto nanos = parseSeconds(text);
    ASSERT_TRUE(nanos.has_value()) << text;
    ASSERT_EQ(clocksOfNanos(*nanos), t) << text;
  }
  EXPECT_EQ(formatScriptTime(0), "0");
  EXPECT_EQ(formatScriptTime(kClocksPerSecond / 3), "0.333333054");  // 397727 clocks
  EXPECT_EQ(formatScriptTime(5 * kClocksPerSecond), "5");
}

TEST(Recording, AKeyLineGivesBackTheEventTheGameSaw) {
  KeyEvent keypadUp = specialKey(Key::Up);
  keypadUp.keypad = true;
  keypadUp.physical = 72;
  struct Case {
    KeyEvent event;
    const char* line;  // the line expected, or nullptr for any that reads back
  };
  const Case cases[] = {
      {charKey('a', 'a'), "press a"},
      {charKey('a', 'a', 0, false), "release a"},
      {charKey('A', 'a', kModShift), "press A"},
      {charKey('?', '/', kModShift), "press ?"},
      {charKey(' ', ' '), "press Space"},
      {charKey(0x82, 0), "press \u00e9"},
      {specialKey(Key::F10), "press F10"},
      {specialKey(Key::Enter, 0, true, 13), "press Enter"},
      {keypadUp, "press Up"},
      {specialKey(Key::Shift, kModShift), "press Shift"},
      {specialKey(Key::Shift, 0, false), "release Shift"},
      // Held modifiers without their own events, as a terminal gives them.
      {charKey(3, 'c', kModCtrl), "event press Char Ctrl 99 3"},
      {charKey(3, 'c', kModCtrl, false), nullptr},
      {specialKey(Key::Enter, kModCtrl, true, 10), nullptr},
      {charKey(0, 'x', kModAlt), nullptr},
      {specialKey(Key::Break, kModCtrl), nullptr},
      {specialKey(Key::F10, kModShift | kModCtrl | kModAlt), "event press F10 Shift+Ctrl+Alt 0 0"},
      {specialKey(Key::Shift, kModShift, false), nullptr},  // a release that keeps its own bit
      {charKey('7', '7', kModShift), nullptr},              // what a keyboard layout may give
      {specialKey(Key::PrtSc, kModCtrl), nullptr},
  };
  for (const Case& c : cases) {
    const std::string line = scriptLineOf(c.event);
    if (c.line != nullptr) {
      EXPECT_EQ(line, c.line);
    }
    const Script s = read("at 1\n" + line + "\n");
    ASSERT_EQ(s.events.size(), 1u) << line;
    const KeyEvent& got = s.events[0].key;
    EXPECT_EQ(got.key, c.event.key) << line;
    EXPECT_EQ(got.press, c.event.press) << line;
    EXPECT_EQ(got.mods, c.event.mods) << line;
    EXPECT_EQ(got.base, c.event.base) << line;
    EXPECT_EQ(got.ch, c.event.ch) << line;
  }
  for (const char* bad : {"event press", "event hold a - 0 0", "event press Space - 32 32",
                          "event press Char Ctrl+Ctrl 99 3", "event press Char - 128 0",
                          "event press Char - 0 256", "event press F13 - 0 0", "quit", "quit 256",
                          "quit -1", "clock-read 25:00:00.00", "clock-read"}) {
    EXPECT_THROW(read(std::string("at 1\n") + bad + "\n"), ScriptError) << bad;
  }
}

TEST(Recording, TheSimulatorGivesTheRecordedReadingAndEnd) {
  VirtualMachine vm;
  vm.setStartTime(12 * 360000);
  vm.queueAction(100, [&vm] { vm.setNextReading(8639990); });  // 23:59:59.90
  vm.queueAction(3 * kClocksPerSecond, [] { throw QuitRequested{130}; });
  EXPECT_EQ(vm.timeOfDay().hours, 12);  // not reached yet
  EXPECT_FALSE(vm.nextEvent(100));
  EXPECT_EQ(vm.timeOfDay().hundredths, 90);
  // The clock runs on from the reading, over midnight.
  EXPECT_FALSE(vm.nextEvent(100 + kClocksPerSecond / 5));
  const TimeOfDay t = vm.timeOfDay();
  EXPECT_EQ(t.hours * 360000 + t.minutes * 6000 + t.seconds * 100 + t.hundredths, 10);
  try {
    vm.nextEvent(kNoDeadline);
    ADD_FAILURE() << "no end";
  } catch (const QuitRequested& q) {
    EXPECT_EQ(q.status, 130);
    EXPECT_EQ(vm.now(), 3 * kClocksPerSecond);
  }
}

// Runs `script` through the simulator with the game on a recording machine;
// the recording goes to `recorded`, the dumps to the returned text.
std::string runRecorded(const std::string& script, std::string& recorded, int& status,
                        bool printer = false, bool gameMode = true) {
  std::ostringstream out;
  StringSink sink;
  status = runSimulation(read(script), out, [&](Machine& m) {
    dynamic_cast<VirtualMachine&>(m).setPrinterAttached(printer);
    dynamic_cast<VirtualMachine&>(m).setGameModeAvailable(gameMode);
    RecordingMachine recording(m, sink, "the recording test");
    const int s = runGame(recording);
    recording.close(s);
    EXPECT_EQ(recording.failure(), "");
    return s;
  });
  recorded = sink.text();
  return out.str();
}

std::string replay(const std::string& script, int& status) {
  std::ostringstream out;
  status = runSimulation(read(script), out, [](Machine& m) { return runGame(m); });
  return out.str();
}

// The rows of every screen dump, without their headers (times may differ).
std::vector<std::string> screens(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream in(out);
  std::string line;
  int left = 0;
  while (std::getline(in, line)) {
    if (line.starts_with("screen t=")) {
      left = 26;
      continue;
    }
    if (left-- > 0) rows.push_back(line);
  }
  return rows;
}

// Inserts `screen` before the first line of `text` that is `before`.
std::string dumpBefore(const std::string& text, const std::string& before) {
  const auto at = text.find("\n" + before + "\n");
  EXPECT_NE(at, std::string::npos) << before;
  std::string out = text;
  out.insert(at + 1, "screen\n");
  return out;
}

TEST(Recording, ASessionWhoseStepsTakeTimeReplaysToTheSameScreens) {
  // Here the game's steps take time, as on a real machine, so that it reads
  // the clock later than the keys that led there: a replay without the
  // recorded readings would deal from other hundredths.
  const std::string live =
      "clock 12:00:00.37\nstep-cost 2500\n"
      "at 0.5\ntap F1\ntype 3\ntap Enter\n"
      "at 8\nscreen\ntype 1\ntap Enter\n"
      "at 40\nscreen\ntype -1\ntap Enter\n";
  std::string recorded;
  int liveStatus = -1;
  const std::string liveOut = runRecorded(live, recorded, liveStatus);
  EXPECT_TRUE(recorded.starts_with("# A session of vokar, recorded by the recording test on "))
      << recorded;
  EXPECT_NE(recorded.find("\nclock 12:00:00.37\n"), std::string::npos);
  EXPECT_NE(recorded.find("\nclock-read "), std::string::npos);
  EXPECT_NE(recorded.find("\n# The program ended with exit status 0.\n"), std::string::npos);

  const std::string replayScript = dumpBefore(dumpBefore(recorded, "press 1"), "press -");
  int replayStatus = -1;
  const std::string replayOut = replay(replayScript, replayStatus);
  EXPECT_EQ(replayStatus, liveStatus);
  EXPECT_TRUE(replayOut.ends_with("exit 0\n")) << replayOut;
  ASSERT_EQ(screens(liveOut).size(), 2 * 26u);  // two dumps, rows and cursor
  EXPECT_EQ(screens(replayOut), screens(liveOut));

  // The readings are what keeps the deals: without them the first deal
  // comes from another hundredth.
  std::string unread;
  std::istringstream lines(replayScript);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("clock-read ")) unread += line + "\n";
  int unreadStatus = -1;
  EXPECT_NE(screens(replay(unread, unreadStatus)), screens(liveOut));
}

TEST(Recording, AnEndFromOutsideIsRecordedAndReplayed) {
  // A terminating signal at the level prompt ends the program with its status.
  std::string recorded;
  int liveStatus = -1;
  runRecorded("at 1\ntap F1\ntype 2\nat 3.25\nquit 143\n", recorded, liveStatus);
  EXPECT_EQ(liveStatus, 143);
  const std::string at = "\nat " + formatScriptTime(clocksOfNanos(3250000000)) + "\n";
  EXPECT_NE(recorded.find(at + "quit 143\n"), std::string::npos) << recorded;
  int replayStatus = -1;
  EXPECT_TRUE(replay(recorded, replayStatus).ends_with("exit 143\n"));
  EXPECT_EQ(replayStatus, 143);
}

TEST(Recording, APrinterThatTookTheEchoTakesItInTheReplay) {
  // With a printer the echo goes on; the simulator has none unless told.
  const std::string live = "at 1\ntap F1\ntap Ctrl+PrtSc\ntype 0\ntap Enter\n";
  std::string recorded;
  int liveStatus = -1;
  runRecorded(live, recorded, liveStatus, true);
  EXPECT_EQ(liveStatus, 0);
  EXPECT_NE(recorded.find("\nprinter ready\n"), std::string::npos) << recorded;
  int replayStatus = -1;
  EXPECT_TRUE(replay(recorded, replayStatus).ends_with("exit 0\n"));
  EXPECT_EQ(replayStatus, 0);
  // Without it, the game stops where the printer would not answer, and its
  // error report waits for a key.
  int unrecorded = -1;
  EXPECT_TRUE(replay(live, unrecorded).starts_with("waiting t="));
  for (const char* bad : {"printer", "printer on", "printer Ready"})
    EXPECT_THROW(read(std::string("at 1\n") + bad + "\n"), ScriptError) << bad;
}

TEST(Recording, ADisplayThatCannotShowTheGameIsReplayed) {
  // A terminal too small: the game stops with its error, which waits for a key.
  std::string recorded;
  int liveStatus = -1;
  const std::string live = "at 1\ntap Enter\n";
  runRecorded(live, recorded, liveStatus, false, false);
  EXPECT_EQ(liveStatus, 1);
  EXPECT_NE(recorded.find("\ngame-mode off\n"), std::string::npos) << recorded;
  int replayStatus = -1;
  EXPECT_TRUE(replay(recorded, replayStatus).ends_with("exit 1\n"));
  EXPECT_EQ(replayStatus, 1);
  int plain = -1;
  // Without the refusal the game plays on: Enter reads level 0, the end.
  EXPECT_EQ(replay(live, plain), "exit 0\n");
  EXPECT_THROW(read("game-mode maybe\n"), ScriptError);
}

// Counts the calls that reach it, as the real machine under a recorder.
class CallCounter : public Machine {
 public:
  std::map<std::string, int> calls;
  std::size_t room = 0;

  Clocks now() override { return note("now", 0); }
  TimeOfDay timeOfDay() override { return note("timeOfDay", TimeOfDay{}); }
  std::optional<KeyEvent> nextEvent(Clocks) override {
    return note("nextEvent", std::optional<KeyEvent>{});
  }
  void keyBufferRoom(std::size_t keys) override {
    note("keyBufferRoom", 0);
    room = keys;
  }
  void stepTaken() override { note("stepTaken", 0); }
  void attachScreen(const ScreenModel*) override { note("attachScreen", 0); }
  bool enterGameMode() override { return note("enterGameMode", true); }
  void screenChanged() override { note("screenChanged", 0); }
  void restoreStartupScreen() override { note("restoreStartupScreen", 0); }
  bool isConsole() const override { return false; }
  std::string deferredNotice() const override { return "the inner notice"; }
  void bell() override { note("bell", 0); }
  PrinterStatus printerWrite(std::uint8_t) override {
    return note("printerWrite", PrinterStatus::Fault);
  }
  void printerEchoSwitched(bool) override { note("printerEchoSwitched", 0); }
  void attachTicker(ToneTicker*) override { note("attachTicker", 0); }
  void tickerStarted() override { note("tickerStarted", 0); }
  void syncTicker() override { note("syncTicker", 0); }
  void tickerSilenced() override { note("tickerSilenced", 0); }

 private:
  template <typename T>
  T note(const char* name, T value) {
    ++calls[name];
    return value;
  }
};

TEST(Recording, EveryCallOfTheGameReachesTheRealMachine) {
  // The terminal holds a flood back only if it hears that the buffer is
  // full; a recorder that dropped that call changed the live game.
  CallCounter real;
  StringSink sink;
  RecordingMachine recording(real, sink, "the recording test");
  real.calls.clear();
  Machine& m = recording;
  ScreenModel model;
  m.keyBufferRoom(0);
  EXPECT_EQ(real.room, 0u);
  m.keyBufferRoom(7);
  EXPECT_EQ(real.room, 7u);
  m.stepTaken();
  m.attachScreen(&model);
  EXPECT_TRUE(m.enterGameMode());
  m.screenChanged();
  m.restoreStartupScreen();
  EXPECT_FALSE(m.isConsole());
  EXPECT_EQ(m.deferredNotice(), "the inner notice");
  m.bell();
  EXPECT_EQ(m.printerWrite('x'), PrinterStatus::Fault);
  m.printerEchoSwitched(true);
  m.attachTicker(nullptr);
  m.tickerStarted();
  m.syncTicker();
  m.tickerSilenced();
  m.timeOfDay();
  m.nextEvent(0);
  for (const char* call :
       {"keyBufferRoom", "stepTaken", "attachScreen", "enterGameMode", "screenChanged",
        "restoreStartupScreen", "bell", "printerWrite", "printerEchoSwitched", "attachTicker",
        "tickerStarted", "syncTicker", "tickerSilenced", "timeOfDay", "nextEvent"})
    EXPECT_GE(real.calls[call], 1) << call << " did not reach the real machine";
  EXPECT_EQ(real.calls["keyBufferRoom"], 2);
  // What the game met that the replay needs is in the recording.
  EXPECT_NE(sink.text().find("\nprinter fault\n"), std::string::npos) << sink.text();
  EXPECT_NE(sink.text().find("\nclock-read 00:00:00.00\n"), std::string::npos) << sink.text();
}

TEST(Recording, AFloodTheTerminalHeldBackReplaysWhole) {
  // 1,200 digits and Enter at one instant: the terminal gives the game a
  // press only while its buffer has room, so the Enter arrives; a replay
  // that gave them all at once would overflow the buffer and lose it.
  const std::string flood = "at 1\ntap F1\nat 2\ntype " + std::string(1200, '0') + "\ntap Enter\n";
  int status = -1;
  EXPECT_EQ(replay("hold-keys on\n" + flood, status), "exit 0\n");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(replay(flood, status).starts_with("waiting t=2.000000")) << "the Enter got in";
  EXPECT_THROW(read("hold-keys yes\n"), ScriptError);
}

}  // namespace
}  // namespace vokar::test

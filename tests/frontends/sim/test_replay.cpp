// SPDX-License-Identifier: MIT
// Watching a recording on a real machine, played here by a virtual machine
// whose clock stands for the real one and whose keys are the viewer's: the
// same screens as the simulator at the recorded moments, sooner at a higher
// speed, later after a pause, and the viewer's keys never reach the game.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontends/sim/ReplayMachine.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/Simulator.h"
#include "frontends/sim/VirtualMachine.h"
#include "game/Game.h"

namespace vokar::test {
namespace {

constexpr Clocks kSecond = kClocksPerSecond;

// A level-3 deal, a claim, the results, and -1 to the end.
constexpr const char* kSession =
    "clock 12:00:00.37\n"
    "at 0.5\ntap F1\ntype 3\ntap Enter\n"
    "at 8\ntype 1\ntap Enter\n"
    "at 40\ntype -1\ntap Enter\n";

Script read(const std::string& text) {
  std::istringstream in(text);
  return readScript(in);
}

// The 25 rows of each screen dump in `out`, without the headers.
std::vector<std::string> screens(const std::string& out) {
  std::vector<std::string> all;
  std::istringstream in(out);
  std::string line, screen;
  int left = 0;
  while (std::getline(in, line)) {
    if (line.starts_with("screen t=")) {
      left = 25;
      screen.clear();
      continue;
    }
    if (left > 0) {
      screen += line + "\n";
      if (--left == 0) all.push_back(screen);
    }
  }
  return all;
}

// kSession with screen dumps just before the claim and before the -1.
std::string withDumps() {
  std::string script = kSession;
  script.insert(script.find("at 8\n"), "at 7.9\nscreen\ntones\n");
  script.insert(script.find("at 40\n"), "at 39.9\nscreen\ncolors\n");
  return script;
}

// The simulator's screens at those dumps.
std::vector<std::string> simulated() {
  std::ostringstream out;
  EXPECT_EQ(runSimulation(read(withDumps()), out, [](Machine& m) { return runGame(m); }), 0);
  return screens(out.str());
}

struct Watched {
  int status = -1;
  Clocks endedAt = 0;  // real time
  std::vector<std::string> screens;
};

// Watches kSession (its dumps, which a replay ignores, included) at `speed`,
// with the screen taken at the real times `shots` and the viewer pressing
// `keys`.
Watched watch(int speed, const std::vector<double>& shots,
              const std::vector<std::pair<double, KeyEvent>>& keys = {}) {
  const Script script = read(withDumps());
  VirtualMachine real;
  std::ostringstream out;
  std::vector<std::pair<Clocks, int>> items;
  for (std::size_t i = 0; i < keys.size(); ++i)
    items.emplace_back(static_cast<Clocks>(keys[i].first * kSecond), static_cast<int>(i));
  for (const double t : shots) items.emplace_back(static_cast<Clocks>(t * kSecond), -1);
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [at, key] : items) {
    if (key < 0) {
      real.queueDump(at, [&real, &out] { dumpScreen(real, out); });
    } else {
      real.queueKey(at, keys[static_cast<std::size_t>(key)].second);
    }
  }
  Watched w;
  ReplayMachine replay(real, script, speed);
  w.status = runGame(replay);
  w.endedAt = real.now();
  real.finish();
  w.screens = screens(out.str());
  return w;
}

TEST(Replay, TheScreensComeAtTheRecordedMomentsAtEachSpeed) {
  const std::vector<std::string> want = simulated();
  ASSERT_EQ(want.size(), 2u);
  ASSERT_NE(want[0].find("A= "), std::string::npos) << want[0];
  for (const int speed : {1, 2, 4, 8}) {
    const Watched w = watch(speed, {7.9 / speed, 39.9 / speed});
    EXPECT_EQ(w.status, 0) << speed << "x";
    EXPECT_EQ(w.screens, want) << speed << "x";
  }
}

TEST(Replay, ThePauseHoldsTheRecordingAndTheGamesKeysAreTheViewers) {
  const std::vector<std::string> want = simulated();
  const KeyEvent space = charKey(' ', ' ');
  // Ten seconds paused: every screen ten seconds later. F10, a digit and
  // Enter during it would steer the game if they reached it.
  const Watched w = watch(1, {17.9, 49.9},
                          {{1, space},
                           {3, specialKey(Key::F10)},
                           {3, charKey('5', '5')},
                           {3, specialKey(Key::Enter, 0, true, 13)},
                           {11, space}});
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.screens, want);
  // Speeds changed on the way: 2x from real 2 s (recorded 2 s) to real 4 s
  // (recorded 6 s), then back to 1x, so the claim's screen comes at 5.9.
  const Watched x =
      watch(1, {5.9, 37.9}, {{2, specialKey(Key::Right)}, {4, specialKey(Key::Left)}});
  EXPECT_EQ(x.screens, want);
}

TEST(Replay, TheViewerStopsItAndTheRecordedEndEndsIt) {
  const Watched stopped = watch(1, {}, {{20, charKey('q', 'q')}});
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(stopped.endedAt, 20 * kSecond);
  // A recording ended from outside ends the replay with its status there.
  const Script quit = read("at 1\ntap F1\nat 3.5\nquit 143\n");
  VirtualMachine real;
  ReplayMachine replay(real, quit);
  EXPECT_EQ(runGame(replay), 143);
  EXPECT_EQ(real.now(), 3 * kSecond + kSecond / 2);
}

TEST(Replay, ATerminalsFloodPlaysWholeAsItWasHeldBack) {
  // 1,200 digits and Enter at one instant, from a terminal that held them
  // back while the game's buffer was full: the Enter arrives, level 0 ends.
  const std::string flood =
      "hold-keys on\nat 1\ntap F1\nat 2\ntype " + std::string(1200, '0') + "\ntap Enter\n";
  const Script script = read(flood);
  VirtualMachine real;
  ReplayMachine replay(real, script);
  EXPECT_EQ(runGame(replay), 0);
  EXPECT_EQ(real.now(), 2 * kSecond);
}

}  // namespace
}  // namespace vokar::test

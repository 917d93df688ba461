// SPDX-License-Identifier: MIT
// Times the search of the deal 2, 4, 4, 4 (48 match lines) in the window:
// the game runs for real on the window's Machine, with the time of day fixed
// to one that deals those numbers and the keys F1, 3, Enter, 0, Enter given
// as the game asks for them. Prints the time from the claim's Enter to the
// line "  ways to get it!" under the count, and the frames presented meanwhile.
//   window_deal_bench
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/window/WindowMachine.h"
#include "game/Game.h"
#include "sound/RandomSource.h"

namespace vokar {
namespace {

// A machine whose clock reads a time of day of our choosing.
class FixedClockMachine : public Machine {
 public:
  explicit FixedClockMachine(TimeOfDay t) : t_(t) {}
  Clocks now() override { return 0; }
  TimeOfDay timeOfDay() override { return t_; }
  std::optional<KeyEvent> nextEvent(Clocks) override { return std::nullopt; }
  void keyBufferRoom(std::size_t) override {}
  void stepTaken() override {}
  void attachScreen(const ScreenModel*) override {}
  bool enterGameMode() override { return true; }
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  bool isConsole() const override { return true; }
  std::string deferredNotice() const override { return {}; }
  void bell() override {}
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Ok; }
  void printerEchoSwitched(bool) override {}
  void attachTicker(ToneTicker*) override {}
  void tickerStarted() override {}
  void syncTicker() override {}
  void tickerSilenced() override {}

 private:
  TimeOfDay t_;
};

// The first time of day, in hundredths, whose first deal is 2, 4, 4, 4.
bool findTime(TimeOfDay& out) {
  for (int n = 0; n < 24 * 360000; ++n) {
    TimeOfDay t{n / 360000, n / 6000 % 60, n / 100 % 60, n % 100};
    FixedClockMachine m(t);
    RandomSource r;
    r.seedFromClock(m);
    const auto draw = [&r](int k) {
      return static_cast<int>(std::floor(static_cast<long double>(r.nextRandom()) * k));
    };
    if (draw(2) + 2 == 2 && draw(4) + 3 == 4 && draw(5) + 1 == 4 && draw(7) + 2 == 4) {
      out = t;
      return true;
    }
  }
  return false;
}

bool rowStarts(const ScreenModel& m, const char* text) {
  for (int r = 1; r <= kRows; ++r) {
    int c = 0;
    while (text[c] && m.at(r, c + 1).code == static_cast<std::uint8_t>(text[c])) ++c;
    if (!text[c]) return true;
  }
  return false;
}

class DealBench : public WindowMachine {
 public:
  DealBench(const FrontendOptions& o, TimeOfDay t) : WindowMachine(o), t_(t) {}
  TimeOfDay timeOfDay() override { return t_; }
  void attachScreen(const ScreenModel* m) override {
    model_ = m;
    WindowMachine::attachScreen(m);
  }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    // F1 as soon as the title waits; the rest only when the input waits.
    if (step_ == 0 && model_ && model_->gameMode) return give(specialKey(Key::F1));
    if (done_) throw QuitRequested{0};
    if (deadline == kNoDeadline && step_ >= 1 && step_ < 5) {
      static const KeyEvent keys[] = {charKey('3', '3'), specialKey(Key::Enter, 0, true, 13),
                                      charKey('0', '0'), specialKey(Key::Enter, 0, true, 13)};
      const KeyEvent k = keys[step_ - 1];
      if (step_ == 4) {
        start_ = std::chrono::steady_clock::now();
        frames0_ = framesPresented();
      }
      return give(k);
    }
    if (step_ == 5 && model_ && rowStarts(*model_, "  ways to get it!")) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
              .count();
      std::printf("search_ms %.2f frames %llu matches %d\n", ms,
                  static_cast<unsigned long long>(framesPresented() - frames0_), matches());
      done_ = true;
      if (std::getenv("VOKAR_BENCH_DUMP"))
        for (int r = 1; r <= kRows; ++r) {
          std::string line;
          for (int c = 1; c <= kCols; ++c) line += static_cast<char>(model_->at(r, c).code);
          std::printf("%s\n", line.c_str());
        }
    }
    return WindowMachine::nextEvent(deadline);
  }

 private:
  std::optional<KeyEvent> give(const KeyEvent& k) {
    ++step_;
    return k;
  }
  // The count printed on the row under "I have".
  int matches() const {
    for (int r = 1; r < kRows; ++r) {
      if (model_->at(r, 1).code != 'I' || model_->at(r, 2).code != ' ') continue;
      int n = 0;
      for (int c = 1; c <= kCols; ++c) {
        const int ch = model_->at(r + 1, c).code;
        if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
      }
      return n;
    }
    return -1;
  }

  TimeOfDay t_;
  const ScreenModel* model_ = nullptr;
  int step_ = 0;
  bool done_ = false;
  std::chrono::steady_clock::time_point start_;
  std::uint64_t frames0_ = 0;
};

}  // namespace
}  // namespace vokar

int main() {
  vokar::TimeOfDay t;
  if (!vokar::findTime(t)) {
    std::fprintf(stderr, "no time of day deals 2, 4, 4, 4\n");
    return 1;
  }
  vokar::FrontendOptions o;
  o.mute = true;
  vokar::DealBench m(o, t);
  std::string error;
  if (!m.open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  try {
    vokar::runGame(m);
  } catch (const vokar::QuitRequested&) {
  }
  return 0;
}

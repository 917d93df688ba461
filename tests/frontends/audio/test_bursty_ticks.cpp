// The melody player fed by the renderer as an audio thread feeds it: ticks
// come in bursts, a buffer's worth at a time, a buffer ahead of the clock. The
// player must still see the moment each call waits for (it lasts one tick),
// so that the next string is queued before the last one has played out and a
// tune sounds without a break.
#include <gtest/gtest.h>

#include <vector>

#include "CaptureAnalysis.h"
#include "TuneItems.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/audio/ToneRenderer.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {
namespace {

struct WaitedForever {};

class BurstMachine : public Machine {
 public:
  static constexpr int kRate = 48000;
  static constexpr std::size_t kBuffer = 512;

  BurstMachine() : renderer_(kRate, 0.2f) {}
  Clocks now() override { return now_; }
  TimeOfDay timeOfDay() override { return {}; }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override {
    if (deadline == kNoDeadline) throw WaitedForever{};
    if (deadline > now_) now_ = deadline;
    pumpAudio();
    return std::nullopt;
  }
  void attachScreen(const ScreenModel*) override {}
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  void bell() override {}
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Timeout; }
  void attachTicker(ToneTicker* t) override { renderer_.setTicker(t); }
  void tickerStarted() override {}
  void syncTicker() override {}

  // Lets time pass with the game doing nothing.
  void idle(Clocks clocks) {
    now_ += clocks;
    pumpAudio();
  }
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  // The device asks for the next buffer a buffer before it is due to sound.
  void pumpAudio() {
    for (;;) {
      const Clocks due = static_cast<Clocks>(samples_.size()) * kClocksPerSecond / kRate;
      if (due > now_ + static_cast<Clocks>(kBuffer) * kClocksPerSecond / kRate) return;
      const std::size_t at = samples_.size();
      samples_.resize(at + kBuffer);
      renderer_.render(samples_.data() + at, kBuffer);
    }
  }

  Clocks now_ = 0;
  ToneRenderer renderer_;
  std::vector<std::int16_t> samples_;
};

TEST(BurstyTicks, HalfSongPlaysWithoutABreak) {
  BurstMachine machine;
  TextScreen screen(machine);
  KeyTrap traps(machine, screen);
  MelodyPlayer player(machine, traps);
  player.resetMelodyPlayer();
  for (std::string_view s : kHalfSong) {
    player.playMelody(s);
    if (s.size() > 2) {
      EXPECT_TRUE(player.queue().running()) << "the queue ran dry during " << s;
    }
  }
  for (int i = 0; i < 2000 && player.queue().running(); ++i) machine.idle(kMelodyTickClocks);
  ASSERT_FALSE(player.queue().running());
  const CaptureReport rep =
      compareCapture(machine.samples(), BurstMachine::kRate, 0.2 * 32767, halfSongItems());
  ASSERT_TRUE(rep.matched) << rep.sounds << " sounds for " << rep.notes << " notes";
  EXPECT_LE(rep.worstStart, 1.0) << "first note off its time: " << rep.firstLate;
  EXPECT_LE(rep.lengthError, 1.0);
}

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
// The melody player fed by the renderer as an audio thread feeds it: ticks
// come in bursts, a buffer's worth at a time, a buffer ahead of the clock. The
// player must still see the moment each call waits for (it lasts one tick),
// so that the next string is queued before the last one has played out and a
// tune sounds without a break.
#include <gtest/gtest.h>

#include <vector>

#include "CaptureAnalysis.h"
#include "TestMachine.h"
#include "TuneItems.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/audio/ToneRenderer.h"
#include "sound/MelodyPlayer.h"

namespace vokar::test {
namespace {

// The renderer as the device drives it: it asks for the next buffer a buffer
// before that buffer is due to sound.
class BurstTones : public TestMachine::Tones {
 public:
  static constexpr int kRate = 48000;
  static constexpr std::size_t kBuffer = 512;

  BurstTones() : renderer_(kRate, 0.2f) {}
  void attach(ToneTicker* ticker) override { renderer_.setTicker(ticker); }
  void passed(Clocks now) override {
    for (;;) {
      const Clocks due = static_cast<Clocks>(samples_.size()) * kClocksPerSecond / kRate;
      if (due > now + static_cast<Clocks>(kBuffer) * kClocksPerSecond / kRate) return;
      const std::size_t at = samples_.size();
      samples_.resize(at + kBuffer);
      renderer_.render(samples_.data() + at, kBuffer);
    }
  }
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  ToneRenderer renderer_;
  std::vector<std::int16_t> samples_;
};

TEST(BurstyTicks, HalfSongPlaysWithoutABreak) {
  BurstTones tones;
  TestMachine machine(tones);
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
      compareCapture(tones.samples(), BurstTones::kRate, 0.2 * 32767, halfSongItems());
  ASSERT_TRUE(rep.matched) << rep.sounds << " sounds for " << rep.notes << " notes";
  EXPECT_LE(rep.worstStart, 1.0) << "first note off its time: " << rep.firstLate;
  EXPECT_LE(rep.lengthError, 1.0);
}

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
// Plays the half song through the real melody player and Sound, in real
// time, the way a frontend does (the game thread blocking in its waits), then
// reads the device's samples back: the worst note start error, the worst
// pitch error, the length error, and the CPU the process spent.
//
//   audio_capture OUT.raw [RATE] [--mute]
//
// Run it through bench/audio_capture.sh, which sets up SDL's disk driver.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CaptureAnalysis.h"
#include "TestMachine.h"
#include "TuneItems.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "frontends/audio/Sound.h"
#include "sound/MelodyPlayer.h"

namespace {

using namespace vokar;

// The real Sound plays the queue; it is synced whenever a wait has slept, as
// the frontends sync it when they wake.
class SoundTones : public vokar::test::TestMachine::Tones {
 public:
  explicit SoundTones(std::unique_ptr<Sound> sound) : sound_(std::move(sound)) {}
  void attach(ToneTicker* ticker) override { sound_->attachTicker(ticker); }
  void started(Clocks) override { sound_->tickerStarted(); }
  void sync(Clocks) override { sound_->syncTicker(); }
  void silenced() override { sound_->tickerSilenced(); }
  void passed(Clocks) override { sound_->syncTicker(); }
  bool beep() override { return sound_->beep(); }

  Sound& sound() { return *sound_; }

 private:
  std::unique_ptr<Sound> sound_;
};

// CPU time in seconds from the scheduler's nanosecond counters: of every
// thread the process has now (`whole`), or of the calling thread. Threads
// that ended before the call are not counted: the figure is taken while the
// audio thread still runs.
double cpuSeconds(bool whole) {
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    long long ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e9;
  };
  if (!whole) return read("/proc/thread-self/schedstat");
  double sum = 0;
  for (const auto& t : std::filesystem::directory_iterator("/proc/self/task"))
    sum += read(t.path() / "schedstat");
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: audio_capture OUT.raw [RATE] [--mute]\n");
    return 2;
  }
  const int rate = argc > 2 && std::strcmp(argv[2], "--mute") != 0 ? std::atoi(argv[2]) : 48000;
  FrontendOptions options;
  for (int i = 2; i < argc; ++i) options.mute = options.mute || std::strcmp(argv[i], "--mute") == 0;
  // A buffer of exactly 10 ms: the disk driver paces itself by whole
  // milliseconds a buffer.
  const AudioRequest request{rate, rate / 100};

  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds(true);
  const double gameStart = cpuSeconds(false);
  double cpu = 0;
  double game = 0;
  long waits = 0;
  bool audible = false;
  {
    RealClock clock;
    SoundTones tones(Sound::create(options, clock, request));
    vokar::test::TestMachine machine(tones, clock);
    audible = tones.sound().audible();
    if (!audible && !options.mute) std::fprintf(stderr, "%s\n", tones.sound().notice().c_str());
    TextScreen screen(machine);
    KeyTrap traps(machine, screen);
    MelodyPlayer player(machine, traps);
    player.resetMelodyPlayer();
    for (std::string_view s : vokar::test::kHalfSong) player.playMelody(s);
    // What is left after the last call returns plays out.
    while (player.queue().running()) traps.pumpUntil(machine.now() + kMelodyTickClocks * 16);
    cpu = cpuSeconds(true) - cpuStart;
    game = cpuSeconds(false) - gameStart;
    player.silenceMelodyPlayer();
    waits = machine.waits;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf(
      "wall %.3f s; cpu: process %.3f s (%.2f %% of a core), game thread %.4f s "
      "(%.3f %%), %ld waits\n",
      wall, cpu, 100 * cpu / wall, game, 100 * game / wall, waits);
  if (!audible) return 0;

  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> x(bytes.size() / 2);
  std::memcpy(x.data(), bytes.data(), x.size() * 2);
  const double peak = volumeGain(options.volume) * 32767.0;
  const vokar::test::CaptureReport r =
      vokar::test::compareCapture(x, rate, peak, vokar::test::halfSongItems());
  std::printf("%d Hz, %zu samples: %zu sounds for %zu notes\n", rate, x.size(), r.sounds, r.notes);
  if (!r.matched) return 1;
  std::printf(
      "worst start error %.3f samples; worst pitch error %.4f %%; "
      "length error %.3f samples; peak %.0f (%.1f %% of full scale)\n",
      r.worstStart, r.worstHzPct, r.lengthError, r.peak, 100 * r.peak / 32767);
  if (r.firstLate < r.notes) std::printf("first note off its time: %zu\n", r.firstLate);
  return r.worstStart <= 1 && r.worstHzPct <= 0.5 && r.lengthError <= 1 ? 0 : 1;
}

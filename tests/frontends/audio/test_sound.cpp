// SPDX-License-Identifier: MIT
// The frontends' Sound against SDL: a tune captured through SDL's disk
// driver and read back, the silent fallbacks, and a quiet standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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
#include "TuneItems.h"
#include "frontends/audio/Sound.h"

namespace vokar::test {
namespace {

namespace fs = std::filesystem;

fs::path tempPath(const std::string& name) {
  return fs::temp_directory_path() / ("vokar-audio-" + std::to_string(getpid()) + "-" + name);
}

std::vector<std::int16_t> readSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> x(bytes.size() / 2);
  std::memcpy(x.data(), bytes.data(), x.size() * 2);
  return x;
}

// The first `count` samples of a file the disk driver is still writing to
// (as fast as it can: the rest may be large).
std::vector<std::int16_t> readSamples(const fs::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int16_t> x(count);
  in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(count * 2));
  x.resize(static_cast<std::size_t>(in.gcount()) / 2);
  return x;
}

// Sends standard error to a file while it lives; text() is what arrived.
class StderrCapture {
 public:
  explicit StderrCapture(fs::path path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() {
    restore();
    fs::remove(path_);
  }
  std::string text() {
    restore();
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  fs::path path_;
  int saved_ = -1;
};

void useDiskDriver(const fs::path& file) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

class Capture : public ::testing::TestWithParam<int> {};

// The half song as the device receives it: every note starts and ends within
// a sample of its exact time, at its pitch, the whole within a sample of its
// length, at the volume asked for, and nothing said on standard error.
TEST_P(Capture, HalfSongThroughTheDiskDriver) {
  const int rate = GetParam();
  const fs::path file = tempPath("capture-" + std::to_string(rate) + ".raw");
  useDiskDriver(file);
  const std::vector<Item> items = halfSongItems();
  ListTicker ticker(items);
  RealClock clock;
  FrontendOptions options;  // default volume
  std::string said;
  {
    StderrCapture err(tempPath("stderr"));
    std::unique_ptr<Sound> sound = Sound::create(options, clock, AudioRequest{rate, 512});
    ASSERT_TRUE(sound->audible()) << sound->notice();
    EXPECT_EQ(sound->notice(), "");
    ASSERT_EQ(sound->sampleRate(), rate);
    sound->attachTicker(&ticker);
    ticker.start();
    sound->tickerStarted();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ticker.finished() && std::chrono::steady_clock::now() < deadline) {
      sound->syncTicker();  // a no-op where the device ticks
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ticker.finished());
    sound->tickerSilenced();
    said = err.text();
  }
  EXPECT_EQ(said, "");
  const std::vector<std::int16_t> x = readSamples(file);
  fs::remove(file);
  const double peak = volumeGain(FrontendOptions{}.volume) * 32767.0;
  const CaptureReport rep = compareCapture(x, rate, peak, items);
  ASSERT_TRUE(rep.matched) << rep.sounds << " sounds for " << rep.notes << " notes";
  EXPECT_LE(rep.worstStart, 1.0);
  EXPECT_LE(rep.worstHzPct, 0.5);
  EXPECT_LE(rep.lengthError, 1.0);
  EXPECT_NEAR(rep.peak, peak, 1.0);
  EXPECT_LT(rep.peak, 32767.0 / 4);
}

// Closed after its idle time, the device opens again when the tune starts,
// and the capture of the reopened device is as exact as of one kept open:
// the first note whole, every item on its tick. Then it closes again, and the
// beep opens it once more.
TEST_P(Capture, ClosedWhenIdleAndReopenedForTheTune) {
  const int rate = GetParam();
  const fs::path file = tempPath("reopen-" + std::to_string(rate) + ".raw");
  useDiskDriver(file);
  const std::vector<Item> items = halfSongItems();
  ListTicker ticker(items);
  RealClock clock;
  AudioRequest request{rate, 512};
  request.idleClose = kClocksPerSecond / 50;
  std::string said;
  auto idleUntilClosed = [&](Sound& sound) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Closed, and the close finished: nothing left to wake the wait for.
    auto done = [&] { return !sound.deviceOpen() && sound.wakeAt() == kNoDeadline; };
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      EXPECT_LE(sound.wakeAt(), clock.now() + request.idleClose);
      sound.syncTicker();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  {
    StderrCapture err(tempPath("stderr"));
    std::unique_ptr<Sound> sound = Sound::create(FrontendOptions{}, clock, request);
    ASSERT_TRUE(sound->audible()) << sound->notice();
    sound->attachTicker(&ticker);
    ASSERT_TRUE(idleUntilClosed(*sound));
    EXPECT_EQ(sound->wakeAt(), kNoDeadline);
    EXPECT_TRUE(sound->audible());
    ticker.start();
    sound->tickerStarted();
    EXPECT_TRUE(sound->deviceOpen());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ticker.finished() && std::chrono::steady_clock::now() < deadline) {
      sound->syncTicker();
      EXPECT_TRUE(sound->deviceOpen());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ticker.finished());
    // The tune and a second of what followed it.
    const std::size_t tune =
        static_cast<std::size_t>((totalTicks(items) * 2048 / kClocksPerSecond + 1) * rate);
    const std::vector<std::int16_t> x = readSamples(file, tune);
    const double peak = volumeGain(FrontendOptions{}.volume) * 32767.0;
    const CaptureReport rep = compareCapture(x, rate, peak, items);
    ASSERT_TRUE(rep.matched) << rep.sounds << " sounds for " << rep.notes << " notes";
    EXPECT_LE(rep.worstStart, 1.0);
    EXPECT_LE(rep.lengthError, 1.0);
    EXPECT_NEAR(rep.peak, peak, 1.0);
    ASSERT_TRUE(idleUntilClosed(*sound));
    EXPECT_TRUE(sound->beep());
    EXPECT_TRUE(sound->deviceOpen());
    ASSERT_TRUE(idleUntilClosed(*sound));
    said = err.text();
  }
  EXPECT_EQ(said, "");
  fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Rates, Capture, ::testing::Values(48000, 44100),
                         ::testing::PrintToStringParamName());

// Even steps of the setting are even steps of loudness: a straight line in
// decibels from 100 (a quarter of full scale) down to 1, 40 dB below it.
TEST(Sound, VolumeFollowsADecibelLine) {
  const struct {
    int volume;
    double db;
  } points[] = {{100, 0.0}, {75, -40.0 * 25 / 99}, {50, -40.0 * 50 / 99}, {1, -40.0}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.volume);
    EXPECT_NEAR(volumeDecibels(p.volume), p.db, 1e-9);
    EXPECT_NEAR(20 * std::log10(volumeGain(p.volume) / volumeGain(100)), p.db, 1e-4);
  }
  EXPECT_FLOAT_EQ(volumeGain(100), 0.25f);
  EXPECT_EQ(volumeGain(0), 0.0f);
  // Each step is the same ratio: the curve has no bend anywhere.
  const double step = volumeGain(2) / volumeGain(1);
  for (int v = 1; v < 100; ++v) EXPECT_NEAR(volumeGain(v + 1) / volumeGain(v), step, 1e-5) << v;
}

// Without a device the game plays silent on the clock: it says why (later, on
// standard error, through the frontend), not while it probes; the beep is
// left to the frontend.
TEST(Sound, WithoutADeviceTheClockTicksAndStderrStaysQuiet) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97", 1);  // no such card, on any machine
  RealClock clock;
  std::string said;
  std::unique_ptr<Sound> sound;
  {
    StderrCapture err(tempPath("stderr"));
    sound = Sound::create(FrontendOptions{}, clock);
    said = err.text();
  }
  unsetenv("AUDIODEV");
  EXPECT_EQ(said, "");
  EXPECT_FALSE(sound->audible());
  EXPECT_FALSE(sound->beep());
  EXPECT_EQ(sound->notice().rfind("no audio device (", 0), 0u);
  EXPECT_NE(sound->notice().find("); playing silent"), std::string::npos);

  ListTicker ticker({{false, 60000, 2712}});
  sound->attachTicker(&ticker);
  ticker.start();
  const Clocks before = clock.now();
  sound->tickerStarted();
  const Clocks after = clock.now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const Clocks syncBefore = clock.now();
  sound->syncTicker();
  const Clocks syncAfter = clock.now();
  // Started somewhere in [before, after], synced somewhere in
  // [syncBefore, syncAfter]: the whole ticks between.
  EXPECT_GE(ticker.ticks(), (syncBefore - after) / kMelodyTickClocks);
  EXPECT_LE(ticker.ticks(), (syncAfter - before) / kMelodyTickClocks);
  EXPECT_GE(ticker.ticks(), 10);
  sound->tickerSilenced();
  const long silenced = ticker.ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sound->syncTicker();
  EXPECT_EQ(ticker.ticks(), silenced);
}

// A device that opened once but will not open again when the tune comes:
// the clock ticks the tune from the player's start, and standard error stays
// quiet.
TEST(Sound, ADeviceGoneSinceItClosedLeavesTheTuneToTheClock) {
  const fs::path file = tempPath("gone.raw");
  useDiskDriver(file);
  RealClock clock;
  AudioRequest request;
  request.idleClose = kClocksPerSecond / 100;
  std::unique_ptr<Sound> sound = Sound::create(FrontendOptions{}, clock, request);
  ASSERT_TRUE(sound->audible());
  ListTicker ticker({{false, 60000, 2712}});
  sound->attachTicker(&ticker);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sound->deviceOpen() && std::chrono::steady_clock::now() < deadline) {
    sound->syncTicker();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(sound->deviceOpen());
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97", 1);
  std::string said;
  Clocks before = 0, after = 0;
  {
    StderrCapture err(tempPath("stderr"));
    ticker.start();
    before = clock.now();
    sound->tickerStarted();
    after = clock.now();
    said = err.text();
  }
  unsetenv("AUDIODEV");
  EXPECT_EQ(said, "");
  EXPECT_FALSE(sound->deviceOpen());
  EXPECT_FALSE(sound->audible());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const Clocks syncBefore = clock.now();
  sound->syncTicker();
  const Clocks syncAfter = clock.now();
  EXPECT_GE(ticker.ticks(), (syncBefore - after) / kMelodyTickClocks);
  EXPECT_LE(ticker.ticks(), (syncAfter - before) / kMelodyTickClocks);
  EXPECT_GE(ticker.ticks(), 10);
  sound.reset();
  fs::remove(file);
}

// Muted, or at volume 0, no device is opened at all (the disk driver writes
// no file), nothing is said, and the tune still runs on the clock.
TEST(Sound, MutedOpensNoDevice) {
  FrontendOptions muted;
  muted.mute = true;
  FrontendOptions silent;
  silent.volume = 0;
  for (const FrontendOptions& options : {muted, silent}) {
    const fs::path file = tempPath("muted.raw");
    fs::remove(file);
    useDiskDriver(file);
    RealClock clock;
    std::unique_ptr<Sound> sound = Sound::create(options, clock);
    EXPECT_FALSE(sound->audible());
    EXPECT_EQ(sound->notice(), "");
    EXPECT_FALSE(sound->beep());
    ListTicker ticker({{false, 1, 2712}});
    sound->attachTicker(&ticker);
    ticker.start();
    sound->tickerStarted();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sound->syncTicker();
    EXPECT_TRUE(ticker.finished());
    sound.reset();
    EXPECT_FALSE(fs::exists(file));
  }
}

// The program's end takes the ticker away from the audio thread; a tune that
// starts afterwards gets it back and plays.
TEST(Sound, SilencedTickerComesBackWhenThePlayerStarts) {
  const fs::path file = tempPath("again.raw");
  useDiskDriver(file);
  RealClock clock;
  std::unique_ptr<Sound> sound = Sound::create(FrontendOptions{}, clock);
  ASSERT_TRUE(sound->audible());
  ListTicker first({{false, 5, 2712}});
  sound->attachTicker(&first);
  sound->tickerSilenced();
  first.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(first.ticks(), 0);
  sound->tickerStarted();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!first.finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(first.finished());
  EXPECT_TRUE(sound->beep());
  sound.reset();
  fs::remove(file);
}

}  // namespace
}  // namespace vokar::test

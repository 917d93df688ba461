// SPDX-License-Identifier: MIT
// Turns the tone queue into samples: the queue is ticked from the sample clock
// (one melody tick per 2048 timer clocks' worth of samples), and each item's
// tone is drawn as a band-limited square wave, with the number input's beep
// mixed on top. Runs on the audio thread: no allocation, no locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Machine.h"

namespace vokar {

// Time inside the renderer is counted in units of 1 / (2 * sampleRate) timer
// clocks: a sample, a timer clock, a melody tick and a half period of every
// divisor are then whole numbers of units, so tick and edge times are exact
// and nothing drifts, however long a tune plays.
class SampleClock {
 public:
  explicit SampleClock(int sampleRate)
      : unitsPerClock_(2 * static_cast<std::int64_t>(sampleRate)),
        unitsPerTick_(kMelodyTickClocks * unitsPerClock_) {}

  static constexpr std::int64_t kUnitsPerSample = 2 * kClocksPerSecond;
  std::int64_t unitsPerClock() const { return unitsPerClock_; }
  std::int64_t unitsPerTick() const { return unitsPerTick_; }
  // A square wave of divisor n changes level every n / 2 timer clocks.
  std::int64_t halfPeriod(std::uint16_t divisor) const {
    return static_cast<std::int64_t>(divisor) * (unitsPerClock_ / 2);
  }

 private:
  std::int64_t unitsPerClock_;
  std::int64_t unitsPerTick_;
};

class ToneRenderer {
 public:
  // `amplitude` is the peak of one square wave, as a fraction of full scale.
  ToneRenderer(int sampleRate, float amplitude);

  int sampleRate() const { return sampleRate_; }

  // The ticker the renderer drains; null for none. Not thread-safe: the caller
  // keeps the audio thread out while it changes (the device lock).
  void setTicker(ToneTicker* ticker) {
    if (ticker != ticker_) ticking_ = false;
    ticker_ = ticker;
  }
  // Silences the tone and the beep at once and stops ticking (same rule).
  void cut();

  // Any thread: asks for the beep; it starts with the next buffer.
  void requestBeep() { beepRequests_.fetch_add(1, std::memory_order_release); }
  // Any thread: whether a tone or the beep sounds, or the queue is ticked, as
  // of the last buffer (a beep asked for counts at once).
  bool busy() const {
    return busy_.load(std::memory_order_acquire) ||
           beepRequests_.load(std::memory_order_acquire) !=
               beepsRendered_.load(std::memory_order_acquire);
  }

  // Renders `count` mono samples, ticking the ticker on the way.
  void render(std::int16_t* out, std::size_t count);

  // Whether the queue is being ticked (for tests; audio thread only).
  bool ticking() const { return ticking_; }

  // A square wave that changes level at exact unit times; level 0 is rest.
  struct Oscillator {
    int level = 0;  // -1, 0 or +1
    bool on = false;
    std::uint16_t divisor = 0;
    std::int64_t halfPeriod = 0;
    std::int64_t nextEdge = 0;  // units from the start of the current sample
  };

 private:
  static constexpr std::int64_t kNever = INT64_MAX;

  void renderSample(float& value);
  void tick(std::int64_t at);
  void setTone(std::uint16_t divisor, std::int64_t at);
  void edge(Oscillator& osc, std::int64_t at);
  void stop(Oscillator& osc, std::int64_t at);
  // A level step of `height` (in units of the amplitude) at `at` units into
  // the current sample, band-limited over this sample and the next.
  void step(int height, std::int64_t at);

  int sampleRate_;
  float amplitude_;
  SampleClock clock_;
  std::uint16_t minAudibleDivisor_;
  std::int64_t beepLength_;  // units
  std::uint16_t beepDivisor_;

  ToneTicker* ticker_ = nullptr;
  bool ticking_ = false;
  std::int64_t nextTick_ = 0;  // units from the start of the current sample
  Oscillator tone_;
  Oscillator beep_;
  std::int64_t beepEnd_ = 0;  // units from the start of the current sample

  float current_ = 0;  // the sample being made
  float carry_ = 0;    // what the last sample's steps leave on this one

  std::atomic<std::uint32_t> beepRequests_{0};
  std::uint32_t beepsSeen_ = 0;
  std::atomic<std::uint32_t> beepsRendered_{0};
  std::atomic<bool> busy_{false};
};

}  // namespace vokar

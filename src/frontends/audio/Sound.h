// The frontends' sound: the tone queue drained on the audio thread and drawn
// as a square wave where an audio device opens, or ticked silently from the
// clock where none does or sound is muted. Each frontend owns one and hands
// it its Machine's ticker calls and its bell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ClockTicker.h"
#include "platform/FrontendOptions.h"
#include "platform/Machine.h"
#include "platform/RealClock.h"

namespace vokar {

class ToneRenderer;

// What the device is asked for; the device may pick another rate.
struct AudioRequest {
  int sampleRate = 48000;
  int bufferSamples = 512;  // about 11 ms: the queue is ticked in bursts of this
};

// The peak of one square wave at `volume` (0-100), as a fraction of full scale:
// loudness follows the square of the setting, and the tone and the beep
// together stay at half of full scale at most.
float volumeGain(int volume);

class Sound {
 public:
  // Opens the audio device unless muted; never fails: without a device the
  // queue is ticked from `clock`, and notice() says why.
  static std::unique_ptr<Sound> create(const FrontendOptions& options, const RealClock& clock);
  static std::unique_ptr<Sound> create(const FrontendOptions& options, const RealClock& clock,
                                       const AudioRequest& request);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // The Machine's ticker calls, on the game thread.
  void attachTicker(ToneTicker* ticker);
  void tickerStarted();
  void syncTicker();
  // The program's end: the tone stops at once, and the audio thread lets go
  // of the ticker (its owner may be gone soon after) until it starts again.
  void tickerSilenced();

  // The number input's beep; false when nothing sounds it (no device, muted),
  // so the caller may ring a bell of its own.
  bool beep();
  // Whether tones are heard (a device is open and sound is not muted).
  bool audible() const { return device_ != 0; }
  // Why the game plays silent, for standard error once the screen is given
  // back; empty when sound works or was muted on purpose.
  std::string notice() const { return notice_; }
  // The device's sample rate; 0 when silent.
  int sampleRate() const;

 private:
  explicit Sound(const RealClock& clock);
  void open(const FrontendOptions& options, const AudioRequest& request);
  static void fill(void* self, std::uint8_t* stream, int length);

  const RealClock& clock_;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  std::unique_ptr<ToneRenderer> renderer_;
  ClockTicker clockTicker_;
  ToneTicker* ticker_ = nullptr;
  bool rendererHasTicker_ = false;
  std::string notice_;
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The frontends' sound: the tone queue drained on the audio thread and drawn
// as a square wave where an audio device opens, or ticked silently from the
// clock where none does or sound is muted. Each frontend owns one and hands
// it its Machine's ticker calls and its bell.
//
// An open device keeps its thread busy writing silence even when paused, so
// the device is closed (and the audio subsystem quit) once nothing has
// sounded for a short while, and opened again when the player starts or the
// beep sounds. Closing waits for the sound server to play out what it holds,
// up to two seconds on some (a null sink plays in blocks that long), so the
// close runs on a thread of its own: no key, tune or quit signal waits for
// it; an open and the program's end wait for it only briefly, and a slow one
// goes on beside the new device or is cut off by the end. The player's clock
// ticking starts first: if the device will not open, the clock goes on from
// the player's start, as without a device; if it opens, the audio thread
// plays the tune from its first tick, none lost or run twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/audio/QuietStderr.h"
#include "frontends/common/ClockTicker.h"
#include "frontends/common/FrontendOptions.h"
#include "frontends/common/RealClock.h"
#include "frontends/common/Volume.h"
#include "platform/Machine.h"

namespace vokar {

class ToneRenderer;

// What the device is asked for; the device may pick another rate.
struct AudioRequest {
  int sampleRate = 48000;
  int bufferSamples = 512;  // about 11 ms: the queue is ticked in bursts of this
  // How long the device stays open with nothing sounding.
  Clocks idleClose = kClocksPerSecond;
};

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
  // Whether tones are heard (a device opened and sound is not muted).
  bool audible() const { return works_; }
  // Whether the device is open at the moment (it closes when idle).
  bool deviceOpen() const { return device_ != 0; }
  // When the frontend's wait should come back so that an idle device gets
  // closed: kNoDeadline while it is closed.
  Clocks wakeAt() const;
  // Why the game plays silent, for standard error once the screen is given
  // back; empty when sound works or was muted on purpose.
  std::string notice() const { return notice_; }
  // The device's sample rate; 0 when silent.
  int sampleRate() const;

 private:
  Sound(const RealClock& clock, const FrontendOptions& options, const AudioRequest& request);
  // Opens the device (paused) with a fresh renderer; false and the notice set
  // when it cannot.
  bool openDevice();
  // Pauses the device at once (the callback never runs again) and closes it
  // on the closing thread.
  void closeDevice();
  // Waits up to `patience` for the closing threads; lets go of the audio
  // subsystem once for each that is done. True when no close is left running.
  bool finishClose(Clocks patience);
  // The device has just opened for a player the clock was to tick: the audio
  // thread takes it and starts.
  void handOver();
  static void fill(void* self, std::uint8_t* stream, int length);

  const RealClock& clock_;
  AudioRequest request_;
  float gain_ = 0;
  bool works_ = false;
  std::uint32_t device_ = 0;
  Clocks idleSince_ = kNoDeadline;
  std::unique_ptr<ToneRenderer> renderer_;
  ClockTicker clockTicker_;
  ToneTicker* ticker_ = nullptr;
  bool rendererHasTicker_ = false;
  std::string notice_;
  struct Closing {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Closing> closing_;
  // What the audio library says as it closes is held until the close is done.
  std::optional<QuietStderr> closingQuiet_;
};

}  // namespace vokar

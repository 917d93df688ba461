// SPDX-License-Identifier: MIT
#include "frontends/audio/Sound.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "frontends/audio/QuietStderr.h"
#include "frontends/audio/ToneRenderer.h"

namespace vokar {

namespace {

// How long the program's end, and an open, wait for a device to close.
constexpr Clocks kEndPatience = kClocksPerSecond / 25;
constexpr Clocks kOpenPatience = kClocksPerSecond / 25;

// Holds the audio thread off while the game thread changes what it reads.
class DeviceLock {
 public:
  explicit DeviceLock(std::uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  std::uint32_t device_;
};

std::string silentNotice(const char* why) {
  std::string notice = "no audio device (";
  notice += (why != nullptr && *why != '\0') ? why : "unknown error";
  notice += "); playing silent";
  return notice;
}

}  // namespace

Sound::Sound(const RealClock& clock, const FrontendOptions& options, const AudioRequest& request)
    : clock_(clock), request_(request), gain_(volumeGain(options.volume)) {}

std::unique_ptr<Sound> Sound::create(const FrontendOptions& options, const RealClock& clock) {
  return create(options, clock, AudioRequest{});
}

std::unique_ptr<Sound> Sound::create(const FrontendOptions& options, const RealClock& clock,
                                     const AudioRequest& request) {
  std::unique_ptr<Sound> sound(new Sound(clock, options, request));
  // Volume 0 is silence asked for, like muting: no device to keep busy.
  if (options.mute || options.volume <= 0) return sound;
  if (sound->openDevice()) {
    sound->works_ = true;
    SDL_PauseAudioDevice(sound->device_, 0);
    sound->idleSince_ = clock.now();
  }
  return sound;
}

bool Sound::openDevice() {
  SDL_AudioSpec want{};
  want.freq = request_.sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(request_.bufferSamples);
  want.callback = &Sound::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // A close that is quickly done lets go of the subsystem first, so that the
  // open starts afresh (the driver may have changed); one still draining a
  // slow server after that goes on beside the new device.
  finishClose(kOpenPatience);
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    notice_ = silentNotice(SDL_GetError());
    return false;
  }
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    notice_ = silentNotice(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The next open asks for the rate this one got, so it keeps its pitch grid.
  request_.sampleRate = have.freq;
  // The device opens paused: the renderer is in place before the first fill.
  renderer_ = std::make_unique<ToneRenderer>(have.freq, gain_);
  if (rendererHasTicker_) renderer_->setTicker(ticker_);
  return true;
}

void Sound::closeDevice() {
  if (device_ == 0) return;
  if (closing_.empty()) closingQuiet_.emplace();
  // Once paused the audio thread only writes silence: the renderer can go now.
  SDL_PauseAudioDevice(device_, 1);
  renderer_.reset();
  // Shared: a close that outlasts the Sound still has its flag to set.
  auto done = std::make_shared<std::atomic<bool>>(false);
  closing_.push_back(Closing{std::thread([done, device = device_] {
                               SDL_CloseAudioDevice(device);
                               done->store(true, std::memory_order_release);
                             }),
                             done});
  device_ = 0;
  idleSince_ = kNoDeadline;
}

bool Sound::finishClose(Clocks patience) {
  const Clocks until = clock_.now() + patience;
  auto allDone = [this] {
    for (const Closing& c : closing_)
      if (!c.done->load(std::memory_order_acquire)) return false;
    return true;
  };
  while (!allDone() && clock_.now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto it = closing_.begin(); it != closing_.end();) {
    if (!it->done->load(std::memory_order_acquire)) {
      ++it;
      continue;
    }
    it->thread.join();
    // Each open started the subsystem once.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    it = closing_.erase(it);
  }
  if (closing_.empty()) closingQuiet_.reset();
  return closing_.empty();
}

Sound::~Sound() {
  closeDevice();
  // The end waits for a slow server only briefly: the process is about to
  // go, and the server drops the stream when it does.
  if (!finishClose(kEndPatience)) {
    closingQuiet_.reset();
    for (Closing& c : closing_) c.thread.detach();
  }
}

void Sound::fill(void* self, std::uint8_t* stream, int length) {
  auto* sound = static_cast<Sound*>(self);
  sound->renderer_->render(reinterpret_cast<std::int16_t*>(stream),
                           static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

int Sound::sampleRate() const {
  return works_ ? request_.sampleRate : 0;
}

Clocks Sound::wakeAt() const {
  // A close still running is looked at again soon, to let go of the subsystem.
  if (device_ == 0) return !closing_.empty() ? clock_.now() + kClocksPerSecond / 100 : kNoDeadline;
  // While something sounds, look again now and then; the game thread may be
  // blocked for good in a wait with no deadline.
  if (idleSince_ == kNoDeadline) return clock_.now() + request_.idleClose / 4;
  return idleSince_ + request_.idleClose;
}

void Sound::attachTicker(ToneTicker* ticker) {
  ticker_ = ticker;
  rendererHasTicker_ = ticker != nullptr;
  if (device_ == 0) return;
  DeviceLock lock(device_);
  renderer_->setTicker(ticker);
}

void Sound::handOver() {
  // The device opened on the game thread before the clock ran any tick of
  // the new tune: the audio thread starts it from its first sample, so the
  // first note sounds whole and every item keeps its tick. The tune starts
  // later by the time the open took, as it does by the device's buffer; only
  // where the open fails does the clock go on from the player's start.
  clockTicker_.stop();
  SDL_PauseAudioDevice(device_, 0);
}

void Sound::tickerStarted() {
  idleSince_ = kNoDeadline;
  if (ticker_ != nullptr && !rendererHasTicker_) {
    // The program's end took the ticker away; a new tune gives it back.
    rendererHasTicker_ = true;
    if (device_ != 0) {
      DeviceLock lock(device_);
      renderer_->setTicker(ticker_);
    }
  }
  if (device_ != 0) return;  // the audio thread sees the player running by itself
  clockTicker_.started(clock_.now());
  if (!works_) return;
  if (openDevice()) {
    handOver();
  } else {
    works_ = false;  // gone since it last opened: the rest of the run is silent
  }
}

void Sound::syncTicker() {
  finishClose(0);
  if (device_ == 0) {
    clockTicker_.sync(ticker_, clock_.now());
    return;
  }
  const bool busy = renderer_->busy() || (ticker_ != nullptr && ticker_->running());
  if (busy) {
    idleSince_ = kNoDeadline;
    return;
  }
  const Clocks now = clock_.now();
  if (idleSince_ == kNoDeadline) {
    idleSince_ = now;
  } else if (now - idleSince_ >= request_.idleClose) {
    closeDevice();
  }
}

void Sound::tickerSilenced() {
  rendererHasTicker_ = false;
  if (device_ == 0) {
    clockTicker_.stop();
    return;
  }
  DeviceLock lock(device_);
  renderer_->cut();
  renderer_->setTicker(nullptr);
}

bool Sound::beep() {
  if (!works_) return false;
  idleSince_ = kNoDeadline;
  if (device_ == 0) {
    if (!openDevice()) {
      works_ = false;
      return false;
    }
    handOver();
  }
  renderer_->requestBeep();
  return true;
}

}  // namespace vokar

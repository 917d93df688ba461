#include "frontends/audio/Sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "frontends/audio/ToneRenderer.h"

namespace vokar {

namespace {

constexpr float kFullVolumeGain = 0.25f;

// Audio libraries report their probing on standard error (ALSA does so at
// length when there is no sound card); in the terminal that would land on the
// game's screen. Standard error goes to /dev/null while one of these lives.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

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

float volumeGain(int volume) {
  if (volume <= 0) return 0.0f;
  if (volume > 100) volume = 100;
  const float v = static_cast<float>(volume) / 100.0f;
  return kFullVolumeGain * v * v;
}

Sound::Sound(const RealClock& clock) : clock_(clock) {}

std::unique_ptr<Sound> Sound::create(const FrontendOptions& options, const RealClock& clock) {
  return create(options, clock, AudioRequest{});
}

std::unique_ptr<Sound> Sound::create(const FrontendOptions& options, const RealClock& clock,
                                     const AudioRequest& request) {
  std::unique_ptr<Sound> sound(new Sound(clock));
  sound->open(options, request);
  return sound;
}

void Sound::open(const FrontendOptions& options, const AudioRequest& request) {
  // Volume 0 is silence asked for, like muting: no device to keep busy.
  if (options.mute || options.volume <= 0) return;
  SDL_AudioSpec want{};
  want.freq = request.sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(request.bufferSamples);
  want.callback = &Sound::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      notice_ = silentNotice(SDL_GetError());
      return;
    }
    subsystem_ = true;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      notice_ = silentNotice(SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
      return;
    }
  }
  // The device opens paused: the renderer is in place before the first fill.
  renderer_ = std::make_unique<ToneRenderer>(have.freq, volumeGain(options.volume));
  SDL_PauseAudioDevice(device_, 0);
}

Sound::~Sound() {
  if (device_ == 0 && !subsystem_) return;
  QuietStderr quiet;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::fill(void* self, std::uint8_t* stream, int length) {
  auto* sound = static_cast<Sound*>(self);
  sound->renderer_->render(reinterpret_cast<std::int16_t*>(stream),
                           static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

int Sound::sampleRate() const {
  return renderer_ ? renderer_->sampleRate() : 0;
}

void Sound::attachTicker(ToneTicker* ticker) {
  ticker_ = ticker;
  if (device_ == 0) return;
  DeviceLock lock(device_);
  renderer_->setTicker(ticker);
  rendererHasTicker_ = ticker != nullptr;
}

void Sound::tickerStarted() {
  if (device_ == 0) {
    clockTicker_.started(clock_.now());
    return;
  }
  // The audio thread sees the player running by itself; it only needs the
  // ticker back if the program's end took it away.
  if (!rendererHasTicker_ && ticker_ != nullptr) {
    DeviceLock lock(device_);
    renderer_->setTicker(ticker_);
    rendererHasTicker_ = true;
  }
}

void Sound::syncTicker() {
  if (device_ == 0) clockTicker_.sync(ticker_, clock_.now());
}

void Sound::tickerSilenced() {
  if (device_ == 0) {
    clockTicker_.stop();
    return;
  }
  DeviceLock lock(device_);
  renderer_->cut();
  renderer_->setTicker(nullptr);
  rendererHasTicker_ = false;
}

bool Sound::beep() {
  if (device_ == 0) return false;
  renderer_->requestBeep();
  return true;
}

}  // namespace vokar

#include "frontends/host/HostMachine.h"

namespace vokar {

HostMachine::HostMachine(const FrontendOptions& options)
    : options_(options), printer_(options.printerPath) {}

HostMachine::~HostMachine() = default;

Sound& HostMachine::sound() {
  if (!sound_) {
    sound_ = Sound::create(options_, clock_);
    if (ticker_) sound_->attachTicker(ticker_);
  }
  return *sound_;
}

std::string HostMachine::deferredNotice() const {
  return sound_ ? sound_->notice() : std::string();
}

void HostMachine::attachTicker(ToneTicker* ticker) {
  ticker_ = ticker;
  if (sound_) sound_->attachTicker(ticker);
}

void HostMachine::tickerStarted() {
  sound().tickerStarted();
}

void HostMachine::syncTicker() {
  if (sound_) sound_->syncTicker();
}

void HostMachine::tickerSilenced() {
  if (sound_) sound_->tickerSilenced();
}

}  // namespace vokar

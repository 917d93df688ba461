// SPDX-License-Identifier: MIT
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

// The sound's and the printer's: a game can have run silent and then
// stopped on its printer.
std::string HostMachine::deferredNotice() const {
  std::string notice = sound_ ? sound_->notice() : std::string();
  if (!printer_.failure().empty()) {
    if (!notice.empty()) notice += '\n';
    notice += printer_.failure();
  }
  return notice;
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

// SPDX-License-Identifier: MIT
// What the window and the terminal share as Machines on the real computer:
// the real clock, the time of day, the printer file, and the sound, to which
// the tone queue's calls are forwarded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontends/audio/Sound.h"
#include "frontends/common/FrontendOptions.h"
#include "frontends/common/RealClock.h"
#include "frontends/host/FilePrinter.h"
#include "platform/Machine.h"

namespace vokar {

class HostMachine : public Machine {
 public:
  explicit HostMachine(const FrontendOptions& options);
  ~HostMachine() override;
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  Clocks now() override { return clock_.now(); }
  TimeOfDay timeOfDay() override { return RealClock::timeOfDay(); }
  PrinterStatus printerWrite(std::uint8_t byte) override { return printer_.write(byte); }
  void printerEchoSwitched(bool /*on*/) override { printer_.close(); }
  std::string deferredNotice() const override;
  // What a frontend does not care for: the buffer's room (only the terminal
  // can hold keys back), the steps, a display that always shows the game,
  // and standard input and output taken for the console.
  void keyBufferRoom(std::size_t) override {}
  void stepTaken() override {}
  bool enterGameMode() override { return true; }
  bool isConsole() const override { return true; }

  void attachTicker(ToneTicker* ticker) override;
  void tickerStarted() override;
  void syncTicker() override;
  void tickerSilenced() override;

 protected:
  // The sound, opened on first use: a frontend decides when probing the
  // audio device may take its time.
  Sound& sound();
  // Closes the audio device now (whatever the audio library says as it
  // closes comes out here).
  void closeSound() { sound_.reset(); }
  // When a wait should come back for the sound's sake (to close an idle
  // audio device); kNoDeadline when it need not.
  Clocks soundWakeAt() const { return sound_ ? sound_->wakeAt() : kNoDeadline; }
  // The beep through the sound; false when nothing sounds it.
  bool beep() { return sound().beep(); }

  const RealClock& clock() const { return clock_; }
  const FrontendOptions& options() const { return options_; }

 private:
  FrontendOptions options_;
  RealClock clock_;
  FilePrinter printer_;
  std::unique_ptr<Sound> sound_;
  ToneTicker* ticker_ = nullptr;
};

}  // namespace vokar

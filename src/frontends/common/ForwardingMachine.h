// SPDX-License-Identifier: MIT
// The base of every Machine that wraps another (the recorder, the replay):
// each call goes on to the inner Machine unless the wrapper overrides it.
// Machine's calls are all pure, so a call added to Machine and not here
// leaves every wrapper abstract, and the build fails where it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Machine.h"

namespace vokar {

class ForwardingMachine : public Machine {
 public:
  explicit ForwardingMachine(Machine& inner) : inner_(inner) {}

  Clocks now() override { return inner_.now(); }
  TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
  std::optional<KeyEvent> nextEvent(Clocks deadline) override { return inner_.nextEvent(deadline); }
  void keyBufferRoom(std::size_t keys) override { inner_.keyBufferRoom(keys); }
  void stepTaken() override { inner_.stepTaken(); }
  void attachScreen(const ScreenModel* model) override { inner_.attachScreen(model); }
  bool enterGameMode() override { return inner_.enterGameMode(); }
  void screenChanged() override { inner_.screenChanged(); }
  void restoreStartupScreen() override { inner_.restoreStartupScreen(); }
  bool isConsole() const override { return inner_.isConsole(); }
  std::string deferredNotice() const override { return inner_.deferredNotice(); }
  void bell() override { inner_.bell(); }
  PrinterStatus printerWrite(std::uint8_t byte) override { return inner_.printerWrite(byte); }
  void printerEchoSwitched(bool on) override { inner_.printerEchoSwitched(on); }

  void attachTicker(ToneTicker* ticker) override { inner_.attachTicker(ticker); }
  void tickerStarted() override { inner_.tickerStarted(); }
  void syncTicker() override { inner_.syncTicker(); }
  void tickerSilenced() override { inner_.tickerSilenced(); }

 protected:
  Machine& inner() { return inner_; }
  const Machine& inner() const { return inner_; }

 private:
  Machine& inner_;
};

}  // namespace vokar

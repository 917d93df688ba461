// SPDX-License-Identifier: MIT
// The page's Machine: the game thread is the browser's main thread, made able
// to block in nextEvent by Asyncify. Keys come from the page's listeners,
// frames go to its canvas, tone changes to its audio worklet by message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontends/web/ToneItems.h"
#include "frontends/web/WebPicture.h"
#include "platform/Machine.h"

namespace vokar {

class WebMachine : public Machine {
 public:
  WebMachine();

  Clocks now() override;
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;

  void keyBufferRoom(std::size_t) override {}
  void stepTaken() override {}
  void attachScreen(const ScreenModel* model) override { model_ = model; }
  bool enterGameMode() override { return true; }
  bool isConsole() const override { return true; }
  std::string deferredNotice() const override { return {}; }
  void screenChanged() override {}
  void restoreStartupScreen() override { present(true); }
  // There is no printer behind a page: echoing to it fails as an unready
  // printer does.
  PrinterStatus printerWrite(std::uint8_t) override { return PrinterStatus::Timeout; }
  void printerEchoSwitched(bool) override {}
  void bell() override;

  void attachTicker(ToneTicker* ticker) override { ticker_ = ticker; }
  void tickerStarted() override;
  void syncTicker() override;
  void tickerSilenced() override;

 private:
  std::optional<KeyEvent> takeKey();
  void present(bool force = false);

  const ScreenModel* model_ = nullptr;
  WebPicture picture_;
  std::string text_;
  std::uint32_t textGeneration_ = 0;
  bool textOnce_ = false;
  ToneTicker* ticker_ = nullptr;
  ToneItems items_;
  Clocks lastYield_ = 0;
};

}  // namespace vokar

// A machine with a virtual clock: key events and dumps queued at virtual
// times, the screen model inspectable, tones ticked exactly as time advances.
// Time moves only while the program waits, or by the step cost.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClockTicker.h"
#include "platform/Machine.h"

namespace vokar {

// The program waits for a key that will never come.
struct Starved {
  Clocks at;
};

struct ToneRecord {
  Clocks start;
  std::uint16_t ticks;
  std::uint16_t hz;
  bool gap;
};

class VirtualMachine : public Machine {
 public:
  VirtualMachine() = default;

  // Script side. Items must be queued in non-decreasing time.
  void queueKey(Clocks at, const KeyEvent& e);
  // `action` runs when the program first pumps events at or after `at`.
  void queueAction(Clocks at, std::function<void()> action);
  void setStartTime(int centiseconds) { startCentis_ = centiseconds; }
  void setStepCost(Clocks cost) { stepCost_ = cost; }
  // Whether nextEvent may block with nothing left to give (else Starved).
  bool pendingItems() const { return !items_.empty(); }

  const ScreenModel& screen() const { return *screen_; }
  const std::vector<ToneRecord>& tones() const { return tones_; }
  const std::vector<Clocks>& beeps() const { return beeps_; }
  const std::string& printed() const { return printer_; }
  bool restored() const { return restored_; }
  void setPrinterAttached(bool on) { printerAttached_ = on; }
  // The tone log grows with every item; a run that never dumps it keeps none.
  void setToneLog(bool on) { toneLog_ = on; }
  void setGameModeAvailable(bool on) { gameModeAvailable_ = on; }

  // Machine
  Clocks now() override { return now_; }
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void stepTaken() override;
  void attachScreen(const ScreenModel* model) override { screen_ = model; }
  bool enterGameMode() override { return gameModeAvailable_; }
  void screenChanged() override {}
  void restoreStartupScreen() override { restored_ = true; }
  void bell() override { beeps_.push_back(now_); }
  PrinterStatus printerWrite(std::uint8_t byte) override;
  void attachTicker(ToneTicker* ticker) override { ticker_ = ticker; }
  void tickerStarted() override { clockTicker_.started(now_); }
  void syncTicker() override {}

 private:
  struct Item {
    Clocks at;
    std::optional<KeyEvent> key;
    std::function<void()> action;
  };
  // Moves the clock to `t`, ticking the tone queue on the way; stops early
  // (returns false) at a tick where an item started or the player stopped.
  bool advanceTo(Clocks t);

  Clocks now_ = 0;
  Clocks stepCost_ = 0;
  int startCentis_ = 12 * 360000;
  std::deque<Item> items_;
  const ScreenModel* screen_ = nullptr;
  ToneTicker* ticker_ = nullptr;
  ClockTicker clockTicker_;
  std::vector<ToneRecord> tones_;
  std::vector<Clocks> beeps_;
  std::string printer_;
  bool printerAttached_ = false;
  bool gameModeAvailable_ = true;
  bool restored_ = false;
  bool toneLog_ = true;
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// A machine with a virtual clock: key events and dumps queued at virtual
// times, the screen model inspectable, tones ticked exactly as time advances.
// Time moves only while the program waits, or by the step cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/ClockTicker.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/ScriptedClock.h"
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

class VirtualMachine : public Machine, public ScriptSettings {
 public:
  VirtualMachine() = default;

  // Script side. Items must be queued in non-decreasing time.
  void queueKey(Clocks at, const KeyEvent& e);
  // Each code pressed and released in turn; the text is kept as it is, not
  // as key events, so that a long text costs a byte a key.
  void queueText(Clocks at, std::string codes);
  // `action` runs when the program first pumps events at or after `at`.
  void queueAction(Clocks at, std::function<void()> action);
  // `dump` runs once the program has done all it does at `at` with the keys
  // queued before it: when it waits for a later time or for a key not yet
  // given, or (with a step cost) once its steps have taken it past `at`.
  void queueDump(Clocks at, std::function<void()> dump);
  // Runs the dumps due by now that the program's end left waiting.
  void finish();
  void setStartTime(int centiseconds) { clock_.setStart(centiseconds); }
  void setStepCost(Clocks cost) override { stepCost_ = cost; }
  // The program's next reading of the time of day reads `centis`; the clock
  // runs on from there.
  void setNextReading(int centis) override { clock_.setNextReading(centis); }
  // From now on a key press waits while the game's buffer is full, unless
  // the game waits for a key (a recording of a terminal, which holds a flood
  // back so); off, a full buffer refuses it, as the PC's did.
  void setHoldKeys(bool on) override { holdKeys_ = on; }
  // Whether nextEvent may block with nothing left to give (else Starved).
  bool pendingItems() const { return !items_.empty(); }

  const ScreenModel& screen() const { return *screen_; }
  const std::vector<ToneRecord>& tones() const { return tones_; }
  const std::vector<Clocks>& beeps() const { return beeps_; }
  const std::string& printed() const { return printer_; }
  bool restored() const { return restored_; }
  void setPrinterAttached(bool on) {
    printerStatus_ = on ? PrinterStatus::Ok : PrinterStatus::Timeout;
  }
  // What the printer answers from now on (Ok: it takes the bytes).
  void setPrinterStatus(PrinterStatus status) override { printerStatus_ = status; }
  // The tone log grows with every item and beep; a run that never dumps it
  // keeps none.
  void setToneLog(bool on) { toneLog_ = on; }
  void setGameModeAvailable(bool on) override { gameModeAvailable_ = on; }

  // Machine
  Clocks now() override { return now_; }
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void keyBufferRoom(std::size_t keys) override { room_ = keys; }
  void stepTaken() override;
  // When the screen goes (the program has ended), the dumps still due at
  // that instant show the last picture it left, kept here.
  void attachScreen(const ScreenModel* model) override {
    if (model == nullptr && screen_ != nullptr && screen_ != &lastScreen_) {
      lastScreen_ = *screen_;
      screen_ = &lastScreen_;
      return;
    }
    screen_ = model;
  }
  bool enterGameMode() override { return gameModeAvailable_; }
  void screenChanged() override {}
  void restoreStartupScreen() override { restored_ = true; }
  // The virtual screen and keyboard are the console.
  bool isConsole() const override { return true; }
  std::string deferredNotice() const override { return {}; }
  void bell() override {
    if (toneLog_) beeps_.push_back(now_);
  }
  PrinterStatus printerWrite(std::uint8_t byte) override;
  void printerEchoSwitched(bool) override {}
  void attachTicker(ToneTicker* ticker) override { ticker_ = ticker; }
  void tickerStarted() override { clockTicker_.started(now_); }
  void syncTicker() override {}
  void tickerSilenced() override {}

 private:
  // One a key event or command: texts and actions wait in queues of their
  // own, in the same order, so that a long script of keys stays small.
  struct Item {
    enum class Kind : std::uint8_t { Key, Text, Action, Dump };
    Kind kind = Kind::Key;
    KeyEvent key{};  // Kind::Key
    Clocks at = 0;
  };
  void queue(Item::Kind kind, Clocks at, const KeyEvent& key = {});
  struct TextRun {
    std::string codes;
    std::size_t next = 0;  // the next event, two a code
  };
  // Moves the clock to `t`, ticking the tone queue on the way; stops early
  // (returns false) at a tick where an item started or the player stopped.
  bool advanceTo(Clocks t);
  // Whether a press must wait for room in the game's keyboard buffer.
  bool held(bool press, Clocks deadline) const {
    return holdKeys_ && press && room_ == 0 && deadline <= now_;
  }

  Clocks now_ = 0;
  Clocks stepCost_ = 0;
  ScriptedClock clock_;
  bool holdKeys_ = false;
  std::size_t room_ = SIZE_MAX;
  std::deque<Item> items_;
  std::deque<TextRun> texts_;
  std::deque<std::function<void()>> actions_;
  const ScreenModel* screen_ = nullptr;
  ScreenModel lastScreen_;
  ToneTicker* ticker_ = nullptr;
  ClockTicker clockTicker_;
  std::vector<ToneRecord> tones_;
  std::vector<Clocks> beeps_;
  std::string printer_;
  PrinterStatus printerStatus_ = PrinterStatus::Timeout;  // none attached
  bool gameModeAvailable_ = true;
  bool restored_ = false;
  bool toneLog_ = true;
};

}  // namespace vokar

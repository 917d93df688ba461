// SPDX-License-Identifier: MIT
// Plays a recording back on a real Machine (the window, the terminal, the
// page) at the recording's own pace: the game runs on the real screen and
// sound, its keys, clock readings, printer answers and end come from the
// script at their recorded times, and the real keyboard belongs to the
// viewer (pause, faster, slower, stop), never to the game.
#pragma once

#include <cstddef>
#include <optional>

#include "frontends/common/ForwardingMachine.h"
#include "frontends/common/PlaybackPace.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/ScriptedClock.h"
#include "platform/Machine.h"

namespace vokar {

class ReplayMachine : public ForwardingMachine, public ScriptSettings {
 public:
  // `script` must outlive the machine. Dumps in it are ignored. The
  // recording's time 0 is `inner`'s, as a recorder's is the recorded
  // machine's.
  ReplayMachine(Machine& inner, const Script& script, int speed = 1);
  ReplayMachine(const ReplayMachine&) = delete;
  ReplayMachine& operator=(const ReplayMachine&) = delete;

  const PlaybackPace& pace() const { return pace_; }
  // Whether every event of the recording has been given to the game.
  bool recordingOver() const { return next_ == script_.events.size(); }

  // Machine
  Clocks now() override { return pace_.recordedAt(inner().now()); }
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  // The viewer's keys must always be read: the game's buffer is the
  // script's business, not the real keyboard's.
  void keyBufferRoom(std::size_t keys) override { room_ = keys; }
  bool enterGameMode() override;
  // The printer is the recording's: the real one is never touched.
  PrinterStatus printerWrite(std::uint8_t byte) override;
  void printerEchoSwitched(bool) override {}
  void attachTicker(ToneTicker* ticker) override;

  // ScriptSettings
  void setNextReading(int centis) override { clock_.setNextReading(centis); }
  // The game's steps take their real time here.
  void setStepCost(Clocks) override {}
  void setPrinterStatus(PrinterStatus status) override { printer_ = status; }
  void setGameModeAvailable(bool on) override { gameMode_ = on; }
  void setHoldKeys(bool on) override { holdKeys_ = on; }

 private:
  // The next of the recording's key events, if one is due and may be given.
  std::optional<KeyEvent> takeDueKey(Clocks deadline);
  void act(ViewerAction action);
  // Changes the pace where the recording is now; the tone queue's ticks
  // due at the old pace run at it first.
  template <typename Change>
  void repace(Change change);

  const Script& script_;
  PlaybackPace pace_;
  PacedTicker ticker_;
  std::size_t next_ = 0;        // the next event of the script
  std::size_t nextInText_ = 0;  // the next key of a `type` event, two a character
  std::size_t room_ = 1;
  ScriptedClock clock_;
  PrinterStatus printer_ = PrinterStatus::Timeout;
  bool gameMode_ = true;
  bool holdKeys_ = false;
};

}  // namespace vokar

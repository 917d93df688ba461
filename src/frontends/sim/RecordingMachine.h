// SPDX-License-Identifier: MIT
// Wraps the Machine a game really runs on (the window, the terminal) and
// writes the session as a simulator script as it goes: every key event at
// its time, every reading of the time of day, an end from outside, and, at
// the end, the last screen as a comment. `vokar --script` replays the file
// to the same screens. Every call it does not record goes on to the real
// Machine through the forwarding base, so none can be missed.
#pragma once

#include <optional>
#include <string>

#include "frontends/common/ForwardingMachine.h"
#include "frontends/common/LineSink.h"
#include "platform/Machine.h"

namespace vokar {

class RecordingMachine : public ForwardingMachine {
 public:
  // `maker` says in the file's header what made it ("vokar 1.0 in the terminal");
  // `holdsKeys` that `inner` holds key presses back while the game's buffer
  // is full (the terminal does), so the replay must too. What `sink` cannot
  // take it reports itself; the game goes on.
  RecordingMachine(Machine& inner, LineSink& sink, const std::string& maker,
                   bool holdsKeys = false);
  RecordingMachine(const RecordingMachine&) = delete;
  RecordingMachine& operator=(const RecordingMachine&) = delete;

  // The program has ended with `status`: the last screen and the status go
  // in as comments, and the sink is finished.
  void close(int status);
  // Why the recording could not be written, once the screen is given back;
  // empty when it was.
  const std::string& failure() const { return sink_.failure(); }

  // Machine
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  bool enterGameMode() override;
  void attachScreen(const ScreenModel* model) override;
  void screenChanged() override;
  PrinterStatus printerWrite(std::uint8_t byte) override;

 private:
  // Writes `line` at time `t` (with an `at` line first when time has moved)
  // at once, so that a crash or a kill leaves every line so far.
  void write(Clocks t, const std::string& line);

  LineSink& sink_;
  bool closed_ = false;
  std::optional<Clocks> lastAt_;
  Clocks instant_ = 0;  // the instant the simulator would be at
  // What the printer answered last; the simulator's has none attached.
  PrinterStatus printer_ = PrinterStatus::Timeout;
  bool gameMode_ = true;  // the simulator's display always shows the game
  const ScreenModel* model_ = nullptr;
  // The screen as it was shown at the last wait: the end blanks the model
  // before it gives the screen back.
  decltype(ScreenModel::cells) shown_{};
  Clocks shownAt_ = 0;
  bool dirty_ = false;
  bool anyShown_ = false;
};

}  // namespace vokar

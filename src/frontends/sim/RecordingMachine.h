// Wraps the Machine a game really runs on (the window, the terminal) and
// writes the session as a simulator script as it goes: every key event at
// its time, every reading of the time of day, an end from outside, and, at
// the end, the last screen as a comment. `vokar --script` replays the file
// to the same screens.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/Machine.h"

namespace vokar {

class RecordingMachine : public Machine {
 public:
  // `maker` says in the file's header what made it ("vokar 1.0 in the terminal").
  // A file that cannot be opened is reported by failure(); the game goes on.
  RecordingMachine(Machine& inner, const std::string& path, const std::string& maker);
  ~RecordingMachine() override;
  RecordingMachine(const RecordingMachine&) = delete;
  RecordingMachine& operator=(const RecordingMachine&) = delete;

  // The program has ended with `status`: the last screen and the status go
  // in as comments, and the file is closed.
  void close(int status);
  // Why the recording could not be written, once the screen is given back;
  // empty when it was.
  const std::string& failure() const { return failure_; }

  // Machine
  Clocks now() override { return inner_.now(); }
  TimeOfDay timeOfDay() override;
  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void stepTaken() override { inner_.stepTaken(); }
  void attachScreen(const ScreenModel* model) override;
  bool enterGameMode() override;
  void screenChanged() override;
  void restoreStartupScreen() override { inner_.restoreStartupScreen(); }
  bool isConsole() const override { return inner_.isConsole(); }
  std::string deferredNotice() const override { return inner_.deferredNotice(); }
  void bell() override { inner_.bell(); }
  PrinterStatus printerWrite(std::uint8_t byte) override;
  void printerEchoSwitched(bool on) override { inner_.printerEchoSwitched(on); }
  void attachTicker(ToneTicker* ticker) override { inner_.attachTicker(ticker); }
  void tickerStarted() override { inner_.tickerStarted(); }
  void syncTicker() override { inner_.syncTicker(); }
  void tickerSilenced() override { inner_.tickerSilenced(); }

 private:
  // Writes `line` at time `t` (with an `at` line first when time has moved),
  // then flushes, so that a crash or a kill leaves every line so far.
  void write(Clocks t, const std::string& line);
  void fail(const std::string& what);

  Machine& inner_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string failure_;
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

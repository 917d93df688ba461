// SPDX-License-Identifier: MIT
// The one interface between the game's services and the world. Everything the
// services need of a platform (time, keys, the screen, sound, bell, printer)
// goes through here; the backends (sim, window, terminal) implement it. Every
// call is pure, so that a wrapper around a Machine (the recorder, the
// replay) that forgets one does not compile instead of quietly dropping it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clocks.h"
#include "platform/KeyEvent.h"
#include "platform/ScreenModel.h"
#include "platform/ToneTicker.h"

namespace vokar {

struct TimeOfDay {
  int hours = 0;  // 0-23
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// Thrown out of nextEvent when the user ends the program from outside the
// game (the window closed, a terminating signal): the program ends as
// endProgram does, with `status`.
struct QuitRequested {
  int status = 0;
};

enum class PrinterStatus { Ok, Timeout, OutOfPaper, Fault, IoError };

class Machine : public TonePort {
 public:
  ~Machine() override = default;

  // Timer clocks since the program started.
  virtual Clocks now() = 0;
  // Local time of day, cut to whole hundredths, from one reading.
  virtual TimeOfDay timeOfDay() = 0;

  // Blocks until a key event arrives or the clock reaches `deadline`
  // (absolute, in timer clocks); returns the event or nothing. It may also
  // return nothing earlier (the simulator does so on every tick at which a
  // tone item starts or the player stops), so callers loop. Presents a
  // pending frame before blocking. Never busy-waits.
  virtual std::optional<KeyEvent> nextEvent(Clocks deadline) = 0;

  // The keyboard buffer can take `keys` more keys: told whenever that
  // changes. A backend that can hold input back (the terminal) reads no more
  // while it is 0, so that a flood waits in the terminal instead of
  // overflowing the buffer.
  virtual void keyBufferRoom(std::size_t keys) = 0;

  // One step of the game has run (the simulator charges its step cost).
  virtual void stepTaken() = 0;

  // The screen model the backend shows. Set once; the backend only reads it.
  virtual void attachScreen(const ScreenModel* model) = 0;
  // Takes the display into the game's 80 x 25 mode; false if it cannot show it.
  virtual bool enterGameMode() = 0;
  // The model changed; the backend presents it when it likes (at most once per
  // display refresh, always before it blocks). Must not block.
  virtual void screenChanged() = 0;
  // Gives the display back as it was before the program (the model is left
  // blank by the caller).
  virtual void restoreStartupScreen() = 0;
  // Whether the program's standard input and output are its console (the
  // fatal stop leaves out its wait for a key otherwise).
  virtual bool isConsole() const = 0;

  // Lines for standard error once the screen is given back (for instance
  // that the game ran silent), one per '\n', or empty.
  virtual std::string deferredNotice() const = 0;

  // The short beep of the number input.
  virtual void bell() = 0;
  // One byte to the printer; a printer that is missing or unready fails.
  virtual PrinterStatus printerWrite(std::uint8_t byte) = 0;
  // The player switched the printer echo on or off: a printer reached by a
  // name is looked up afresh for the next byte.
  virtual void printerEchoSwitched(bool on) = 0;
};

}  // namespace vokar

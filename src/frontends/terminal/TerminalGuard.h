// SPDX-License-Identifier: MIT
// The terminal's state at start and the way back to it: raw mode, the
// alternate screen and the keyboard modes on the way in; on the way out the
// bytes that undo them and the saved termios, also from a signal handler
// when the program dies of a fault.
#pragma once

#include <termios.h>

#include <string>

namespace vokar {

// What the handlers tell the machine, through its self-pipe.
enum class TerminalSignal : unsigned char {
  None = 0,
  Quit,     // every terminating signal (SIGTERM, SIGHUP, SIGINT, ...): end in order
  Resize,   // SIGWINCH
  Suspend,  // SIGTSTP, SIGTTIN, SIGTTOU
  Resume,   // SIGCONT
};

class TerminalGuard {
 public:
  // `alternateScreen`: the terminal has one (terminfo's smcup); without it
  // the way out clears the screen.
  TerminalGuard(int inFd, int outFd, bool alternateScreen = true)
      : in_(inFd), out_(outFd), alternateScreen_(alternateScreen) {}
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Reads the modes to return to; false if the input is no terminal.
  bool save();
  // Raw mode, alternate screen, cursor hidden, bracketed paste. Standard
  // error is held in memory while the game has the screen, when it is the
  // terminal too.
  // `first` goes out before the game's screen is entered (queries about the
  // user's own screen), `then` once it is on (queries that some terminals
  // take for commands that move the cursor).
  bool take(const std::string& first = {}, const std::string& then = {});
  // Pushes the kitty keyboard flags (popped again on the way out).
  void pushKeyboardFlags(int flags);
  // The cursor style (DECSCUSR) the terminal reported at start, set again
  // on the way out.
  void setCursorStyle(int style);
  // Undoes take(): the screen and modes as they were. Idempotent.
  void giveBack();
  // Puts standard error back and shows what was held of it.
  void releaseStderr();
  // Raw mode again after the shell may have changed it.
  void reassertRaw();
  bool taken() const { return taken_; }

  // Signal handlers: quits, resizes, suspend and resume go to the self-pipe;
  // faults give the terminal back and die as they would have.
  bool installSignals();
  void removeSignals();
  int signalFd() const;
  // The signal that asked for the end, or 0.
  static int quitSignal();
  static void clearQuitSignal();
  // Stops the process as the stop signal that came would, with the terminal
  // given back, and returns once it continues in the foreground.
  // `sig` 0: the one that came last.
  void suspendSelf(int sig = 0);
  // Returns at once when the process may use terminal `fd` (it is in the
  // foreground job); else stops as a background job that reads would, until
  // it is brought to the foreground. False where it cannot be stopped
  // (SIGTTIN ignored, an orphaned job) and the terminal is another's.
  static bool awaitForeground(int fd);
  static bool inForeground(int fd);

  // Writes all of `bytes`; false once the terminal cannot take any more.
  bool write(const std::string& bytes);

 private:
  void armEmergency();
  std::string leaveBytes() const;
  void holdStderr();

  int in_;
  int out_;
  bool alternateScreen_ = true;
  bool saved_ = false;
  bool taken_ = false;
  bool outputDead_ = false;
  int kittyFlags_ = 0;
  int cursorStyle_ = -1;
  termios original_{};
  int heldFile_ = -1;
  int realStderr_ = -1;
  bool signalsInstalled_ = false;
};

}  // namespace vokar

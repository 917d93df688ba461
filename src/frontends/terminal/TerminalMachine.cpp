// SPDX-License-Identifier: MIT
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>

#include "frontends/host/HostMachine.h"
#include "frontends/terminal/FramePainter.h"
#include "frontends/terminal/KeyDecoder.h"
#include "frontends/terminal/SizeNotice.h"
#include "frontends/terminal/TerminalFrontend.h"
#include "frontends/terminal/TerminalGuard.h"
#include "frontends/terminal/TerminalInfo.h"

namespace vokar {
namespace {

constexpr Clocks kFrameClocks = kClocksPerSecond / 60;
// How long the start waits for the terminal to answer its queries.
constexpr Clocks kProbeClocks = kClocksPerSecond / 5;
// Disambiguation, event types, alternate keys (so that Shift with a key
// tells the character it types) and every key as an escape sequence (so
// that modifier keys alone and releases arrive).
constexpr int kKeyboardFlags = 1 | 2 | 4 | 8;
// At most one bell byte in this long, however many keys beep.
constexpr Clocks kBellClocks = kClocksPerSecond / 10;
// Decoded keys held at most before the terminal is read again.
constexpr std::size_t kQueueLimit = 256;

std::string sizeText(int cols, int rows) {
  return std::to_string(cols) + " x " + std::to_string(rows);
}

class TerminalMachine : public HostMachine {
 public:
  TerminalMachine(const FrontendOptions& options, const TerminalInfo& info)
      : HostMachine(options),
        decoder_(keyDialectOf(info.term.c_str())),
        painter_(colorModeOf(info, std::getenv("COLORTERM")), TerminalCharset::fromEnvironment()),
        guard_(STDIN_FILENO, STDOUT_FILENO, info.alternateScreen),
        askCursorStyle_(info.term != "linux") {
    applyEscDelay(std::getenv("ESCDELAY"));
    // Sound first: an audio library that talks on standard error must do
    // so before the game's screen is up.
    sound();
  }

  ~TerminalMachine() override {
    guard_.giveBack();
    // Whatever the audio library says as it closes is held like the rest.
    closeSound();
    guard_.releaseStderr();
    guard_.removeSignals();
  }

  bool open(std::string& error) {
    if (!guard_.save()) {
      error = "cannot read the modes of the terminal";
      return false;
    }
    if (!guard_.installSignals()) {
      error = "cannot install the signal handlers of the terminal";
      return false;
    }
    // The cursor style is asked on the user's own screen: a terminal may
    // keep one per screen, and the one to give back is the user's (not of
    // the Linux console, which takes ESC P for a palette of its own). Then,
    // on the game's screen, the kitty protocol's query and one every
    // terminal answers: an answer to the first before the second means the
    // protocol is there. The first is "restore cursor" to st, harmless only
    // where the cursor of the user's screen is saved away.
    decoder_.expectAnswers();
    guard_.take(askCursorStyle_ ? "\x1bP$q q\x1b\\" : "", "\x1b[?u\x1b[c");
    updateSize();
    probeKeyboard();
    return true;
  }

  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void attachScreen(const ScreenModel* model) override { model_ = model; }
  bool enterGameMode() override {
    updateSize();
    tooSmall_ = rows_ < kRows || cols_ < kCols;
    inGame_ = !tooSmall_;
    return !tooSmall_;
  }
  void keyBufferRoom(std::size_t keys) override { keyRoom_ = keys; }
  void screenChanged() override { dirty_ = true; }
  void restoreStartupScreen() override { guard_.giveBack(); }
  std::string deferredNotice() const override {
    if (tooSmall_)
      return "the terminal is " + sizeText(cols_, rows_) + "; it must be at least 80 x 25";
    return HostMachine::deferredNotice();
  }
  void bell() override {
    if (beep()) return;
    const Clocks now = clock().now();
    if (!guard_.taken() || now - lastBell_ < kBellClocks) return;
    lastBell_ = now;
    guard_.write("\a");
  }

 private:
  void updateSize();
  void probeKeyboard();
  void present(Clocks now);
  void take(const DecodedInput& in);
  // Waits until input or a signal arrives or `until` passes, then reads
  // what came. Returns at once for `until` in the past.
  void waitInput(Clocks until, bool readTerminal);
  // Whether the next queued event may go to the game now: a press only while
  // the keyboard buffer has room, or when the game waits for one (a key ends
  // a wait, or a pause, whether or not the buffer can take it).
  bool deliverable(bool waiting) const {
    return !queue_.empty() && (!queue_.front().press || keyRoom_ > 0 || waiting);
  }
  void handleSignals();
  void resume();
  void applyEscDelay(const char* value);

  KeyDecoder decoder_;
  FramePainter painter_;
  TerminalGuard guard_;
  const ScreenModel* model_ = nullptr;
  std::deque<KeyEvent> queue_;
  int rows_ = kRows;
  int cols_ = kCols;
  bool tooSmall_ = false;
  bool inGame_ = false;       // the game's screen mode was taken
  bool noticeShown_ = false;  // the terminal is too small and says so
  bool askCursorStyle_ = true;
  std::size_t keyRoom_ = SIZE_MAX;
  Clocks lastBell_ = -kBellClocks;
  bool dirty_ = true;
  Clocks lastFrame_ = -kFrameClocks;
  int keyboardFlags_ = 0;
  bool inputClosed_ = false;
  bool quitDelivered_ = false;
  int quitStatus_ = 0;
  bool deviceAnswered_ = false;
  bool kittyAnswered_ = false;
};

void TerminalMachine::applyEscDelay(const char* value) {
  // ncurses' convention: milliseconds, for the lone Esc and for the rest of a
  // sequence alike. Anything but a plain number is not meant for us.
  if (value == nullptr || *value == '\0') return;
  long ms = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || ms > 60000) return;
    ms = ms * 10 + (*p - '0');
  }
  const Clocks delay = std::min(ms, 60000L) * kClocksPerSecond / 1000;
  decoder_.setDelays(delay, delay);
}

void TerminalMachine::updateSize() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

void TerminalMachine::take(const DecodedInput& in) {
  for (const KeyEvent& e : in.keys) queue_.push_back(e);
  if (in.kittyFlags) {
    kittyAnswered_ = true;
    // After the push, the answer tells which of the flags the terminal took.
    if (keyboardFlags_ != 0) decoder_.setKittyFlags(*in.kittyFlags);
  }
  if (in.deviceAttributes) deviceAnswered_ = true;
  if (in.cursorStyle) guard_.setCursorStyle(*in.cursorStyle);
}

void TerminalMachine::probeKeyboard() {
  // Waits for the answers to the queries sent with the screen.
  const Clocks until = clock().now() + kProbeClocks;
  while (!deviceAnswered_ && !inputClosed_ && clock().now() < until) waitInput(until, true);
  // A terminal that never answered: what comes now is typed.
  decoder_.expectAnswers(false);
  if (kittyAnswered_) {
    keyboardFlags_ = kKeyboardFlags;
    guard_.pushKeyboardFlags(keyboardFlags_);
    decoder_.setKittyFlags(keyboardFlags_);
    guard_.write("\x1b[?u");
  }
}

void TerminalMachine::present(Clocks now) {
  dirty_ = false;
  lastFrame_ = now;
  if (model_ == nullptr || !guard_.taken()) return;
  if (inGame_ && (rows_ < kRows || cols_ < kCols)) {
    // Too small for the picture: one line says so until it is big enough.
    if (noticeShown_) return;
    noticeShown_ = true;
    std::string notice = "\x1b[0m\x1b[2J";
    int row = 0;
    for (const std::string& line : sizeNoticeLines(cols_, rows_))
      notice += "\x1b[" + std::to_string(++row) + ";1H" + line;
    guard_.write(notice);
    painter_.invalidate();
    return;
  }
  noticeShown_ = false;
  std::string frame;
  painter_.paint(*model_, rows_, cols_, frame);
  if (frame.empty()) return;
  // One synchronized update: the terminal shows the frame whole or not yet.
  guard_.write("\x1b[?2026h" + frame + "\x1b[?2026l");
}

void TerminalMachine::resume() {
  guard_.take();
  if (keyboardFlags_ != 0) guard_.pushKeyboardFlags(keyboardFlags_);
  updateSize();
  painter_.invalidate();
  dirty_ = true;
}

void TerminalMachine::handleSignals() {
  unsigned char buf[64];
  for (;;) {
    const ssize_t r = ::read(guard_.signalFd(), buf, sizeof buf);
    if (r <= 0) break;
    for (ssize_t k = 0; k < r; ++k) {
      switch (static_cast<TerminalSignal>(buf[k])) {
        case TerminalSignal::Resize:
          updateSize();
          noticeShown_ = false;
          painter_.invalidate();
          dirty_ = true;
          break;
        case TerminalSignal::Suspend:
          if (guard_.taken()) {
            guard_.suspendSelf();
            resume();
          }
          break;
        case TerminalSignal::Resume:
          // Continued after a stop we did not see coming (SIGSTOP): the
          // shell may have changed the modes and drawn on the screen. Continued
          // in the background, it waits for the foreground first.
          if (guard_.taken() && !TerminalGuard::inForeground(STDIN_FILENO)) {
            guard_.suspendSelf(SIGTTIN);
            resume();
          } else if (guard_.taken()) {
            guard_.reassertRaw();
            painter_.invalidate();
            dirty_ = true;
          }
          break;
        default:
          break;
      }
    }
  }
  if (const int sig = TerminalGuard::quitSignal(); sig != 0 && quitStatus_ == 0)
    quitStatus_ = 128 + sig;
}

void TerminalMachine::waitInput(Clocks until, bool readTerminal) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {guard_.signalFd(), POLLIN, 0}};
  // Input not read stays in the terminal, whose writer waits in turn.
  if (inputClosed_ || !readTerminal) fds[0].fd = -1;
  const Clocks now = clock().now();
  timespec ts{};
  const timespec* timeout = nullptr;
  if (until != kNoDeadline) {
    const auto left = clock().at(until) - std::chrono::steady_clock::now();
    const auto ns = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
    ts.tv_sec = static_cast<std::time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    timeout = &ts;
  }
  if (until <= now) {
    ts = timespec{};
    timeout = &ts;
  }
  if (::ppoll(fds, 2, timeout, nullptr) <= 0) return;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
    if (r > 0) {
      DecodedInput in;
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(r)), clock().now(), in);
      take(in);
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone: end as a hang-up would.
      inputClosed_ = true;
      if (quitStatus_ == 0) quitStatus_ = 128 + SIGHUP;
    }
  }
}

std::optional<KeyEvent> TerminalMachine::nextEvent(Clocks deadline) {
  for (;;) {
    handleSignals();
    if (quitStatus_ != 0 && !quitDelivered_) {
      quitDelivered_ = true;
      throw QuitRequested{quitStatus_};
    }
    Clocks now = clock().now();
    const bool waiting = deadline > now;
    if (deliverable(waiting)) {
      const KeyEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    DecodedInput held;
    decoder_.flush(now, held);
    take(held);
    if (deliverable(waiting)) continue;

    // An idle audio device is closed from syncTicker, so the wait comes back
    // for it too.
    const Clocks until = std::min({deadline, decoder_.flushDeadline(), soundWakeAt()});
    const bool blocking = until > now;
    // Frames at most at the display's rate while the game runs on, but
    // always one before it waits.
    if (dirty_ && (blocking || now - lastFrame_ >= kFrameClocks)) present(now);
    syncTicker();
    waitInput(blocking ? until : now, queue_.size() < kQueueLimit && (keyRoom_ > 0 || waiting));
    syncTicker();
    now = clock().now();
    if (!deliverable(deadline > now) && quitStatus_ == 0 && now >= deadline &&
        decoder_.flushDeadline() > now) {
      handleSignals();
      if (quitStatus_ == 0) return std::nullopt;
    }
  }
}

}  // namespace

std::unique_ptr<Machine> openTerminalMachine(const FrontendOptions& options, std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "the terminal frontend needs a terminal on standard input and output";
    return nullptr;
  }
  // Refused before anything is written or opened, sound included.
  const TerminalInfo info = readTerminalInfo(std::getenv("TERM"));
  if (!canShowGame(info)) {
    error = refusalLine(info);
    return nullptr;
  }
  // Started in the background: nothing touches the terminal (or opens the
  // sound, which may talk on it) before the job is in the foreground.
  if (!TerminalGuard::awaitForeground(STDIN_FILENO)) {
    error =
        "the terminal belongs to another job, and this one cannot wait for it; run it in the "
        "foreground";
    return nullptr;
  }
  auto machine = std::make_unique<TerminalMachine>(options, info);
  if (!machine->open(error)) return nullptr;
  return machine;
}

}  // namespace vokar

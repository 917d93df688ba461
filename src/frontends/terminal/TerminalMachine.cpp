#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>

#include "frontends/host/HostMachine.h"
#include "frontends/terminal/FramePainter.h"
#include "frontends/terminal/KeyDecoder.h"
#include "frontends/terminal/TerminalFrontend.h"
#include "frontends/terminal/TerminalGuard.h"

namespace vokar {
namespace {

constexpr Clocks kFrameClocks = kClocksPerSecond / 60;
// How long the start waits for the terminal to answer its queries.
constexpr Clocks kProbeClocks = kClocksPerSecond / 5;
// Disambiguation, event types, alternate keys (so that Shift with a key
// tells the character it types) and every key as an escape sequence (so
// that modifier keys alone and releases arrive).
constexpr int kKeyboardFlags = 1 | 2 | 4 | 8;
constexpr const char* kTooSmall = "the terminal must be at least 80 x 25";

class TerminalMachine : public HostMachine {
 public:
  explicit TerminalMachine(const FrontendOptions& options)
      : HostMachine(options),
        painter_(colorModeFromEnv(std::getenv("COLORTERM"))),
        guard_(STDIN_FILENO, STDOUT_FILENO) {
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
    guard_.take();
    updateSize();
    probeKeyboard();
    return true;
  }

  std::optional<KeyEvent> nextEvent(Clocks deadline) override;
  void attachScreen(const ScreenModel* model) override { model_ = model; }
  bool enterGameMode() override {
    updateSize();
    tooSmall_ = rows_ < kRows || cols_ < kCols;
    return !tooSmall_;
  }
  void screenChanged() override { dirty_ = true; }
  void restoreStartupScreen() override { guard_.giveBack(); }
  std::string deferredNotice() const override {
    if (tooSmall_) return kTooSmall;
    return HostMachine::deferredNotice();
  }
  void bell() override {
    if (beep()) return;
    if (guard_.taken()) guard_.write("\a");
  }

 private:
  void updateSize();
  void probeKeyboard();
  void present(Clocks now);
  void take(const DecodedInput& in);
  // Waits until input or a signal arrives or `until` passes, then reads
  // what came. Returns at once for `until` in the past.
  void waitInput(Clocks until);
  void handleSignals();
  void resume();

  KeyDecoder decoder_;
  FramePainter painter_;
  TerminalGuard guard_;
  const ScreenModel* model_ = nullptr;
  std::deque<KeyEvent> queue_;
  int rows_ = kRows;
  int cols_ = kCols;
  bool tooSmall_ = false;
  bool dirty_ = true;
  Clocks lastFrame_ = -kFrameClocks;
  int keyboardFlags_ = 0;
  bool inputClosed_ = false;
  bool quitDelivered_ = false;
  int quitStatus_ = 0;
  bool deviceAnswered_ = false;
  bool kittyAnswered_ = false;
};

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
}

void TerminalMachine::probeKeyboard() {
  // The kitty protocol's query, then one every terminal answers: an answer
  // to the first before the second means the protocol is there.
  guard_.write("\x1b[?u\x1b[c");
  const Clocks until = clock().now() + kProbeClocks;
  while (!deviceAnswered_ && !inputClosed_ && clock().now() < until) waitInput(until);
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
          // shell may have changed the modes and drawn on the screen.
          if (guard_.taken()) {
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

void TerminalMachine::waitInput(Clocks until) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {guard_.signalFd(), POLLIN, 0}};
  if (inputClosed_) fds[0].fd = -1;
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
    if (!queue_.empty()) {
      const KeyEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    Clocks now = clock().now();
    DecodedInput held;
    decoder_.flush(now, held);
    take(held);
    if (!queue_.empty()) continue;

    const Clocks until = std::min(deadline, decoder_.flushDeadline());
    const bool blocking = until > now;
    // Frames at most at the display's rate while the game runs on, but
    // always one before it waits.
    if (dirty_ && (blocking || now - lastFrame_ >= kFrameClocks)) present(now);
    syncTicker();
    waitInput(blocking ? until : now);
    syncTicker();
    if (queue_.empty() && quitStatus_ == 0 && clock().now() >= deadline &&
        decoder_.flushDeadline() > clock().now()) {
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
  auto machine = std::make_unique<TerminalMachine>(options);
  if (!machine->open(error)) return nullptr;
  return machine;
}

}  // namespace vokar

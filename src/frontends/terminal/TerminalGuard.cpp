// SPDX-License-Identifier: MIT
#include "frontends/terminal/TerminalGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vokar {
namespace {

// Into the game's screen: the alternate screen, no cursor, no automatic
// wrap at the right edge (a cell in column 80 must not scroll anything),
// pasted text marked as such, Alt with a key sent as Esc before it (xterm
// and mlterm send the key's character with its top bit set otherwise, which
// cannot be told from a typed accented letter).
constexpr std::string_view kEnter =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[?1036h\x1b[0m\x1b[2J";
// And back out: the keyboard flags are popped while still on the alternate
// screen, which has a stack of its own.
constexpr std::string_view kPopKeyboard = "\x1b[<u";
// The cursor is shown on both screens: some terminals keep its visibility
// per screen. Its shape is left alone: the game never changes it, and no
// sequence means "the user's own shape" in every terminal. The game's screen
// is cleared before it is left, as the game's own end clears it: where the
// alternate screen is not honoured although terminfo names it (GNU screen
// without "altscreen on"), nothing of the game stays under the prompt.
constexpr std::string_view kLeave =
    "\x1b[?1036l\x1b[?2004l\x1b[0m\x1b[?7h\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l\x1b[?25h";
// Where there is no alternate screen at all (the Linux console), the cursor
// is homed after the switch back too, which such a terminal ignores.
constexpr std::string_view kClearMain = "\x1b[H\x1b[2J";

// What a signal handler may need to give the terminal back with. Filled in
// by the game's thread before it is armed; read only by the handlers.
struct Emergency {
  volatile std::sig_atomic_t armed = 0;
  int inFd = -1;
  int outFd = -1;
  termios modes{};
  std::array<char, 128> bytes{};
  std::size_t length = 0;
  int heldFile = -1;
  int realStderr = -1;
};
Emergency g_emergency;

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_quit = 0;
volatile std::sig_atomic_t g_stop = SIGTSTP;  // the stop asked for last
volatile std::sig_atomic_t g_continued = 0;

// Every signal whose default is to end the program: each ends the game in
// order. The real-time signals are added when the handlers are installed.
// SIGPIPE too: the terminal is no pipe, so it comes only from outside (or
// from a standard error that is a closed pipe), and ends the game in order.
constexpr std::array<int, 15> kQuitSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                           SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,    SIGSTKFLT};
// The stops that can be caught: each gives the terminal back first.
constexpr std::array<int, 3> kStopSignals{SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::array<int, 2> kNoticeSignals{SIGWINCH, SIGCONT};
constexpr std::array<int, 7> kFaultSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
                                           SIGILL,  SIGTRAP, SIGSYS};
std::array<struct sigaction, 65> g_previous{};
std::array<bool, 65> g_installed{};

void writeAllRaw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Shows what was written to standard error while it was held. Only calls
// that are safe in a signal handler.
void replayHeld(int heldFile, int to) {
  if (heldFile < 0) return;
  if (::lseek(heldFile, 0, SEEK_SET) < 0) return;
  char buf[512];
  std::size_t total = 0;
  while (total < 65536) {
    const ssize_t r = ::read(heldFile, buf, sizeof buf);
    if (r <= 0) break;
    writeAllRaw(to, buf, static_cast<std::size_t>(r));
    total += static_cast<std::size_t>(r);
  }
}

void emergencyRestore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  writeAllRaw(g_emergency.outFd, g_emergency.bytes.data(), g_emergency.length);
  ::tcsetattr(g_emergency.inFd, TCSANOW, &g_emergency.modes);
  if (g_emergency.realStderr >= 0) {
    ::dup2(g_emergency.realStderr, 2);
    replayHeld(g_emergency.heldFile, 2);
    g_emergency.realStderr = -1;
  }
}

void notify(TerminalSignal s) {
  const auto b = static_cast<unsigned char>(s);
  if (g_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t w = ::write(g_pipe[1], &b, 1);
  }
}

void onQuit(int sig) {
  const int savedErrno = errno;
  if (g_quit != 0) {
    // Asked a second time: the orderly end is not coming. Leave now, with
    // the terminal given back.
    emergencyRestore();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
  g_quit = sig;
  notify(TerminalSignal::Quit);
  errno = savedErrno;
}

void onNotice(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    notify(TerminalSignal::Resize);
  } else if (sig == SIGCONT) {
    g_continued = 1;
    notify(TerminalSignal::Resume);
  } else {
    g_stop = sig;
    notify(TerminalSignal::Suspend);
  }
  errno = savedErrno;
}

void onContinue(int /*sig*/) {
  g_continued = 1;
}

// Stops with `sig` (its default action) until continued in the foreground.
// False when the stop cannot happen (the signal is ignored, or the process
// group is orphaned, where the kernel drops it) and the terminal is still
// another job's.
bool stopUntilForeground(int fd, int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction cont {};
  cont.sa_handler = onContinue;
  sigemptyset(&cont.sa_mask);
  struct sigaction oldSig {};
  struct sigaction oldTtin {};
  struct sigaction oldCont {};
  ::sigaction(sig, nullptr, &oldSig);
  ::sigaction(SIGTTIN, nullptr, &oldTtin);
  ::sigaction(SIGCONT, &cont, &oldCont);
  // A stop that was ignored when the program started stays ignored: the
  // raise below then returns at once and says so.
  if (oldSig.sa_handler != SIG_IGN) ::sigaction(sig, &dfl, nullptr);
  if (oldTtin.sa_handler != SIG_IGN) ::sigaction(SIGTTIN, &dfl, nullptr);
  const int first = sig;
  bool ok = true;
  for (;;) {
    g_continued = 0;
    ::raise(sig);  // stops here until continued
    if (TerminalGuard::inForeground(fd)) break;
    if (!g_continued) {
      ok = false;
      break;
    }
    sig = SIGTTIN;  // continued in the background: wait for the foreground
  }
  ::sigaction(SIGCONT, &oldCont, nullptr);
  ::sigaction(SIGTTIN, &oldTtin, nullptr);
  ::sigaction(first, &oldSig, nullptr);
  return ok;
}
}  // namespace
}  // namespace vokar

// Present in the sanitizer runtimes only: a sanitizer that stops the program
// calls it before it exits, where no signal handler would run.
// The name is the runtime's own.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace vokar {
namespace {

void onFault(int sig) {
  emergencyRestore();
  // Die of it as before, through whatever handled it before us.
  ::sigaction(sig, &g_previous[sig], nullptr);
  ::raise(sig);
}

bool install(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  if (::sigaction(sig, nullptr, &g_previous[sig]) != 0) return false;
  // A signal ignored when the program started (nohup, a shell without job
  // control) stays ignored.
  if (keepIgnored && g_previous[sig].sa_handler == SIG_IGN) return true;
  if (::sigaction(sig, &sa, nullptr) != 0) return false;
  g_installed[sig] = true;
  return true;
}

}  // namespace

TerminalGuard::~TerminalGuard() {
  giveBack();
  releaseStderr();
  removeSignals();
}

bool TerminalGuard::save() {
  saved_ = ::tcgetattr(in_, &original_) == 0;
  return saved_;
}

void TerminalGuard::holdStderr() {
  if (realStderr_ >= 0 || !::isatty(2)) return;
  int file = ::memfd_create("vokar-stderr", MFD_CLOEXEC);
  if (file < 0) file = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (file < 0) return;
  const int real = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (real < 0) {
    ::close(file);
    return;
  }
  ::dup2(file, 2);
  heldFile_ = file;
  realStderr_ = real;
}

void TerminalGuard::releaseStderr() {
  if (realStderr_ < 0) return;
  g_emergency.realStderr = -1;
  ::dup2(realStderr_, 2);
  replayHeld(heldFile_, 2);
  ::close(realStderr_);
  ::close(heldFile_);
  realStderr_ = -1;
  heldFile_ = -1;
}

std::string TerminalGuard::leaveBytes() const {
  std::string bytes;
  if (kittyFlags_ != 0) bytes += kPopKeyboard;
  bytes += kLeave;
  if (!alternateScreen_) bytes += kClearMain;
  if (cursorStyle_ >= 0) bytes += "\x1b[" + std::to_string(cursorStyle_) + " q";
  return bytes;
}

void TerminalGuard::setCursorStyle(int style) {
  cursorStyle_ = style >= 0 && style <= 99 ? style : -1;
  armEmergency();
}

void TerminalGuard::armEmergency() {
  g_emergency.armed = 0;
  const std::string bytes = leaveBytes();
  g_emergency.length = std::min(bytes.size(), g_emergency.bytes.size());
  std::memcpy(g_emergency.bytes.data(), bytes.data(), g_emergency.length);
  g_emergency.inFd = in_;
  g_emergency.outFd = out_;
  g_emergency.modes = original_;
  g_emergency.heldFile = heldFile_;
  g_emergency.realStderr = realStderr_;
  g_emergency.armed = taken_ ? 1 : 0;
}

void TerminalGuard::reassertRaw() {
  termios raw = original_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads never wait: the machine waits in poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(in_, TCSANOW, &raw);
}

bool TerminalGuard::take(const std::string& first, const std::string& then) {
  if (!saved_) return false;
  if (taken_) return true;
  reassertRaw();
  holdStderr();
  taken_ = true;
  armEmergency();
  write(first + std::string(kEnter) + then);
  return true;
}

void TerminalGuard::pushKeyboardFlags(int flags) {
  if (!taken_ || flags == 0) return;
  write("\x1b[>" + std::to_string(flags) + "u");
  kittyFlags_ = flags;
  armEmergency();
}

void TerminalGuard::giveBack() {
  if (!taken_) return;
  g_emergency.armed = 0;
  write(leaveBytes());
  ::tcsetattr(in_, TCSADRAIN, &original_);
  kittyFlags_ = 0;
  taken_ = false;
}

bool TerminalGuard::write(const std::string& bytes) {
  if (outputDead_) return false;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(out_, p, n);
    if (w < 0) {
      // Interrupted by SIGTTOU: the terminal is another job's now.
      if (errno == EINTR && !inForeground(out_)) return false;
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{out_, POLLOUT, 0};
        ::poll(&pfd, 1, 1000);
        continue;
      }
      outputDead_ = true;  // the terminal is gone (hung up)
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool TerminalGuard::installSignals() {
  if (signalsInstalled_) return true;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_quit = 0;
  bool ok = true;
  for (int s : kQuitSignals) ok = install(s, onQuit, true) && ok;
  for (int s = SIGRTMIN; s <= SIGRTMAX && s < static_cast<int>(g_installed.size()); ++s)
    ok = install(s, onQuit, true) && ok;
  for (int s : kStopSignals) ok = install(s, onNotice, true) && ok;
  for (int s : kNoticeSignals) ok = install(s, onNotice, false) && ok;
  for (int s : kFaultSignals) ok = install(s, onFault, false) && ok;
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(emergencyRestore);
  signalsInstalled_ = true;
  return ok;
}

void TerminalGuard::removeSignals() {
  if (!signalsInstalled_) return;
  for (int s = 0; s < static_cast<int>(g_installed.size()); ++s) {
    if (g_installed[s]) ::sigaction(s, &g_previous[s], nullptr);
    g_installed[s] = false;
  }
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  signalsInstalled_ = false;
}

int TerminalGuard::signalFd() const {
  return g_pipe[0];
}

int TerminalGuard::quitSignal() {
  return g_quit;
}

void TerminalGuard::clearQuitSignal() {
  g_quit = 0;
}

void TerminalGuard::suspendSelf(int sig) {
  giveBack();
  stopUntilForeground(in_, sig != 0 ? sig : static_cast<int>(g_stop));
}

bool TerminalGuard::inForeground(int fd) {
  const pid_t group = ::tcgetpgrp(fd);
  // No controlling terminal to share: nothing to wait for.
  return group < 0 || group == ::getpgrp();
}

bool TerminalGuard::awaitForeground(int fd) {
  if (inForeground(fd)) return true;
  return stopUntilForeground(fd, SIGTTIN);
}

}  // namespace vokar

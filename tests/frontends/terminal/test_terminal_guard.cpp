// SPDX-License-Identifier: MIT
// The terminal handed back on the ways out that no destructor sees: every
// terminating signal asks for the orderly end, and a sanitizer's stop gives
// the terminal back before the process dies.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/terminal/TerminalGuard.h"

namespace vokar::test {
namespace {

// A pseudo-terminal pair: the guard works on the slave, and the test reads from the master what
// was written there.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  // Reads until nothing arrives for 200 ms. The slave is still open here, so a read without the
  // poll would block once the output ran out.
  std::string drain() const {
    std::string s;
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) break;
      const ssize_t r = ::read(master, buf, sizeof buf);
      if (r <= 0) break;
      s.append(buf, static_cast<std::size_t>(r));
    }
    return s;
  }
};

TEST(TerminalGuard, EveryTerminatingSignalAsksForTheOrderlyEnd) {
  std::vector<int> signals{SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,  SIGUSR1,
                           SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,
                           SIGXFSZ, SIGPOLL, SIGPWR,    SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    Pty pty;
    TerminalGuard guard(pty.slave, pty.slave);
    ASSERT_TRUE(guard.save());
    ASSERT_TRUE(guard.installSignals());
    ASSERT_TRUE(guard.take());
    // The quit signal is static and outlives each guard, so it is cleared before the raise; a
    // value left over could otherwise pass for this one.
    TerminalGuard::clearQuitSignal();
    ::raise(sig);
    EXPECT_EQ(TerminalGuard::quitSignal(), sig)
        << "signal " << sig << " (" << strsignal(sig) << ")";
    // The signal must also arrive as one byte on the guard's descriptor, which is how a waiting
    // loop can learn of it.
    char note = 0;
    EXPECT_EQ(::read(guard.signalFd(), &note, 1), 1) << sig;
    EXPECT_EQ(static_cast<TerminalSignal>(note), TerminalSignal::Quit) << sig;
    TerminalGuard::clearQuitSignal();
    guard.giveBack();
    guard.removeSignals();
  }
}

#if defined(__SANITIZE_ADDRESS__)
// Kept out of line so that the compiler does not see the bad index at the call and optimize the
// read away.
[[gnu::noinline]] int readPastTheEnd(const int* p, int i) {
  return p[i];
}

TEST(TerminalGuardDeathTest, ASanitizerStopGivesTheTerminalBack) {
  Pty pty;
  // The body runs in a child process, which inherits the pty, so its output can still be read here
  // after it dies. Index 4 is one past the four ints.
  EXPECT_EXIT(
      {
        TerminalGuard guard(pty.slave, pty.slave);
        guard.save();
        guard.installSignals();
        guard.take();
        std::vector<int> v(4);
        static_cast<void>(readPastTheEnd(v.data(), 4));
      },
      ::testing::ExitedWithCode(1), "heap-buffer-overflow");
  const std::string out = pty.drain();
  const auto enter = out.find("\x1b[?1049h");
  const auto leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos);
  // npos is the largest value of its type, so the order check below would pass without this one if
  // the leave sequence were missing.
  EXPECT_NE(leave, std::string::npos) << "the main screen was not given back";
  EXPECT_GT(leave, enter);
}
#else
TEST(TerminalGuardDeathTest, ASanitizerStopGivesTheTerminalBack) {
  GTEST_SKIP() << "not a sanitizer build";
}
#endif

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
#include "frontends/window/QuitSignals.h"

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

namespace vokar {
namespace {

sigset_t quitSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

bool QuitSignals::start() {
  if (blocked_) return true;
  sigset_t set = quitSet();
  // A hang-up ignored when the program started (nohup) stays ignored; SIGINT
  // and SIGTERM end the game even where a shell started it in the background
  // with them ignored, as in the terminal.
  struct sigaction hup {};
  if (::sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_IGN) sigdelset(&set, SIGHUP);
  // An ignored signal is dropped before any mask or signalfd sees it.
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    if (::sigaction(sig, &dfl, &previousAction_[sig == SIGINT ? 0 : 1]) == 0)
      restoreAction_[sig == SIGINT ? 0 : 1] = true;
  }
  if (pthread_sigmask(SIG_BLOCK, &set, &previous_) != 0) return false;
  blocked_ = true;
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || stopFd_ < 0) return false;
  watcher_ = std::thread([this] { watch(); });
  return true;
}

void QuitSignals::watch() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    int expected = 0;
    received_.compare_exchange_strong(expected, static_cast<int>(info.ssi_signo),
                                      std::memory_order_acq_rel);
    if (const std::uint32_t type = wakeEvent_.load(std::memory_order_acquire); type != 0) {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    }
  }
}

QuitSignals::~QuitSignals() {
  stop();
}

void QuitSignals::stop() {
  wakeEvent_.store(0, std::memory_order_release);
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    watcher_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  signalFd_ = stopFd_ = -1;
  // What came after the watcher stopped is left pending and delivered as the
  // mask lifts: the window is gone by then, the default action ends the
  // program as the signal meant.
  for (int i = 0; i < 2; ++i) {
    if (restoreAction_[i]) ::sigaction(i == 0 ? SIGINT : SIGTERM, &previousAction_[i], nullptr);
    restoreAction_[i] = false;
  }
  if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  blocked_ = false;
}

}  // namespace vokar

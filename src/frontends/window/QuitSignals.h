// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP while the window is open: the game ends through
// its own way out (the window closes, the end steps run) with the status a
// shell expects of that signal, 128 + its number. The signals are blocked in
// every thread and read by one watcher thread, which wakes the game thread's
// wait with an SDL event; no handler runs in the middle of the game's code.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace vokar {

class QuitSignals {
 public:
  QuitSignals() = default;
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Blocks the signals in the calling thread (threads started after it
  // inherit that) and starts the watcher. Call before any other thread.
  bool start();
  // The SDL event type the watcher pushes to wake the game's wait; 0 until
  // set. Set it once SDL's events are up.
  void setWakeEvent(std::uint32_t type) { wakeEvent_.store(type, std::memory_order_release); }
  // Stops the watcher and lifts the mask (the destructor does it too).
  void stop();
  // The first quit signal that came, or 0.
  int received() const { return received_.load(std::memory_order_acquire); }

 private:
  void watch();

  sigset_t previous_{};
  struct sigaction previousAction_[2]{};  // SIGINT, SIGTERM
  bool restoreAction_[2] = {false, false};
  bool blocked_ = false;
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread watcher_;
  std::atomic<int> received_{0};
  std::atomic<std::uint32_t> wakeEvent_{0};
};

}  // namespace vokar

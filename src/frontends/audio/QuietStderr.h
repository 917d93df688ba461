// SPDX-License-Identifier: MIT
// SDL's drivers and the libraries under them report their probing on
// standard error (ALSA at length when there is no sound card, the Wayland
// client when it finds no runtime folder); in the terminal that would land on
// the game's screen, and anywhere else it is noise beside the game's own one
// line. Standard error goes to /dev/null while one of these lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace vokar {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace vokar

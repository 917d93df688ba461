// SPDX-License-Identifier: MIT
#include "frontends/host/QuietWrite.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vokar {

ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  // Blocked for this thread only, so a broken pipe leaves the signal pending instead of ending the
  // process.
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

  const ssize_t n = ::write(fd, data, size);
  const int err = errno;
  // Takes back the signal this write raised before the mask is restored; one already pending is
  // left for its owner.
  if (n < 0 && err == EPIPE && !wasPending) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // The caller reads the write's errno.
  errno = err;
  return n;
}

}  // namespace vokar

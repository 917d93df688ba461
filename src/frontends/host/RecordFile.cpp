// SPDX-License-Identifier: MIT
#include "frontends/host/RecordFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/host/QuietWrite.h"

namespace vokar {

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::open(std::string& error) {
  // Non-blocking, so that a FIFO with no reader fails at once (ENXIO)
  // instead of waiting for one, and no write ever waits for a reader.
  fd_ =
      ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    return true;
  }
  const int err = errno;
  struct stat st {};
  if (err == ENXIO && ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    fail("no reader");
    return true;
  }
  error = std::strerror(err);
  return false;
}

void RecordFile::fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  failure_ = why;
  held_.clear();
  if (fd_ < 0) return;
  if (regular_ && written_ != lineEnd_) {
    // What is left after a cut still reads as a script, to its last line.
    while (::ftruncate(fd_, lineEnd_) < 0 && errno == EINTR) {
    }
  }
  ::close(fd_);
  fd_ = -1;
}

void RecordFile::failStuck() {
  fail("the reader is not reading (waited " + std::to_string(writeWait_.count()) + " ms)");
}

void RecordFile::drain() {
  while (!held_.empty() && !failed_) {
    const ssize_t n = writeWithoutSigpipe(fd_, held_.data(), held_.size());
    if (n > 0) {
      const auto taken = static_cast<std::size_t>(n);
      written_ += n;
      const auto nl = std::string_view(held_.data(), taken).rfind('\n');
      if (nl != std::string_view::npos) lineEnd_ = written_ - static_cast<off_t>(taken - nl - 1);
      held_.erase(0, taken);
      stuckSince_.reset();
      continue;
    }
    const int err = n < 0 ? errno : 0;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) return;
    if (err == EPIPE) {
      fail("the reader went away");
    } else {
      fail(err != 0 ? std::strerror(err) : "the file takes nothing");
    }
  }
}

void RecordFile::write(std::string_view lines) {
  if (failed_) return;
  held_.append(lines);
  drain();
  if (failed_ || held_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!stuckSince_) stuckSince_ = now;
  if (now - *stuckSince_ >= writeWait_ || held_.size() > kHeldLimit) failStuck();
}

void RecordFile::finish() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + writeWait_;
  drain();
  while (!failed_ && !held_.empty()) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      failStuck();
      break;
    }
    pollfd p{fd_, POLLOUT, 0};
    // Ready, a hang-up, an error or a signal: the write tells which.
    ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    drain();
  }
  if (fd_ >= 0 && !failed_) {
    const int fd = fd_;
    fd_ = -1;
    // A file system that writes late says so here.
    if (::close(fd) < 0 && errno != EINTR) fail(std::strerror(errno));
  }
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "frontends/host/FilePrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/host/QuietWrite.h"

namespace vokar {

namespace {

// Open errors that mean the device is there but not ready to take bytes; any
// other error means the path can never take them.
bool notReady(int err) {
  return err == ENXIO || err == ENODEV || err == EAGAIN || err == EWOULDBLOCK || err == EBUSY;
}

}  // namespace

FilePrinter::~FilePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

PrinterStatus FilePrinter::fail(PrinterStatus status, const std::string& why) {
  failed_ = status;
  failure_ = path_.empty() ? "printer: " + why : "printer '" + path_ + "': " + why;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return status;
}

PrinterStatus FilePrinter::open() {
  // Non-blocking, so that a FIFO with no reader fails at once (ENXIO) instead
  // of waiting for one, and so that every write can be given a bounded wait.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               0666);
  if (fd_ >= 0) return PrinterStatus::Ok;
  const int err = errno;
  struct stat st {};
  if (err == ENXIO && ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return fail(PrinterStatus::Timeout, "no reader");
  return fail(notReady(err) ? PrinterStatus::Timeout : PrinterStatus::IoError,
              std::string("cannot open: ") + std::strerror(err));
}

PrinterStatus FilePrinter::writeByte(std::uint8_t byte) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + writeWait_;
  for (;;) {
    if (writeWithoutSigpipe(fd_, &byte, 1) == 1) return PrinterStatus::Ok;
    const int err = errno;
    if (err == EINTR) continue;
    if (err == EPIPE) return fail(PrinterStatus::Timeout, "the reader went away");
    if (err != EAGAIN && err != EWOULDBLOCK)
      return fail(PrinterStatus::IoError, std::string("cannot write: ") + std::strerror(err));
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      return fail(PrinterStatus::Timeout,
                  "not taking bytes (waited " + std::to_string(writeWait_.count()) + " ms)");
    }
    pollfd p{fd_, POLLOUT, 0};
    // Ready, a hang-up, an error or a signal: the write above tells which.
    ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

PrinterStatus FilePrinter::write(std::uint8_t byte) {
  if (failed_ != PrinterStatus::Ok) return failed_;
  if (path_.empty()) return fail(PrinterStatus::Timeout, "none attached (--printer PATH)");
  if (fd_ < 0 && open() != PrinterStatus::Ok) return failed_;
  return writeByte(byte);
}

}  // namespace vokar

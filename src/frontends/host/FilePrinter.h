// SPDX-License-Identifier: MIT
// The printer echo's device: a file named on the command line, or none.
// A FIFO or a device works too; whatever the path is, the game never waits
// on it for long.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Machine.h"

namespace vokar {

class FilePrinter {
 public:
  // How long a byte may wait for a reader that is not reading before the
  // printer counts as not ready.
  static constexpr std::chrono::milliseconds kWriteWait{1000};

  explicit FilePrinter(std::string path, std::chrono::milliseconds writeWait = kWriteWait)
      : path_(std::move(path)), writeWait_(writeWait) {}
  ~FilePrinter();
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // A printer that is missing or not ready (no path, a FIFO nobody reads, a
  // reader that stopped reading or went away) times out; one that can never
  // take the byte (a directory, no such folder, no permission, a full disk)
  // fails with an I/O error. After a failure every byte fails the same way.
  PrinterStatus write(std::uint8_t byte);
  // Lets go of the file: the next byte opens the path again, whatever it
  // names by then (a file replaced, removed, a folder in its place).
  void close();

  // Why the printer failed, once: for standard error after the screen is
  // given back. Empty while it has not failed.
  const std::string& failure() const { return failure_; }

 private:
  PrinterStatus open();
  PrinterStatus writeByte(std::uint8_t byte);
  PrinterStatus fail(PrinterStatus status, const std::string& why);

  std::string path_;
  std::chrono::milliseconds writeWait_;
  int fd_ = -1;
  PrinterStatus failed_ = PrinterStatus::Ok;
  std::string failure_;
};

}  // namespace vokar

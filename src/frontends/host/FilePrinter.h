// The printer echo's device: a file named on the command line, or none.
#pragma once

#include <cstdio>
#include <string>

#include "platform/Machine.h"

namespace vokar {

class FilePrinter {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter();
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // No printer, or one that cannot be opened, does not answer: a timeout.
  PrinterStatus write(std::uint8_t byte);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace vokar

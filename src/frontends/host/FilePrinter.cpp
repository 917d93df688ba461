#include "frontends/host/FilePrinter.h"

namespace vokar {

FilePrinter::~FilePrinter() {
  if (file_ != nullptr) std::fclose(file_);
}

PrinterStatus FilePrinter::write(std::uint8_t byte) {
  if (path_.empty()) return PrinterStatus::Timeout;
  if (file_ == nullptr) {
    file_ = std::fopen(path_.c_str(), "ab");
    if (file_ == nullptr) return PrinterStatus::Timeout;
  }
  if (std::fputc(byte, file_) == EOF || std::fflush(file_) != 0) return PrinterStatus::IoError;
  return PrinterStatus::Ok;
}

}  // namespace vokar

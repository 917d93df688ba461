// SPDX-License-Identifier: MIT
// Where a recording's lines go: a file for the window and the terminal,
// memory for a page. The recorder hands over whole lines only.
#pragma once

#include <string>
#include <string_view>

namespace vokar {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Takes `lines` (each ending in '\n') without ever blocking for long. A
  // sink that fails drops everything from then on and says why in failure().
  virtual void write(std::string_view lines) = 0;
  // The end: what is still held goes out (a bounded wait at most) and the
  // sink lets go of its file.
  virtual void finish() = 0;
  // Why the lines could not all be written, for standard error once the
  // screen is given back; empty while none was lost.
  virtual const std::string& failure() const = 0;
};

// Keeps the lines in memory (a page's recording, the tests).
class StringSink : public LineSink {
 public:
  void write(std::string_view lines) override { text_ += lines; }
  void finish() override {}
  const std::string& failure() const override { return failure_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string failure_;
};

}  // namespace vokar

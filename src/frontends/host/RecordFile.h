// SPDX-License-Identifier: MIT
// The file a recording goes to in the window and the terminal. Whatever the
// path is (a file, a FIFO, a pipe to another program, a device), the game
// never waits on it for long: it is written without blocking, what a slow
// reader has not taken yet is held, and a reader that takes nothing for a
// while or goes away loses the recording, not the game.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/common/LineSink.h"

namespace vokar {

class RecordFile : public LineSink {
 public:
  // How long held lines may wait for a reader that takes none of them.
  static constexpr std::chrono::milliseconds kWriteWait{1000};
  // How much a reader may fall behind before the recording is given up.
  static constexpr std::size_t kHeldLimit = std::size_t{1} << 20;

  explicit RecordFile(std::string path, std::chrono::milliseconds writeWait = kWriteWait)
      : path_(std::move(path)), writeWait_(writeWait) {}
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Creates or truncates the file, before the game takes the screen. False,
  // with why in `error`, for a path that can never take a recording (a
  // missing folder, a folder, no permission). A FIFO with no reader opens
  // as a recording already lost: the game goes on and the loss is told
  // after it.
  bool open(std::string& error);

  void write(std::string_view lines) override;
  void finish() override;
  const std::string& failure() const override { return failure_; }

 private:
  // Writes what is held until all is out, the file takes no more for now,
  // or it fails.
  void drain();
  void fail(const std::string& why);
  // The reader took nothing for the whole wait, or fell too far behind.
  void failStuck();

  std::string path_;
  std::chrono::milliseconds writeWait_;
  int fd_ = -1;
  bool regular_ = false;
  std::string held_;
  off_t written_ = 0;
  // The bytes in the file up to the end of its last whole line: a line cut
  // by a full disk is taken off again, so the file stays a script.
  off_t lineEnd_ = 0;
  std::optional<std::chrono::steady_clock::time_point> stuckSince_;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// A write to a file the user named (the printer, the recording), which may be
// a pipe whose reader goes away.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vokar {

// write(2) that fails with EPIPE instead of raising SIGPIPE, whose default
// action would end the program with the terminal still taken. The signal is
// blocked for this thread only, and one the write raised is taken off again.
ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size);

}  // namespace vokar

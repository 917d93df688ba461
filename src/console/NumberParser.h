// SPDX-License-Identifier: MIT
// Turns one typed line into a single-precision number, or says why it cannot.
// Pure: no screen, no keys, no allocation; any bytes at all are a valid input.
#pragma once

#include <string_view>

namespace vokar {

inline constexpr const char* kRedoFromStart = "Redo from start";

// ok: `value` is the number. Otherwise `error` is kOverflow or kTypeMismatch
// (the message printed before "Redo from start"), or nullptr when the line is
// refused with "Redo from start" alone.
struct ParseResult {
  bool ok;
  float value;
  const char* error;
};

ParseResult parseNumber(std::string_view line);

}  // namespace vokar

// SPDX-License-Identifier: MIT
// UTF-8, strictly: the one decoder for every text that comes in (terminal
// bytes, the window's typed text, scripts), and the encoder for what goes out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vokar {

struct Utf8Char {
  enum class Status { Ok, Invalid, Incomplete };
  Status status = Status::Invalid;
  char32_t codePoint = 0;
  // Bytes taken: the character's on Ok, one on Invalid (the byte to skip),
  // none on Incomplete.
  std::size_t length = 0;
};

// Decodes the character at the front of `s`, which must not be empty.
// Overlong forms, surrogates and values above U+10FFFF are invalid;
// Incomplete means that `s` ends inside a character that may still be right.
Utf8Char decodeUtf8(std::string_view s);

// Takes one character off the front of `s`; nothing taken and false when it
// is not valid UTF-8 (an incomplete character counts as invalid).
bool takeUtf8(std::string_view& s, char32_t& codePoint);

// Calls f(codePoint) for every valid character of `s`, skipping bad bytes.
template <typename F>
void forEachCodePoint(std::string_view s, F f) {
  while (!s.empty()) {
    const Utf8Char c = decodeUtf8(s);
    if (c.status == Utf8Char::Status::Ok) f(c.codePoint);
    s.remove_prefix(c.length == 0 ? s.size() : c.length);
  }
}

void appendUtf8(std::string& out, char32_t cp);

}  // namespace vokar

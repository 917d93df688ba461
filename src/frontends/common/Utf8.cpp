// SPDX-License-Identifier: MIT
#include "frontends/common/Utf8.h"

namespace vokar {

Utf8Char decodeUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {Utf8Char::Status::Ok, b0, 1};
  std::size_t len;
  char32_t cp;
  // The second byte's range rules out overlong forms, surrogates and values
  // above U+10FFFF at once.
  unsigned char lo = 0x80, hi = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {Utf8Char::Status::Invalid, 0, 1};
  }
  for (std::size_t i = 1; i < len; ++i) {
    // Reached only after the earlier bytes passed their checks, so 0xE0 0x80 is Invalid at once,
    // while 0xE2 0x82 is Incomplete.
    if (i >= s.size()) return {Utf8Char::Status::Incomplete, 0, 0};
    const auto b = static_cast<unsigned char>(s[i]);
    // Only the first byte is given up, since the one that failed may itself start a character.
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF))
      return {Utf8Char::Status::Invalid, 0, 1};
    // Each following byte adds six bits: 0xE2 0x82 0xAC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  return {Utf8Char::Status::Ok, cp, len};
}

bool takeUtf8(std::string_view& s, char32_t& codePoint) {
  if (s.empty()) return false;
  const Utf8Char c = decodeUtf8(s);
  // On failure both `s` and `codePoint` stay as they were, so the caller must skip the bad byte
  // itself to go on.
  if (c.status != Utf8Char::Status::Ok) return false;
  codePoint = c.codePoint;
  s.remove_prefix(c.length);
  return true;
}

// The first byte's high bits tell the length and the rest carry six bits each: 0xE9 becomes 0xC3
// 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace vokar

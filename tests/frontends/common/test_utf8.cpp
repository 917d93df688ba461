// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/Utf8.h"

namespace vokar::test {
namespace {

using Status = Utf8Char::Status;

// Checks only the front character: in the first multibyte case the trailing ! stays out of the
// length, which is 2.
TEST(Utf8, DecodesTheFrontCharacterStrictly) {
  struct Case {
    std::string_view bytes;
    Status status;
    char32_t codePoint;
    // Bytes to step over: the whole sequence when Ok, one when Invalid so that decoding can resume
    // at the very next byte, and none when Incomplete.
    std::size_t length;
  };
  const Case cases[] = {
      {"A", Status::Ok, U'A', 1},
      {"\xC3\xA9!", Status::Ok, 0xE9, 2},
      {"\xE2\x82\xAC", Status::Ok, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", Status::Ok, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", Status::Ok, 0x10FFFF, 4},
      // Overlong forms, surrogates, beyond U+10FFFF, stray continuations.
      {"\xC0\xAF", Status::Invalid, 0, 1},
      {"\xC1\xBF", Status::Invalid, 0, 1},
      {"\xE0\x80\xAF", Status::Invalid, 0, 1},
      {"\xF0\x8F\xBF\xBF", Status::Invalid, 0, 1},
      {"\xED\xA0\x80", Status::Invalid, 0, 1},
      {"\xF4\x90\x80\x80", Status::Invalid, 0, 1},
      {"\xF5\x80\x80\x80", Status::Invalid, 0, 1},
      {"\x80", Status::Invalid, 0, 1},
      {"\xC3(", Status::Invalid, 0, 1},
      {"\xE2\x82(", Status::Invalid, 0, 1},
      // Cut short: more bytes may still make it right.
      {"\xC3", Status::Incomplete, 0, 0},
      {"\xE2\x82", Status::Incomplete, 0, 0},
      {"\xF0\x9F\x98", Status::Incomplete, 0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char got = decodeUtf8(c.bytes);
    EXPECT_EQ(got.status, c.status) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(std::uint32_t{got.codePoint}, std::uint32_t{c.codePoint})
        << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(Utf8, EveryCodePointRoundTrips) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates have no valid UTF-8 form; the table above expects ED A0 80, which would be
    // U+D800, to be Invalid.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s;
    appendUtf8(s, cp);
    const Utf8Char got = decodeUtf8(s);
    // ASSERT ends the test at the first bad code point, where EXPECT could report over a million.
    ASSERT_EQ(got.status, Status::Ok) << std::uint32_t{cp};
    ASSERT_EQ(std::uint32_t{got.codePoint}, std::uint32_t{cp});
    ASSERT_EQ(got.length, s.size());
  }
}

TEST(Utf8, ForEachSkipsBadBytesAndKeepsTheRest) {
  std::u32string got;
  // FF is skipped, and C3 alone is dropped because ( cannot continue it, so the ( survives. E2 82
  // AC gives U+20AC, F0 9F 98 80 gives U+1F600, and the unfinished E2 at the end adds nothing.
  forEachCodePoint("A\xFF\xC3(\xE2\x82\xAC\xF0\x9F\x98\x80\xE2", [&](char32_t c) { got += c; });
  EXPECT_TRUE(got == U"A(\u20AC\U0001F600");
}

}  // namespace
}  // namespace vokar::test

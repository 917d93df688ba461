// SPDX-License-Identifier: MIT
// Code page 437 glyphs as Unicode, for every backend that shows text.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/common/Utf8.h"

namespace vokar {

// The Unicode code point of a code page 437 glyph; code 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 code of a Unicode character, or 0 if it has none.
std::uint8_t unicodeToCp437(char32_t cp);
// Appends the glyph of `code` to `out` as UTF-8.
void appendGlyphUtf8(std::string& out, std::uint8_t code);

}  // namespace vokar

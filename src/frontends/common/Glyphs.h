// SPDX-License-Identifier: MIT
// The 8 x 14 glyphs of code page 437 every picture of the screen is drawn
// with. Each glyph row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace vokar {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 14;
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
using GlyphTable = std::array<Glyph, 256>;

}  // namespace vokar

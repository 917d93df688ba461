// The 8 x 14 glyphs of code page 437 the page draws with, generated at build
// time from the EGA font. Each row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace vokar {

inline constexpr int kWebGlyphWidth = 8;
inline constexpr int kWebGlyphHeight = 14;
using WebGlyph = std::array<std::uint8_t, kWebGlyphHeight>;
using WebGlyphTable = std::array<WebGlyph, 256>;

extern const WebGlyphTable kWebGlyphs;

}  // namespace vokar

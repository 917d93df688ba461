// The 8 x 14 glyphs of code page 437, rasterized once at start-up from the EGA
// font. Each glyph row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/BuildInfo.h"

namespace vokar {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 14;

class GlyphAtlas {
 public:
  using Glyph = std::array<std::uint8_t, kGlyphHeight>;

  // Rasterizes every code from the font at `path`; false with a one-line
  // reason if the font cannot be read or lacks a glyph.
  bool load(const std::string& path, std::string& error);

  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }
  bool pixel(std::uint8_t code, int x, int y) const { return (glyphs_[code][y] >> (7 - x)) & 1; }

 private:
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace vokar

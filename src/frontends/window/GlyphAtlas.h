// SPDX-License-Identifier: MIT
// The 8 x 14 glyphs of code page 437, rasterized once at start-up from the EGA
// font. Each glyph row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontends/common/BuildInfo.h"
#include "frontends/common/Glyphs.h"

namespace vokar {

class GlyphAtlas {
 public:
  using Glyph = vokar::Glyph;

  // Rasterizes every code from the font at `path`; false with a one-line
  // reason if the font cannot be read or lacks a glyph.
  bool load(const std::string& path, std::string& error);

  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }
  const GlyphTable& glyphs() const { return glyphs_; }
  bool pixel(std::uint8_t code, int x, int y) const { return (glyphs_[code][y] >> (7 - x)) & 1; }

 private:
  GlyphTable glyphs_{};
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The 640 x 350 picture of the screen model: one colour number per pixel and
// the 16 colours they stand for at the moment.
#pragma once

#include <array>
#include <cstdint>

#include "frontends/common/Glyphs.h"
#include "platform/ScreenModel.h"

namespace vokar {

inline constexpr int kFrameWidth = kCols * kGlyphWidth;    // 640
inline constexpr int kFrameHeight = kRows * kGlyphHeight;  // 350

struct Frame {
  std::array<std::uint8_t, kFrameWidth * kFrameHeight> pixels{};
  std::array<Rgb, 16> colors{};

  std::uint8_t at(int x, int y) const { return pixels[y * kFrameWidth + x]; }
  Rgb rgbAt(int x, int y) const { return colors[at(x, y)]; }
};

// Draws every cell: glyph pixels in the cell's colour number, all others
// colour number 0, so that palette entry 0 is the background behind every
// character. The input cursor exclusive-ors its colour into its cell (only
// the lower half in insert mode). Before the mode switch and after the end
// the picture is black.
void renderFrame(const ScreenModel& model, const GlyphTable& glyphs, Frame& out);

}  // namespace vokar

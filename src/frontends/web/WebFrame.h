// The page's picture: the 640 x 350 frame of the text mode as RGBA bytes,
// ready for a canvas's ImageData.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/web/WebGlyphs.h"
#include "platform/ScreenModel.h"

namespace vokar {

inline constexpr int kWebFrameWidth = kCols * kWebGlyphWidth;    // 640
inline constexpr int kWebFrameHeight = kRows * kWebGlyphHeight;  // 350

// Draws `model` into `rgba` (kWebFrameWidth x kWebFrameHeight pixels, four
// bytes each): every cell's glyph in its colour on palette entry 0, and the
// number input's cursor inverted into its cell. Outside the game's mode the
// frame is black.
void renderWebFrame(const ScreenModel& model, const WebGlyphTable& glyphs,
                    std::vector<std::uint8_t>& rgba);

}  // namespace vokar

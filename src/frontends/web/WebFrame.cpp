#include "frontends/web/WebFrame.h"

#include <algorithm>
#include <array>

namespace vokar {

void renderWebFrame(const ScreenModel& model, const WebGlyphTable& glyphs,
                    std::vector<std::uint8_t>& rgba) {
  rgba.assign(static_cast<std::size_t>(kWebFrameWidth) * kWebFrameHeight * 4, 0);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  if (!model.gameMode) return;
  // Colour numbers first, as the display adapter has them; the cursor
  // inverts colour numbers, not RGB values.
  std::array<std::uint8_t, kWebFrameWidth * kWebFrameHeight> index{};
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = model.cells[row][col];
      const std::uint8_t fg = cell.fg & 15;
      const WebGlyph& g = glyphs[cell.code];
      std::uint8_t* dst = &index[(row * kWebGlyphHeight) * kWebFrameWidth + col * kWebGlyphWidth];
      for (int y = 0; y < kWebGlyphHeight; ++y, dst += kWebFrameWidth)
        for (int x = 0; x < kWebGlyphWidth; ++x) dst[x] = ((g[y] >> (7 - x)) & 1) ? fg : 0;
    }
  }
  const InputCursor& cur = model.input;
  if (cur.visible && cur.row >= 1 && cur.row <= kRows && cur.col >= 1 && cur.col <= kCols) {
    const int first = cur.lowerHalf ? kWebGlyphHeight / 2 : 0;
    for (int y = first; y < kWebGlyphHeight; ++y) {
      std::uint8_t* dst = &index[((cur.row - 1) * kWebGlyphHeight + y) * kWebFrameWidth +
                                 (cur.col - 1) * kWebGlyphWidth];
      for (int x = 0; x < kWebGlyphWidth; ++x) dst[x] ^= cur.fg & 15;
    }
  }
  std::array<Rgb, 16> colors{};
  for (int i = 0; i < 16; ++i) colors[i] = rgbOf64(model.palette[i] & 63);
  for (std::size_t p = 0; p < index.size(); ++p) {
    const Rgb c = colors[index[p]];
    rgba[p * 4] = c.r;
    rgba[p * 4 + 1] = c.g;
    rgba[p * 4 + 2] = c.b;
  }
}

}  // namespace vokar

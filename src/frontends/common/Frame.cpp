// SPDX-License-Identifier: MIT
#include "frontends/common/Frame.h"

namespace vokar {

// Draws the text screen as palette indexes: colours first, then every cell's glyph, then the input
// cursor over them; outside game mode all is black.
void renderFrame(const ScreenModel& model, const GlyphTable& glyphs, Frame& out) {
  if (!model.gameMode) {
    out.pixels.fill(0);
    out.colors.fill(Rgb{0, 0, 0});
    return;
  }
  for (int i = 0; i < 16; ++i) out.colors[i] = rgbOf64(model.palette[i] & 63);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = model.cells[row][col];
      const std::uint8_t fg = cell.fg & 15;
      const Glyph& g = glyphs[cell.code];
      std::uint8_t* dst = &out.pixels[(row * kGlyphHeight) * kFrameWidth + col * kGlyphWidth];
      for (int y = 0; y < kGlyphHeight; ++y, dst += kFrameWidth) {
        const std::uint8_t bits = g[y];
        // Bit 7 is the leftmost pixel: 0x80 lights only x = 0.
        for (int x = 0; x < kGlyphWidth; ++x) dst[x] = ((bits >> (7 - x)) & 1) ? fg : 0;
      }
    }
  }
  const InputCursor& cur = model.input;
  // Cursor positions count from 1; one off the screen is skipped, which keeps the writes inside
  // the frame.
  if (cur.visible && cur.row >= 1 && cur.row <= kRows && cur.col >= 1 && cur.col <= kCols) {
    const int first = cur.lowerHalf ? kGlyphHeight / 2 : 0;
    for (int y = first; y < kGlyphHeight; ++y) {
      std::uint8_t* dst = &out.pixels[((cur.row - 1) * kGlyphHeight + y) * kFrameWidth +
                                      (cur.col - 1) * kGlyphWidth];
      // XOR keeps the glyph visible: with fg 7, a 0 pixel becomes 7 and a 7 becomes 0.
      for (int x = 0; x < kGlyphWidth; ++x) dst[x] ^= cur.fg & 15;
    }
  }
}

}  // namespace vokar

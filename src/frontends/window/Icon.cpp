// SPDX-License-Identifier: MIT
#include "frontends/window/Icon.h"

#include <algorithm>

namespace vokar {

IconLayout iconLayout(const GlyphAtlas& atlas, int size) {
  IconLayout l;
  // Whole multiples of the glyphs' pixels only, so that every size is as
  // sharp as the screen.
  l.textScale = std::max(1, size * 3 / 64);
  l.ruleScale = std::max(1, l.textScale / 3);
  l.ruleFirstRow = kGlyphHeight;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (!atlas.pixel(kIconRuleGlyph, x, y)) continue;
      l.ruleFirstRow = std::min(l.ruleFirstRow, y);
      l.ruleLastRow = std::max(l.ruleLastRow, y);
    }
  }
  const int textHeight = kGlyphHeight * l.textScale;
  const int gap = std::max(1, l.textScale * 2 / 3);
  const int band = (l.ruleLastRow - l.ruleFirstRow + 1) * l.ruleScale;
  // The rule goes where the number leaves room for it, a pixel to spare.
  l.withRule = l.ruleFirstRow <= l.ruleLastRow && textHeight + gap + band <= size - 2;
  const int height = l.withRule ? textHeight + gap + band : textHeight;
  l.textTop = (size - height) / 2;
  l.textLeft = (size - 2 * kGlyphWidth * l.textScale) / 2;
  l.ruleTop = l.textTop + textHeight + gap;
  l.ruleMargin = std::max(1, size / 16);
  return l;
}

std::vector<Rgb> drawIcon(const GlyphAtlas& atlas, int size) {
  const Rgb back = rgbOf64(1);   // the title's background
  const Rgb ink = rgbOf64(60);   // its light red
  const Rgb rule = rgbOf64(62);  // yellow
  std::vector<Rgb> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), back);
  const auto put = [&px, size](int x, int y, Rgb c) {
    px[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
        c;
  };
  const IconLayout l = iconLayout(atlas, size);
  const int s = l.textScale;
  for (int i = 0; i < 2; ++i) {
    const auto code = static_cast<std::uint8_t>(kIconText[i]);
    for (int y = 0; y < kGlyphHeight * s; ++y) {
      for (int x = 0; x < kGlyphWidth * s; ++x) {
        const int col = l.textLeft + i * kGlyphWidth * s + x;
        if (col >= 0 && col < size && atlas.pixel(code, x / s, y / s)) put(col, l.textTop + y, ink);
      }
    }
  }
  if (l.withRule) {
    // A double rule under the number, from the box-drawing glyph.
    const int rows = (l.ruleLastRow - l.ruleFirstRow + 1) * l.ruleScale;
    for (int x = l.ruleMargin; x < size - l.ruleMargin; ++x) {
      for (int y = 0; y < rows; ++y) {
        const int gx = ((x - l.ruleMargin) / l.ruleScale) % kGlyphWidth;
        if (atlas.pixel(kIconRuleGlyph, gx, l.ruleFirstRow + y / l.ruleScale))
          put(x, l.ruleTop + y, rule);
      }
    }
  }
  return px;
}

}  // namespace vokar

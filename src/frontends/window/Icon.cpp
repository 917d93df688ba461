#include "frontends/window/Icon.h"

namespace vokar {

std::vector<Rgb> drawIcon(const GlyphAtlas& atlas) {
  const Rgb back = rgbOf64(1);   // the title's background
  const Rgb ink = rgbOf64(60);   // its light red
  const Rgb rule = rgbOf64(62);  // yellow
  std::vector<Rgb> px(kIconSize * kIconSize, back);
  constexpr int kScale = 3;
  constexpr const char* kText = "24";
  constexpr int kTextW = 2 * kGlyphWidth * kScale;
  const int left = (kIconSize - kTextW) / 2;
  const int top = 4;
  for (int i = 0; i < 2; ++i) {
    const auto code = static_cast<std::uint8_t>(kText[i]);
    for (int y = 0; y < kGlyphHeight * kScale; ++y) {
      for (int x = 0; x < kGlyphWidth * kScale; ++x) {
        if (atlas.pixel(code, x / kScale, y / kScale))
          px[(top + y) * kIconSize + left + i * kGlyphWidth * kScale + x] = ink;
      }
    }
  }
  // A double rule under the number, from the box-drawing glyph 205.
  const int ruleTop = top + kGlyphHeight * kScale + 2;
  for (int x = 4; x < kIconSize - 4; ++x) {
    for (int y = 0; y < kGlyphHeight && ruleTop + y < kIconSize; ++y) {
      if (atlas.pixel(205, x % kGlyphWidth, y)) px[(ruleTop + y) * kIconSize + x] = rule;
    }
  }
  return px;
}

}  // namespace vokar

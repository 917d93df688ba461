// SPDX-License-Identifier: MIT
// The program's icon, drawn from the game's own glyphs: "24" in the title's
// light red on its dark blue, a double rule under it where there is room.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/window/GlyphAtlas.h"
#include "platform/ScreenModel.h"

namespace vokar {

// The window's own icon; the installed ones come in the desktop's sizes.
inline constexpr int kIconSize = 64;
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
inline constexpr const char* kIconText = "24";
inline constexpr std::uint8_t kIconRuleGlyph = 205;  // the double horizontal line

// Where the parts of the icon go at one size.
struct IconLayout {
  int textScale = 1;  // each glyph pixel is textScale x textScale icon pixels
  int textLeft = 0;
  int textTop = 0;
  bool withRule = false;
  int ruleScale = 1;
  int ruleTop = 0;
  int ruleMargin = 0;
  int ruleFirstRow = 0;  // the rule glyph's inked rows
  int ruleLastRow = -1;
};

IconLayout iconLayout(const GlyphAtlas& atlas, int size);

// size x size pixels, row by row from the top.
std::vector<Rgb> drawIcon(const GlyphAtlas& atlas, int size = kIconSize);

}  // namespace vokar

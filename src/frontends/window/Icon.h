// The program's icon, drawn from the game's own glyphs: "24" in the title's
// light red on its dark blue.
#pragma once

#include <vector>

#include "frontends/window/GlyphAtlas.h"
#include "platform/ScreenModel.h"

namespace vokar {

inline constexpr int kIconSize = 64;

// kIconSize x kIconSize pixels, row by row from the top.
std::vector<Rgb> drawIcon(const GlyphAtlas& atlas);

}  // namespace vokar

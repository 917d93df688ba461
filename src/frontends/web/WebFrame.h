// The page's picture: the 640 x 350 frame of the text mode as RGBA bytes,
// ready for a canvas's ImageData.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/common/Frame.h"
#include "frontends/common/Glyphs.h"
#include "platform/ScreenModel.h"

namespace vokar {

// Draws `model` into `rgba` (kFrameWidth x kFrameHeight pixels, four bytes
// each), as renderFrame draws it. Outside the game's mode the frame is black.
void renderWebFrame(const ScreenModel& model, const GlyphTable& glyphs,
                    std::vector<std::uint8_t>& rgba);

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The glyphs the page draws with, generated at build time from the EGA font
// by the window's own glyph loader, so both draw the very same pixels.
#pragma once

#include "frontends/common/Glyphs.h"

namespace vokar {

extern const GlyphTable kWebGlyphs;

}  // namespace vokar

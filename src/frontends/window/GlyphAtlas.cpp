// SPDX-License-Identifier: MIT
#include "frontends/window/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "frontends/common/Cp437.h"

namespace vokar {
namespace {

// Owns the library and the face for the length of one load.
struct FontFile {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // The face goes first, because closing the library frees its faces too. A null handle marks a
  // step that load() did not reach.
  ~FontFile() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

// Glyphs are written straight into glyphs_, so a failure part-way leaves the earlier ones
// replaced.
bool GlyphAtlas::load(const std::string& path, std::string& error) {
  FontFile font;
  if (FT_Init_FreeType(&font.lib) != 0) {
    error = "cannot start the font rasterizer";
    return false;
  }
  if (FT_New_Face(font.lib, path.c_str(), 0, &font.face) != 0) {
    error = "cannot read the font " + path + " (install the Debian package " +
            std::string(kEgaFontPackage) + ")";
    return false;
  }
  // At 16 pixels to the em the font's outlines fall exactly on its 8 x 14 grid.
  if (FT_Set_Pixel_Sizes(font.face, 0, 16) != 0) {
    error = "the font " + path + " cannot be set to 16 pixels";
    return false;
  }
  // FreeType gives the metric in 64ths of a pixel.
  const int ascender = static_cast<int>(font.face->size->metrics.ascender >> 6);
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs_[code];
    g.fill(0);
    const char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(code));
    const FT_UInt index = FT_Get_Char_Index(font.face, cp);
    // Index 0 means the font has no such character; a blank keeps the zeros just filled in.
    if (index == 0) {
      if (cp == 0x20 || cp == 0xA0) continue;  // blanks need no outline
      error = "the font " + path + " has no glyph for " + hex(cp);
      return false;
    }
    if (FT_Load_Glyph(font.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      error = "the font " + path + " cannot render " + hex(cp);
      return false;
    }
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows != 0) {
      error = "the font " + path + " did not render " + hex(cp) + " in one bit";
      return false;
    }
    // bitmap_top counts up from the baseline, rows count down from the cell's top: an ascender of
    // 12 and a bitmap_top of 9 put the first ink in row 3.
    const int top = ascender - slot->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const int y = top + static_cast<int>(r);
      // Ink outside the cell is dropped, which also keeps the index within the glyph.
      if (y < 0 || y >= kGlyphHeight) continue;
      // Rows can be padded, so pitch and not width leads to the next one.
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
      for (unsigned c = 0; c < bm.width; ++c) {
        const int x = slot->bitmap_left + static_cast<int>(c);
        if (x < 0 || x >= kGlyphWidth) continue;
        // Both sides hold the leftmost pixel in the top bit: c = 2 reads bit 5 of the first byte,
        // and with a bitmap_left of 1 it sets x = 3, the bit 0x10.
        if ((src[c / 8] >> (7 - c % 8)) & 1) g[y] |= static_cast<std::uint8_t>(0x80 >> x);
      }
    }
  }
  return true;
}

}  // namespace vokar

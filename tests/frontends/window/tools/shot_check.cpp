// SPDX-License-Identifier: MIT
// Reads a screenshot of the game's window (binary PPM) back into cells by
// matching every 8 x 14 cell against the glyph atlas:
//   window_shot_check SHOT.ppm
// prints the background colour, then for each of the 25 rows its text and
// the colour number of each cell ('.' for a blank cell, '?' for a cell that
// is no glyph in one colour, 'x' for a colour outside the default palette).
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frontends/common/Cp437.h"
#include "frontends/common/Frame.h"
#include "frontends/common/Viewport.h"
#include "frontends/window/GlyphAtlas.h"
#include "platform/ScreenModel.h"

namespace {

using vokar::Rgb;

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

bool readPpm(const char* path, Image& img) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int maxv = 0;
  const bool ok = std::fscanf(f, "P6 %d %d %d", &img.w, &img.h, &maxv) == 3 && maxv == 255 &&
                  std::fgetc(f) != EOF && img.w > 0 && img.h > 0;
  if (ok) {
    img.px.resize(static_cast<std::size_t>(img.w) * img.h);
    std::vector<unsigned char> raw(img.px.size() * 3);
    if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
      std::fclose(f);
      return false;
    }
    for (std::size_t i = 0; i < img.px.size(); ++i)
      img.px[i] = Rgb{raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  }
  std::fclose(f);
  return ok;
}

std::uint32_t key(Rgb c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SHOT.ppm\n", argv[0]);
    return 2;
  }
  vokar::GlyphAtlas atlas;
  std::string error;
  if (!atlas.load(vokar::kEgaFontPath, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Image img;
  if (!readPpm(argv[1], img)) {
    std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[1]);
    return 1;
  }
  // Each frame pixel is read where the window shows it first.
  const vokar::Viewport v = vokar::fitViewport(img.w, img.h);
  std::vector<int> wx(vokar::kFrameWidth, -1), wy(vokar::kFrameHeight, -1);
  for (int i = v.w - 1; i >= 0; --i) wx[v.srcX[i]] = v.x + i;
  for (int i = v.h - 1; i >= 0; --i) wy[v.srcY[i]] = v.y + i;
  auto frameRgb = [&](int x, int y) { return img.at(wx[x], wy[y]); };

  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < vokar::kFrameHeight; ++y)
    for (int x = 0; x < vokar::kFrameWidth; ++x) ++counts[key(frameRgb(x, y))];
  std::uint32_t bg = 0;
  int most = -1;
  for (auto [k, n] : counts)
    if (n > most) most = n, bg = k;

  std::map<vokar::GlyphAtlas::Glyph, std::uint8_t> codeOf;
  for (int code = 255; code >= 1; --code)
    codeOf[atlas.glyph(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
  codeOf[vokar::GlyphAtlas::Glyph{}] = ' ';
  const vokar::Palette& defaults = vokar::kDefaultPalette;

  std::printf("bg %06x\n", bg);
  // Every window pixel of the picture shows the frame pixel the viewport maps
  // it to (so every cell is drawn alike), and everything around it is black.
  long wrong = 0, lit = 0;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
      if (inside) {
        wrong += key(img.at(x, y)) != key(frameRgb(v.srcX[x - v.x], v.srcY[y - v.y]));
      } else {
        lit += key(img.at(x, y)) != 0;
      }
    }
  }
  std::printf("picture %dx%d at %d,%d: %ld pixels off the map, %ld lit outside\n", v.w, v.h, v.x,
              v.y, wrong, lit);
  for (int row = 0; row < vokar::kRows; ++row) {
    std::string text, colors;
    for (int col = 0; col < vokar::kCols; ++col) {
      vokar::GlyphAtlas::Glyph g{};
      std::uint32_t fg = 0;
      bool oneColor = true, any = false;
      for (int y = 0; y < vokar::kGlyphHeight; ++y) {
        for (int x = 0; x < vokar::kGlyphWidth; ++x) {
          const std::uint32_t c =
              key(frameRgb(col * vokar::kGlyphWidth + x, row * vokar::kGlyphHeight + y));
          if (c == bg) continue;
          if (any && c != fg) oneColor = false;
          fg = c;
          any = true;
          g[y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      }
      const auto it = codeOf.find(g);
      if (!oneColor || it == codeOf.end()) {
        text += '?';
        colors += '?';
        continue;
      }
      vokar::appendGlyphUtf8(text, it->second);
      if (!any) {
        colors += '.';
        continue;
      }
      char digit = 'x';
      for (int i = 1; i < 16; ++i)
        if (key(vokar::rgbOf64(defaults[i])) == fg) digit = "0123456789abcdef"[i];
      colors += digit;
    }
    std::printf("text %02d |%s|\ncolr %02d |%s|\n", row + 1, text.c_str(), row + 1, colors.c_str());
  }
  return 0;
}

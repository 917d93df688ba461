// SPDX-License-Identifier: MIT
// Writes the program's icon as a PNG, drawn from the EGA font's glyphs:
//   vokar_icon OUT.png [SCALE]     the window's icon, each pixel made SCALE x SCALE
//                                  (the page's icons are larger than the desktop's)
//   vokar_icon --size N OUT.png    the icon drawn for N x N pixels, the desktop's sizes
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/Icon.h"
#include "frontends/window/tools/PngWriter.h"

int main(int argc, char** argv) {
  const bool sized = argc == 4 && std::string(argv[1]) == "--size";
  const int size = sized ? std::atoi(argv[2]) : vokar::kIconSize;
  const int scale = !sized && argc == 3 ? std::atoi(argv[2]) : 1;
  const char* path = sized ? argv[3] : argv[1];
  if ((!sized && (argc < 2 || argc > 3)) || scale < 1 || scale > 16 || size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: %s OUT.png [SCALE 1-16] | --size 16-1024 OUT.png\n", argv[0]);
    return 2;
  }
  vokar::GlyphAtlas atlas;
  std::string error;
  if (!atlas.load(vokar::kEgaFontPath, error)) {
    std::fprintf(stderr, "vokar_icon: %s\n", error.c_str());
    return 1;
  }
  const std::vector<vokar::Rgb> icon = vokar::drawIcon(atlas, size);
  const int out = size * scale;
  std::vector<vokar::Rgb> px;
  const auto n = static_cast<std::size_t>(size);
  const auto k = static_cast<std::size_t>(scale);
  for (std::size_t y = 0; y < n * k; ++y)
    for (std::size_t x = 0; x < n * k; ++x) px.push_back(icon[(y / k) * n + x / k]);
  if (!vokar::writeIndexedPng(path, out, out, px, error)) {
    std::fprintf(stderr, "vokar_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

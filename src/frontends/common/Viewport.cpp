// SPDX-License-Identifier: MIT
#include "frontends/common/Viewport.h"

#include <algorithm>

namespace vokar {
namespace {

// Spreads `src` source pixels over `out` window pixels, nearest neighbour
// sampled at each window pixel's centre, starting at source pixel `base`.
void spread(std::vector<std::uint16_t>& map, int out, int src, int base) {
  for (int i = 0; i < out; ++i)
    map.push_back(static_cast<std::uint16_t>(base + (std::int64_t{2 * i + 1} * src) / (2 * out)));
}

// The same pattern for every one of `cells` cells of `cellOut` window pixels
// showing `cellSrc` source pixels.
void spreadCells(std::vector<std::uint16_t>& map, int cells, int cellOut, int cellSrc) {
  for (int c = 0; c < cells; ++c) spread(map, cellOut, cellSrc, c * cellSrc);
}

int roundedDiv(std::int64_t a, std::int64_t b) {
  return static_cast<int>((2 * a + b) / (2 * b));
}

}  // namespace

Viewport fitViewport(int windowW, int windowH, NarrowFit narrow) {
  Viewport v;
  if (windowW <= 0 || windowH <= 0) return v;
  const int maxCellW = windowW / kCols;
  const int maxCellH = windowH / kRows;
  // The 4:3 picture is 80 cells wide and 25 high, so a cell is 12/5 times
  // as high as it is wide.
  const bool heightLimited =
      std::int64_t{windowW} * kAspectHeight >= std::int64_t{windowH} * kAspectWidth;
  if (maxCellH < 1 || maxCellW < 1) {
    // Too small for a pixel a cell: the largest 4:3 rectangle, spread.
    if (heightLimited) {
      v.h = windowH;
      v.w =
          std::max<int>(1, static_cast<int>(std::int64_t{windowH} * kAspectWidth / kAspectHeight));
    } else {
      v.w = windowW;
    }
  } else if (heightLimited) {
    v.cellH = maxCellH;
    v.cellW = std::clamp(roundedDiv(std::int64_t{v.cellH} * kRows * kAspectWidth,
                                    std::int64_t{kCols} * kAspectHeight),
                         1, maxCellW);
  } else if (narrow == NarrowFit::WholeCells ||
             std::int64_t{maxCellW} * kCols * 20 >= std::int64_t{windowW} * 19) {
    v.cellW = maxCellW;
    v.cellH = std::clamp(roundedDiv(std::int64_t{v.cellW} * kCols * kAspectHeight,
                                    std::int64_t{kRows} * kAspectWidth),
                         1, maxCellH);
  } else {
    // Narrow: the full width, and whole rows as high as 4:3 allows.
    v.w = windowW;
    v.cellH = static_cast<int>(std::int64_t{windowW} * kAspectHeight / kAspectWidth / kRows);
  }
  if (v.cellW > 0) v.w = v.cellW * kCols;
  if (v.cellH > 0) {
    v.h = v.cellH * kRows;
  } else if (v.h == 0) {
    v.h = std::max<int>(1, static_cast<int>(std::int64_t{v.w} * kAspectHeight / kAspectWidth));
  }
  v.x = (windowW - v.w) / 2;
  v.y = (windowH - v.h) / 2;
  v.srcX.reserve(static_cast<std::size_t>(v.w));
  v.srcY.reserve(static_cast<std::size_t>(v.h));
  if (v.cellW > 0) {
    spreadCells(v.srcX, kCols, v.cellW, kGlyphWidth);
  } else {
    spread(v.srcX, v.w, kFrameWidth, 0);
  }
  if (v.cellH > 0) {
    spreadCells(v.srcY, kRows, v.cellH, kGlyphHeight);
  } else {
    spread(v.srcY, v.h, kFrameHeight, 0);
  }
  return v;
}

int openingScale(int usableW, int usableH) {
  int scale = 1;
  for (int k = 2;; ++k) {
    const std::int64_t w = std::int64_t{kBaseWidth} * k, h = std::int64_t{kBaseHeight} * k;
    if (w > usableW || h > usableH || 3 * w * h > 2 * std::int64_t{usableW} * usableH) break;
    scale = k;
  }
  return scale;
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
// Where the 640 x 350 picture goes in a window of any size: the shape of a
// 4:3 monitor (the 350 lines fill the height that 480 square pixels would),
// as large as fits, centred on black.
//
// Every character cell gets the same whole number of window pixels, and
// inside a cell the glyph's 8 x 14 pixels map to them by nearest neighbour
// with one pattern for every cell: a glyph looks the same on every row and in
// every column, at any size, and stays sharp (no smoothing). Where a cell is a
// whole multiple of 8 x 14 this is plain whole-pixel scaling; otherwise some
// glyph pixels are one window pixel wider or taller than others, the same
// ones in every cell. Whole cells cost less than one cell of the window's
// limiting side: under 5 % of the height from 640 x 480 up; in a window
// narrower than 4:3 up to 79 columns of pixels go to the black bars (8 % of
// a 1000 pixels wide window). A caller that would rather fill such a width
// (a phone's narrow screen) may spread the columns over all of it instead,
// where whole cells would lose more than 5 %; rows stay whole.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/common/Frame.h"

namespace vokar {

// The shown picture's width to height, as a fraction.
inline constexpr int kAspectWidth = 4;
inline constexpr int kAspectHeight = 3;
// Its size at scale 1: the width of the frame, and the height that gives
// each frame pixel the width-to-height ratio kFrameHeight * 4 : kFrameWidth * 3.
inline constexpr int kBaseWidth = kFrameWidth;                                  // 640
inline constexpr int kBaseHeight = kFrameWidth * kAspectHeight / kAspectWidth;  // 480

struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;  // the picture's rectangle in the window
  // For every column and row of the rectangle, the frame pixel it shows.
  std::vector<std::uint16_t> srcX, srcY;
  // The window pixels of one cell; 0 where the cells are not whole (spread
  // columns, or a window too small for one pixel a cell).
  int cellW = 0, cellH = 0;

  bool operator==(const Viewport&) const = default;
};

enum class NarrowFit { WholeCells, SpreadColumns };

Viewport fitViewport(int windowW, int windowH, NarrowFit narrow = NarrowFit::WholeCells);

// The whole scale of 640 x 480 a new window opens at on a desktop whose
// usable area is `usableW` x `usableH`: the largest whose area is at most two
// thirds of it and that fits inside it; at least 1.
int openingScale(int usableW, int usableH);

}  // namespace vokar

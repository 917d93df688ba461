// Where the 640 x 350 picture goes in a window of any size: the shape of a
// 4:3 monitor (the 350 lines fill the height that 480 square pixels would),
// the largest whole multiple of 640 x 480 that fits, centred with black bars.
// Smaller windows get the largest 4:3 rectangle that fits.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/window/Frame.h"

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
  // For every column and row of the rectangle, the frame pixel it shows
  // (nearest neighbour, sampled at the pixel's centre).
  std::vector<std::uint16_t> srcX, srcY;

  bool operator==(const Viewport&) const = default;
};

Viewport fitViewport(int windowW, int windowH);

}  // namespace vokar

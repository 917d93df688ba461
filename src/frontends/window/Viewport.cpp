/*
 * Sizes the picture, centres it, then builds the column and row lookup tables from that final
 * size; a window without area yields empty tables.
 */
#include "frontends/window/Viewport.h"

namespace vokar {

Viewport fitViewport(int windowW, int windowH) {
  Viewport v;
  if (windowW <= 0 || windowH <= 0) return v;
  const int scale = std::min(windowW / kBaseWidth, windowH / kBaseHeight);
  if (scale >= 1) {
    v.w = kBaseWidth * scale;
    v.h = kBaseHeight * scale;
  } else if (std::int64_t{windowW} * kAspectHeight <= std::int64_t{windowH} * kAspectWidth) {
    v.w = windowW;
    v.h = windowW * kAspectHeight / kAspectWidth;
  } else {
    v.h = windowH;
    v.w = windowH * kAspectWidth / kAspectHeight;
  }
  if (v.w < 1) v.w = 1;
  // A 1 x 100 window gives 1 * 3 / 4 = 0 rows, raised to 1 here.
  if (v.h < 1) v.h = 1;
  v.x = (windowW - v.w) / 2;
  v.y = (windowH - v.h) / 2;
  v.srcX.resize(static_cast<std::size_t>(v.w));
  v.srcY.resize(static_cast<std::size_t>(v.h));
  // With v.w at 1280, columns 0 and 1 both give 0, and column 2 gives 3200 / 2560 = 1.
  for (int i = 0; i < v.w; ++i)
    v.srcX[i] = static_cast<std::uint16_t>((std::int64_t{2 * i + 1} * kFrameWidth) / (2 * v.w));
  for (int i = 0; i < v.h; ++i)
    v.srcY[i] = static_cast<std::uint16_t>((std::int64_t{2 * i + 1} * kFrameHeight) / (2 * v.h));
  return v;
}

}  // namespace vokar

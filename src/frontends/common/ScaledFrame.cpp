/*
 * Turns colour numbers into 32-bit pixels row by row, using the viewport's maps to pick the source
 * pixel and the lookup table for its colour. Repeated rows are copied.
 */
#include "frontends/common/ScaledFrame.h"

#include <cstring>

namespace vokar {

void scaleFrame(const Frame& frame, const Viewport& v, const PixelLut& lut, std::uint8_t* origin,
                std::ptrdiff_t pitch, int fromY, int toY) {
  // No frame row is -1, so the first row of each call is drawn in full, even when `fromY` falls
  // among repeats.
  int prevSrc = -1;
  const std::uint32_t* prevRow = nullptr;
  for (int y = fromY; y < toY; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(origin + static_cast<std::ptrdiff_t>(y) * pitch);
    const int sy = v.srcY[static_cast<std::size_t>(y)];
    // Rows that show the same frame row are copies of the first of them.
    if (sy == prevSrc) {
      std::memcpy(row, prevRow, static_cast<std::size_t>(v.w) * 4);
      continue;
    }
    const std::uint8_t* src = &frame.pixels[static_cast<std::size_t>(sy) * kFrameWidth];
    for (int x = 0; x < v.w; ++x) row[x] = lut[src[v.srcX[static_cast<std::size_t>(x)]]];
    prevSrc = sy;
    prevRow = row;
  }
}

}  // namespace vokar

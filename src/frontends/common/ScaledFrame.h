// The frame drawn at a viewport's size, through its nearest-neighbour maps:
// the one scaler of every frontend that shows the picture in pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frontends/common/Frame.h"
#include "frontends/common/Viewport.h"

namespace vokar {

// A 32-bit pixel for each of the frame's 16 colour numbers, in the
// destination's own format.
using PixelLut = std::array<std::uint32_t, 16>;

// Draws rows [fromY, toY) of the viewport's rectangle; `origin` is its top
// left pixel and `pitch` the bytes from one destination row to the next.
void scaleFrame(const Frame& frame, const Viewport& v, const PixelLut& lut, std::uint8_t* origin,
                std::ptrdiff_t pitch, int fromY, int toY);

}  // namespace vokar

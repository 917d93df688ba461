/*
 * Renders the screen into a spare frame, compares it with the last one rendered, character row by
 * character row, and scales just the band from the first to the last differing row into the RGBA
 * buffer. The two frames swap after each render, so neither is copied. The buffer keeps its pixels
 * between calls, which is why a partial redraw still leaves a whole picture.
 */
#include "frontends/web/WebPicture.h"

#include <algorithm>
#include <cstring>

#include "frontends/common/ScaledFrame.h"

namespace vokar {
namespace {

constexpr std::size_t kRowBytes = static_cast<std::size_t>(kFrameWidth) * kGlyphHeight;

bool rowDiffers(const Frame& a, const Frame& b, int row) {
  const std::size_t at = static_cast<std::size_t>(row) * kRowBytes;
  return std::memcmp(&a.pixels[at], &b.pixels[at], kRowBytes) != 0;
}

}  // namespace

WebPicture::WebPicture() : shown_(std::make_unique<Frame>()), next_(std::make_unique<Frame>()) {}

bool WebPicture::update(const ScreenModel& model, const GlyphTable& glyphs, int areaW, int areaH,
                        bool force) {
  const bool resized = areaW != areaW_ || areaH != areaH_;
  if (!force && !resized && shownOnce_ && model.generation == shownGeneration_ &&
      model.gameMode == shownGameMode_)
    return false;
  if (resized) {
    viewport_ = fitViewport(areaW, areaH);
    areaW_ = areaW;
    areaH_ = areaH;
    // A new size lays the bytes out differently, so no old row can be kept.
    rgba_.assign(static_cast<std::size_t>(viewport_.w) * viewport_.h * 4, 0);
  }
  renderFrame(model, glyphs, *next_);
  // Noted even if the frame proves identical, so the same generation is not rendered again.
  shownGeneration_ = model.generation;
  shownGameMode_ = model.gameMode;

  // Whole rows of cells map to whole bands of the picture; where the rows
  // are spread, or the colours changed, everything is redrawn.
  int from = 0, to = kRows;
  if (shownOnce_ && !resized && !force && viewport_.cellH > 0 && next_->colors == shown_->colors) {
    from = kRows;
    to = 0;
    for (int row = 0; row < kRows; ++row) {
      if (rowDiffers(*next_, *shown_, row)) {
        from = std::min(from, row);
        to = row + 1;
      }
    }
  }
  std::swap(shown_, next_);
  shownOnce_ = true;
  if (from >= to) {
    dirtyFrom_ = dirtyTo_ = 0;
    return false;
  }
  PixelLut lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    const Rgb c = shown_->colors[i];
    // RGBA bytes in memory, read as one little-endian word.
    lut[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
  }
  dirtyFrom_ = viewport_.cellH > 0 && to - from < kRows ? from * viewport_.cellH : 0;
  dirtyTo_ = viewport_.cellH > 0 && to - from < kRows ? to * viewport_.cellH : viewport_.h;
  scaleFrame(*shown_, viewport_, lut, rgba_.data(), std::ptrdiff_t{viewport_.w} * 4, dirtyFrom_,
             dirtyTo_);
  return true;
}

}  // namespace vokar

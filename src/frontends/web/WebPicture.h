// The page's picture: the frame of the text mode scaled, with the window's
// viewport arithmetic, to the device pixels of the space the page gives it,
// as RGBA bytes for a canvas that the browser then shows one to one. Only the
// character rows that changed since the last picture are redrawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/common/Frame.h"
#include "frontends/common/Glyphs.h"
#include "frontends/common/Viewport.h"
#include "platform/ScreenModel.h"

namespace vokar {

class WebPicture {
 public:
  WebPicture();

  // Brings the picture up to date with `model` in an area of `areaW` x
  // `areaH` device pixels; false when nothing changed since the last update
  // (unless `force`). Outside the game's mode the picture is black.
  bool update(const ScreenModel& model, const GlyphTable& glyphs, int areaW, int areaH,
              bool force = false);

  const Viewport& viewport() const { return viewport_; }
  // viewport().w x viewport().h pixels, four bytes each, row by row.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  // The rows of the picture the last update redrew: [dirtyFrom, dirtyTo).
  int dirtyFrom() const { return dirtyFrom_; }
  int dirtyTo() const { return dirtyTo_; }

 private:
  Viewport viewport_;
  int areaW_ = -1, areaH_ = -1;
  std::vector<std::uint8_t> rgba_;
  // The frame on show and the one being made; too big for the page's stack.
  std::unique_ptr<Frame> shown_, next_;
  bool shownOnce_ = false;
  std::uint32_t shownGeneration_ = 0;
  bool shownGameMode_ = false;
  int dirtyFrom_ = 0, dirtyTo_ = 0;
};

}  // namespace vokar

#include "frontends/web/WebFrame.h"

#include <memory>

namespace vokar {

void renderWebFrame(const ScreenModel& model, const GlyphTable& glyphs,
                    std::vector<std::uint8_t>& rgba) {
  // The frame is too big for the page's small stack.
  const auto frame = std::make_unique<Frame>();
  renderFrame(model, glyphs, *frame);
  rgba.resize(frame->pixels.size() * 4);
  for (std::size_t p = 0; p < frame->pixels.size(); ++p) {
    const Rgb c = frame->colors[frame->pixels[p]];
    rgba[p * 4] = c.r;
    rgba[p * 4 + 1] = c.g;
    rgba[p * 4 + 2] = c.b;
    rgba[p * 4 + 3] = 255;
  }
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
// Draws the simulator's screen dumps as the window shows them, for the
// software centres' screenshots:
//   vokar_screenshots DUMPS OUT_PREFIX
// Each "screen" dump followed by a "colors" dump becomes OUT_PREFIX-N.png
// (N from 1), 1280 x 950: every cell 16 x 38 pixels, the same in every
// cell, which is close to the 4:3 shape of the monitor.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/common/Cp437.h"
#include "frontends/common/Frame.h"
#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/tools/PngWriter.h"

namespace {

using namespace vokar;

// The two sizes are whole multiples of the cell, so no cell comes out a pixel wider or taller than
// its neighbour: 80 x 16 = 1280 and 25 x 38 = 950.
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 38;
constexpr int kShotWidth = kCols * kCellWidth;
constexpr int kShotHeight = kRows * kCellHeight;

// Takes lower-case digits alone; an upper-case one gives -1 like any other character, and modelOf
// then refuses the dump.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Replaces `rows` with the next kRows lines. At an early end of the input it returns false and
// leaves the rows read so far in place.
bool readRows(std::istream& in, std::vector<std::string>& rows) {
  rows.clear();
  std::string line;
  for (int r = 0; r < kRows && std::getline(in, line); ++r) rows.push_back(line);
  return static_cast<int>(rows.size()) == kRows;
}

// The screen's text and a colours dump's numbers into one model.
bool modelOf(const std::vector<std::string>& text, const std::vector<std::string>& colors,
             const std::string& paletteLine, ScreenModel& m, std::string& error) {
  m.gameMode = true;
  for (int r = 0; r < kRows; ++r) {
    int c = 0;
    // `c` counts code points, not bytes, because one character of the dump may take several bytes
    // in UTF-8. Characters past column 80 are dropped, and a shorter row leaves its remaining
    // cells with the code they had.
    forEachCodePoint(text[static_cast<std::size_t>(r)], [&](char32_t cp) {
      if (c < kCols)
        m.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c++)].code =
            cp == U' ' ? ' ' : unicodeToCp437(cp);
    });
    // A colours row has one hex digit for each cell, so its length in bytes is its width. The
    // check also keeps the indexing below within the string.
    if (colors[static_cast<std::size_t>(r)].size() != kCols) {
      error = "a colours row is not 80 long";
      return false;
    }
    for (c = 0; c < kCols; ++c) {
      const int fg = hexDigit(colors[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      if (fg < 0) {
        error = "a colour that is no hex digit";
        return false;
      }
      m.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].fg =
          static_cast<std::uint8_t>(fg);
    }
  }
  // The line's first word is a label and is skipped unread. One number from 0 to 63 must follow
  // for each palette entry; whatever comes after them is ignored.
  std::istringstream p(paletteLine);
  std::string word;
  p >> word;
  for (auto& entry : m.palette) {
    int v = -1;
    if (!(p >> v) || v < 0 || v > 63) {
      error = "a bad palette line";
      return false;
    }
    entry = static_cast<std::uint8_t>(v);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DUMPS OUT_PREFIX\n", argv[0]);
    return 2;
  }
  GlyphAtlas atlas;
  std::string error;
  if (!atlas.load(kEgaFontPath, error)) {
    std::fprintf(stderr, "vokar_screenshots: %s\n", error.c_str());
    return 1;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "vokar_screenshots: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> text;
  std::vector<std::string> colors;
  std::string line;
  int shots = 0;
  // Lines that start no dump are passed over. A non-empty `text` means that a screen is waiting
  // for its colours; a second screen before them replaces the first.
  while (std::getline(in, line)) {
    if (line.starts_with("screen ")) {
      // A screen cut short ends the reading, and the pictures already written stand. If there are
      // none, the check after the loop reports it.
      if (!readRows(in, text)) break;
    } else if (line.starts_with("colors ") && !text.empty()) {
      std::string palette;
      // A fresh model for each picture, so that cells a short row leaves unset take nothing from
      // the dump before.
      ScreenModel model;
      if (!readRows(in, colors) || !std::getline(in, palette) ||
          !modelOf(text, colors, palette, model, error)) {
        // modelOf names its reason in `error`, while the failed reads set none; an empty text
        // therefore means that the input ran out.
        std::fprintf(stderr, "vokar_screenshots: %s: %s\n", argv[1],
                     error.empty() ? "a dump ends early" : error.c_str());
        return 1;
      }
      Frame frame;
      renderFrame(model, atlas.glyphs(), frame);
      std::vector<Rgb> px;
      for (int y = 0; y < kShotHeight; ++y) {
        // Within a cell, the glyph's rows to the nearest; every cell alike.
        const int fy =
            (y / kCellHeight) * kGlyphHeight + (y % kCellHeight) * kGlyphHeight / kCellHeight;
        // Each output pixel is a copy of one frame pixel, with no blending, so the enlargement
        // adds no colours to the palette writeIndexedPng has to build. The pixels go in row by row
        // from the top, as it expects them.
        for (int x = 0; x < kShotWidth; ++x)
          px.push_back(frame.rgbAt(x * kFrameWidth / kShotWidth, fy));
      }
      const std::string out = std::string(argv[2]) + "-" + std::to_string(++shots) + ".png";
      if (!writeIndexedPng(out, kShotWidth, kShotHeight, px, error)) {
        std::fprintf(stderr, "vokar_screenshots: %s\n", error.c_str());
        return 1;
      }
      // The screen is used up: a further "colors" dump without a new "screen" is passed over
      // instead of drawing the old text again.
      text.clear();
    }
  }
  if (shots == 0) {
    std::fprintf(stderr, "vokar_screenshots: %s holds no screen and colors dump\n", argv[1]);
    return 1;
  }
  return 0;
}

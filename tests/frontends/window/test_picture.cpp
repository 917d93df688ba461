// The glyph atlas, the frame drawn from the screen model, and the viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "frontends/common/Frame.h"
#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/Viewport.h"

namespace vokar::test {
namespace {

const GlyphAtlas* egaAtlas() {
  static GlyphAtlas atlas;
  static const bool loaded = [] {
    std::string error;
    return atlas.load(kEgaFontPath, error);
  }();
  return loaded ? &atlas : nullptr;
}

#define REQUIRE_FONT()                                                  \
  const GlyphAtlas* atlasPtr = egaAtlas();                              \
  if (!atlasPtr) GTEST_SKIP() << kEgaFontPath << " missing (fonts-pc)"; \
  const GlyphAtlas& atlas = *atlasPtr

TEST(GlyphAtlas, BlocksFillTheirExactPartOfTheCell) {
  REQUIRE_FONT();
  for (int y = 0; y < kGlyphHeight; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(atlas.glyph(219)[y], 0xFF);                  // full block
    EXPECT_EQ(atlas.glyph(220)[y], y >= 7 ? 0xFF : 0x00);  // lower half
    EXPECT_EQ(atlas.glyph(223)[y], y < 7 ? 0xFF : 0x00);   // upper half
    EXPECT_EQ(atlas.glyph(221)[y], 0xF0);                  // left half
    EXPECT_EQ(atlas.glyph(222)[y], 0x0F);                  // right half
    EXPECT_EQ(atlas.glyph(' ')[y], 0);
    EXPECT_EQ(atlas.glyph(0)[y], 0);
    EXPECT_EQ(atlas.glyph(255)[y], 0);
  }
}

TEST(GlyphAtlas, EveryVisibleCodeHasItsOwnGlyphOnTheBaseline) {
  REQUIRE_FONT();
  std::set<GlyphAtlas::Glyph> seen;
  for (int code = 1; code < 255; ++code) {
    if (code == ' ') continue;
    const auto& g = atlas.glyph(static_cast<std::uint8_t>(code));
    EXPECT_NE(g, GlyphAtlas::Glyph{}) << "blank glyph for " << code;
    EXPECT_TRUE(seen.insert(g).second) << "glyph of " << code << " repeats an earlier one";
  }
  // Capitals stand on the same baseline and leave the two lowest rows for
  // descenders; the underscore lies below the baseline.
  for (char c : {'A', 'H', 'X', '4'}) {
    const auto& g = atlas.glyph(static_cast<std::uint8_t>(c));
    EXPECT_NE(g[10], 0) << c;
    EXPECT_EQ(g[11], 0) << c;
    EXPECT_EQ(g[0], 0) << c;
  }
  EXPECT_NE(atlas.glyph('g')[11] | atlas.glyph('g')[12], 0);
  EXPECT_NE(atlas.glyph('_')[12] | atlas.glyph('_')[13], 0);
}

TEST(GlyphAtlas, AMissingFontNamesItsPackage) {
  GlyphAtlas a;
  std::string error;
  EXPECT_FALSE(a.load("/nonexistent/Px_IBM_EGA8.ttf", error));
  EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

ScreenModel gameScreen() {
  ScreenModel m;
  m.gameMode = true;
  for (auto& row : m.cells)
    for (auto& c : row) c = Cell{' ', 7};
  return m;
}

// The colour numbers of one cell, row by row, as the frame holds them.
std::vector<int> cellPixels(const Frame& f, int row, int col) {
  std::vector<int> px;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      px.push_back(f.at((col - 1) * kGlyphWidth + x, (row - 1) * kGlyphHeight + y));
  return px;
}

std::vector<int> glyphPixels(const GlyphAtlas& a, std::uint8_t code, int fg) {
  std::vector<int> px;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) px.push_back(a.pixel(code, x, y) ? fg : 0);
  return px;
}

TEST(Frame, CellsShowTheirGlyphInTheirColorOnPaletteEntryZero) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  m.cells[0][0] = Cell{'V', 12};
  m.cells[24][79] = Cell{'7', 14};
  m.cells[12][40] = Cell{219, 9};
  auto f = std::make_unique<Frame>();
  renderFrame(m, atlas.glyphs(), *f);
  EXPECT_EQ(cellPixels(*f, 1, 1), glyphPixels(atlas, 'V', 12));
  EXPECT_EQ(cellPixels(*f, 25, 80), glyphPixels(atlas, '7', 14));
  EXPECT_EQ(cellPixels(*f, 13, 41), glyphPixels(atlas, 219, 9));
  EXPECT_EQ(cellPixels(*f, 2, 1), glyphPixels(atlas, ' ', 7));
  EXPECT_EQ(f->colors[12], (Rgb{0xFF, 0x55, 0x55}));
  EXPECT_EQ(f->colors[6], (Rgb{0xAA, 0x55, 0x00}));  // brown, palette value 20
  EXPECT_EQ(f->colors[0], (Rgb{0, 0, 0}));
}

TEST(Frame, ABackgroundChangeRecolorsEveryCellBehindItsText) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  m.cells[3][5] = Cell{'A', 12};
  auto before = std::make_unique<Frame>();
  auto after = std::make_unique<Frame>();
  renderFrame(m, atlas.glyphs(), *before);
  m.palette[0] = 1;
  renderFrame(m, atlas.glyphs(), *after);
  EXPECT_EQ(after->pixels, before->pixels);  // the same colour numbers ...
  EXPECT_EQ(after->rgbAt(0, 0), (Rgb{0, 0, 0xAA}));
  // ... and the gaps inside the glyph turn blue with the rest.
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      EXPECT_EQ(after->rgbAt(5 * 8 + x, 3 * 14 + y),
                (atlas.pixel('A', x, y) ? Rgb{0xFF, 0x55, 0x55} : Rgb{0, 0, 0xAA}));
}

TEST(Frame, InputCursorExclusiveOrsItsColorIntoTheCell) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  m.cells[9][2] = Cell{'5', 14};
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "insert mode" : "overwrite mode");
    m.input = InputCursor{true, 10, 3, lower, 14};
    auto f = std::make_unique<Frame>();
    renderFrame(m, atlas.glyphs(), *f);
    std::vector<int> want = glyphPixels(atlas, '5', 14);
    for (int y = lower ? 7 : 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x) want[y * 8 + x] ^= 14;
    EXPECT_EQ(cellPixels(*f, 10, 3), want);
    EXPECT_EQ(cellPixels(*f, 10, 4), glyphPixels(atlas, ' ', 7));
  }
  // In another colour the glyph's own pixels show the mix of both.
  m.input = InputCursor{true, 10, 3, false, 7};
  auto f = std::make_unique<Frame>();
  renderFrame(m, atlas.glyphs(), *f);
  const std::vector<int> px = cellPixels(*f, 10, 3);
  EXPECT_NE(std::find(px.begin(), px.end(), 14 ^ 7), px.end());
  EXPECT_NE(std::find(px.begin(), px.end(), 7), px.end());
}

TEST(Frame, StartUpScreenIsBlack) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  m.cells[0][0] = Cell{219, 15};
  m.palette[0] = 1;
  m.gameMode = false;
  auto f = std::make_unique<Frame>();
  renderFrame(m, atlas.glyphs(), *f);
  for (int y = 0; y < kFrameHeight; y += 7)
    for (int x = 0; x < kFrameWidth; x += 3) ASSERT_EQ(f->rgbAt(x, y), (Rgb{0, 0, 0}));
}

struct Fit {
  int winW, winH;
  int x, y, w, h;
};

TEST(Viewport, FourToThreeFillingTheLimitingSideCentred) {
  const Fit fits[] = {
      {640, 480, 0, 2, 640, 475},        // the smallest window: cells of 8 x 19
      {1280, 800, 120, 0, 1040, 800},    // a laptop: the height filled
      {1366, 768, 163, 9, 1040, 750},    // cells of 13 x 30
      {1920, 1080, 240, 2, 1440, 1075},  // full HD: cells of 18 x 43
      {3200, 2400, 0, 0, 3200, 2400},    // cells of 40 x 96, exactly 4:3
      {800, 1000, 0, 200, 800, 600},     // narrow, whole cells of 10 x 24
      {700, 1000, 0, 237, 700, 525},     // narrow: columns spread, rows whole
      {40, 30, 0, 0, 40, 30},            // too small for a pixel a cell
  };
  for (const Fit& f : fits) {
    SCOPED_TRACE(std::to_string(f.winW) + "x" + std::to_string(f.winH));
    const Viewport v = fitViewport(f.winW, f.winH);
    EXPECT_EQ(v.x, f.x);
    EXPECT_EQ(v.y, f.y);
    EXPECT_EQ(v.w, f.w);
    EXPECT_EQ(v.h, f.h);
    EXPECT_EQ(v.srcX.size(), static_cast<std::size_t>(v.w));
    EXPECT_EQ(v.srcY.size(), static_cast<std::size_t>(v.h));
  }
  EXPECT_EQ(fitViewport(0, 480).w, 0);
}

// At every size from 640 x 480 up: at least 95 % of the limiting side, 4:3
// within 5 %, centred, and every character row mapped alike (and every column
// where the cells are whole, which they are whenever the height limits).
TEST(Viewport, EveryRowAndColumnAlikeAtAnySize) {
  for (int w = 640; w <= 2600; w += 37) {
    for (int h = 480; h <= 1700; h += 29) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      const Viewport v = fitViewport(w, h);
      const bool heightLimits = w * 3 >= h * 4;
      if (heightLimits) {
        ASSERT_GE(v.h * 100, h * 95);
        ASSERT_GT(v.cellW, 0);
      } else {
        ASSERT_GE(v.w * 100, w * 95);
      }
      ASSERT_LE(v.w, w);
      ASSERT_LE(v.h, h);
      ASSERT_EQ(v.x, (w - v.w) / 2);
      ASSERT_EQ(v.y, (h - v.h) / 2);
      ASSERT_LE(std::abs(3 * v.w - 4 * v.h) * 100, 4 * v.h * 5);
      ASSERT_GT(v.cellH, 0);
      ASSERT_EQ(v.h, v.cellH * kRows);
      for (int r = 0; r < kRows; ++r)
        for (int j = 0; j < v.cellH; ++j)
          ASSERT_EQ(v.srcY[r * v.cellH + j], r * kGlyphHeight + v.srcY[j]);
      if (v.cellW > 0) {
        ASSERT_EQ(v.w, v.cellW * kCols);
        for (int c = 0; c < kCols; ++c)
          for (int i = 0; i < v.cellW; ++i)
            ASSERT_EQ(v.srcX[c * v.cellW + i], c * kGlyphWidth + v.srcX[i]);
      }
    }
  }
}

TEST(Viewport, OpensAtTheLargestWholeScaleInTwoThirdsOfTheDesktop) {
  const struct {
    int usableW, usableH, scale;
  } cases[] = {
      {1024, 768, 1},   // 2 x would not fit
      {1920, 1050, 2},  // 1280 x 960 is 58 % of it
      {1366, 738, 1},   // 1280 x 960 is taller than the desktop
      {2560, 1400, 2},  // 3 x is taller
      {3840, 2110, 4},  // 2560 x 1920: 61 %
      {7680, 4320, 8},  // 5120 x 3840: 59 %; 9 x fits but would cover 75 %
      {2000, 1900, 2},  // 3 x fits inside but would cover 73 %
      {640, 480, 1},    // never below 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
    EXPECT_EQ(openingScale(c.usableW, c.usableH), c.scale);
  }
}

TEST(Viewport, NearestNeighbourMapsEveryFramePixel) {
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    const Viewport v = fitViewport(640 * scale, 480 * scale);
    // Columns: exactly `scale` window pixels per frame pixel.
    for (int x = 0; x < v.w; ++x) ASSERT_EQ(v.srcX[x], x / scale);
    // Rows: the 14 lines of a cell over its height, in order, none left
    // out, each shown ceil or floor of cellH / 14 times.
    std::vector<int> count(kFrameHeight, 0);
    int last = 0;
    for (int y = 0; y < v.h; ++y) {
      ASSERT_GE(v.srcY[y], last);
      last = v.srcY[y];
      ++count[v.srcY[y]];
    }
    const int lo = v.cellH / kGlyphHeight;
    for (int c : count) {
      EXPECT_GE(c, lo);
      EXPECT_LE(c, lo + 1);
    }
  }
}

}  // namespace
}  // namespace vokar::test

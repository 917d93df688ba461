// SPDX-License-Identifier: MIT
// Where the picture goes in a window of any size, and the scale a new window
// opens at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/common/Frame.h"
#include "frontends/common/Viewport.h"

namespace vokar::test {
namespace {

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
      {700, 1000, 30, 262, 640, 475},    // narrow: whole cells of 8 x 19, bars on the sides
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

// Asked to, a narrow window's columns spread over its whole width, as long
// as whole cells would lose more than 5 % of it; the rows stay whole.
TEST(Viewport, SpreadColumnsFillANarrowWidth) {
  const Fit fits[] = {
      {700, 1000, 0, 237, 700, 525},  // 8 x 80 would lose 8.6 %
      {390, 844, 0, 284, 390, 275},   // a phone held upright: rows of 11
      {800, 1000, 0, 200, 800, 600},  // whole cells of 10 lose nothing: kept
      {1000, 700, 20, 0, 960, 700},   // the height limits: whole cells
  };
  for (const Fit& f : fits) {
    SCOPED_TRACE(std::to_string(f.winW) + "x" + std::to_string(f.winH));
    const Viewport v = fitViewport(f.winW, f.winH, NarrowFit::SpreadColumns);
    EXPECT_EQ(v.x, f.x);
    EXPECT_EQ(v.y, f.y);
    EXPECT_EQ(v.w, f.w);
    EXPECT_EQ(v.h, f.h);
    EXPECT_GT(v.cellH, 0);
    EXPECT_EQ(v.srcX.size(), static_cast<std::size_t>(v.w));
  }
}

// At every size from 640 x 480 up: whole cells, mapped alike in every row and
// column, 4:3 within 5 %, centred, at least 95 % of a limiting height and
// less than one cell short of a limiting width.
TEST(Viewport, EveryRowAndColumnAlikeAtAnySize) {
  for (int w = 640; w <= 2600; w += 37) {
    for (int h = 480; h <= 1700; h += 29) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      const Viewport v = fitViewport(w, h);
      const bool heightLimits = w * 3 >= h * 4;
      if (heightLimits) {
        ASSERT_GE(v.h * 100, h * 95);
      } else {
        ASSERT_GT(v.w, w - kCols);
      }
      ASSERT_GT(v.cellW, 0);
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
      ASSERT_EQ(v.w, v.cellW * kCols);
      for (int c = 0; c < kCols; ++c)
        for (int i = 0; i < v.cellW; ++i)
          ASSERT_EQ(v.srcX[c * v.cellW + i], c * kGlyphWidth + v.srcX[i]);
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

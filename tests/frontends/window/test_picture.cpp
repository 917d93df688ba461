// SPDX-License-Identifier: MIT
// The glyph atlas and the frame drawn from the screen model.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "frontends/common/Frame.h"
#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/Icon.h"

namespace vokar::test {
namespace {

// Loaded once, on the first call, and shared by the tests. A failed load is remembered too, so
// later calls return null without trying again.
const GlyphAtlas* egaAtlas() {
  static GlyphAtlas atlas;
  static const bool loaded = [] {
    std::string error;
    return atlas.load(kEgaFontPath, error);
  }();
  return loaded ? &atlas : nullptr;
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. It declares atlas in the caller's scope, and the caller's semicolon ends the last
// declaration.
#define REQUIRE_FONT()                                                  \
  const GlyphAtlas* atlasPtr = egaAtlas();                              \
  if (!atlasPtr) GTEST_SKIP() << kEgaFontPath << " missing (fonts-pc)"; \
  const GlyphAtlas& atlas = *atlasPtr

// Every size of the icon is the glyphs scaled by a whole number: three
// colours and no blend, every glyph pixel a full square of ink, the number
// inside the icon and filling two fifths of its width at least.
TEST(Icon, EverySizeIsSharp) {
  REQUIRE_FONT();
  const Rgb back = rgbOf64(1), ink = rgbOf64(60), rule = rgbOf64(62);
  // Set pixels of the text at scale 1; at scale 2 each must become 4 inked pixels.
  int glyphInk = 0;
  for (char c : std::string(kIconText))
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        glyphInk += atlas.pixel(static_cast<std::uint8_t>(c), x, y);
  for (int size : kIconSizes) {
    const std::vector<Rgb> px = drawIcon(atlas, size);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(size * size));
    const int s = iconLayout(atlas, size).textScale;
    // The first ink pixel replaces both bounds. With no ink, right - left + 1 comes to -size and
    // the width check fails.
    int inked = 0, ruled = 0, left = size, right = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgb c = px[static_cast<std::size_t>(y * size + x)];
        ASSERT_TRUE(c == back || c == ink || c == rule) << size << " at " << x << "," << y;
        if (c == rule) ++ruled;
        if (c != ink) continue;
        ++inked;
        left = std::min(left, x);
        right = std::max(right, x);
        // The square of this glyph pixel, aligned to the number's grid.
        const IconLayout l = iconLayout(atlas, size);
        // Steps back to the top left corner of the scaled pixel. With textLeft 3, s 2 and x 6, (6
        // - 3) % 2 is 1, so x0 is 5 and the square covers columns 5 and 6.
        const int x0 = x - (x - l.textLeft) % s, y0 = y - (y - l.textTop) % s;
        for (int dy = 0; dy < s; ++dy)
          for (int dx = 0; dx < s; ++dx)
            ASSERT_TRUE(px[static_cast<std::size_t>((y0 + dy) * size + x0 + dx)] == ink)
                << size << ": a blurred edge at " << x << "," << y;
      }
    }
    // The square test above would pass with whole squares missing, so the total is compared as
    // well.
    EXPECT_EQ(inked, glyphInk * s * s) << size;
    EXPECT_GE(right - left + 1, size * 2 / 5) << size;
    EXPECT_EQ(ruled > 0, iconLayout(atlas, size).withRule) << size;
    EXPECT_EQ(iconLayout(atlas, size).withRule, size >= 24) << size;
  }
}

// The leftmost pixel is the top bit of a row, so 0xF0 is the left half. The 14 rows split at row
// 7, and the upper and lower blocks together fill the cell.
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

// Codes 0, 32 and 255 are blank by the test above and left out. Reading a screenshot back into
// text relies on the others being distinct, as it looks up the code by its glyph.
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
    // Ink in row 10 and none in row 11 puts the baseline between them.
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

// Game mode is set because a frame outside it is black whatever the cells hold.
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
  // Row and column count from 1 here but from 0 in the model, so cells[12][40] is read as 13, 41.
  // Row 2, column 1 starts at pixel 0, 14.
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      px.push_back(f.at((col - 1) * kGlyphWidth + x, (row - 1) * kGlyphHeight + y));
  return px;
}

// The expected pixels, in the same order as cellPixels so that the two vectors compare directly. A
// clear pixel is colour number 0, the background.
std::vector<int> glyphPixels(const GlyphAtlas& a, std::uint8_t code, int fg) {
  std::vector<int> px;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) px.push_back(a.pixel(code, x, y) ? fg : 0);
  return px;
}

TEST(Frame, CellsShowTheirGlyphInTheirColorOnPaletteEntryZero) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  // The first and the last cell of the screen are both used, so a wrong offset or a swapped row
  // and column shows up.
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
  // Only the palette changes. Pixels hold colour numbers and rgbAt turns them into colours, so the
  // two frames differ in their colours alone.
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
    // The insert cursor covers rows 7 to 13, the other one the whole cell. With cursor and glyph
    // both in colour 14 the cell is inverted: glyph pixels become 14 ^ 14 = 0 and gaps 0 ^ 14 =
    // 14.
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
  // Glyph pixels become 14 ^ 7 = 9, and the gaps 0 ^ 7 = 7.
  EXPECT_NE(std::find(px.begin(), px.end(), 14 ^ 7), px.end());
  EXPECT_NE(std::find(px.begin(), px.end(), 7), px.end());
}

TEST(Frame, StartUpScreenIsBlack) {
  REQUIRE_FONT();
  ScreenModel m = gameScreen();
  // A white block on a blue background would show if the cells or the palette were used.
  m.cells[0][0] = Cell{219, 15};
  m.palette[0] = 1;
  m.gameMode = false;
  auto f = std::make_unique<Frame>();
  renderFrame(m, atlas.glyphs(), *f);
  // A sample is enough: steps of 3 reach each of the 8 columns of a cell in turn, and steps of 7
  // hit both halves of each row of cells.
  for (int y = 0; y < kFrameHeight; y += 7)
    for (int x = 0; x < kFrameWidth; x += 3) ASSERT_EQ(f->rgbAt(x, y), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace vokar::test

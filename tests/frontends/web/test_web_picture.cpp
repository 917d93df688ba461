// The page's picture: the frame at the device size the page offers, each cell
// the same block of pixels wherever it stands, RGBA in the canvas's byte
// order, only changed rows redrawn, and a new size drawn whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/web/WebPicture.h"

namespace vokar::test {
namespace {

GlyphTable fixtureGlyphs() {
  GlyphTable t{};
  // 'A': the left column and the top row lit; 'B': one dot in the middle.
  for (int y = 0; y < kGlyphHeight; ++y) t['A'][y] = 0x80;
  t['A'][0] = 0xFF;
  t['B'][7] = 0x10;
  return t;
}

class WebPictureTest : public ::testing::Test {
 protected:
  WebPictureTest() {
    model.gameMode = true;
    model.palette[0] = 1;  // blue background
  }
  Rgb pixel(int x, int y) const {
    const auto& v = picture.viewport();
    const std::size_t i = (static_cast<std::size_t>(y) * v.w + x) * 4;
    EXPECT_EQ(picture.rgba()[i + 3], 255);
    return Rgb{picture.rgba()[i], picture.rgba()[i + 1], picture.rgba()[i + 2]};
  }
  // The pixels of the cell at 0-based `row`, `col`.
  std::vector<Rgb> cell(int row, int col) const {
    const auto& v = picture.viewport();
    std::vector<Rgb> px;
    for (int y = 0; y < v.cellH; ++y)
      for (int x = 0; x < v.cellW; ++x) px.push_back(pixel(col * v.cellW + x, row * v.cellH + y));
    return px;
  }
  void change(int row, int col, Cell c) {
    model.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c;
    ++model.generation;
  }
  ScreenModel model;
  GlyphTable glyphs = fixtureGlyphs();
  WebPicture picture;
};

// Device sizes from a phone held sideways to a 4K monitor at pixel ratio 2.
class WebPictureSizes : public WebPictureTest, public ::testing::WithParamInterface<int> {};

TEST_P(WebPictureSizes, EveryCellTheSameBlockInTheCanvasOrder) {
  const int areaW = GetParam(), areaH = areaW * 9 / 16;
  model.cells[0][0] = Cell{'A', 14};
  model.cells[24][79] = Cell{'A', 14};
  model.cells[12][33] = Cell{'A', 14};
  ASSERT_TRUE(picture.update(model, glyphs, areaW, areaH));
  const auto& v = picture.viewport();
  ASSERT_GT(v.cellW, 0);
  ASSERT_GT(v.cellH, 0);
  EXPECT_EQ(picture.rgba().size(), static_cast<std::size_t>(v.w) * v.h * 4);
  EXPECT_LE(v.w, areaW);
  EXPECT_LE(v.h, areaH);
  const std::vector<Rgb> first = cell(0, 0);
  EXPECT_EQ(cell(24, 79), first);
  EXPECT_EQ(cell(12, 33), first);
  // The glyph's top row and left column, in yellow on blue, byte for byte.
  const Rgb yellow{0xFF, 0xFF, 0x55}, blue{0, 0, 0xAA};
  for (int x = 0; x < v.cellW; ++x) EXPECT_EQ(first[static_cast<std::size_t>(x)], yellow) << x;
  EXPECT_EQ(pixel(0, v.cellH - 1), yellow);
  EXPECT_EQ(pixel(v.cellW - 1, v.cellH - 1), blue);
  EXPECT_EQ(cell(0, 1), std::vector<Rgb>(first.size(), blue));
}

INSTANTIATE_TEST_SUITE_P(Areas, WebPictureSizes, ::testing::Values(640, 1170, 1280, 2560, 3840),
                         [](const auto& info) {
                           return std::to_string(info.param) + "PixelsWide";
                         });

TEST_F(WebPictureTest, NothingNewNothingDrawnButWhenForced) {
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  EXPECT_FALSE(picture.update(model, glyphs, 1280, 720));
  EXPECT_TRUE(picture.update(model, glyphs, 1280, 720, true));
  EXPECT_EQ(picture.dirtyFrom(), 0);
  EXPECT_EQ(picture.dirtyTo(), picture.viewport().h);
}

TEST_F(WebPictureTest, OnlyTheChangedRowsAreRedrawn) {
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  const int cellH = picture.viewport().cellH;
  change(7, 3, Cell{'B', 15});
  change(9, 70, Cell{'B', 15});
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  EXPECT_EQ(picture.dirtyFrom(), 7 * cellH);
  EXPECT_EQ(picture.dirtyTo(), 10 * cellH);
  // A change that draws nothing new (a blank for a blank) redraws nothing.
  change(20, 20, Cell{' ', 3});
  EXPECT_FALSE(picture.update(model, glyphs, 1280, 720));
  // New colours touch every row.
  model.palette[15] = 4;
  ++model.generation;
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  EXPECT_EQ(picture.dirtyFrom(), 0);
  EXPECT_EQ(picture.dirtyTo(), picture.viewport().h);
}

TEST_F(WebPictureTest, ANewSizeIsDrawnWhole) {
  change(2, 5, Cell{'A', 14});
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  const Viewport before = picture.viewport();
  ASSERT_TRUE(picture.update(model, glyphs, 1920, 1080));
  const Viewport& v = picture.viewport();
  EXPECT_GT(v.cellW, before.cellW);
  EXPECT_EQ(picture.dirtyFrom(), 0);
  EXPECT_EQ(picture.dirtyTo(), v.h);
  EXPECT_EQ(pixel(5 * v.cellW, 2 * v.cellH + v.cellH - 1), (Rgb{0xFF, 0xFF, 0x55}));
}

TEST_F(WebPictureTest, OutsideTheGameModeAllBlack) {
  change(2, 5, Cell{'A', 14});
  model.gameMode = false;
  ASSERT_TRUE(picture.update(model, glyphs, 1280, 720));
  const auto& rgba = picture.rgba();
  ASSERT_FALSE(rgba.empty());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i] | rgba[i + 1] | rgba[i + 2], 0) << i;
    ASSERT_EQ(rgba[i + 3], 255);
  }
}

}  // namespace
}  // namespace vokar::test

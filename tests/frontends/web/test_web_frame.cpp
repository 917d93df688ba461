// The page's frame: glyph pixels in the cell's colour on palette entry 0, the
// palette's RGB values, the input cursor inverting colour numbers (whole cell,
// or its lower half in insert mode), and black outside the game's mode.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/web/WebFrame.h"

namespace vokar::test {
namespace {

// The table starts zeroed, so every glyph but 'A' is blank. Bit 0x80 is the leftmost pixel of a
// row.
GlyphTable fixtureGlyphs() {
  GlyphTable t{};
  // 'A': the left column and the top row lit.
  for (int y = 0; y < kGlyphHeight; ++y) t['A'][y] = 0x80;
  t['A'][0] = 0xFF;
  return t;
}

// Four bytes a pixel, row by row from the top left. Every pixel read is also checked to be opaque.
Rgb pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kFrameWidth + x) * 4;
  EXPECT_EQ(rgba[i + 3], 255);
  return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

class WebFrameTest : public ::testing::Test {
 protected:
  WebFrameTest() {
    model.gameMode = true;
    model.palette[0] = 1;  // blue background
    // Indices are 0-based, so this cell's top left pixel is at x = 5 * 8 = 40 and y = 2 * 14 = 28.
    model.cells[2][5] = Cell{'A', 14};
  }
  std::vector<std::uint8_t> render() {
    std::vector<std::uint8_t> rgba;
    renderWebFrame(model, glyphs, rgba);
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and so cannot be used
    // in a function that returns one.
    EXPECT_EQ(rgba.size(), static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
    return rgba;
  }
  ScreenModel model;
  GlyphTable glyphs = fixtureGlyphs();
};

TEST_F(WebFrameTest, GlyphInItsColorOnTheBackground) {
  const auto rgba = render();
  const int x0 = 5 * 8, y0 = 2 * 14;
  const Rgb yellow = rgbOf64(kDefaultPalette[14]);
  const Rgb blue = rgbOf64(1);
  // The literal RGB values pin down rgbOf64() itself; otherwise the pixel checks would only
  // compare it with its own results.
  EXPECT_EQ(yellow, (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(blue, (Rgb{0, 0, 0xAA}));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(rgba, x0 + x, y0), yellow) << x;
  for (int y = 1; y < 14; ++y) {
    EXPECT_EQ(pixel(rgba, x0, y0 + y), yellow) << y;
    EXPECT_EQ(pixel(rgba, x0 + 1, y0 + y), blue) << y;
  }
  EXPECT_EQ(pixel(rgba, 0, 0), blue);
  EXPECT_EQ(pixel(rgba, kFrameWidth - 1, kFrameHeight - 1), blue);
}

// The cell keeps colour number 14 and only the palette entry behind it changes. Pixel (40, 28) is
// lit and (41, 29) is the cell's background.
TEST_F(WebFrameTest, PaletteChangesRecolorEveryCell) {
  model.palette[14] = 4;  // red
  model.palette[0] = 0;
  const auto rgba = render();
  EXPECT_EQ(pixel(rgba, 40, 28), (Rgb{0xAA, 0, 0}));
  EXPECT_EQ(pixel(rgba, 41, 29), (Rgb{0, 0, 0}));
}

struct CursorCase {
  bool lowerHalf;
  int firstRow;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
  *os << (c.lowerHalf ? "lower half" : "whole cell");
}

class WebFrameCursor : public WebFrameTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(WebFrameCursor, InvertsColorNumbers) {
  // The cursor's row and column are 1-based: 3 and 6 name the cell at [2][5]. The last value, 15,
  // is the mask the colour numbers are xored with.
  model.input = InputCursor{true, 3, 6, GetParam().lowerHalf, 15};
  const auto rgba = render();
  const int x0 = 5 * 8, y0 = 2 * 14;
  // Colour 14 xor 15 is 1, the background's number 0 xor 15 is 15.
  const Rgb lit = rgbOf64(kDefaultPalette[1]);
  const Rgb unlit = rgbOf64(kDefaultPalette[15]);
  const Rgb yellow = rgbOf64(kDefaultPalette[14]);
  const Rgb blue = rgbOf64(1);
  for (int y = 0; y < 14; ++y) {
    const bool inverted = y >= GetParam().firstRow;
    // The left column is lit in every row, while x0 + 3 is lit only in the top one, so the two
    // checks cover glyph and background pixels.
    EXPECT_EQ(pixel(rgba, x0, y0 + y), inverted ? lit : yellow) << y;
    EXPECT_EQ(pixel(rgba, x0 + 3, y0 + y),
              y == 0 ? (inverted ? lit : yellow) : (inverted ? unlit : blue))
        << y;
  }
}

// A cell is 14 rows high, so its lower half starts at row 7.
INSTANTIATE_TEST_SUITE_P(Modes, WebFrameCursor,
                         ::testing::Values(CursorCase{false, 0}, CursorCase{true, 7}),
                         [](const auto& info) {
                           return std::string(info.param.lowerHalf ? "Insert" : "Overwrite");
                         });

// The fixture's 'A' and blue background are still in the model, so the black must come from the
// mode alone.
TEST_F(WebFrameTest, OutsideTheGameModeAllBlack) {
  model.gameMode = false;
  const auto rgba = render();
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i] | rgba[i + 1] | rgba[i + 2], 0) << i;
    ASSERT_EQ(rgba[i + 3], 255);
  }
}

}  // namespace
}  // namespace vokar::test

// The screen-reader view's text: rows as UTF-8 without their trailing
// blanks, code page 437 glyphs as their Unicode characters, and nothing for
// what cannot be seen.
#include <gtest/gtest.h>

#include <string>

#include "frontends/web/WebText.h"

namespace vokar::test {
namespace {

void put(ScreenModel& m, int row, int col, const std::string& text, std::uint8_t fg = 7) {
  for (std::size_t i = 0; i < text.size(); ++i)
    m.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col) + i] =
        Cell{static_cast<std::uint8_t>(text[i]), fg};
}

TEST(WebText, RowsTrimmedGlyphsAsUnicode) {
  ScreenModel m;
  m.gameMode = true;
  put(m, 0, 2, "A= 7");
  put(m, 2, 0, "\xC9\xCD\xBB");  // a box's top: double lines
  put(m, 24, 79, "x");
  const std::string text = screenText(m);
  std::string want = "  A= 7\n\n\u2554\u2550\u2557";
  for (int r = 3; r < 25; ++r) want += '\n';
  want += std::string(79, ' ') + "x";
  EXPECT_EQ(text, want);
}

TEST(WebText, WhatCannotBeSeenIsNotRead) {
  ScreenModel m;
  m.gameMode = true;
  m.palette[0] = 1;
  m.palette[9] = 1;  // entry 9 shows as the background's blue
  put(m, 0, 0, "seen");
  put(m, 0, 5, "hidden", 9);
  put(m, 1, 0, "gone", 0);
  EXPECT_EQ(screenText(m).substr(0, 6), "seen\n\n");
  m.gameMode = false;
  EXPECT_EQ(screenText(m), "");
}

}  // namespace
}  // namespace vokar::test

// SPDX-License-Identifier: MIT
// What the terminal is sent for the screen model: glyphs only, colours as
// SGR, and only what changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontends/common/Cp437.h"
#include "frontends/terminal/FramePainter.h"

namespace vokar::test {
namespace {

// Splits painter output into the text it shows (escape sequences removed);
// fails the test on any control character outside a CSI sequence.
std::u32string shownText(const std::string& out) {
  std::u32string text;
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      EXPECT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << "only CSI sequences are ours, at " << i;
      std::size_t j = i + 2;
      while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e)) ++j;
      i = j + 1;
      continue;
    }
    EXPECT_GE(b, 0x20) << "raw control byte at " << i;
    EXPECT_NE(b, 0x7f) << "raw DEL at " << i;
    char32_t cp = b;
    int len = 1;
    if (b >= 0xF0) {
      cp = b & 7, len = 4;
    } else if (b >= 0xE0) {
      cp = b & 15, len = 3;
    } else if (b >= 0xC0) {
      cp = b & 31, len = 2;
    }
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
    EXPECT_FALSE(cp >= 0x80 && cp < 0xA0) << "C1 control at " << i;
    text += cp;
    i += static_cast<std::size_t>(len);
  }
  return text;
}

// The SGR parameters in force where the glyph `needle` (UTF-8) is first
// drawn, without the underline-off that opens a frame.
std::string sgrBefore(const std::string& out, const std::string& needle) {
  std::string sgr;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == 0x1b) {
      std::size_t j = i + 2;
      while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e)) ++j;
      if (j < out.size() && out[j] == 'm') sgr = out.substr(i + 2, j - i - 2);
      i = j + 1;
      continue;
    }
    if (out.compare(i, needle.size(), needle) == 0) {
      return sgr.rfind("24;", 0) == 0 ? sgr.substr(3) : sgr;
    }
    const auto b = static_cast<unsigned char>(out[i]);
    i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  }
  return "(not drawn)";
}

int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

TEST(FramePainter, EveryCodeIsDrawnAsItsGlyphNeverAsAControlByte) {
  ScreenModel m;
  for (int code = 0; code < 256; ++code) {
    m.cells[code / kCols][code % kCols] = Cell{static_cast<std::uint8_t>(code), 15};
  }
  FramePainter p(ColorMode::Truecolor);
  std::string out;
  p.paint(m, kRows, kCols, out);
  const std::u32string text = shownText(out);
  ASSERT_EQ(text.size(), static_cast<std::size_t>(kRows * kCols));
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(text[code], cp437ToUnicode(static_cast<std::uint8_t>(code))) << "code " << code;
  }
  // The escape code in particular shows as its arrow.
  EXPECT_EQ(text[0x1b], U'\u2190');
  EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);
}

TEST(FramePainter, OnlyChangedCellsAreSent) {
  ScreenModel m;
  FramePainter p(ColorMode::Truecolor);
  std::string first;
  p.paint(m, kRows, kCols, first);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the first frame clears";

  std::string again;
  p.paint(m, kRows, kCols, again);
  EXPECT_TRUE(again.empty()) << "nothing changed, nothing sent";

  m.cells[9][39] = Cell{'7', 14};
  m.cells[9][40] = Cell{'!', 14};
  std::string one;
  p.paint(m, kRows, kCols, one);
  EXPECT_EQ(shownText(one), U"7!");
  EXPECT_EQ(count(one, "H"), 1) << "one cursor move for a run of cells: " << one;
  EXPECT_NE(one.find("\x1b[10;40H"), std::string::npos);
  EXPECT_NE(one.find("38;2;255;255;85"), std::string::npos) << "yellow";
  EXPECT_LT(one.size(), 60u);

  // Words on a blank row: the unchanged blank between them is rewritten,
  // not jumped over.
  m.cells[11][0] = Cell{'o', 14};
  m.cells[11][1] = Cell{'k', 14};
  m.cells[11][3] = Cell{'g', 14};
  m.cells[11][4] = Cell{'o', 14};
  std::string words;
  p.paint(m, kRows, kCols, words);
  EXPECT_EQ(shownText(words), U"ok go");
  EXPECT_EQ(count(words, "H"), 1) << words;
}

TEST(FramePainter, TheBackgroundIsPaletteEntryZeroEverywhere) {
  ScreenModel m;
  m.cells[0][0] = Cell{'A', 12};
  FramePainter p(ColorMode::Truecolor);
  std::string out;
  p.paint(m, kRows, kCols, out);
  // Light red on dark blue at the start: every cell takes the new background.
  m.palette[0] = 1;
  out.clear();
  p.paint(m, kRows, kCols, out);
  EXPECT_EQ(shownText(out).size(), static_cast<std::size_t>(kRows * kCols));
  EXPECT_NE(out.find("38;2;255;85;85;48;2;0;0;170"), std::string::npos) << out.substr(0, 80);
  EXPECT_EQ(count(out, "48;2;0;0;0"), 0);
}

TEST(FramePainter, ColorsOutsideTruecolorAreTheNearestOf256) {
  struct {
    const char* colorterm;
    int colors;
    ColorMode want;
  } modes[] = {
      {"truecolor", 256, ColorMode::Truecolor}, {"24bit", 8, ColorMode::Truecolor},
      {nullptr, 256, ColorMode::Palette256},    {"", 256, ColorMode::Palette256},
      {"yes", 256, ColorMode::Palette256},      {nullptr, 88, ColorMode::Ansi16},
      {nullptr, 16, ColorMode::Ansi16},         {nullptr, 8, ColorMode::Ansi8},
  };
  for (const auto& c : modes) {
    TerminalInfo info;
    info.colors = c.colors;
    EXPECT_EQ(colorModeOf(info, c.colorterm), c.want)
        << (c.colorterm ? c.colorterm : "unset") << " " << c.colors;
  }

  struct {
    std::uint8_t value64;
    int want;
  } cases[] = {
      {0, 16},    // black
      {63, 231},  // white
      {1, 19},    // blue 0,0,170 -> 0,0,175
      {60, 203},  // light red 255,85,85 -> 255,95,95
      {20, 130},  // brown 170,85,0 -> 175,95,0
      {56, 240},  // dark grey 85,85,85 -> grey 88
      {7, 248},   // light grey 170,170,170 -> grey 168
      {62, 227},  // yellow 255,255,85 -> 255,255,95
  };
  for (const auto& c : cases) EXPECT_EQ(nearest256(rgbOf64(c.value64)), c.want) << +c.value64;

  ScreenModel m;
  m.cells[0][0] = Cell{'x', 12};
  m.palette[0] = 1;
  FramePainter p(ColorMode::Palette256);
  std::string out;
  p.paint(m, kRows, kCols, out);
  EXPECT_NE(out.find("38;5;203;48;5;19m"), std::string::npos);
  EXPECT_EQ(out.find("38;2;"), std::string::npos);
}

TEST(FramePainter, SixteenColorsByHueInTheOrderOfAnsi) {
  // The game's colour number, and the SGR of it as a foreground in a
  // terminal of 16 colours, as a background, and as a foreground in one of 8.
  struct {
    int color;
    const char* fg16;
    const char* bg16;
    const char* fg8;
  } cases[] = {
      {0, "30", "40", "22;30"},  {1, "34", "44", "22;34"},  {2, "32", "42", "22;32"},
      {3, "36", "46", "22;36"},  {4, "31", "41", "22;31"},  {5, "35", "45", "22;35"},
      {6, "33", "43", "22;33"},  {7, "37", "47", "22;37"},  {8, "90", "100", "1;30"},
      {9, "94", "104", "1;34"},  {10, "92", "102", "1;32"}, {11, "96", "106", "1;36"},
      {12, "91", "101", "1;31"}, {13, "95", "105", "1;35"}, {14, "93", "103", "1;33"},
      {15, "97", "107", "1;37"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearestGameColor(rgbOf64(kDefaultPalette[c.color])), c.color);
    ScreenModel m;
    m.cells[0][0] = Cell{'x', static_cast<std::uint8_t>(c.color)};
    m.palette[0] = kDefaultPalette[c.color];
    FramePainter p16(ColorMode::Ansi16);
    std::string out;
    p16.paint(m, kRows, kCols, out);
    const std::string want16 = std::string(";") + c.fg16 + ";" + c.bg16 + "m";
    EXPECT_NE(out.find(want16), std::string::npos) << c.color << ": " << out.substr(0, 40);
    FramePainter p8(ColorMode::Ansi8);
    out.clear();
    p8.paint(m, kRows, kCols, out);
    // Eight colours have no bright backgrounds.
    const std::string bg8 = std::to_string(40 + (std::stoi(c.bg16) % 10));
    const std::string want8 = std::string(";") + c.fg8 + ";" + bg8 + "m";
    EXPECT_NE(out.find(want8), std::string::npos) << c.color << ": " << out.substr(0, 40);
  }
}

TEST(FramePainter, AnotherCharsetGetsItsOwnBytesOrAsciiNeverAnUndefinedOne) {
  ScreenModel m;
  const std::uint8_t codes[] = {0x82, 0xC4, 0xBA, 0xDB, 0x01, 0x9B, 'A'};
  for (std::size_t i = 0; i < sizeof codes; ++i) m.cells[0][i] = Cell{codes[i], 7};
  struct {
    const char* codeset;
    const char* shown;  // the first row's glyphs as the terminal gets them
  } cases[] = {
      {"ISO-8859-1",
       "\xe9-|#o\xa2"
       "A"},
      {"ANSI_X3.4-1968", "e-|#o?A"},
      {"KOI8-R", "e\x80\xa1\x8do?A"},
  };
  for (const auto& c : cases) {
    const TerminalCharset cs = TerminalCharset::forCodeset(c.codeset);
    ASSERT_FALSE(cs.isUtf8());
    FramePainter p(ColorMode::Palette256, cs);
    std::string out;
    p.paint(m, kRows, kCols, out);
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\x1b') {
        while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e && out[i] != '[')) ++i;
        continue;
      }
      text += out[i];
    }
    EXPECT_EQ(text.substr(0, std::strlen(c.shown)), c.shown) << c.codeset;
    // Every other glyph: plain ASCII, or bytes the charset itself defines.
    for (int code = 0; code < 256; ++code) {
      std::string bytes;
      cs.append(bytes, cp437ToUnicode(static_cast<std::uint8_t>(code)));
      for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        EXPECT_TRUE(u >= 0x20 && u != 0x7f) << c.codeset << " code " << code;
        if (std::string(c.codeset) != "KOI8-R") {
          EXPECT_FALSE(u >= 0x80 && u < 0xa0) << code;
        }
        if (std::string(c.codeset) == "ANSI_X3.4-1968") {
          EXPECT_LT(u, 0x80) << code;
        }
      }
    }
  }
  EXPECT_TRUE(TerminalCharset::forCodeset("utf8").isUtf8());
}

TEST(FramePainter, TheInputCursorInvertsItsCell) {
  ScreenModel m;
  m.cells[4][2] = Cell{'5', 15};
  m.cells[4][3] = Cell{' ', 15};
  m.input = InputCursor{true, 5, 3, false, 15};
  FramePainter p(ColorMode::Truecolor);
  std::string out;
  p.paint(m, kRows, kCols, out);
  // Overwrite mode: the glyph in the background colour on the cursor's.
  EXPECT_EQ(sgrBefore(out, "5"), "38;2;0;0;0;48;2;255;255;255");

  // Insert mode over a blank: the lower half block in the cursor's colour.
  m.input = InputCursor{true, 5, 4, true, 15};
  out.clear();
  p.paint(m, kRows, kCols, out);
  EXPECT_NE(out.find("\x1b[5;3H"), std::string::npos) << "the old cursor cell is put back";
  EXPECT_EQ(sgrBefore(out, "\xe2\x96\x84"), "38;2;255;255;255;48;2;0;0;0");

  // Insert mode over a character: it stays readable, underlined.
  m.input = InputCursor{true, 5, 3, true, 15};
  out.clear();
  p.paint(m, kRows, kCols, out);
  EXPECT_EQ(sgrBefore(out, "5"), "4;38;2;255;255;255;48;2;0;0;0");
}

TEST(FramePainter, ASmallTerminalGetsWhatFitsAndAFullFrameWhenItGrows) {
  ScreenModel m;
  for (auto& row : m.cells)
    for (auto& c : row) c = Cell{'#', 7};
  FramePainter p(ColorMode::Truecolor);
  std::string out;
  p.paint(m, 24, 79, out);
  EXPECT_EQ(shownText(out).size(), 24u * 79u);
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos);
  EXPECT_EQ(out.find(";80H"), std::string::npos);

  out.clear();
  p.paint(m, 25, 80, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(shownText(out).size(), static_cast<std::size_t>(kRows * kCols));

  // Larger than the picture: what lies around it is cleared to black, even
  // while the game's background is blue.
  for (ColorMode mode : {ColorMode::Truecolor, ColorMode::Palette256, ColorMode::Ansi16}) {
    m.palette[0] = 1;
    FramePainter big(mode);
    out.clear();
    big.paint(m, 30, 100, out);
    const char* black = mode == ColorMode::Truecolor    ? "\x1b[0;48;2;0;0;0m\x1b[2J"
                        : mode == ColorMode::Palette256 ? "\x1b[0;48;5;16m\x1b[2J"
                                                        : "\x1b[0;40m\x1b[2J";
    EXPECT_EQ(out.find(black), 0u) << static_cast<int>(mode) << ": " << out.substr(0, 30);
  }
  m.palette[0] = 0;

  // A tiny one draws nothing beyond its edge and does not fail.
  out.clear();
  p.paint(m, 1, 1, out);
  EXPECT_EQ(shownText(out), U"#");

  // And after an invalidation (resumed, redrawn on request) all comes again.
  out.clear();
  p.paint(m, 25, 80, out);
  out.clear();
  p.invalidate();
  p.paint(m, 25, 80, out);
  EXPECT_EQ(shownText(out).size(), static_cast<std::size_t>(kRows * kCols));
}

}  // namespace
}  // namespace vokar::test

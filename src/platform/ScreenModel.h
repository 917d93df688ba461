// SPDX-License-Identifier: MIT
// The text screen as every backend reads it: 25 x 80 cells, the palette, the
// cursor and the number input's cursor. Written only by the console services.
#pragma once

#include <array>
#include <cstdint>

namespace vokar {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t code = ' ';  // code page 437
  std::uint8_t fg = 7;      // colour number 0-15
  bool operator==(const Cell&) const = default;
};

struct InputCursor {
  bool visible = false;
  int row = 1;             // 1-25
  int col = 1;             // 1-80
  bool lowerHalf = false;  // insert mode: only the lower half of the cell is inverted
  std::uint8_t fg = 15;    // the colour number exclusive-or-ed into the cell
};

using Palette = std::array<std::uint8_t, 16>;
// The palette the display mode starts with: the 16 colours of the colour
// text modes, brown (20) at 6 and the bright set from 56.
inline constexpr Palette kDefaultPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct ScreenModel {
  std::array<std::array<Cell, kCols>, kRows> cells{};
  // 16 entries of the 64-colour set; entry 0 is the background of every cell.
  Palette palette = kDefaultPalette;
  int cursorRow = 1;      // 1-25
  int cursorCol = 1;      // 1-81 (81: the line is full)
  bool gameMode = false;  // false: the start-up screen (before the mode switch, after the end)
  bool keyLabels = false;
  InputCursor input;
  std::uint32_t generation = 0;  // bumped on every change, for backends that diff

  const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
};

// A colour of the 64-colour set as 8-bit RGB: bits 0-2 (blue, green, red) give
// two thirds of full intensity, bits 3-5 one third.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline Rgb rgbOf64(std::uint8_t v) {
  auto channel = [v](int hi, int lo) {
    return static_cast<std::uint8_t>(((v >> hi) & 1) * 0xAA + ((v >> lo) & 1) * 0x55);
  };
  return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
// Turns the screen model into the bytes that bring a terminal up to date:
// only the cells that differ from what the terminal shows are written, each
// as its code page 437 glyph in the terminal's charset, in SGR colours. What
// lies outside the 80 x 25 cells is black. Pure: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "frontends/terminal/TerminalCharset.h"
#include "frontends/terminal/TerminalInfo.h"
#include "platform/ScreenModel.h"

namespace vokar {

// The nearest colour of the 6x6x6 cube and the grey ramp (16-255): the first
// 16 are the user's theme, not fixed colours.
int nearest256(Rgb c);
// The colour number (0-15) of the game's 16 colours nearest to `c`, and the
// ANSI colour number of that hue: the two orders differ (the game's 1 blue
// is ANSI 4, its 4 red ANSI 1, its 6 brown ANSI 3); 8-15 are the bright ones.
int nearestGameColor(Rgb c);
int ansiOfGameColor(int color);

class FramePainter {
 public:
  explicit FramePainter(ColorMode mode, TerminalCharset charset = {})
      : mode_(mode), charset_(std::move(charset)) {}

  // Appends the bytes that make a terminal of `rows` x `cols` show `model`,
  // as far as it fits. Appends nothing when the terminal already shows it.
  void paint(const ScreenModel& model, int rows, int cols, std::string& out);
  // The terminal's contents are unknown (resized, resumed): the next paint
  // clears it and draws every cell.
  void invalidate() { valid_ = false; }

 private:
  struct Shown {
    char32_t glyph = 0;
    Rgb fg{0, 0, 0};
    Rgb bg{0, 0, 0};
    bool underline = false;
    bool operator==(const Shown&) const = default;
  };
  Shown resolve(const ScreenModel& model, int row, int col) const;
  void appendColor(std::string& out, bool foreground, Rgb c) const;

  ColorMode mode_;
  TerminalCharset charset_;
  bool valid_ = false;
  int rows_ = 0;
  int cols_ = 0;
  std::array<std::array<Shown, kCols>, kRows> shown_{};
};

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "frontends/terminal/FramePainter.h"

#include <cstdlib>
#include <cstring>

#include "frontends/common/Cp437.h"

namespace vokar {
namespace {

// Gaps up to this many cells are rewritten rather than jumped over.
constexpr int kMaxBridge = 4;

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int nearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

int distance2(Rgb a, int r, int g, int b) {
  const int dr = a.r - r, dg = a.g - g, db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

void appendNumber(std::string& out, int v) {
  char buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) out += buf[--n];
}

bool isBlank(std::uint8_t code) {
  return code == ' ' || code == 0 || code == 255;
}

}  // namespace

int nearest256(Rgb c) {
  const int ri = nearestLevel(c.r), gi = nearestLevel(c.g), bi = nearestLevel(c.b);
  int best = 16 + 36 * ri + 6 * gi + bi;
  int bestDist = distance2(c, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    const int d = distance2(c, v, v, v);
    if (d < bestDist) {
      bestDist = d;
      best = 232 + i;
    }
  }
  return best;
}

int nearestGameColor(Rgb c) {
  int best = 0;
  int bestDist = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb k = rgbOf64(kDefaultPalette[i]);
    const int d = distance2(c, k.r, k.g, k.b);
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

int ansiOfGameColor(int color) {
  // Blue is bit 0 of the game's colour numbers and bit 2 of ANSI's; red the
  // other way round.
  return (color & 8) | ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2);
}

FramePainter::Shown FramePainter::resolve(const ScreenModel& model, int row, int col) const {
  const Cell& cell = model.at(row, col);
  const Rgb back = rgbOf64(model.palette[0] & 63);
  const Rgb front = rgbOf64(model.palette[cell.fg & 15] & 63);
  Shown s{cp437ToUnicode(cell.code), front, back, false};
  const InputCursor& cur = model.input;
  if (cur.visible && cur.row == row && cur.col == col) {
    // The cursor's colour is exclusive-ored into the cell's colour numbers:
    // the background (entry 0) turns into that colour, the glyph into the
    // exclusive-or of the two.
    const Rgb inverted = rgbOf64(model.palette[cur.fg & 15] & 63);
    if (!cur.lowerHalf) {
      s.fg = rgbOf64(model.palette[(cell.fg ^ cur.fg) & 15] & 63);
      s.bg = inverted;
    } else if (isBlank(cell.code)) {
      s.glyph = U'\u2584';  // the lower half block: exactly the lower half inverted
      s.fg = inverted;
    } else {
      s.underline = true;  // a terminal cannot invert half a glyph
    }
  }
  return s;
}

void FramePainter::appendColor(std::string& out, bool foreground, Rgb c) const {
  switch (mode_) {
    case ColorMode::Truecolor:
      out += foreground ? "38;2;" : "48;2;";
      appendNumber(out, c.r);
      out += ';';
      appendNumber(out, c.g);
      out += ';';
      appendNumber(out, c.b);
      return;
    case ColorMode::Palette256:
      out += foreground ? "38;5;" : "48;5;";
      appendNumber(out, nearest256(c));
      return;
    case ColorMode::Ansi16:
    case ColorMode::Ansi8: {
      const int ansi = ansiOfGameColor(nearestGameColor(c));
      const bool bright = ansi >= 8;
      if (!foreground) {
        // A terminal of 8 colours (the Linux console) has no bright
        // backgrounds; the game's backgrounds are all dark.
        const bool brightBack = bright && mode_ == ColorMode::Ansi16;
        appendNumber(out, (brightBack ? 100 : 40) + (ansi & 7));
      } else if (mode_ == ColorMode::Ansi16) {
        appendNumber(out, (bright ? 90 : 30) + (ansi & 7));
      } else {
        // Eight colours: bold is what makes them bright.
        out += bright ? "1;" : "22;";
        appendNumber(out, 30 + (ansi & 7));
      }
      return;
    }
  }
}

void FramePainter::paint(const ScreenModel& model, int rows, int cols, std::string& out) {
  if (rows != rows_ || cols != cols_) valid_ = false;
  if (!valid_) {
    // What lies outside the 80 x 25 cells is the black around the picture.
    out += "\x1b[0;";
    appendColor(out, false, Rgb{0, 0, 0});
    out += "m\x1b[2J";
    rows_ = rows;
    cols_ = cols;
  }
  const int maxRow = rows < kRows ? rows : kRows;
  const int maxCol = cols < kCols ? cols : kCols;
  bool sgrKnown = false;
  Shown pen;
  for (int r = 1; r <= maxRow; ++r) {
    int nextCol = -1;  // where the terminal's cursor stands after the last glyph
    for (int c = 1; c <= maxCol; ++c) {
      const Shown want = resolve(model, r, c);
      Shown& have = shown_[r - 1][c - 1];
      if (valid_ && have == want) continue;
      // A short gap of unchanged cells that look the same in the current pen
      // is cheaper rewritten than jumped over, and keeps words whole.
      if (nextCol > 0 && nextCol < c && c - nextCol <= kMaxBridge) {
        bool bridge = true;
        for (int g = nextCol; g < c && bridge; ++g) {
          const Shown& gap = shown_[r - 1][g - 1];
          bridge = (gap.fg == pen.fg || gap.glyph == U' ') && gap.bg == pen.bg &&
                   gap.underline == pen.underline;
        }
        if (bridge) {
          for (int g = nextCol; g < c; ++g) charset_.append(out, shown_[r - 1][g - 1].glyph);
          nextCol = c;
        }
      }
      if (nextCol != c) {
        out += "\x1b[";
        appendNumber(out, r);
        out += ';';
        appendNumber(out, c);
        out += 'H';
      }
      if (!sgrKnown || pen.fg != want.fg || pen.bg != want.bg || pen.underline != want.underline) {
        out += "\x1b[";
        if (!sgrKnown || pen.underline != want.underline) out += want.underline ? "4;" : "24;";
        appendColor(out, true, want.fg);
        out += ';';
        appendColor(out, false, want.bg);
        out += 'm';
        pen = want;
        sgrKnown = true;
      }
      // Every glyph is a printable character: no byte of a cell reaches the
      // terminal as a control code.
      charset_.append(out, want.glyph);
      have = want;
      nextCol = c + 1;
    }
  }
  valid_ = true;
}

}  // namespace vokar

#include "console/TextScreen.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/Errors.h"

namespace vokar {

namespace {

constexpr int kTextRows = 24;

// Decimal digits of a float's exact value: digits (no leading zeros) and the
// number of integer digits k (the decimal point stands after digit k).
struct ExactDecimal {
  std::string digits;
  int k = 0;
};

// Little-endian base-10^9 big number, enough for mantissa * 2^104 or * 5^149.
void mulSmall(std::vector<std::uint32_t>& n, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (auto& limb : n) {
    const std::uint64_t v = std::uint64_t{limb} * m + carry;
    limb = static_cast<std::uint32_t>(v % 1000000000u);
    carry = v / 1000000000u;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
    carry /= 1000000000u;
  }
}

std::string toDecimalString(const std::vector<std::uint32_t>& n) {
  std::string s = std::to_string(n.back());
  char buf[16];
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    std::snprintf(buf, sizeof buf, "%09u", n[i]);
    s += buf;
  }
  return s;
}

// |value| must be finite and non-zero.
ExactDecimal exactDecimal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mant = bits & 0x7FFFFF;
  int exp2;
  if (biased == 0) {
    exp2 = -149;
  } else {
    mant |= 0x800000;
    exp2 = biased - 150;
  }
  std::vector<std::uint32_t> n{mant % 1000000000u};
  if (mant >= 1000000000u) n.push_back(mant / 1000000000u);
  ExactDecimal out;
  if (exp2 >= 0) {
    for (int i = 0; i < exp2; ++i) mulSmall(n, 2);
    out.digits = toDecimalString(n);
    out.k = static_cast<int>(out.digits.size());
  } else {
    // mant * 2^-e = mant * 5^e / 10^e
    for (int i = 0; i < -exp2; ++i) mulSmall(n, 5);
    out.digits = toDecimalString(n);
    out.k = static_cast<int>(out.digits.size()) + exp2;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace

std::string TextScreen::formatSingle(float value) {
  if (value == 0.0f || value != value) return " 0";
  std::string out = std::signbit(value) ? "-" : " ";
  ExactDecimal d = exactDecimal(value);
  if (d.digits.size() > 7) {
    const bool up = d.digits[7] >= '5';
    d.digits.resize(7);
    if (up) {
      int i = 6;
      while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
      if (i < 0) {
        d.digits.assign(1, '1');
        ++d.k;
      } else {
        ++d.digits[i];
      }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  }
  const int n = static_cast<int>(d.digits.size());
  const int k = d.k;
  if (k <= 7 && n - k <= 7) {
    if (k >= n) {
      out += d.digits;
      out.append(static_cast<std::size_t>(k - n), '0');
    } else if (k >= 1) {
      out += d.digits.substr(0, k);
      out += '.';
      out += d.digits.substr(k);
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-k), '0');
      out += d.digits;
    }
  } else {
    out += d.digits[0];
    if (n > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    const int e = k - 1;
    out += 'E';
    out += e < 0 ? '-' : '+';
    const int mag = e < 0 ? -e : e;
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  }
  return out;
}

TextScreen::TextScreen(Machine& machine) : machine_(machine) {
  for (auto& row : model_.cells)
    for (auto& c : row) c = Cell{' ', 7};
  machine_.attachScreen(&model_);
}

void TextScreen::changed() {
  ++model_.generation;
  machine_.screenChanged();
}

void TextScreen::blankRow(int row) {
  for (auto& c : model_.cells[row - 1]) c = Cell{' ', static_cast<std::uint8_t>(foreground_)};
}

void TextScreen::drawKeyLabels() {
  blankRow(25);
  for (int key = 1; key <= 10; ++key) {
    const std::string label = std::to_string(key);
    int col = (key - 1) * 8 + 1;
    for (char ch : label) {
      model_.cells[24][col - 1] =
          Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(foreground_)};
      ++col;
    }
  }
}

void TextScreen::clearTextArea() {
  for (int r = 1; r <= kTextRows; ++r) blankRow(r);
  if (model_.keyLabels) {
    drawKeyLabels();
  } else {
    blankRow(25);
  }
  model_.cursorRow = 1;
  model_.cursorCol = 1;
}

void TextScreen::setScreenMode() {
  if (!machine_.enterGameMode()) raiseIllegalFunctionCall(site::kScreenMode);
  model_.gameMode = true;
  foreground_ = 0;
  for (auto& row : model_.cells)
    for (auto& c : row) c = Cell{' ', 0};
  if (model_.keyLabels) drawKeyLabels();
  model_.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  foreground_ = 15;
  model_.cursorRow = 1;
  model_.cursorCol = 1;
  changed();
}

void TextScreen::clearScreen() {
  clearTextArea();
  changed();
}

void TextScreen::setColor(int fg) {
  if (fg < 0 || fg > 15) raiseIllegalFunctionCall(site::kSetColor);
  foreground_ = fg;
}

void TextScreen::setColor(int fg, int bg) {
  if (fg < 0 || fg > 15 || bg < 0 || bg > 63) raiseIllegalFunctionCall(site::kSetColor);
  foreground_ = fg;
  model_.palette[0] = static_cast<std::uint8_t>(bg);
  changed();
}

void TextScreen::locate(int row, int col) {
  const int lastRow = model_.keyLabels ? kTextRows : kRows;
  if (row < 1 || row > lastRow || col < 1 || col > kCols) raiseIllegalFunctionCall(site::kLocate);
  model_.cursorRow = row;
  model_.cursorCol = col;
  changed();
}

void TextScreen::setCursor(int row, int col) {
  model_.cursorRow = row;
  model_.cursorCol = col;
}

void TextScreen::putCell(int row, int col, std::uint8_t code, int fg) {
  model_.cells[row - 1][col - 1] = Cell{code, static_cast<std::uint8_t>(fg)};
  changed();
}

void TextScreen::showInputCursor(int row, int col, bool lowerHalf) {
  model_.input = InputCursor{true, row, col, lowerHalf, static_cast<std::uint8_t>(foreground_)};
  changed();
}

void TextScreen::hideInputCursor() {
  model_.input.visible = false;
  changed();
}

void TextScreen::toggleKeyLabels() {
  model_.keyLabels = !model_.keyLabels;
  if (model_.keyLabels) {
    drawKeyLabels();
  } else {
    blankRow(25);
  }
  changed();
}

void TextScreen::echo(std::uint8_t byte) {
  if (!printerEcho_) return;
  printerByte(byte);
  if (byte == '\r') printerByte('\n');
}

void TextScreen::printerByte(std::uint8_t byte) {
  switch (machine_.printerWrite(byte)) {
    case PrinterStatus::Ok:
      return;
    case PrinterStatus::Timeout:
      raiseError(kDeviceTimeout, site::kPrinter);
    case PrinterStatus::OutOfPaper:
      raiseError(kOutOfPaper, site::kPrinter);
    case PrinterStatus::Fault:
      raiseError(kDeviceFault, site::kPrinter);
    case PrinterStatus::IoError:
      raiseError(kDeviceIoError, site::kPrinter);
  }
}

// The newline of the text area: row 24 (and row 25) scroll rows 1-24.
void TextScreen::lineFeed() {
  if (model_.cursorRow >= kTextRows) {
    for (int r = 1; r < kTextRows; ++r) model_.cells[r - 1] = model_.cells[r];
    blankRow(kTextRows);
    ++scrolls_;
    model_.cursorRow = kTextRows;
  } else {
    ++model_.cursorRow;
  }
  model_.cursorCol = 1;
}

void TextScreen::newLine() {
  echo('\r');
  lineFeed();
  changed();
}

void TextScreen::putPrintable(std::uint8_t code) {
  if (model_.cursorCol > kCols) lineFeed();
  model_.cells[model_.cursorRow - 1][model_.cursorCol - 1] =
      Cell{code, static_cast<std::uint8_t>(foreground_)};
  ++model_.cursorCol;
  echo(code);
}

void TextScreen::writeGlyph(std::uint8_t code) {
  putPrintable(code);
  changed();
}

void TextScreen::writeChar(std::uint8_t code) {
  int& row = model_.cursorRow;
  int& col = model_.cursorCol;
  switch (code) {
    case 7:
      machine_.bell();
      return;
    case 9:
      putPrintable(' ');
      while (col <= kCols && (col - 1) % 8 != 0) putPrintable(' ');
      break;
    case 10:
    case 13:
      echo('\r');
      lineFeed();
      break;
    case 11:
      row = 1;
      col = 1;
      break;
    case 12:
      clearTextArea();
      break;
    case 28:
      if (col >= kCols) {
        if (row < kTextRows) {
          ++row;
          col = 1;
        } else {
          col = kCols;
        }
      } else {
        ++col;
      }
      break;
    case 29:
      if (col > kCols) col = kCols;
      if (col > 1) {
        --col;
      } else if (row > 1 && row < kRows) {
        --row;
        col = kCols;
      }
      break;
    case 30:
      if (row > 1 && row <= kTextRows) --row;
      break;
    case 31:
      if (row < kTextRows) ++row;
      break;
    default:
      putPrintable(code);
      break;
  }
  changed();
}

void TextScreen::printItem(std::string_view text) {
  const int left = kCols + 1 - model_.cursorCol;
  if (model_.cursorCol != 1 && static_cast<int>(text.size()) > left) {
    echo('\r');
    lineFeed();
  }
  for (char ch : text) writeChar(static_cast<std::uint8_t>(ch));
}

void TextScreen::printText(std::string_view text, End end) {
  printItem(text);
  if (end == End::endLine) newLine();
  changed();
}

void TextScreen::printNumber(float value, End end) {
  printItem(formatSingle(value) + " ");
  if (end == End::endLine) newLine();
  changed();
}

void TextScreen::restoreStartupMode() {
  for (auto& row : model_.cells)
    for (auto& c : row) c = Cell{' ', 7};
  model_.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  model_.gameMode = false;
  model_.keyLabels = false;
  model_.input.visible = false;
  model_.cursorRow = 1;
  model_.cursorCol = 1;
  foreground_ = 7;
  changed();
  machine_.restoreStartupScreen();
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "console/TextScreen.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "console/Errors.h"
#include "console/NumberFormat.h"

namespace vokar {

namespace {

// Keeps the cell grid, cursor and palette in model_, which the machine reads, and copies printed
// bytes to the printer while echo is on. Text goes through printItem and writeChar to
// putPrintable; changed() then raises the generation and tells the machine. Rows 1 to 24 scroll
// and row 25 stays put, holding the key labels when they are on. Column 81 means a full row: the
// wrap waits for the next character.
constexpr int kTextRows = 24;

}  // namespace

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
    // Eight columns a key: key 1 at column 1, key 2 at 9, key 10 at 73 and 74.
    int col = (key - 1) * 8 + 1;
    for (char ch : label) {
      model_.cells[24][col - 1] =
          Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(foreground_)};
      ++col;
    }
  }
}

// Does not announce the change; callers end with changed().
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
  // Blanks and key labels are drawn here with colour 0, the background's entry; 15 applies to what
  // is written afterwards.
  foreground_ = 0;
  for (auto& row : model_.cells)
    for (auto& c : row) c = Cell{' ', 0};
  if (model_.keyLabels) drawKeyLabels();
  model_.palette = kDefaultPalette;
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
  // Entry 0 is the background of the whole screen, so this recolours it without touching a cell.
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

// The arguments are not checked, as column 81 must pass, and the machine is not told of the move.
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

void TextScreen::togglePrinterEcho() {
  printerEcho_ = !printerEcho_;
  machine_.printerEchoSwitched(printerEcho_);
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
    // Copies from the top down, so each row is read before it is overwritten. From row 25 the
    // cursor comes back to row 24.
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
  // The wrap is put off until a character needs it, so filling column 80 of row 24 does not scroll
  // yet. It sends no line end to the printer.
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
      // At least one blank, then up to column 9, 17 and so on: eight from column 1, one from
      // column 8. A full row ends it.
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
      // Column 80 and the line-full column both go on to the next row; on rows 24 and 25 the
      // cursor stays at column 80.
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
      // The line-full column counts as 80, so one step left of it is 79.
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
  // From column 75 six places are left: six characters stay, seven start a new row. At column 1 a
  // longer text is written anyway and wraps.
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
  // The trailing blank counts in the fit: 24 becomes four characters, which no longer fit at
  // column 78.
  printItem(formatSingle(value) + " ");
  if (end == End::endLine) newLine();
  changed();
}

// The model is reset and announced before the machine is asked to restore its own screen.
void TextScreen::restoreStartupMode() {
  for (auto& row : model_.cells)
    for (auto& c : row) c = Cell{' ', 7};
  model_.palette = kDefaultPalette;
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

// SPDX-License-Identifier: MIT
// The game's only output device: 80 x 25 character cells, a 16-entry palette
// whose entry 0 is the common background, and a cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Machine.h"
#include "platform/ScreenModel.h"

namespace vokar {

enum class End { keepLine, endLine };

class TextScreen {
 public:
  explicit TextScreen(Machine& machine);
  // The machine must not read the model once it is gone.
  ~TextScreen() { machine_.attachScreen(nullptr); }
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  void setScreenMode();
  void clearScreen();
  void setColor(int fg);
  void setColor(int fg, int bg);
  void locate(int row, int col);
  void printText(std::string_view text, End end);
  void printNumber(float value, End end);
  // One character at the cursor; control codes act as in the control-code table.
  void writeChar(std::uint8_t code);
  // One character at the cursor, always shown as its glyph (the input's echo).
  void writeGlyph(std::uint8_t code);
  void newLine();
  void restoreStartupMode();

  // What the number input and the error stop need beyond the game's steps.
  int row() const { return model_.cursorRow; }
  int col() const { return model_.cursorCol; }
  int foreground() const { return foreground_; }
  // Places the cursor anywhere on the text area, the line-full column included.
  void setCursor(int row, int col);
  // Writes a cell directly, without moving the cursor or echoing.
  void putCell(int row, int col, std::uint8_t code, int fg);
  // How many times the text area has scrolled since start (lets the input
  // follow its anchor when its own echo scrolls the screen).
  std::uint64_t scrollCount() const { return scrolls_; }
  void showInputCursor(int row, int col, bool lowerHalf);
  void hideInputCursor();
  void toggleKeyLabels();
  bool keyLabels() const { return model_.keyLabels; }

  // One byte to the printer whatever the echo says; a printer that fails
  // raises its error.
  void printerByte(std::uint8_t byte);
  // The player's switch (not the echo held off for a while by the game).
  void togglePrinterEcho();
  void setPrinterEcho(bool on) { printerEcho_ = on; }
  bool printerEcho() const { return printerEcho_; }

  const ScreenModel& model() const { return model_; }

 private:
  void printItem(std::string_view text);
  void putPrintable(std::uint8_t code);
  void lineFeed();
  void blankRow(int row);
  void drawKeyLabels();
  void clearTextArea();
  void echo(std::uint8_t byte);
  void changed();

  Machine& machine_;
  ScreenModel model_;
  int foreground_ = 15;
  bool printerEcho_ = false;
  std::uint64_t scrolls_ = 0;
};

}  // namespace vokar

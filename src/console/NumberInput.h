// SPDX-License-Identifier: MIT
// Reads one number typed by the player: a prompt, a line edited on the text
// screen, and a parse that refuses and asks again until the line is a number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/Console.h"
#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "platform/KeyEvent.h"

namespace vokar {

class NumberInput {
 public:
  static constexpr int kMaxLine = 255;

  explicit NumberInput(const Console& console);
  NumberInput(const NumberInput&) = delete;
  NumberInput& operator=(const NumberInput&) = delete;

  // Returns only an accepted number. A break key throws BreakRaised with the
  // cursor left after the typed text.
  float readNumber(std::string_view prompt);

 private:
  enum class Action {
    None,
    Type,
    Enter,
    Backspace,
    Del,
    Left,
    Right,
    WordLeft,
    WordRight,
    Home,
    End,
    DeleteToEnd,
    ClearLine,
    Insert,
    Tab,
    LineFeed,
    KeyLabels,
    Brk,
    Beep,
  };
  static Action actionOf(const KeyEvent& e, std::uint8_t& ch);
  static Action actionOfCode(std::uint8_t ch);

  void editLine();
  // False when the line is full (the bell has rung).
  bool typeChar(std::uint8_t code);
  void erase(int at);
  void cellOf(int index, int& row, int& col) const;
  void makeVisible(int index);
  void scrollTextArea();
  // Shows line positions [from, until); those at or past the length blank.
  void redraw(int from, int until);
  void showCursor();
  // The text cursor after the last character of the line (the line-full
  // state when the line ends in column 80).
  void cursorAfterLine(int index);
  void echoLineToPrinter();
  void writePlain(std::string_view text);

  Machine& machine_;
  KeyTrap& traps_;
  TextScreen& screen_;
  std::array<std::uint8_t, kMaxLine> line_{};
  int length_ = 0;
  int pos_ = 0;
  bool insert_ = false;
  // Where the line starts: its first row, the row its second screen row is
  // on (the two differ from "next row" only when the line starts on row 25,
  // which never scrolls), and the column.
  int firstRow_ = 1;
  int nextRow_ = 2;
  int anchorCol_ = 1;
};

}  // namespace vokar

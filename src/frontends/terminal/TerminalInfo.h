// SPDX-License-Identifier: MIT
// What the terminal can do, from its terminfo entry (ncurses' terminfo
// database) and the environment: whether it can show the game at all, and
// in how many colours.
#pragma once

#include <string>

namespace vokar {

enum class ColorMode { Truecolor, Palette256, Ansi16, Ansi8 };

struct TerminalInfo {
  std::string term;  // TERM, empty when unset
  bool termSet = false;
  bool cursorAddressing = false;
  bool alternateScreen = true;  // terminfo's smcup: the Linux console has none
  int colors = 0;               // terminfo's colors, 0 where it has none
  bool described = false;       // terminfo has an entry for it
};

// Reads the entry of `term` (nullptr: TERM unset). Writes nothing to the
// terminal.
TerminalInfo readTerminalInfo(const char* term);
// Whether the game can be shown: cursor addressing and at least 8 colours.
bool canShowGame(const TerminalInfo& info);
// The one line that refuses a terminal that cannot show the game.
std::string refusalLine(const TerminalInfo& info);
// 24-bit where COLORTERM says so, else 256 where terminfo has 256, else the
// 16 ANSI colours (8 with bold for the bright ones where only 8 are known).
ColorMode colorModeOf(const TerminalInfo& info, const char* colorterm);

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "frontends/terminal/TerminalInfo.h"

#include <array>
#include <cstring>
#include <string_view>

// Last: the terminfo header defines macros with common names.
#include <curses.h>
#include <term.h>

namespace vokar {
namespace {

// Families whose every member addresses the cursor and has colours, taken as
// such when this machine's database has no entry for the name (a terminal
// reached over ssh from a machine that has it).
constexpr std::array<std::string_view, 9> kKnownFamilies{
    "xterm", "screen", "tmux", "rxvt", "alacritty", "foot", "kitty", "wezterm", "linux"};

}  // namespace

TerminalInfo readTerminalInfo(const char* term) {
  TerminalInfo info;
  info.termSet = term != nullptr;
  info.term = term != nullptr ? term : "";
  if (info.term.empty()) return info;
  int err = 0;
  // setupterm only reads the database; nothing is written to the terminal.
  if (::setupterm(info.term.c_str(), -1, &err) == OK) {
    info.described = true;
    const char* cup = ::tigetstr(const_cast<char*>("cup"));
    info.cursorAddressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    const char* smcup = ::tigetstr(const_cast<char*>("smcup"));
    info.alternateScreen = smcup != nullptr && smcup != reinterpret_cast<char*>(-1);
    const int colors = ::tigetnum(const_cast<char*>("colors"));
    info.colors = colors > 0 ? colors : 0;
    ::del_curterm(cur_term);
    return info;
  }
  for (std::string_view family : kKnownFamilies) {
    if (std::string_view(info.term).substr(0, family.size()) == family) {
      info.cursorAddressing = true;
      info.colors = family == "linux" ? 8 : 256;
      info.alternateScreen = family != "linux";
      break;
    }
  }
  return info;
}

bool canShowGame(const TerminalInfo& info) {
  return info.cursorAddressing && info.colors >= 8;
}

std::string refusalLine(const TerminalInfo& info) {
  return "this terminal (" + (info.termSet ? "TERM=" + info.term : std::string("TERM unset")) +
         ") cannot show the game; use a window or a colour terminal";
}

ColorMode colorModeOf(const TerminalInfo& info, const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColorMode::Truecolor;
  if (info.colors >= 256) return ColorMode::Palette256;
  if (info.colors >= 16) return ColorMode::Ansi16;
  return ColorMode::Ansi8;
}

}  // namespace vokar

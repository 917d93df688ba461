// SPDX-License-Identifier: MIT
// Key events written as text, for the input and stop tests: plain characters
// type themselves; {Name} is a key: {Enter} {Esc} {Bs} {Tab} {Ins} {Del}
// {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F12} {Break}
// {NumLock}, with prefixes C- (Ctrl), S- (Shift), A- (Alt) as in {C-Left};
// {^X} is Ctrl with X carrying its control code, {C-x} Ctrl with a character
// key whose backend gave no code.
#pragma once

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/sim/VirtualMachine.h"
#include "platform/KeyEvent.h"
#include "platform/Machine.h"

namespace vokar::test {

inline KeyEvent namedKey(std::string_view name) {
  std::uint8_t mods = 0;
  for (;;) {
    if (name.size() > 2 && name[1] == '-' && (name[0] == 'C' || name[0] == 'S' || name[0] == 'A')) {
      mods |= name[0] == 'C' ? kModCtrl : name[0] == 'S' ? kModShift : kModAlt;
      name.remove_prefix(2);
      continue;
    }
    break;
  }
  if (name.size() == 2 && name[0] == '^') {
    const auto c = static_cast<unsigned char>(name[1]);
    return charKey(static_cast<std::uint8_t>(std::toupper(c) & 0x1F),
                   static_cast<std::uint8_t>(std::tolower(c)), kModCtrl);
  }
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    const std::uint8_t ch = (mods & (kModCtrl | kModAlt)) != 0 ? 0 : c;
    return charKey(ch, static_cast<std::uint8_t>(std::tolower(c)), mods);
  }
  struct Named {
    std::string_view name;
    Key key;
    std::uint8_t ch;
  };
  static const Named table[] = {
      {"Enter", Key::Enter, 13},    {"Esc", Key::Esc, 27},    {"Bs", Key::Backspace, 8},
      {"Tab", Key::Tab, 9},         {"Ins", Key::Ins, 0},     {"Del", Key::Del, 0},
      {"Home", Key::Home, 0},       {"End", Key::End, 0},     {"PgUp", Key::PgUp, 0},
      {"PgDn", Key::PgDn, 0},       {"Up", Key::Up, 0},       {"Down", Key::Down, 0},
      {"Left", Key::Left, 0},       {"Right", Key::Right, 0}, {"Break", Key::Break, 0},
      {"NumLock", Key::NumLock, 0}, {"Shift", Key::Shift, 0}, {"F1", Key::F1, 0},
      {"F2", Key::F2, 0},           {"F3", Key::F3, 0},       {"F10", Key::F10, 0},
      {"F11", Key::F11, 0},         {"F12", Key::F12, 0},
  };
  for (const Named& n : table) {
    if (n.name != name) continue;
    std::uint8_t ch = n.ch;
    if (n.key == Key::Enter && (mods & kModCtrl)) ch = 10;
    if (n.key == Key::Tab && (mods & kModShift)) ch = 0;
    return specialKey(n.key, mods, true, ch);
  }
  throw std::invalid_argument("unknown key " + std::string(name));
}

inline std::vector<KeyEvent> keys(std::string_view text) {
  std::vector<KeyEvent> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '{') {
      const std::size_t close = text.find('}', i + 2);
      out.push_back(namedKey(text.substr(i + 1, close - i - 1)));
      i = close;
      continue;
    }
    const bool upper = std::isupper(c) != 0;
    out.push_back(
        charKey(c, static_cast<std::uint8_t>(upper ? std::tolower(c) : c), upper ? kModShift : 0));
  }
  return out;
}

inline Clocks seconds(double s) {
  return static_cast<Clocks>(s * kClocksPerSecond);
}

// Presses and releases every key of `text` at `at`.
inline void typeAt(VirtualMachine& vm, Clocks at, std::string_view text) {
  for (KeyEvent e : keys(text)) {
    vm.queueKey(at, e);
    e.press = false;
    vm.queueKey(at, e);
  }
}

}  // namespace vokar::test

// SPDX-License-Identifier: MIT
// Key events as every backend delivers them: the key it means, press or
// release, the modifiers held, and the character it types (code page 437).
#pragma once

#include <cstdint>

namespace vokar {

enum class Key : std::uint8_t {
  None,
  Char,  // a key that types a character: letters, digits, punctuation, Space
  Enter,
  Esc,
  Backspace,
  Tab,
  Ins,
  Del,
  Home,
  End,
  PgUp,
  PgDn,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Shift,
  Ctrl,
  Alt,
  CapsLock,
  NumLock,
  ScrollLock,
  Pause,
  PrtSc,
  Break,  // Ctrl+Break
};

inline constexpr std::uint8_t kModShift = 1;
inline constexpr std::uint8_t kModCtrl = 2;
inline constexpr std::uint8_t kModAlt = 4;

// Keys that type a control character carry it in `ch`: Enter 13 (Ctrl+Enter
// 10), Esc 27, Backspace 8, Tab 9 (Shift+Tab none), Ctrl+letter 1-26.
struct KeyEvent {
  Key key = Key::None;
  bool press = true;           // false: release
  std::uint8_t mods = 0;       // kModShift | kModCtrl | kModAlt held with the key
  std::uint8_t base = 0;       // Key::Char: the key's unshifted ASCII ('a', '7', '/', ' ')
  std::uint8_t ch = 0;         // the character typed (code page 437), 0 if none
  bool keypad = false;         // Up/Down/Left/Right/Home/... came from the numeric keypad
  std::uint16_t physical = 0;  // the backend's own code for the physical key (informative)

  bool operator==(const KeyEvent&) const = default;
};

// F1..F12 as 1..12; 0 for any other key.
inline int functionKeyNumber(Key k) {
  if (k >= Key::F1 && k <= Key::F12) return static_cast<int>(k) - static_cast<int>(Key::F1) + 1;
  return 0;
}

// What Ctrl with a key types on the PC keyboard, by the key's character
// (shifted or not): Ctrl+A-Z 1-26, Ctrl+[ \ ] 27-29, Ctrl+6 30, Ctrl+- 31,
// Ctrl+Space a blank; 0 where Ctrl with the key types nothing.
inline std::uint8_t ctrlCharOf(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 1);
  switch (c) {
    case '[':
      return 27;
    case '\\':
      return 28;
    case ']':
      return 29;
    case '6':
    case '^':
      return 30;
    case '-':
    case '_':
      return 31;
    case ' ':
      return ' ';
    default:
      return 0;
  }
}

inline KeyEvent charKey(std::uint8_t ch, std::uint8_t base, std::uint8_t mods = 0,
                        bool press = true) {
  KeyEvent e;
  e.key = Key::Char;
  e.press = press;
  e.mods = mods;
  e.base = base;
  e.ch = ch;
  return e;
}

inline KeyEvent specialKey(Key k, std::uint8_t mods = 0, bool press = true, std::uint8_t ch = 0) {
  KeyEvent e;
  e.key = k;
  e.press = press;
  e.mods = mods;
  e.ch = ch;
  return e;
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "frontends/web/DomKeys.h"

#include <array>
#include <utility>

#include "frontends/common/Cp437.h"
#include "frontends/common/Utf8.h"

namespace vokar {
namespace {

struct Named {
  std::string_view name;
  Key key;
};

// Keys whose meaning does not depend on the layout, by code.
constexpr std::array kFixed{
    Named{"Enter", Key::Enter},
    Named{"NumpadEnter", Key::Enter},
    Named{"Escape", Key::Esc},
    Named{"Backspace", Key::Backspace},
    Named{"Tab", Key::Tab},
    Named{"Insert", Key::Ins},
    Named{"Delete", Key::Del},
    Named{"Home", Key::Home},
    Named{"End", Key::End},
    Named{"PageUp", Key::PgUp},
    Named{"PageDown", Key::PgDn},
    Named{"ArrowUp", Key::Up},
    Named{"ArrowDown", Key::Down},
    Named{"ArrowLeft", Key::Left},
    Named{"ArrowRight", Key::Right},
    Named{"ShiftLeft", Key::Shift},
    Named{"ShiftRight", Key::Shift},
    Named{"ControlLeft", Key::Ctrl},
    Named{"ControlRight", Key::Ctrl},
    Named{"AltLeft", Key::Alt},
    Named{"AltRight", Key::Alt},
    Named{"CapsLock", Key::CapsLock},
    Named{"NumLock", Key::NumLock},
    Named{"ScrollLock", Key::ScrollLock},
    Named{"Pause", Key::Pause},
    Named{"PrintScreen", Key::PrtSc},
    Named{"F1", Key::F1},
    Named{"F2", Key::F2},
    Named{"F3", Key::F3},
    Named{"F4", Key::F4},
    Named{"F5", Key::F5},
    Named{"F6", Key::F6},
    Named{"F7", Key::F7},
    Named{"F8", Key::F8},
    Named{"F9", Key::F9},
    Named{"F10", Key::F10},
    Named{"F11", Key::F11},
    Named{"F12", Key::F12},
};

// The keypad's cursor keys, by the key they mean when Num Lock is off (the
// browser reports that meaning in KeyboardEvent.key).
constexpr std::array kKeypadCursor{
    Named{"ArrowUp", Key::Up},       Named{"ArrowDown", Key::Down}, Named{"ArrowLeft", Key::Left},
    Named{"ArrowRight", Key::Right}, Named{"Home", Key::Home},      Named{"End", Key::End},
    Named{"PageUp", Key::PgUp},      Named{"PageDown", Key::PgDn},  Named{"Insert", Key::Ins},
    Named{"Delete", Key::Del},
};

struct Printable {
  std::string_view code;
  char base;
};

// The main block's keys and the character each has unshifted on a US layout.
constexpr std::array kPrintable{
    Printable{"Minus", '-'},        Printable{"Equal", '='},      Printable{"BracketLeft", '['},
    Printable{"BracketRight", ']'}, Printable{"Backslash", '\\'}, Printable{"IntlBackslash", '\\'},
    Printable{"Semicolon", ';'},    Printable{"Quote", '\''},     Printable{"Backquote", '`'},
    Printable{"Comma", ','},        Printable{"Period", '.'},     Printable{"Slash", '/'},
    Printable{"Space", ' '},
};

constexpr std::array kKeypadChars{
    Printable{"NumpadDecimal", '.'},  Printable{"NumpadDivide", '/'},
    Printable{"NumpadMultiply", '*'}, Printable{"NumpadSubtract", '-'},
    Printable{"NumpadAdd", '+'},
};

template <typename Table>
Key lookup(const Table& table, std::string_view name) {
  for (const auto& n : table)
    if (n.name == name) return n.key;
  return Key::None;
}

// The unshifted ASCII of a printable key by its code, 0 if it is none.
std::uint8_t baseOf(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<std::uint8_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return static_cast<std::uint8_t>(code[5]);
  for (const auto& p : kPrintable)
    if (p.code == code) return static_cast<std::uint8_t>(p.base);
  return 0;
}

std::uint8_t keypadBaseOf(std::string_view code) {
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
    return static_cast<std::uint8_t>(code[6]);
  for (const auto& p : kKeypadChars)
    if (p.code == code) return static_cast<std::uint8_t>(p.base);
  return 0;
}

// The one character a KeyboardEvent.key names, in code page 437; 0 when it
// names a key rather than a character ("Enter", "Dead") or one outside the set.
std::uint8_t singleChar(std::string_view key) {
  std::string_view rest = key;
  char32_t cp = 0;
  if (!takeUtf8(rest, cp) || !rest.empty()) return 0;
  return unicodeToCp437(cp);
}

}  // namespace

std::optional<KeyEvent> mapDomKey(const DomKey& k) {
  KeyEvent ev;
  ev.press = k.press;
  if (k.shift) ev.mods |= kModShift;
  if (k.ctrl) ev.mods |= kModCtrl;
  if (k.alt) ev.mods |= kModAlt;
  // AltGr types characters of its own on many layouts (some browsers report
  // it as Ctrl and Alt held): only without it do Ctrl and Alt make combinations.
  const bool ctrl = k.ctrl && !k.altGraph;
  const bool altCombo = k.alt && !k.altGraph;
  const bool plain = k.press && !ctrl && !altCombo;

  if (const std::uint8_t kc = keypadBaseOf(k.code); kc != 0) {
    ev.keypad = true;
    const Key cursor = lookup(kKeypadCursor, k.key);
    if (cursor != Key::None) {
      ev.key = cursor;
    } else if (k.code == "Numpad5" && singleChar(k.key) == 0) {
      return std::nullopt;  // the middle key without Num Lock types nothing
    } else {
      ev.key = Key::Char;
      ev.base = kc;
      if (plain) ev.ch = kc;
    }
    return ev;
  }
  if (const Key fk = lookup(kFixed, k.code); fk != Key::None) {
    ev.key = fk == Key::Pause && ctrl ? Key::Break : fk;
    ev.keypad = k.code == "NumpadEnter";
    if (k.press) {
      switch (ev.key) {
        case Key::Enter:
          ev.ch = ctrl ? 10 : 13;
          break;
        case Key::Esc:
          ev.ch = 27;
          break;
        case Key::Backspace:
          ev.ch = 8;
          break;
        case Key::Tab:
          ev.ch = (k.shift || k.ctrl || k.alt) ? 0 : 9;
          break;
        default:
          break;
      }
    }
    return ev;
  }
  const std::uint8_t base = baseOf(k.code);
  const std::uint8_t typed = singleChar(k.key);
  if (base == 0 && typed == 0) return std::nullopt;
  ev.key = Key::Char;
  ev.base = base;
  if (k.press && !altCombo) ev.ch = ctrl ? ctrlCharOf(base != 0 ? base : typed) : typed;
  return ev;
}

}  // namespace vokar

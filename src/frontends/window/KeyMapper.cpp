// SPDX-License-Identifier: MIT
#include "frontends/window/KeyMapper.h"

#include <array>

#include "frontends/common/Cp437.h"

namespace vokar {
namespace {

std::uint8_t modsOf(Uint16 mod) {
  std::uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= kModShift;
  if (mod & KMOD_CTRL) m |= kModCtrl;
  if (mod & KMOD_ALT) m |= kModAlt;
  return m;
}

// What each scancode means to the game, as data: the key it is wherever the
// layout puts it, and for the keypad the character it types with Num Lock
// and the cursor key it is without (Key::None for the middle key, which then
// types nothing).
struct ScancodeMeaning {
  Key fixed = Key::None;
  std::uint8_t keypadChar = 0;
  Key keypadCursor = Key::None;
};

struct Fixed {
  SDL_Scancode sc;
  Key key;
};
constexpr Fixed kFixedKeys[] = {
    {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_RETURN2, Key::Enter},
    {SDL_SCANCODE_KP_ENTER, Key::Enter},
    {SDL_SCANCODE_ESCAPE, Key::Esc},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_INSERT, Key::Ins},
    {SDL_SCANCODE_DELETE, Key::Del},
    {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_PAGEUP, Key::PgUp},
    {SDL_SCANCODE_PAGEDOWN, Key::PgDn},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_LSHIFT, Key::Shift},
    {SDL_SCANCODE_RSHIFT, Key::Shift},
    {SDL_SCANCODE_LCTRL, Key::Ctrl},
    {SDL_SCANCODE_RCTRL, Key::Ctrl},
    {SDL_SCANCODE_LALT, Key::Alt},
    {SDL_SCANCODE_RALT, Key::Alt},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
    {SDL_SCANCODE_PAUSE, Key::Pause},
    {SDL_SCANCODE_PRINTSCREEN, Key::PrtSc},
    {SDL_SCANCODE_SYSREQ, Key::PrtSc},
};

struct Keypad {
  SDL_Scancode sc;
  char typed;
  Key cursor;
};
constexpr Keypad kKeypad[] = {
    {SDL_SCANCODE_KP_7, '7', Key::Home},
    {SDL_SCANCODE_KP_8, '8', Key::Up},
    {SDL_SCANCODE_KP_9, '9', Key::PgUp},
    {SDL_SCANCODE_KP_4, '4', Key::Left},
    {SDL_SCANCODE_KP_5, '5', Key::None},
    {SDL_SCANCODE_KP_6, '6', Key::Right},
    {SDL_SCANCODE_KP_1, '1', Key::End},
    {SDL_SCANCODE_KP_2, '2', Key::Down},
    {SDL_SCANCODE_KP_3, '3', Key::PgDn},
    {SDL_SCANCODE_KP_0, '0', Key::Ins},
    {SDL_SCANCODE_KP_PERIOD, '.', Key::Del},
    // These type their character whatever Num Lock says.
    {SDL_SCANCODE_KP_DIVIDE, '/', Key::None},
    {SDL_SCANCODE_KP_MULTIPLY, '*', Key::None},
    {SDL_SCANCODE_KP_MINUS, '-', Key::None},
    {SDL_SCANCODE_KP_PLUS, '+', Key::None},
};

constexpr std::array<ScancodeMeaning, SDL_NUM_SCANCODES> buildMeanings() {
  std::array<ScancodeMeaning, SDL_NUM_SCANCODES> m{};
  for (int i = 0; i < 12; ++i)
    m[SDL_SCANCODE_F1 + i].fixed = static_cast<Key>(static_cast<int>(Key::F1) + i);
  for (const Fixed& f : kFixedKeys) m[f.sc].fixed = f.key;
  for (const Keypad& k : kKeypad) {
    m[k.sc].keypadChar = static_cast<std::uint8_t>(k.typed);
    m[k.sc].keypadCursor = k.cursor;
  }
  return m;
}
constexpr std::array<ScancodeMeaning, SDL_NUM_SCANCODES> kMeanings = buildMeanings();

const ScancodeMeaning& meaningOf(SDL_Scancode sc) {
  static constexpr ScancodeMeaning kNothing{};
  return sc >= 0 && sc < SDL_NUM_SCANCODES ? kMeanings[sc] : kNothing;
}

// The characters the keys that are no character keys type when pressed.
std::uint8_t controlCharOf(Key key, std::uint8_t mods) {
  switch (key) {
    case Key::Enter:
      return (mods & kModCtrl) ? 10 : 13;
    case Key::Esc:
      return 27;
    case Key::Backspace:
      return 8;
    case Key::Tab:
      return (mods & (kModShift | kModCtrl | kModAlt)) ? 0 : 9;
    default:
      return 0;
  }
}

bool isKeypadCluster(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD);
}

// The first code page 437 character of a text, the rest handed to `more`.
template <typename F>
std::uint8_t firstChar(const char* text, F more) {
  std::uint8_t first = 0;
  bool seen = false;
  forEachCodePoint(text, [&](char32_t cp) {
    const std::uint8_t c = unicodeToCp437(cp);
    if (c == 0) return;
    if (!seen) {
      first = c;
      seen = true;
    } else {
      more(c);
    }
  });
  return first;
}

}  // namespace

KeyMapper::Action KeyMapper::key(const SDL_KeyboardEvent& e, const char* text,
                                 std::deque<KeyEvent>& out) {
  const SDL_Scancode sc = e.keysym.scancode;
  const Uint16 mod = e.keysym.mod;
  const bool press = e.type == SDL_KEYDOWN;
  const std::uint8_t mods = modsOf(mod);
  const bool ctrl = mods & kModCtrl;
  // AltGr types characters of its own on many layouts; only a plain Alt
  // makes a key an Alt combination that types nothing.
  const bool altCombo = (mods & kModAlt) && !(mod & KMOD_MODE);

  if (sc >= 0 && sc < SDL_NUM_SCANCODES) {
    if (!press && swallowRelease_[sc]) {
      swallowRelease_[sc] = false;
      return Action::None;
    }
    if (press && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && altCombo && !ctrl) {
      swallowRelease_[sc] = true;
      return e.repeat ? Action::None : Action::ToggleFullscreen;
    }
  }

  KeyEvent ev;
  ev.press = press;
  ev.mods = mods;
  ev.physical = static_cast<std::uint16_t>(sc);
  ev.keypad = isKeypadCluster(sc);

  std::deque<KeyEvent> extra;
  // Text that a key which types nothing itself came with belongs to no key
  // (an input method committing on Enter): it is typed after the key.
  bool spill = false;
  auto typed = [&]() -> std::uint8_t {
    if (!press || text == nullptr || ctrl || altCombo) return 0;
    return firstChar(text, [&](std::uint8_t c) { extra.push_back(charKey(c, 0)); });
  };

  const ScancodeMeaning& meaning = meaningOf(sc);
  if (const std::uint8_t kc = meaning.keypadChar; kc != 0) {
    const bool digitKey = meaning.keypadCursor != Key::None || sc == SDL_SCANCODE_KP_5;
    const bool numLock = (mod & KMOD_NUM) != 0;
    const bool shift = (mods & kModShift) != 0;
    if (digitKey && numLock == shift) {
      ev.key = meaning.keypadCursor;
      spill = true;
    } else {
      ev.key = Key::Char;
      ev.base = kc;
      const std::uint8_t t = typed();
      ev.ch = press && !ctrl && !altCombo ? (t != 0 ? t : kc) : 0;
    }
  } else if (const Key fk = meaning.fixed; fk != Key::None) {
    ev.key = fk;
    spill = true;
    if (fk == Key::Pause && ctrl) ev.key = Key::Break;
    if (press) ev.ch = controlCharOf(ev.key, mods);
  } else {
    const SDL_Keycode sym = e.keysym.sym;
    const bool ascii = sym >= 32 && sym < 127;
    if (ascii || text != nullptr) {
      ev.key = Key::Char;
      ev.base = ascii ? static_cast<std::uint8_t>(sym) : 0;
      if (press && !altCombo) ev.ch = ctrl ? ctrlCharOf(ev.base) : typed();
    } else {
      ev.key = Key::None;  // a key the PC keyboard does not have
    }
  }
  out.push_back(ev);
  for (const KeyEvent& x : extra) out.push_back(x);
  if (spill && press && text != nullptr) this->text(text, out);
  return Action::None;
}

void KeyMapper::text(const char* utf8, std::deque<KeyEvent>& out) {
  forEachCodePoint(utf8, [&](char32_t cp) {
    if (const std::uint8_t c = unicodeToCp437(cp); c != 0) out.push_back(charKey(c, 0));
  });
}

}  // namespace vokar

#include "frontends/window/KeyMapper.h"

#include "platform/Cp437.h"

namespace vokar {
namespace {

std::uint8_t modsOf(Uint16 mod) {
  std::uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= kModShift;
  if (mod & KMOD_CTRL) m |= kModCtrl;
  if (mod & KMOD_ALT) m |= kModAlt;
  return m;
}

// The keypad's keys when they act as cursor keys (Num Lock off, or Shift
// with Num Lock on); Key::None for the middle key, which then types nothing.
Key keypadCursorKey(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_8:
      return Key::Up;
    case SDL_SCANCODE_KP_2:
      return Key::Down;
    case SDL_SCANCODE_KP_4:
      return Key::Left;
    case SDL_SCANCODE_KP_6:
      return Key::Right;
    case SDL_SCANCODE_KP_7:
      return Key::Home;
    case SDL_SCANCODE_KP_1:
      return Key::End;
    case SDL_SCANCODE_KP_9:
      return Key::PgUp;
    case SDL_SCANCODE_KP_3:
      return Key::PgDn;
    case SDL_SCANCODE_KP_0:
      return Key::Ins;
    case SDL_SCANCODE_KP_PERIOD:
      return Key::Del;
    default:
      return Key::None;
  }
}

std::uint8_t keypadChar(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_0:
      return '0';
    case SDL_SCANCODE_KP_PERIOD:
      return '.';
    case SDL_SCANCODE_KP_DIVIDE:
      return '/';
    case SDL_SCANCODE_KP_MULTIPLY:
      return '*';
    case SDL_SCANCODE_KP_MINUS:
      return '-';
    case SDL_SCANCODE_KP_PLUS:
      return '+';
    default:
      if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<std::uint8_t>('1' + (sc - SDL_SCANCODE_KP_1));
      return 0;
  }
}

// Keys whose meaning does not depend on the layout.
Key fixedKey(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
      return Key::Esc;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_INSERT:
      return Key::Ins;
    case SDL_SCANCODE_DELETE:
      return Key::Del;
    case SDL_SCANCODE_HOME:
      return Key::Home;
    case SDL_SCANCODE_END:
      return Key::End;
    case SDL_SCANCODE_PAGEUP:
      return Key::PgUp;
    case SDL_SCANCODE_PAGEDOWN:
      return Key::PgDn;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return Key::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return Key::Ctrl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return Key::Alt;
    case SDL_SCANCODE_CAPSLOCK:
      return Key::CapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return Key::NumLock;
    case SDL_SCANCODE_SCROLLLOCK:
      return Key::ScrollLock;
    case SDL_SCANCODE_PAUSE:
      return Key::Pause;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ:
      return Key::PrtSc;
    default:
      return Key::None;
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

  if (const std::uint8_t kc = keypadChar(sc); kc != 0) {
    const bool digitKey = keypadCursorKey(sc) != Key::None || sc == SDL_SCANCODE_KP_5;
    const bool numLock = (mod & KMOD_NUM) != 0;
    const bool shift = (mods & kModShift) != 0;
    if (digitKey && numLock == shift) {
      ev.key = keypadCursorKey(sc);
      spill = true;
    } else {
      ev.key = Key::Char;
      ev.base = kc;
      const std::uint8_t t = typed();
      ev.ch = press && !ctrl && !altCombo ? (t != 0 ? t : kc) : 0;
    }
  } else if (const Key fk = fixedKey(sc); fk != Key::None) {
    ev.key = fk;
    spill = true;
    if (fk == Key::Pause && ctrl) ev.key = Key::Break;
    if (press) {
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
          ev.ch = (mods & (kModShift | kModCtrl | kModAlt)) ? 0 : 9;
          break;
        default:
          break;
      }
    }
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

// SDL's key and text events as the game's key events: one press per key
// (auto-repeat gives more presses) carrying the character it types in code
// page 437, releases without characters, and the window's own Alt+Enter.
#pragma once

#include <SDL.h>

#include <deque>

#include "platform/KeyEvent.h"

namespace vokar {

class KeyMapper {
 public:
  enum class Action { None, ToggleFullscreen };

  // One SDL key press or release and the UTF-8 text SDL typed with it (the
  // text event that followed the press), or nullptr. Appends what the game
  // sees to `out`.
  Action key(const SDL_KeyboardEvent& e, const char* text, std::deque<KeyEvent>& out);
  // Text with no key press of its own (an input method's or a compose
  // sequence's result): one character press per character.
  void text(const char* utf8, std::deque<KeyEvent>& out);

 private:
  bool swallowRelease_[SDL_NUM_SCANCODES] = {};
};

// The code points of a UTF-8 text; malformed bytes are skipped.
template <typename F>
void forEachCodePoint(const char* s, F f) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    const unsigned char b = *p;
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      ++p;
      continue;
    }
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    int i = 1;
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    if (i <= extra) {
      p += i;
      continue;
    }
    p += i;
    f(cp);
  }
}

}  // namespace vokar

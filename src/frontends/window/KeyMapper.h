// SPDX-License-Identifier: MIT
// SDL's key and text events as the game's key events: one press per key
// (auto-repeat gives more presses) carrying the character it types in code
// page 437, releases without characters, and the window's own Alt+Enter.
#pragma once

#include <SDL.h>

#include <deque>

#include "frontends/common/Utf8.h"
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

}  // namespace vokar

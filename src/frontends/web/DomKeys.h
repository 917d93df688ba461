// SPDX-License-Identifier: MIT
// The browser's keyboard events as the game's key events. Keys are found by
// KeyboardEvent.code, the physical key, so the game's keys sit where they do
// on a PC keyboard whatever the layout; the character typed comes from
// KeyboardEvent.key, which follows the layout.
#pragma once

#include <optional>
#include <string_view>

#include "platform/KeyEvent.h"

namespace vokar {

struct DomKey {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit7", "F10", "ShiftLeft" ...
  std::string_view key;   // KeyboardEvent.key: "a", "&", "ArrowUp", "Unidentified" ...
  bool press = true;      // keydown (repeats included) rather than keyup
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // AltGr held: it types characters, it is no Alt combination
};

// The game's event for one browser key event; nothing for a key the PC
// keyboard does not have (media keys, the OS key ...).
std::optional<KeyEvent> mapDomKey(const DomKey& k);

}  // namespace vokar

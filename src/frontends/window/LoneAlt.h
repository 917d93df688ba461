// SPDX-License-Identifier: MIT
// Alt alone is a key of the game (it ends a timed wait), but the Alt of
// Alt+Enter is the window's: it must not end the title's, the loss's or the
// farewell's wait on its way to the Enter. So a press of Alt is held back
// until the next key event: Alt's own release, or another key, lets it go
// first; Alt+Enter drops it, and the release of that Alt with it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/KeyEvent.h"

namespace vokar {

class LoneAltHold {
 public:
  // What the key mapper made of one key event (`events`), and whether that
  // event was Alt+Enter; appends what the game sees now to `out`.
  void feed(const std::deque<KeyEvent>& events, bool altEnter, std::deque<KeyEvent>& out);
  bool holding() const { return held_.has_value(); }

 private:
  std::optional<KeyEvent> held_;
  std::optional<std::uint16_t> swallowRelease_;  // the physical key of a dropped Alt
};

}  // namespace vokar

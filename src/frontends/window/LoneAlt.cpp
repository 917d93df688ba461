// SPDX-License-Identifier: MIT
#include "frontends/window/LoneAlt.h"

namespace vokar {

void LoneAltHold::feed(const std::deque<KeyEvent>& events, bool altEnter,
                       std::deque<KeyEvent>& out) {
  // Done before the loop, which would otherwise push the held Alt to `out` at the first event.
  if (altEnter && held_) {
    swallowRelease_ = held_->physical;
    held_.reset();
  }
  for (const KeyEvent& e : events) {
    // Matched by physical key, so another key's release passes and the swallow stays armed.
    if (swallowRelease_ && !e.press && e.physical == *swallowRelease_) {
      swallowRelease_.reset();
      continue;
    }
    if (held_) {
      // Auto-repeat of the held Alt adds nothing while it waits.
      if (e.press && e.physical == held_->physical) continue;
      // Goes out ahead of `e`, keeping the order typed.
      out.push_back(*held_);
      held_.reset();
    }
    if (e.press && e.key == Key::Alt) {
      held_ = e;
      continue;
    }
    out.push_back(e);
  }
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
#include "frontends/web/ToneItems.h"

namespace vokar {

void ToneItems::started(Clocks now) {
  ticking_ = true;
  origin_ = now;
  next_ = 1;
  // Until an item starts, nextChange() then gives the very next tick.
  itemEnd_ = 1;
  divisor_ = 0;
}

}  // namespace vokar

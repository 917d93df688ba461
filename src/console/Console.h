// SPDX-License-Identifier: MIT
// The console services that work hand in hand: the machine they run on, the
// text screen and the keyboard hook with its traps. Given to those that need
// several of them at once (the number input, the fatal stop, the game's
// steps); each service itself holds only what its own work needs.
#pragma once

#include "console/KeyTrap.h"
#include "console/TextScreen.h"
#include "platform/Machine.h"

namespace vokar {

struct Console {
  Machine& machine;
  TextScreen& screen;
  KeyTrap& traps;
};

}  // namespace vokar

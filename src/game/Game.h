// SPDX-License-Identifier: MIT
// Plays one whole game on a machine and returns the program's exit status.
#pragma once

#include "platform/Machine.h"

namespace vokar {

int runGame(Machine& machine);

}  // namespace vokar

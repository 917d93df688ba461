// SPDX-License-Identifier: MIT
// Runs a game on the virtual machine from a script and writes the script's
// dumps, then how the run ended, on `out`. Byte for byte the same every time.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "frontends/sim/Script.h"
#include "frontends/sim/VirtualMachine.h"
#include "platform/Machine.h"

namespace vokar {

// The game to run: takes the machine, returns the program's exit status.
using GameEntry = std::function<int(Machine&)>;

// The dumps could not be written (`error` is the errno of the failure, or 0):
// the run stops at once, and its end must not pass for a success.
struct OutputLost {
  int error = 0;
};

// Returns the status the simulator exits with: the program's own, or 0 when
// it was left waiting for a key that no command gives. Throws OutputLost
// when `out` fails, at the dump that failed or at the last flush.
int runSimulation(const Script& script, std::ostream& out, const GameEntry& game);

// Virtual time as seconds with six decimals, rounded to the nearest microsecond.
std::string formatSeconds(Clocks t);

// The dumps, each with its header line.
void dumpScreen(VirtualMachine& vm, std::ostream& out);
void dumpColors(VirtualMachine& vm, std::ostream& out);
void dumpTones(VirtualMachine& vm, std::ostream& out);

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The fatal stop: a report of what went wrong and where, a key to go on, and
// the program's end. Also the one place that turns a raised error or a break
// into that stop, for the game driver and for tests alike.
#pragma once

#include <functional>

#include "console/Console.h"
#include "console/Errors.h"

namespace vokar {

inline constexpr const char* kModuleName = "VOKAR   ";  // an 8-character field
inline constexpr const char* kBreakText = "*Break*";
inline constexpr const char* kHitAnyKey = "Hit any key to return to system";
// The short pause before the wait for a key, so that keys typed in the moment
// of the error do not end it unseen.
inline constexpr Clocks kStopPauseClocks = kClocksPerSecond / 2;

// Reports `text` at `where` and ends the program with status 1.
[[noreturn]] void errorStop(const Console& console, const char* text, ErrorLocation where);
// Shows "*Break*" after the typed text and ends the program with status 130.
[[noreturn]] void breakStop(const Console& console);

// Runs body; RaisedError -> errorStop, BreakRaised -> breakStop; returns the
// status of the ProgramEnd that ends it. A body that returns ends the program
// as endProgram does (status 0). QuitRequested (the window closed, a signal)
// runs the end steps and restores the screen, and its status is returned
// (during a stop, the stop's own status).
// Any other exception passes through.
int runGuarded(const Console& console, const std::function<void()>& body);

}  // namespace vokar

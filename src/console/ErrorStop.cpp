// SPDX-License-Identifier: MIT
#include "console/ErrorStop.h"

#include <cstdint>

namespace vokar {

namespace {

// Four upper-case hex digits, as the address of a report reads.
void writeHex4(char* out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int k = 3; k >= 0; --k, value = static_cast<std::uint16_t>(value >> 4)) {
    out[k] = kDigits[value & 0xF];
  }
}

void writePlain(TextScreen& screen, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) screen.writeChar(static_cast<std::uint8_t>(*p));
}

// The report goes to the screen only: a printer that failed must not fail the
// report of its own failure.
void beginReport(TextScreen& screen) {
  screen.setPrinterEcho(false);
  screen.hideInputCursor();
}

[[noreturn]] void finish(const Console& console, int status) {
  TextScreen& screen = console.screen;
  Machine& machine = console.machine;
  KeyTrap& traps = console.traps;
  traps.runEndSteps();
  if (machine.isConsole()) {
    screen.newLine();
    writePlain(screen, kHitAnyKey);
    const Clocks until = machine.now() + kStopPauseClocks;
    while (machine.now() < until) traps.pumpUntil(until);
    traps.clearBuffer();
    // The hook stays in place, but no poll runs: a trapped key or a lone
    // Shift does not end this wait; a key that reaches the buffer does.
    while (!traps.takeBufferedKey()) traps.pumpUntil(kNoDeadline);
    screen.newLine();
  }
  screen.restoreStartupMode();
  throw ProgramEnd{status};
}

}  // namespace

void errorStop(const Console& console, const char* text, ErrorLocation where) {
  TextScreen& screen = console.screen;
  beginReport(screen);
  screen.newLine();
  char address[] = "0000:0000";
  writeHex4(address, where.segment);
  writeHex4(address + 5, where.offset);
  writePlain(screen, text);
  writePlain(screen, " in ");
  writePlain(screen, "module ");
  writePlain(screen, kModuleName);
  writePlain(screen, " at address ");
  writePlain(screen, address);
  screen.newLine();
  finish(console, kExitFatal);
}

void breakStop(const Console& console) {
  TextScreen& screen = console.screen;
  beginReport(screen);
  console.traps.clearBuffer();
  writePlain(screen, kBreakText);
  finish(console, kExitBreak);
}

int runGuarded(const Console& console, const std::function<void()>& body) {
  // A stop interrupted from outside (the window closed at "Hit any key")
  // still reports the failure it was stopping for.
  int stopping = -1;
  try {
    try {
      body();
    } catch (const RaisedError& e) {
      stopping = kExitFatal;
      errorStop(console, e.text, e.where);
    } catch (const BreakRaised&) {
      stopping = kExitBreak;
      breakStop(console);
    }
    console.traps.endProgram();
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const QuitRequested& quit) {
    console.traps.runEndSteps();
    console.screen.restoreStartupMode();
    return stopping >= 0 ? stopping : quit.status;
  }
}

}  // namespace vokar

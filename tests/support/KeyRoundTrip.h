// SPDX-License-Identifier: MIT
// A key event through a recording and back: the line the recorder writes for
// it, read by the script reader, must give the game the same event.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontends/sim/Script.h"

namespace vokar::test {

// The failure, or an empty string when `e` comes back as the game saw it (the
// keypad flag and the physical code are the backend's own and stay behind).
inline std::string recordedAndReplayed(const KeyEvent& e) {
  const std::string line = scriptLineOf(e);
  std::istringstream in("at 1\n" + line + "\n");
  Script script;
  try {
    script = readScript(in);
  } catch (const ScriptError& err) {
    return "'" + line + "' is refused: " + err.message;
  }
  if (script.events.size() != 1)
    return "'" + line + "' gives " + std::to_string(script.events.size()) + " events";
  const KeyEvent& got = script.events[0].key;
  if (got.key != e.key || got.press != e.press || got.mods != e.mods || got.base != e.base ||
      got.ch != e.ch)
    return "'" + line + "' gives back another event";
  return {};
}

}  // namespace vokar::test

// The simulator's script: key events and dumps at virtual times, read whole
// before the game starts so that a faulty script never runs half.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/Machine.h"

namespace vokar {

struct ScriptEvent {
  enum class Kind { key, screen, colors, tones, stepCost };
  Kind kind = Kind::key;
  Clocks at = 0;
  KeyEvent key{};   // Kind::key
  Clocks cost = 0;  // Kind::stepCost: clocks per step from `at` on
};

struct Script {
  int startCentis = 12 * 360000;    // time of day at virtual time 0, in hundredths
  Clocks stepCost = 0;              // from virtual time 0
  std::vector<ScriptEvent> events;  // in non-decreasing time
};

// The first fault of a script: its line (from 1) and what is wrong there.
struct ScriptError {
  int line;
  std::string message;
};

// Reads a whole script; throws ScriptError at the first fault.
Script readScript(std::istream& in);

// The events of one key, with the modifiers named before it (`Ctrl+C`):
// the presses for `press`, the releases for `release`; nothing if the name
// is unknown.
struct KeyChord {
  std::vector<KeyEvent> presses;
  std::vector<KeyEvent> releases;
};
std::optional<KeyChord> parseKey(std::string_view name);

// Virtual seconds (decimal, up to nine places) as timer clocks, rounded to
// the nearest; nothing if the text is not such a number.
std::optional<Clocks> parseSeconds(std::string_view text);

}  // namespace vokar

// The simulator's script: key events and dumps at virtual times, read whole
// before the game starts so that a faulty script never runs half.
#pragma once

#include <cstdint>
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

// Virtual seconds (decimal, up to nine places) in nanoseconds; nothing if the
// text is not such a number. Script times add up in nanoseconds, so that a
// run of relative times lands where their decimal sum says.
std::optional<std::int64_t> parseSeconds(std::string_view text);
// Nanoseconds as timer clocks, to the nearest.
Clocks clocksOfNanos(std::int64_t nanos);

}  // namespace vokar

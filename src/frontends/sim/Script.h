// SPDX-License-Identifier: MIT
// The simulator's script: key events and dumps at virtual times, read whole
// before the game starts so that a faulty script never runs half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/Machine.h"

namespace vokar {

class VirtualMachine;
struct ScriptCommand;

struct ScriptEvent {
  enum class Kind : std::uint8_t {
    Key,      // `key`, pressed or released
    Text,     // the text Script::texts[value], each character tapped
    Dump,     // written once the game has done all it does at `at`
    Setting,  // changes the machine when the game gets to `at`
  };
  Kind kind = Kind::Key;
  Clocks at = 0;
  KeyEvent key{};
  // A dump's or a setting's own argument (a step cost in clocks, a status).
  std::int64_t value = 0;
  const ScriptCommand* command = nullptr;  // the line's command
};

struct Script {
  int startCentis = 12 * 360000;    // time of day at virtual time 0, in hundredths
  Clocks stepCost = 0;              // from virtual time 0
  std::vector<ScriptEvent> events;  // in non-decreasing time
  // The typed texts as code page 437 codes, each tapped in order: a byte a
  // key, however long the text.
  std::vector<std::string> texts;
  // The tones are dumped somewhere: only then does the run keep their log.
  bool logsTones = false;
};

// What follows a command's name on its line.
enum class ScriptGrammar : std::uint8_t {
  Nothing,  // nothing may follow
  Key,      // a key name, after the modifiers held with it (`Ctrl+C`)
  Text,     // the rest of the line after one blank, blanks included
  Words,    // the rest of the line without its outer blanks
};

struct ScriptReader;
struct ScriptArgs;

// What a script's settings change, on whatever plays the script: the
// simulator's virtual machine, or a recording watched on a real one.
class ScriptSettings {
 public:
  virtual ~ScriptSettings() = default;
  // The game's next reading of the time of day gives `centis`.
  virtual void setNextReading(int centis) = 0;
  virtual void setStepCost(Clocks cost) = 0;
  virtual void setPrinterStatus(PrinterStatus status) = 0;
  virtual void setGameModeAvailable(bool on) = 0;
  // Whether a key press waits while the game's keyboard buffer is full.
  virtual void setHoldKeys(bool on) = 0;
};

// One command of the script language. A command is its entry in the table
// of Script.cpp, its `read` and `run` there, and its line in
// docs/simulator.md; the simulator and the virtual machine do not change.
struct ScriptCommand {
  std::string_view name;
  ScriptGrammar grammar;
  // Checks the arguments and adds the line's events (or sets the script's
  // start); throws ScriptError through the reader.
  void (*read)(ScriptReader& reader, const ScriptArgs& args);
  // What a Setting event of this command does when it is due.
  void (*set)(ScriptSettings& target, std::int64_t value);
  // What a Dump event of this command writes when it is due.
  void (*dump)(VirtualMachine& vm, std::ostream& out);
};

// The key events of one event: the key itself, or each typed character
// pressed and released.
std::vector<KeyEvent> keyEventsOf(const Script& script, const ScriptEvent& e);

// The press or the release of the key that types `code` on its own.
KeyEvent typedKey(std::uint8_t code, bool press);

// The first fault of a script: its line (from 1) and what is wrong there.
struct ScriptError {
  int line;
  std::string message;
};

// The script could not be read at all (a directory, a read error).
struct ScriptReadError {
  std::string message;
};

// No line may be longer: a script that is not one (a device, a binary file)
// is refused at its first line instead of being held in memory.
inline constexpr std::size_t kMaxScriptLine = 1 << 20;

// Reads a whole script; throws ScriptError at the first fault and
// ScriptReadError when the stream fails. A failed allocation is thrown on,
// never taken for the end of the script.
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

// How a recording writes what the game saw, so that readScript gives it back:
// a virtual time (nanoseconds, which come back as the same timer clock), a
// time of day in hundredths, and one key event as a script line (`press a`,
// or `event ...` where no key name gives exactly that event).
std::string formatScriptTime(Clocks t);
std::string formatTimeOfDay(int centis);
std::string scriptLineOf(const KeyEvent& e);
// The word of the `printer` command for what a printer answers.
std::string printerWord(PrinterStatus status);

// A text as a message may quote it: at most `limit` characters, control
// bytes, backslashes and bytes that are not UTF-8 written as escapes (\x1b),
// "..." where it was cut.
std::string quoteForMessage(std::string_view text, std::size_t limit = 80);

}  // namespace vokar

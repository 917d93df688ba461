// The command line, written once: the table of options that the parser, the
// help text, the manual page and the README's synopsis are all made from.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/FrontendOptions.h"

namespace vokar {

enum class Where { Automatic, Window, Terminal, Script, Solve };

struct Options {
  Where where = Where::Automatic;
  std::string scriptPath;
  std::string recordPath;
  std::string replayPath;  // a recording to watch in the window or the terminal
  int replaySpeed = 1;     // 1, 2, 4 or 8
  std::array<int, 4> solveDeal{};
  FrontendOptions frontend;
  // Where the settings file says to play, where the command line does not.
  Where settingsWhere = Where::Automatic;
  // Whether full screen was asked for or against, so that the state the
  // window was left in last time counts only where neither says.
  bool fullscreenSet = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

// Where an option belongs in the help: how the game is run, how it plays, or
// about the program itself.
enum class OptionGroup { Where, Play, Program };

struct OptionInfo {
  std::string_view name;       // "--volume"
  std::string_view shortName;  // "-h", or empty
  std::string_view argument;   // "N", "A B C D", or empty for none
  int values;                  // how many arguments follow the name
  OptionGroup group;
  std::string_view summary;  // one line for --help
  std::string_view help;     // the manual page's paragraph
  // Stores the option's values; throws UsageError for a bad one.
  void (*apply)(Options& o, std::span<const std::string> values);
};

struct ExitStatusInfo {
  std::string_view codes;  // "0", "129, 143"
  std::string_view summary;
  std::string_view help;
};

std::span<const OptionInfo> optionTable();
std::span<const ExitStatusInfo> exitStatusTable();

// Throws UsageError; the message names the argument at fault. The options
// start from `base` (the settings file's, say).
Options parseOptions(int argc, const char* const* argv, const Options& base = {});

// A whole number from lo to hi (at most 999) in any decimal form, leading
// zeros too.
std::optional<int> parseWhole(std::string_view s, int lo, int hi);

std::string helpText();
std::string versionText();
// The manual page's SYNOPSIS, OPTIONS, KEYS and EXIT STATUS sections, in roff.
std::string manualSynopsis();
std::string manualOptions();
std::string manualKeys();
std::string manualExitStatus();
// The README's synopsis block (Markdown), between its marker comments.
std::string readmeSynopsis();

}  // namespace vokar

/*
 * Turns the program's arguments into an Options value and writes the texts that describe them: the
 * help, the version, the README's synopsis and the parts of the manual page. One table, kOptions,
 * drives both sides. parseOptions looks an argument up there, gathers as many values as the entry
 * asks for and hands them to the entry's apply function, while the text writers walk the same
 * entries in table order. Bad input leaves as a thrown UsageError. The tables are constant, so no
 * call here depends on an earlier one.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/Settings.h"
#include "frontends/common/BuildInfo.h"
#include "frontends/sim/Script.h"

namespace vokar {

namespace {

// Automatic stands for "nothing chosen yet", so the first choice is taken and a later one must
// agree with it: --window twice passes, --window with --terminal throws. A place already set in
// the base options counts as a choice too.
void choose(Options& o, Where w, std::string_view name) {
  if (o.where != Where::Automatic && o.where != w)
    throw UsageError{"'" + std::string(name) +
                     "' conflicts with an earlier choice of where to run"};
  o.where = w;
}

}  // namespace

// Takes plain decimal digits only, so a sign, a blank or a point gives nullopt, as does a value
// outside lo to hi (both ends included).
std::optional<int> parseWhole(std::string_view s, int lo, int hi) {
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  // Leading zeros are gone by now, so "0100" still counts as 100, and three digits keep the sum
  // below at 999 or less, far from overflowing an int. A caller's hi above 999 would need this
  // limit raised.
  if (s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

namespace {

// What a deal can hold: whole numbers from 1 to 8, for which the game's
// arithmetic finds the same matches as exact fractions would.
constexpr int kDealLowest = 1;
// The texts and the error message of --solve spell out "1 to 8", so a change to either bound has
// to be made there as well.
constexpr int kDealHighest = 8;

// The order here is the order in the help, the README and the manual page. The number after the
// argument's name is how many values parseOptions collects; it passes exactly that many, which is
// why the apply functions index v without a check. A line feed in the first text starts a further
// line in the listing; the second text goes to the manual page and must stay a single line, since
// roff() guards only its beginning.
const std::array kOptions = {
    OptionInfo{
        "--window", "", "", 0, OptionGroup::Where, "in a window of its own",
        "Play in a window of its own. Without --window, --terminal, --script or --solve, "
        "the game opens a window when an X11 or Wayland display can be "
        "reached, and plays in the terminal otherwise.",
        [](Options& o, std::span<const std::string>) { choose(o, Where::Window, "--window"); }},
    OptionInfo{
        "--terminal", "", "", 0, OptionGroup::Where, "in this terminal",
        "Play in the terminal the program was started from.",
        [](Options& o, std::span<const std::string>) { choose(o, Where::Terminal, "--terminal"); }},
    OptionInfo{"--script", "", "FILE", 1, OptionGroup::Where,
               "in the simulator, keys from FILE (- for standard input),\n"
               "dumps on standard output",
               "Run the game on a simulated machine, with keys from FILE (- for standard "
               "input) at exact virtual times, and write the screen and sound dumps on "
               "standard output.",
               [](Options& o, std::span<const std::string> v) {
                 choose(o, Where::Script, "--script");
                 o.scriptPath = v[0];
                 // An empty name can arrive from "--script=" or from an empty quoted argument;
                 // both count as a given value, so parseOptions lets them through to here.
                 if (o.scriptPath.empty()) throw UsageError{"'--script' needs a file name or -"};
               }},
    OptionInfo{"--solve", "", "A B C D", 4, OptionGroup::Where,
               "the computer's search for the deal A B C D (1 to 8):\n"
               "the lines the game prints, and their count",
               "Print the lines the computer's search prints for the deal A, B, C, D "
               "(whole numbers from 1 to 8, in the order dealt), one per match, and "
               "then their count, without playing. The search is the game's own: it tries "
               "36 patterns on all 24 orders of the numbers, and orders that only swap "
               "equal numbers count as separate ways.",
               [](Options& o, std::span<const std::string> v) {
                 // Comes before the numbers are read, so a clash with another place to run is
                 // reported ahead of a bad number.
                 choose(o, Where::Solve, "--solve");
                 // The bound is the size of solveDeal, which must not exceed the four values this
                 // entry asks for, or v would be read past its end.
                 for (std::size_t i = 0; i < o.solveDeal.size(); ++i) {
                   const auto n = parseWhole(v[i], kDealLowest, kDealHighest);
                   if (!n)
                     throw UsageError{"'--solve' wants four whole numbers from 1 to 8, not '" +
                                      quoteForMessage(v[i], 40) + "'"};
                   o.solveDeal[i] = *n;
                 }
               }},
    OptionInfo{"--mute", "", "", 0, OptionGroup::Play, "no sound (the tunes keep their timing)",
               "No sound; the tunes keep their timing.",
               [](Options& o, std::span<const std::string>) { o.frontend.mute = true; }},
    OptionInfo{"--volume", "", "N", 1, OptionGroup::Play, "loudness 0 to 100 (default 60)",
               "Loudness from 0 to 100 (60 unless given).",
               [](Options& o, std::span<const std::string> v) {
                 // A value such as -5 does reach this point, because parseOptions does not look at
                 // how a value begins; parseWhole then refuses the minus sign.
                 const auto n = parseWhole(v[0], 0, 100);
                 if (!n)
                   throw UsageError{"'--volume' wants a whole number from 0 to 100, not '" +
                                    quoteForMessage(v[0], 40) + "'"};
                 o.frontend.volume = *n;
               }},
    OptionInfo{"--printer", "", "PATH", 1, OptionGroup::Play,
               "where the printer echo goes (Ctrl+Print Screen)",
               "Where the printer echo goes: a file, which is appended to, a FIFO or a "
               "device. A FIFO nobody reads, or a reader that takes nothing for a second, "
               "stops the game with \"Device timeout\"; a path that cannot be written stops "
               "it with \"Device I/O error\"; standard error then says why. Without this "
               "option the echo stops the game with \"Device timeout\".",
               [](Options& o, std::span<const std::string> v) {
                 o.frontend.printerPath = v[0];
                 if (o.frontend.printerPath.empty()) throw UsageError{"'--printer' needs a path"};
               }},
    OptionInfo{"--fullscreen", "", "", 0, OptionGroup::Play,
               "start the window in full screen (Alt+Enter toggles)",
               "Start the window in full screen; Alt+Enter switches it on and off.",
               [](Options& o, std::span<const std::string>) {
                 o.frontend.fullscreen = true;
                 // The base options may already have fullscreen true, so the value alone cannot
                 // show that this option was given; the second flag can.
                 o.fullscreenSet = true;
               }},
    OptionInfo{"--record", "", "FILE", 1, OptionGroup::Play,
               "record the session in FILE, a script to replay",
               "Write the session to FILE as it is played, as a script that --script replays "
               "to the same screens, deals and end.",
               [](Options& o, std::span<const std::string> v) {
                 o.recordPath = v[0];
                 if (o.recordPath.empty()) throw UsageError{"'--record' needs a file name"};
               }},
    OptionInfo{"--replay", "", "FILE", 1, OptionGroup::Play,
               "watch the recording FILE at its own pace (Space pauses,\n"
               "+ and - change the speed, Esc stops)",
               "Watch the recording FILE (any script) in the window or the terminal at the "
               "pace it was played, with its tunes; its dumps are ignored. The keys are the "
               "viewer's, never the game's: Space or P pauses and resumes, + or Right doubles "
               "the speed up to 8 times, - or Left halves it, Esc or Q stops. It ends as the "
               "recording ended, with its exit status; a recording that ends with the game "
               "waiting keeps its last screen until Esc. A faulty file is refused as --script "
               "refuses it, before anything is drawn.",
               [](Options& o, std::span<const std::string> v) {
                 o.replayPath = v[0];
                 // Unlike --script, this refuses "-": a replay is not read from standard input.
                 if (o.replayPath.empty() || o.replayPath == "-")
                   throw UsageError{"'--replay' needs a file name"};
               }},
    OptionInfo{"--speed", "", "N", 1, OptionGroup::Play,
               "with --replay, start at N times its pace (1, 2, 4 or 8)",
               "With --replay, start at N times the recorded pace: 1 (unless given), 2, 4 "
               "or 8.",
               [](Options& o, std::span<const std::string> v) {
                 // The text itself is compared, so "02" or "+2" is refused, and what passes is one
                 // character whose distance from '0' is the speed: "4" gives 4.
                 if (v[0] != "1" && v[0] != "2" && v[0] != "4" && v[0] != "8")
                   throw UsageError{"'--speed' wants 1, 2, 4 or 8, not '" +
                                    quoteForMessage(v[0], 40) + "'"};
                 o.replaySpeed = v[0][0] - '0';
               }},
    OptionInfo{"--help", "-h", "", 0, OptionGroup::Program, "this text",
               "List the options and the keys.",
               [](Options& o, std::span<const std::string>) { o.help = true; }},
    OptionInfo{"--version", "", "", 0, OptionGroup::Program, "the program's version and licence",
               "Show the program's version, copyright and licence.",
               [](Options& o, std::span<const std::string>) { o.version = true; }},
};

// Text only, shared by the help, the README and the manual page; editing it changes no status the
// program returns. The codes are strings because one row may cover several: 129 is 128 + 1 for
// SIGHUP, 143 is 128 + 15 for SIGTERM.
const std::array kExitStatuses = {
    ExitStatusInfo{"0", "normal end",
                   "The game's end (level 0, the farewell), or the window closed."},
    ExitStatusInfo{"1", "fatal error stop",
                   "A fatal error stop, such as Overflow or a printer that fails; or the "
                   "window or the terminal could not be opened."},
    ExitStatusInfo{"2", "bad command line or script",
                   "A bad command line, or a script that cannot be read or is faulty."},
    ExitStatusInfo{"130", "break or SIGINT",
                   "The break: Ctrl+C or Ctrl+Break at a prompt, or SIGINT."},
    ExitStatusInfo{"129, 143", "SIGHUP, SIGTERM",
                   "SIGHUP or SIGTERM from outside ended the game (128 and the signal's "
                   "number)."},
};

// The keys, for the help and the manual page alike.
struct KeyInfo {
  std::string_view keys;
  std::string_view summary;  // --help's line
  std::string_view help;     // the manual page's paragraph
};

// Describes the keys without binding them, so a change in what a key does has to be repeated here
// by hand.
constexpr std::array kKeys = {
    KeyInfo{"F1", "skip the title screen, straight to the level menu",
            "On the title screen: straight to the level menu."},
    KeyInfo{"F10", "leave the game for the farewell screen",
            "Leave the game for the farewell screen, at any time."},
    KeyInfo{"0-9 . - + Enter", "type a number; at the claim, -1 quits the game",
            "Type a number; at the claim, -1 ends the game with the verdict."},
    KeyInfo{"Left Right Home End Ctrl+Left Ctrl+Right", "move in the line",
            "Move in the line being typed (Ctrl+Left and Ctrl+Right by words)."},
    KeyInfo{"Backspace Del Esc Ctrl+End Ins Tab", "edit the line",
            "Edit the line: Esc clears it, Ctrl+End deletes to its end, Ins switches insert "
            "mode."},
    KeyInfo{"Ctrl+C, Ctrl+Break", "at a prompt: stop the program",
            "At a prompt: stop the program."},
    KeyInfo{"Pause, Ctrl+Num Lock", "pause until the next key", "Pause until the next key."},
    KeyInfo{"Ctrl+Print Screen", "printer echo on or off", "Printer echo on or off."},
    KeyInfo{"Alt+Enter", "in the window: full screen on or off",
            "In the window: full screen on or off. This key never reaches the game."},
};

// Names must match in full; there are no abbreviations. The test for an empty shortName matters:
// without it an empty argument would equal the missing short name of the first entry and be taken
// for --window.
const OptionInfo* findOption(std::string_view name) {
  for (const OptionInfo& info : kOptions)
    if (name == info.name || (!info.shortName.empty() && name == info.shortName)) return &info;
  return nullptr;
}

// "--volume N", "-h, --help": the option as the help and the README show it.
std::string optionForm(const OptionInfo& info) {
  std::string form;
  if (!info.shortName.empty()) form.append(info.shortName).append(", ");
  form.append(info.name);
  if (!info.argument.empty()) form.append(" ").append(info.argument);
  return form;
}

// Builds the usage from the Where entries alone and ends it with a line feed in both cases, which
// readmeSynopsis relies on.
std::string usageLine() {
  std::string where;
  for (const OptionInfo& info : kOptions) {
    if (info.group != OptionGroup::Where) continue;
    if (!where.empty()) where += " | ";
    where += info.name;
    if (!info.argument.empty()) where.append(" ").append(info.argument);
  }
  // The options go on a line of their own where the places leave no room.
  const std::string usage = "usage: vokar [" + where + "]";
  // The 10 is the length of " [options]". With the present table the first part is 70 characters
  // long, and 70 + 10 is over 79, so [options] goes on the second line.
  return usage + (usage.size() + 10 <= 79 ? " [options]\n" : "\n             [options]\n");
}

// One option, key or status per entry: its form in a column of 18, its
// summary beside it, the summary's further lines under the first. Where the
// form leaves no room in the column, it stands alone on its line, or with
// `ownLine` false, one blank before its summary.
void appendListed(std::string& out, std::string_view indent, std::string_view form,
                  std::string_view summary, bool ownLine = false) {
  constexpr std::size_t kColumn = 18;
  // At least two blanks must remain between form and summary: 16 characters still fit, while the
  // 17 of "Ctrl+Print Screen" do not.
  const bool fits = form.size() + 2 <= kColumn;
  std::string left(indent);
  left += form;
  if (!fits && ownLine) {
    out += left + "\n";
    // The form is already written, so blanks take its place and the summary starts in the usual
    // column of the next line.
    left = std::string(indent.size() + kColumn, ' ');
  } else {
    left.append(fits ? kColumn - form.size() : 1, ' ');
  }
  // The test is <= so that an empty summary still gets one pass and its form is printed. For
  // "ab\ncd" the passes start at 0 and 3; the next start, 6, is past the size of 5 and ends the
  // loop. Without the min, a last line with no line feed would leave end at npos.
  for (std::size_t start = 0; start <= summary.size();) {
    const std::size_t end = std::min(summary.find('\n', start), summary.size());
    out += start == 0 ? left : std::string(indent.size() + kColumn, ' ');
    out.append(summary.substr(start, end - start)).append("\n");
    start = end + 1;
  }
}

// An entry is listed only where its group is asked for, so a new OptionGroup needs a call of its
// own in both helpText and readmeSynopsis.
void appendGroup(std::string& out, std::string_view indent, OptionGroup group) {
  for (const OptionInfo& info : kOptions)
    if (info.group == group) appendListed(out, indent, optionForm(info), info.summary);
}

// Text for roff: its escape and its minus signs, no line that roff would take
// for a request.
std::string roff(std::string_view text) {
  // Turns --mute into \-\-mute. Double quotes are left alone, so text that a caller puts inside a
  // quoted macro argument must not contain any.
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // \& prints nothing but moves the dot or quote away from the start of the line, where roff would
  // read it as a request. Only the start of the whole text is looked at.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

// The span looks straight into the constant table, so it stays valid for as long as the program
// runs; the same holds for exitStatusTable.
std::span<const OptionInfo> optionTable() {
  return kOptions;
}
std::span<const ExitStatusInfo> exitStatusTable() {
  return kExitStatuses;
}

// Starts from a copy of base, so whatever the arguments do not mention keeps its value there.
// Options apply from left to right and a repeated one overrides the earlier, except for the place
// to run, which may not change. --help and --version only set flags and do not end the loop, so a
// mistake after them still throws. On a throw the caller gets no half-filled Options.
Options parseOptions(int argc, const char* const* argv, const Options& base) {
  Options o = base;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Being optional, it tells "--printer=" (a value, but empty) from "--printer" (the value is
    // the next argument).
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // Splits at the first '=' only, so "--printer=a=b" gives the path "a=b". Short names are not
      // split: "-h=x" is looked up whole and is unknown.
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    const OptionInfo* info = findOption(arg);
    if (!info) {
      // A lone "-" is reported as a stray argument rather than an unknown option, hence the size
      // test.
      if (arg.size() > 1 && arg.front() == '-')
        throw UsageError{"unknown option '" + quoteForMessage(argv[i], 60) + "' (try --help)"};
      throw UsageError{"stray argument '" + quoteForMessage(argv[i], 60) +
                       "': vokar takes options only (try --help)"};
    }
    const std::string name(info->name);
    std::vector<std::string> values;
    if (inlineValue) {
      if (info->values == 0) throw UsageError{"'" + name + "' takes no value"};
      if (info->values > 1)
        throw UsageError{"'" + name + "' takes its " + std::string(info->argument) +
                         " as separate arguments"};
      values.emplace_back(*inlineValue);
    } else {
      // argc - 1 - i is the number of arguments still to come. For "vokar --solve 1 2 3" argc is 5
      // and i is 1, which leaves 3, fewer than the 4 needed.
      if (argc - 1 - i < info->values)
        throw UsageError{"'" + name + "' needs " +
                         (info->values == 1 ? "a value" : std::string(info->argument))};
      // Moving i here keeps the outer loop from reading the values as options. They are taken
      // whatever they begin with, which is what lets "--script -" work.
      for (int k = 0; k < info->values; ++k) values.emplace_back(argv[++i]);
    }
    info->apply(o, values);
  }
  // The combinations are checked once all arguments are in, so the order they were typed in does
  // not matter, and settings that came with base are checked as well.
  if ((o.where == Where::Script || o.where == Where::Solve) && !o.recordPath.empty())
    throw UsageError{"'--record' records the window or the terminal, not a script"};
  if ((o.where == Where::Script || o.where == Where::Solve) && !o.replayPath.empty())
    throw UsageError{
        "'--replay' plays in the window or the terminal; --script replays in the "
        "simulator"};
  if (!o.replayPath.empty() && !o.recordPath.empty())
    throw UsageError{"'--record' records a game played, not a replay"};
  return o;
}

std::string helpText() {
  std::string out = usageLine();
  out +=
      "\n"
      "Four numbers are dealt; say in how many ways they make 24 with + - * / and\n"
      "brackets, each number used once. The computer then searches for itself.\n"
      "\n"
      "Where the game runs (without one of these: a window when a display is\n"
      "reachable, else the terminal):\n";
  appendGroup(out, "  ", OptionGroup::Where);
  out += "\nOptions for the window and the terminal:\n";
  appendGroup(out, "  ", OptionGroup::Play);
  appendGroup(out, "  ", OptionGroup::Program);
  out += "\n";
  out += "Keys:\n";
  // The keys alone ask for a line of their own when too long, since some of their forms run far
  // past the column.
  for (const KeyInfo& key : kKeys) appendListed(out, "  ", key.keys, key.summary, true);
  out += '\n';
  out += settingsHelp();
  out += "\nExit status:\n";
  for (const ExitStatusInfo& status : kExitStatuses)
    appendListed(out, "  ", status.codes, status.summary);
  return out;
}

std::string versionText() {
  return std::string("vokar ") + kVersion + "\n" + kCopyright +
         "\n"
         "License MIT (Expat): you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The man macros set their arguments in alternating fonts and join them without blanks, so every
// blank that should show is inside quotes, as in " | ".
std::string manualSynopsis() {
  // One bracket of the alternatives of where to run, one for each other
  // option; the program's own questions on a line of their own.
  std::string where;
  std::string rest;
  std::string program;
  for (const OptionInfo& info : kOptions) {
    const std::string name = roff(info.name);
    if (info.group == OptionGroup::Program) {
      program += (program.empty() ? "" : " \" | \" ") + name;
    } else if (info.group == OptionGroup::Where) {
      where += where.empty() ? ".RB [ " : " \" | \"\n.BR ";
      where += name;
      // The quotes keep "A B C D" one argument; unquoted, its letters would run together and
      // change font one by one. The line is left open, because either the next bar or the closing
      // bracket is added to it.
      if (!info.argument.empty()) where += "\n.IR \"" + roff(info.argument) + "\"";
    } else {
      rest += ".RB [ " + name;
      rest += info.argument.empty() ? " ]\n" : "\n.IR \"" + roff(info.argument) + "\" ]\n";
    }
  }
  // Closes the bracket on the last alternative's line, where it becomes one more macro argument
  // and is set in roman.
  if (!where.empty()) where += " ]\n";
  // The .br puts the second form, with --help and --version, on a new line instead of letting it
  // fill up the first.
  return ".B vokar\n" + where + rest + ".br\n.B vokar\n.BR " + program + "\n";
}

std::string manualOptions() {
  std::string out;
  for (const OptionInfo& info : kOptions) {
    // .TP takes the next line as the tag and what follows as its indented text, so the names must
    // fill exactly one line.
    out += ".TP\n";
    std::string names;
    if (!info.shortName.empty()) names = roff(info.shortName) + " \", \" ";
    names += roff(info.name);
    if (info.argument.empty()) {
      // A short name makes three arguments, such as \-h ", " \-\-help, and .BR sets the comma
      // between them in roman; a single name needs only .B.
      out += (info.shortName.empty() ? ".B " : ".BR ") + names + "\n";
    } else {
      // The blank before the argument is inside the quotes because .BI would otherwise join the
      // two into "--volumeN".
      out += ".BI " + names + " \" " + roff(info.argument) + "\"\n";
    }
    out += roff(info.help) + "\n";
  }
  return out;
}

std::string manualKeys() {
  std::string out;
  for (const KeyInfo& key : kKeys)
    out += ".TP\n.B " + roff(key.keys) + "\n" + roff(key.help) + "\n";
  return out;
}

std::string manualExitStatus() {
  std::string out;
  for (const ExitStatusInfo& status : kExitStatuses)
    out += ".TP\n.B " + roff(status.codes) + "\n" + roff(status.help) + "\n";
  return out;
}

// Indents every line that has text by four blanks, which Markdown shows as a code block.
std::string readmeSynopsis() {
  std::string out;
  const std::string usage = usageLine();
  for (std::size_t start = 0; start < usage.size();) {
    // Counts on the usage ending in a line feed: otherwise find would return npos, end would wrap
    // to 0 and the loop would start over without end.
    const std::size_t end = usage.find('\n', start) + 1;
    out.append("    ").append(usage, start, end - start);
    start = end;
  }
  out += "\n";
  appendGroup(out, "    ", OptionGroup::Where);
  appendGroup(out, "    ", OptionGroup::Play);
  appendGroup(out, "    ", OptionGroup::Program);
  out += "\n    exit status:\n";
  for (const ExitStatusInfo& status : kExitStatuses)
    appendListed(out, "    ", status.codes, status.summary);
  return out;
}

}  // namespace vokar

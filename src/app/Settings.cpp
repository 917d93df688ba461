// SPDX-License-Identifier: MIT
#include "app/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "frontends/sim/Script.h"

namespace vokar {

namespace {

// Turns the text of a settings file into Options and keeps the window's size and full-screen state
// in a second file. settleOptions drives it at start-up: the settings fill a base, the command
// line is parsed over that base, and the saved window state fills in what is left. A single table
// of settings feeds the parser, its warnings, the help and the manual page, so they name the same
// settings. Faults in either file become warnings and do not stop the start. Saving happens later,
// through a callback that settleOptions leaves in the options.
constexpr std::size_t kLargestFile = 64 * 1024;

// The result is a view into the caller's text, so it lives no longer than that text. A carriage
// return is dropped only at the end, which lets files with CRLF line ends parse like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only, whatever the locale; other bytes, UTF-8 ones included, pass through
// as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Case does not matter, so "Yes" and "ON" both count. Any other word, and an empty value, gives
// nullopt, which lets each caller choose between a complaint and a fallback.
std::optional<bool> parseYesNo(std::string_view s) {
  const std::string v = lower(s);
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

std::string quoted(std::string_view s) {
  std::string q = "'";
  q += quoteForMessage(s, 60);
  q += '\'';
  return q;
}

// Each entry checks its value before it stores anything, so a refused value leaves the options
// untouched. Names must be in lower case here, because applySettings lowers the file's name before
// comparing. The order of the entries is the order shown in the help, the manual and the warning
// for an unknown name.
const std::array kSettings = {
    SettingInfo{"volume", "0-100", "loudness, as --volume (60 unless set)",
                [](Options& o, std::string_view v, std::string_view) -> std::string {
                  const auto n = parseWhole(v, 0, 100);
                  if (!n) return "wants a whole number from 0 to 100, not " + quoted(v);
                  o.frontend.volume = *n;
                  return {};
                }},
    SettingInfo{"mute", "yes|no", "no sound, as --mute",
                [](Options& o, std::string_view v, std::string_view) -> std::string {
                  const auto b = parseYesNo(v);
                  if (!b) return "wants yes or no, not " + quoted(v);
                  o.frontend.mute = *b;
                  return {};
                }},
    SettingInfo{"frontend", "window|terminal|auto",
                "where to play, as --window or --terminal (auto: a window where a\n"
                "display is reachable)",
                [](Options& o, std::string_view v, std::string_view) -> std::string {
                  const std::string w = lower(v);
                  // The choice goes to settingsWhere and not to where, so that settleOptions can
                  // use it only when the command line left where automatic.
                  if (w == "window")
                    o.settingsWhere = Where::Window;
                  else if (w == "terminal")
                    o.settingsWhere = Where::Terminal;
                  else if (w == "auto")
                    o.settingsWhere = Where::Automatic;
                  else
                    return "wants window, terminal or auto, not " + quoted(v);
                  return {};
                }},
    SettingInfo{"fullscreen", "yes|no",
                "start the window in full screen, as --fullscreen (unset: as it was left)",
                [](Options& o, std::string_view v, std::string_view) -> std::string {
                  const auto b = parseYesNo(v);
                  if (!b) return "wants yes or no, not " + quoted(v);
                  o.frontend.fullscreen = *b;
                  // Set for "no" as well as for "yes": either answer must keep the saved window
                  // state from deciding.
                  o.fullscreenSet = true;
                  return {};
                }},
    SettingInfo{"printer", "PATH",
                "where the printer echo goes, as --printer (~/ for the home folder)",
                [](Options& o, std::string_view v, std::string_view home) -> std::string {
                  if (v.empty()) return "wants a path";
                  if (v.starts_with("~/")) {
                    if (home.empty()) return "starts with ~/, but there is no home folder";
                    // Only the tilde is cut and its slash stays: "~/echo.txt" with the home
                    // "/home/u" becomes "/home/u/echo.txt".
                    o.frontend.printerPath = std::string(home) + std::string(v.substr(1));
                  } else {
                    o.frontend.printerPath = std::string(v);
                  }
                  return {};
                }},
};

// Words for the warning about a bad value. A new setting whose default is not "no" needs its own
// line here; the volume is read from a fresh Options, so it follows the struct.
std::string defaultOf(std::string_view name) {
  const Options defaults;
  if (name == "volume") return std::to_string(defaults.frontend.volume);
  if (name == "frontend") return "auto";
  if (name == "printer") return "none";
  return "no";
}

// A variable that is unset, empty or relative is passed over: "conf" with the home "/home/u" and
// the fallback ".config" gives "/home/u/.config". The result is empty when the home is no absolute
// path either.
std::string folderOf(const char* xdg, const char* home, std::string_view fallback) {
  if (xdg && xdg[0] == '/') return xdg;
  if (home && home[0] == '/') return std::string(home) + "/" + std::string(fallback);
  return {};
}

}  // namespace

std::span<const SettingInfo> settingTable() {
  return kSettings;
}

// The two folders are settled apart, so without a home folder one path may be set while the other
// stays empty. settleOptions takes an empty path to mean that the file is not used.
SettingsPlaces settingsPlaces(const char* xdgConfigHome, const char* xdgStateHome,
                              const char* home) {
  SettingsPlaces p;
  const std::string config = folderOf(xdgConfigHome, home, ".config");
  const std::string state = folderOf(xdgStateHome, home, ".local/state");
  if (!config.empty()) p.configFile = config + "/vokar/vokar.conf";
  if (!state.empty()) p.stateFile = state + "/vokar/window";
  return p;
}

// Lines take effect in order, straight into the options, so a later good line for the same setting
// replaces an earlier one. A bad line adds its warning and the reading goes on.
void applySettings(std::string_view text, std::string_view fileName, std::string_view home,
                   Options& o, std::vector<std::string>& warnings) {
  int lineNo = 0;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a newline makes find return npos, which min cuts to the text's size. For
    // "mute=yes" end is 8 and start becomes 9, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and comments are skipped, so that the number in a warning matches
    // the line in an editor.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    std::string where = std::string(fileName) + ":" + std::to_string(lineNo) + ": ";
    // The first equals sign splits the line, so a value may hold more of them: "printer =
    // /tmp/a=b" gives the path "/tmp/a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warnings.push_back(where + quoted(line) + " is not 'name = value'; the line is left out");
      continue;
    }
    const std::string name = lower(trim(line.substr(0, eq)));
    const std::string_view value = trim(line.substr(eq + 1));
    const SettingInfo* info = nullptr;
    for (const SettingInfo& s : kSettings)
      if (s.name == name) info = &s;
    if (!info) {
      std::string warning = where;
      warning.append("there is no setting ").append(quoted(name)).append(" (there are ");
      for (const SettingInfo& s : kSettings) {
        if (&s != kSettings.data()) warning += ", ";
        warning += s.name;
      }
      warnings.push_back(warning + "); the line is left out");
      continue;
    }
    // An empty string from apply means the value was stored; other text is the middle of the
    // warning, between the setting's name and its default.
    if (std::string error = info->apply(o, value, home); !error.empty())
      warnings.push_back(where.append("'")
                             .append(name)
                             .append("' ")
                             .append(error)
                             .append("; ")
                             .append(name)
                             .append(" keeps its default (")
                             .append(defaultOf(name))
                             .append(")"));
  }
}

// Reads the same form as the settings but without warnings: lines it does not know, and numbers it
// cannot use, are passed over.
WindowState parseWindowState(std::string_view text) {
  WindowState s;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    int n = 0;
    const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a number from 1 to 32768. "800px" fails because parsing stops before
    // the end, and an overflowing number fails through ec.
    const bool number =
        ec == std::errc{} && p == value.data() + value.size() && n > 0 && n <= 1 << 15;
    if (name == "width" && number) s.width = n;
    if (name == "height" && number) s.height = n;
    if (name == "fullscreen") s.fullscreen = parseYesNo(value).value_or(false);
  }
  // The size counts only as a pair: a zero in either half clears both.
  if (s.width == 0 || s.height == 0) s.width = s.height = 0;
  return s;
}

// parseWindowState must be able to read this back. The heading line has no equals sign, so it is
// skipped there.
std::string formatWindowState(const WindowState& state) {
  return "# The window as it was left; vokar writes this file.\nwidth = " +
         std::to_string(state.width) + "\nheight = " + std::to_string(state.height) +
         "\nfullscreen = " + (state.fullscreen ? "yes" : "no") + "\n";
}

// Both strings are cleared first, so callers may use them again for a second file. After a false
// result, the error alone tells a missing file (empty) from one that could not be read.
bool readSettingsFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the check of the file's
  // type then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // ENOTDIR, where a part of the path is a file and not a folder, counts as a missing file too.
    if (errno != ENOENT && errno != ENOTDIR) error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    // A FIFO or a device would hold the start up, and a folder is no file.
    error = stated ? "not a regular file" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked after each block, so a file that keeps growing cannot fill the memory: the text
    // stays within the limit plus one 4096-byte block. Exactly 64 KiB is still accepted.
    if (text.size() > kLargestFile) {
      error = "larger than 64 KiB";
      break;
    }
  }
  ::close(fd);
  // A failure halfway leaves no partial text for the caller to apply.
  if (!error.empty()) text.clear();
  return error.empty();
}

bool writeSettingsFile(const std::string& path, const std::string& text, std::string& error) {
  // The folders, for the player alone, as the XDG rules ask.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // The search starts at 1 to pass the root's slash, and each prefix before a later slash is
    // made in turn: "/a/b/window" makes "/a" and then "/a/b". The last part is the file itself.
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  // Whole or not at all: a new file put in place of the old one.
  const std::string temp = path + ".new";
  // The new file lies in the same folder as the old one, so rename can replace it in one step.
  // O_TRUNC clears whatever an interrupted run left under this name.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  // write may take fewer bytes than it is given, so the loop goes on from where the last call
  // stopped.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Saved before close, which may change errno and hide the reason the write failed.
  const int writeErrno = done < text.size() ? errno : 0;
  // The order matters: close comes first so that the descriptor is released in every case, and
  // rename runs only when both the writing and the closing went well. On failure the old file
  // stays in place.
  if (::close(fd) != 0 || writeErrno != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(writeErrno != 0 ? writeErrno : errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// parseOptions throws UsageError for a bad command line, and it passes through here to the caller.
Options settleOptions(int argc, const char* const* argv, const SettingsPlaces& places,
                      std::string_view home, std::vector<std::string>& warnings) {
  Options base;
  std::string text;
  std::string error;
  if (!places.configFile.empty()) {
    if (readSettingsFile(places.configFile, text, error))
      applySettings(text, places.configFile, home, base, warnings);
    else if (!error.empty())
      warnings.push_back("cannot read the settings file '" + places.configFile + "': " + error +
                         "; the defaults are used");
  }
  // The settings must be in base before this call, since parsing starts from them and overwrites
  // what the command line names.
  Options o = parseOptions(argc, argv, base);
  if (o.where == Where::Automatic) o.where = o.settingsWhere;
  // Without a state file there is no saved size to apply and no callback to store changes.
  if (places.stateFile.empty()) return o;
  WindowState kept;
  if (readSettingsFile(places.stateFile, text, error))
    kept = parseWindowState(text);
  else if (!error.empty())
    warnings.push_back("cannot read the window's state '" + places.stateFile + "': " + error);
  o.frontend.windowWidth = kept.width;
  o.frontend.windowHeight = kept.height;
  if (!o.fullscreenSet) o.frontend.fullscreen = kept.fullscreen;
  // The path is captured by value because the callback outlives places, which main keeps in a
  // narrower block than the options. It reports to standard error itself, as the warnings have
  // been printed by then.
  o.frontend.windowChanged = [path = places.stateFile](const WindowState& state) {
    std::string why;
    if (!writeSettingsFile(path, formatWindowState(state), why))
      std::fprintf(stderr, "vokar: cannot keep the window's size in '%s': %s\n", path.c_str(),
                   why.c_str());
  };
  return o;
}

std::string settingsHelp() {
  std::string out =
      "Settings: $XDG_CONFIG_HOME/vokar/vokar.conf (~/.config/vokar/vokar.conf),\n"
      "one 'name = value' a line, '#' for a comment; the command line wins:\n";
  for (const SettingInfo& s : kSettings) {
    out += "  " + std::string(s.name) + " = " + std::string(s.value) + "\n";
    out += "      ";
    // A line break inside a help text gets the same six spaces as its first line, so the column
    // stays straight.
    for (char c : s.help) out += c == '\n' ? std::string("\n      ") : std::string(1, c);
    out += "\n";
  }
  out +=
      "The window's size and full screen are kept in $XDG_STATE_HOME/vokar/window\n"
      "(~/.local/state/vokar/window) once the player changes them.\n";
  return out;
}

std::string manualSettings() {
  std::string out =
      ".TP\n.I $XDG_CONFIG_HOME/vokar/vokar.conf\n"
      "The settings (\\fI~/.config/vokar/vokar.conf\\fP where XDG_CONFIG_HOME is not set): one\n"
      ".IR name \" = \" value\na line, blank lines and lines starting with # aside.\n"
      "An option on the command line wins over its setting; a bad line is named on standard\n"
      "error, and its setting keeps its default.\n.RS\n";
  for (const SettingInfo& s : kSettings) {
    // BR sets its arguments in bold and roman by turns: the name with its equals sign in bold, the
    // values in roman. The quotes keep the spaces within one argument.
    out += ".TP\n.BR \"" + std::string(s.name) + " = \" \"" + std::string(s.value) + "\"\n";
    std::string help;
    // A bare hyphen may be set as a typographic one in roff, so "--mute" is written as "\-\-mute"
    // to keep the option's name copyable.
    for (char c : s.help) help += c == '-' ? std::string("\\-") : std::string(1, c);
    out += help + "\n";
  }
  // The RE closes the indent that the opening text began with RS, which puts the state file back
  // on the level of the settings file.
  out +=
      ".RE\n.TP\n.I $XDG_STATE_HOME/vokar/window\n"
      "The window's size and full-screen state as the player left them\n"
      "(\\fI~/.local/state/vokar/window\\fP where XDG_STATE_HOME is not set), which the next\n"
      "start opens with; written only once the player changes them.\n";
  return out;
}

}  // namespace vokar

// SPDX-License-Identifier: MIT
// The settings that last between runs: the player's settings file (volume,
// mute, frontend, full screen, printer), which the command line overrides,
// and the window's size and full-screen state, which the game keeps itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace vokar {

struct SettingInfo {
  std::string_view name;
  std::string_view value;  // the values it takes, as the help shows them
  std::string_view help;
  // Stores the value; an empty result, or what is wrong with the value.
  std::string (*apply)(Options& o, std::string_view value, std::string_view home);
};

std::span<const SettingInfo> settingTable();

// Where the files are, by the XDG base directory rules: each folder from its
// variable where that is an absolute path, else under the home folder.
// Empty paths where there is no home folder either.
struct SettingsPlaces {
  std::string configFile;  // .../vokar/vokar.conf
  std::string stateFile;   // .../vokar/window
};
SettingsPlaces settingsPlaces(const char* xdgConfigHome, const char* xdgStateHome,
                              const char* home);

// Applies the lines of a settings file to `o`: "name = value", blank lines
// and lines starting with '#' aside. Each bad line leaves its setting alone
// and adds one warning naming `fileName`, the line and what is wrong.
void applySettings(std::string_view text, std::string_view fileName, std::string_view home,
                   Options& o, std::vector<std::string>& warnings);

// The window's state file, in the same form; nothing from a bad file.
WindowState parseWindowState(std::string_view text);
std::string formatWindowState(const WindowState& state);

// A file's text: false and an empty `error` when it does not exist, false
// and the reason when it cannot be read.
bool readSettingsFile(const std::string& path, std::string& text, std::string& error);
// Writes the file whole or not at all, making its folders (for the player
// alone) first; false and the reason otherwise.
bool writeSettingsFile(const std::string& path, const std::string& text, std::string& error);

// The options for the window and the terminal: the settings file's, the
// command line's over them, and, where neither says, the window as it was
// left. The window's changes go to the state file as it closes. What cannot
// be read, and each bad line, adds one warning.
Options settleOptions(int argc, const char* const* argv, const SettingsPlaces& places,
                      std::string_view home, std::vector<std::string>& warnings);

// The help's and the manual's words on the files.
std::string settingsHelp();
std::string manualSettings();

}  // namespace vokar

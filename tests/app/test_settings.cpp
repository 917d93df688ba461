// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Settings.h"

namespace vokar::test {
namespace {

namespace fs = std::filesystem;

// What one run of applySettings() leaves behind, starting from default options and no warnings.
struct Applied {
  Options options;
  std::vector<std::string> warnings;
};

// The file name and home folder given here reappear in the expected texts: the name opens each
// warning, and the home replaces the ~ of a path.
Applied apply(std::string_view text) {
  Applied a;
  applySettings(text, "vokar.conf", "/home/p", a.options, a.warnings);
  return a;
}

// The odd lines are deliberate: a comment, an empty line, mixed case, spaces round a line, a
// carriage return before the newline, and a path with a space inside that must survive.
TEST(PlayerSettings, GoodLinesSetTheirOptions) {
  const Applied a = apply(
      "# the player's own\n"
      "\n"
      "volume = 0100\n"
      "  Mute=YES  \r\n"
      "frontend = terminal\n"
      "fullscreen = on\n"
      "printer = ~/printer out.txt\n"
      "volume = 35\n");
  // The streamed front() is evaluated only when the check fails, and then the list has an element.
  EXPECT_TRUE(a.warnings.empty()) << a.warnings.front();
  EXPECT_EQ(a.options.frontend.volume, 35);  // the last line of a setting wins
  EXPECT_TRUE(a.options.frontend.mute);
  EXPECT_EQ(a.options.settingsWhere, Where::Terminal);
  EXPECT_TRUE(a.options.frontend.fullscreen);
  // A flag of its own records that the file named the setting; the value alone could not tell an
  // explicit "no" from a missing line.
  EXPECT_TRUE(a.options.fullscreenSet);
  EXPECT_EQ(a.options.frontend.printerPath, "/home/p/printer out.txt");
  // The file's frontend goes to settingsWhere and leaves this field alone; settleOptions() brings
  // the two together, as a later test checks.
  EXPECT_EQ(a.options.where, Where::Automatic);
}

TEST(PlayerSettings, EachBadLineWarnsOnceAndKeepsTheDefault) {
  const struct {
    const char* line;
    const char* warning;
  } cases[] = {
      {"volume = loud",
       "vokar.conf:2: 'volume' wants a whole number from 0 to 100, not 'loud'; volume keeps its "
       "default (60)"},
      {"volume = 101",
       "vokar.conf:2: 'volume' wants a whole number from 0 to 100, not '101'; volume keeps its "
       "default (60)"},
      {"mute = maybe",
       "vokar.conf:2: 'mute' wants yes or no, not 'maybe'; mute keeps its default (no)"},
      {"frontend = web",
       "vokar.conf:2: 'frontend' wants window, terminal or auto, not 'web'; frontend keeps its "
       "default (auto)"},
      {"printer =", "vokar.conf:2: 'printer' wants a path; printer keeps its default (none)"},
      {"colour = blue",
       "vokar.conf:2: there is no setting 'colour' (there are volume, mute, frontend, fullscreen, "
       "printer); the line is left out"},
      {"fullscreen", "vokar.conf:2: 'fullscreen' is not 'name = value'; the line is left out"},
  };
  for (const auto& c : cases) {
    const Applied a = apply(std::string("# first\n") + c.line + "\n");
    // Fatal, since the next check reads the first element.
    ASSERT_EQ(a.warnings.size(), 1u) << c.line;
    EXPECT_EQ(a.warnings[0], c.warning);
    const Options defaults;
    EXPECT_EQ(a.options.frontend.volume, defaults.frontend.volume) << c.line;
    EXPECT_FALSE(a.options.frontend.mute) << c.line;
    EXPECT_FALSE(a.options.fullscreenSet) << c.line;
    EXPECT_EQ(a.options.frontend.printerPath, "") << c.line;
  }
}

// A null pointer stands for an unset variable. In the last row there is neither a config folder
// nor a home, so the settings file has no place and its path is empty, while the state file still
// gets one.
TEST(PlayerSettings, PlacesFollowTheXdgRules) {
  const struct {
    const char *config, *state, *home;
    const char *configFile, *stateFile;
  } cases[] = {
      {nullptr, nullptr, "/home/p", "/home/p/.config/vokar/vokar.conf",
       "/home/p/.local/state/vokar/window"},
      {"/x/c", "/x/s", "/home/p", "/x/c/vokar/vokar.conf", "/x/s/vokar/window"},
      // Relative or empty variables are to be ignored.
      {"rel", "", "/home/p", "/home/p/.config/vokar/vokar.conf",
       "/home/p/.local/state/vokar/window"},
      {nullptr, "/x/s", nullptr, "", "/x/s/vokar/window"},
  };
  for (const auto& c : cases) {
    const SettingsPlaces p = settingsPlaces(c.config, c.state, c.home);
    EXPECT_EQ(p.configFile, c.configFile);
    EXPECT_EQ(p.stateFile, c.stateFile);
  }
}

// Gives each test its own temporary folder, with the settings and state files in separate branches
// below it, so that no test reads the player's real files or another test's.
class SettingsFiles : public ::testing::Test {
 protected:
  fs::path dir;
  SettingsPlaces places;

  void SetUp() override {
    // mkdtemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/vokar-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
    // Both folders are absolute, so the home folder plays no part in these places.
    places = settingsPlaces((dir / "config").c_str(), (dir / "state").c_str(), "/nowhere");
  }
  // The result of chmod is ignored, as many tests never create the file. Where the name is a
  // folder, mode 0600 takes away its search right, but the folder is empty and can still be
  // removed.
  void TearDown() override {
    ::chmod((dir / "config" / "vokar" / "vokar.conf").c_str(), 0600);
    fs::remove_all(dir);
  }
  // Makes the missing parent folders first. The stream is a temporary, closed at the end of its
  // statement, so the text is in the file before the caller goes on.
  void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }
  Options settle(std::vector<const char*> args, std::vector<std::string>& warnings) {
    args.insert(args.begin(), "vokar");
    return settleOptions(static_cast<int>(args.size()), args.data(), places, "/nowhere", warnings);
  }
};

TEST_F(SettingsFiles, TheCommandLineWinsOverTheFile) {
  write(places.configFile, "volume = 10\nmute = yes\nfrontend = terminal\nprinter = /tmp/a\n");
  std::vector<std::string> warnings;
  const Options o = settle({"--volume", "50", "--window", "--printer", "/tmp/b"}, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(o.frontend.volume, 50);
  EXPECT_TRUE(o.frontend.mute);  // the command line said nothing of it
  EXPECT_EQ(o.where, Where::Window);
  EXPECT_EQ(o.frontend.printerPath, "/tmp/b");
  // Without arguments the file's choice reaches the field that the command line had filled above.
  EXPECT_EQ(settle({}, warnings).where, Where::Terminal);
}

TEST_F(SettingsFiles, TheWindowOpensAsItWasLeftUnlessASettingSays) {
  std::vector<std::string> warnings;
  Options o = settle({}, warnings);
  EXPECT_EQ(o.frontend.windowWidth, 0);
  // Fatal, because the callback is called below.
  ASSERT_TRUE(o.frontend.windowChanged);
  // Nothing is written until the window reports a change.
  EXPECT_FALSE(fs::exists(places.stateFile));
  // Plays the window's part: the callback stores the state, and the next settle() has to read it
  // back from the file.
  o.frontend.windowChanged(WindowState{1000, 700, true});
  o = settle({}, warnings);
  EXPECT_EQ(o.frontend.windowWidth, 1000);
  EXPECT_EQ(o.frontend.windowHeight, 700);
  EXPECT_TRUE(o.frontend.fullscreen);
  // Three sources now disagree. The remembered state says fullscreen, the settings file overrules
  // it, and the command line overrules both.
  write(places.configFile, "fullscreen = no\n");
  EXPECT_FALSE(settle({}, warnings).frontend.fullscreen);
  EXPECT_TRUE(settle({"--fullscreen"}, warnings).frontend.fullscreen);
  EXPECT_TRUE(warnings.empty());
  // The mask drops special bits such as setgid, leaving the nine access bits: the folder must be
  // open to its owner alone.
  EXPECT_EQ((fs::status(fs::path(places.stateFile).parent_path()).permissions() & fs::perms::all),
            fs::perms::owner_all);
}

TEST_F(SettingsFiles, AnUnreadableFileIsNamedOnce) {
  // A folder fails for every user, whereas permission bits would not stop a test run as root.
  fs::create_directories(places.configFile);  // a folder where the file should be
  std::vector<std::string> warnings;
  const Options o = settle({}, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "cannot read the settings file '" + places.configFile +
                             "': not a regular file; the defaults are used");
  EXPECT_EQ(o.frontend.volume, Options{}.frontend.volume);
}

TEST_F(SettingsFiles, AStateFolderThatCannotBeMadeIsReported) {
  // A plain file in the folder's place makes its creation fail, again whoever runs the test.
  write((dir / "state").string(), "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(writeSettingsFile(places.stateFile, "width = 1\n", error));
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

TEST(WindowStateFile, ReadsWhatItWritesAndNothingFromABadFile) {
  const WindowState s{1280, 960, true};
  EXPECT_EQ(parseWindowState(formatWindowState(s)), s);
  // One missing or bad line discards the whole state: a width of 800 without a height gives the
  // default state, not a half-filled one.
  EXPECT_EQ(parseWindowState("width = 800\n"), WindowState{});
  EXPECT_EQ(parseWindowState("width = -5\nheight = 600\n"), WindowState{});
  EXPECT_EQ(parseWindowState("width = 99999999999\nheight = 600\n"), WindowState{});
}

}  // namespace
}  // namespace vokar::test

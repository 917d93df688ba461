// SPDX-License-Identifier: MIT
// The entry point: picks the machine the game runs on (a window, the
// terminal, or the simulator with a script) and plays one game on it.
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "app/Settings.h"
#include "app/Solve.h"
#include "frontends/common/BuildInfo.h"
#include "frontends/common/FrontendOptions.h"
#include "frontends/sim/RecordingMachine.h"
#include "frontends/sim/ReplayMachine.h"
#include "frontends/sim/Script.h"
#include "frontends/sim/Simulator.h"
#include "game/Game.h"

#if VOKAR_HAVE_FRONTENDS
#include "frontends/host/RecordFile.h"
#include "frontends/terminal/TerminalFrontend.h"
#include "frontends/window/WindowFrontend.h"
#endif

namespace {

using namespace vokar;

// Below this stack limit the program would die of a fault somewhere in the
// game, with no word said (the simulator alone was seen to need about
// 200 KiB; the window's and the sound's libraries and their threads, whose
// stacks the limit sizes too, more).
constexpr rlim_t kStackNeeded = 1024 * 1024;

// The one line that refuses a stack limit too small, or empty.
std::string stackRefusal() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= kStackNeeded)
    return {};
  return "the stack limit is " + std::to_string(limit.rlim_cur / 1024) +
         " KiB; the game needs at least " + std::to_string(kStackNeeded / 1024) +
         " KiB (ulimit -s " + std::to_string(kStackNeeded / 1024) + ")";
}

constexpr int kExitUsage = 2;

// Reads a file descriptor straight, so that a read error (a directory, a
// closed descriptor, a device failing) fails the stream instead of ending it.
class FdInput : public std::streambuf {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    ssize_t n;
    do {
      n = ::read(fd_, buf_, sizeof buf_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw std::system_error(errno, std::generic_category());
    if (n == 0) return traits_type::eof();
    setg(buf_, buf_, buf_ + n);
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  int fd_;
  char buf_[1 << 16];
};

// Reads a whole script, or says in one line why it cannot (the caller exits
// with the usage status).
std::optional<Script> loadScript(const std::string& path) {
  const std::string name = quoteForMessage(path == "-" ? "<stdin>" : path, 200);
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "vokar: cannot open the script '%s': %s\n", name.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  try {
    FdInput buffer(fd);
    std::istream in(&buffer);
    return readScript(in);
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "vokar: %s: line %d: %s\n", name.c_str(), e.line, e.message.c_str());
  } catch (const ScriptReadError& e) {
    std::fprintf(stderr, "vokar: cannot read the script '%s': %s\n", name.c_str(),
                 e.message.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vokar: not enough memory to read the script '%s'\n", name.c_str());
  }
  return std::nullopt;
}

int runScript(const std::string& path) {
  const std::optional<Script> script = loadScript(path);
  if (!script) return kExitUsage;
  std::ios::sync_with_stdio(false);
  try {
    return runSimulation(*script, std::cout, [](Machine& m) { return runGame(m); });
  } catch (const OutputLost& lost) {
    std::fprintf(stderr, "vokar: cannot write the output: %s\n",
                 lost.error != 0 ? std::strerror(lost.error) : "the stream failed");
    return 1;
  }
}

#if VOKAR_HAVE_FRONTENDS
std::string recordingFailure(const std::string& path, const std::string& why) {
  return "cannot write the recording '" + quoteForMessage(path, 200) + "': " + why;
}

int runFrontend(const Options& o) {
  // A recording to watch is read whole first: a faulty one is refused as
  // --script refuses it, before anything is drawn.
  std::optional<Script> replayed;
  if (!o.replayPath.empty()) {
    replayed = loadScript(o.replayPath);
    if (!replayed) return kExitUsage;
  }
  // The recording's file first: a path that can never take it stops the
  // program before anything is drawn or the terminal is touched.
  std::unique_ptr<RecordFile> recordFile;
  if (!o.recordPath.empty()) {
    recordFile = std::make_unique<RecordFile>(o.recordPath);
    std::string why;
    if (!recordFile->open(why)) {
      std::fprintf(stderr, "vokar: %s\n", recordingFailure(o.recordPath, why).c_str());
      return kExitUsage;
    }
  }
  std::string error;
  std::unique_ptr<Machine> machine;
  const char* where = "window";
  if (o.where == Where::Window || (o.where == Where::Automatic && windowDisplayReachable())) {
    machine = openWindowMachine(o.frontend, error);
    if (!machine && o.where == Where::Window) {
      std::fprintf(stderr, "vokar: %s\n", error.c_str());
      return 1;
    }
    if (!machine) {
      // The display was there but refused the window: the terminal will do.
      std::fprintf(stderr, "vokar: %s; playing in the terminal\n", error.c_str());
    }
  }
  if (!machine) {
    where = "terminal";
    machine = openTerminalMachine(o.frontend, error);
    if (!machine) {
      std::fprintf(stderr, "vokar: %s\n", error.c_str());
      return 1;
    }
  }
  std::unique_ptr<RecordingMachine> recording;
  if (recordFile)
    recording = std::make_unique<RecordingMachine>(
        *machine, *recordFile, std::string("vokar ") + kVersion + " in the " + where,
        machine != nullptr && std::string_view(where) == "terminal");
  std::unique_ptr<ReplayMachine> replay;
  if (replayed) replay = std::make_unique<ReplayMachine>(*machine, *replayed, o.replaySpeed);
  Machine& game = recording ? static_cast<Machine&>(*recording)
                  : replay  ? static_cast<Machine&>(*replay)
                            : *machine;
  int status = runGame(game);
  if (recording) recording->close(status);
  const std::string notice = machine->deferredNotice();
  machine.reset();  // the screen and the terminal are given back here
  for (std::size_t start = 0; start < notice.size();) {
    const std::size_t end = std::min(notice.find('\n', start), notice.size());
    std::fprintf(stderr, "vokar: %.*s\n", static_cast<int>(end - start), notice.data() + start);
    start = end + 1;
  }
  if (recording && !recording->failure().empty()) {
    std::fprintf(stderr, "vokar: %s\n",
                 recordingFailure(o.recordPath, recording->failure()).c_str());
    // A lost recording is never reported as a success.
    if (status == 0) status = 1;
  }
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parseOptions(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vokar: %s\n", e.message.c_str());
    return kExitUsage;
  }
  if (!o.help && !o.version && o.where != Where::Script && o.where != Where::Solve) {
    // The settings and the window's state are for playing; the simulator
    // and --solve are the same on every machine.
    std::vector<std::string> warnings;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    const SettingsPlaces places =
        settingsPlaces(std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_STATE_HOME"), home);
    o = settleOptions(argc, argv, places, home ? home : "", warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "vokar: %s\n", w.c_str());
  }
  if (o.help) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  if (const std::string refusal = stackRefusal(); !refusal.empty()) {
    std::fprintf(stderr, "vokar: %s\n", refusal.c_str());
    return 1;
  }
  try {
    if (o.where == Where::Script) return runScript(o.scriptPath);
    if (o.where == Where::Solve) return runSolve(o.solveDeal);
#if VOKAR_HAVE_FRONTENDS
    return runFrontend(o);
#else
    std::fprintf(stderr, "vokar: built without the window and terminal; use --script FILE\n");
    return 1;
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vokar: %s\n", e.what());
    return 1;
  }
}

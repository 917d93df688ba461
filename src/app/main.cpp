// The entry point: picks the machine the game runs on (a window, the
// terminal, or the simulator with a script) and plays one game on it.
#include <fcntl.h>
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

#include "frontends/common/BuildInfo.h"
#include "frontends/common/FrontendOptions.h"
#include "frontends/sim/RecordingMachine.h"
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

constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "usage: vokar [--window | --terminal | --script FILE] [options]\n"
    "\n"
    "Four numbers are dealt; say in how many ways they make 24 with + - * / and\n"
    "brackets, each number used once. The computer then searches for itself.\n"
    "\n"
    "Where the game runs (without one of these: a window when a display is\n"
    "reachable, else the terminal):\n"
    "  --window          in a window of its own\n"
    "  --terminal        in this terminal\n"
    "  --script FILE     in the simulator, keys from FILE (- for standard input),\n"
    "                    dumps on standard output\n"
    "\n"
    "Options for the window and the terminal:\n"
    "  --mute            no sound (the tunes keep their timing)\n"
    "  --volume N        loudness 0 to 100 (default 60)\n"
    "  --printer PATH    where the printer echo goes (Ctrl+Print Screen)\n"
    "  --fullscreen      start the window in full screen (Alt+Enter toggles)\n"
    "  --record FILE     write the session to FILE as a script that --script replays\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "\n"
    "Keys:\n"
    "  F1                skip the title screen, straight to the level menu\n"
    "  F10               leave the game for the farewell screen\n"
    "  0-9 . - + Enter   type a number; at the claim, -1 quits the game\n"
    "  Left Right Home End Ctrl+Left Ctrl+Right  move in the line\n"
    "  Backspace Del Esc Ctrl+End Ins Tab         edit the line\n"
    "  Ctrl+C, Ctrl+Break at a prompt             stop the program\n"
    "  Pause, Ctrl+Num Lock                       pause until the next key\n"
    "  Ctrl+Print Screen                          printer echo on or off\n"
    "\n"
    "Exit status: 0 normal end, 1 fatal error stop, 2 bad command line or script,\n"
    "130 break or SIGINT, 143 SIGTERM, 129 SIGHUP.\n";

enum class Where { Automatic, Window, Terminal, Script };

struct Options {
  Where where = Where::Automatic;
  std::string scriptPath;
  std::string recordPath;
  FrontendOptions frontend;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

std::optional<int> parseVolume(std::string_view s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 100) return std::nullopt;
  return v;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  auto choose = [&o](Where w, std::string_view name) {
    if (o.where != Where::Automatic && o.where != w)
      throw UsageError{"'" + std::string(name) +
                       "' conflicts with an earlier choice of where to run"};
    o.where = w;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return std::string(*inlineValue);
      if (i + 1 >= argc) throw UsageError{"'" + std::string(arg) + "' needs a value"};
      return argv[++i];
    };
    auto noValue = [&] {
      if (inlineValue) throw UsageError{"'" + std::string(arg) + "' takes no value"};
    };
    if (arg == "--script") {
      choose(Where::Script, arg);
      o.scriptPath = value();
      if (o.scriptPath.empty()) throw UsageError{"'--script' needs a file name or -"};
    } else if (arg == "--window") {
      noValue();
      choose(Where::Window, arg);
    } else if (arg == "--terminal") {
      noValue();
      choose(Where::Terminal, arg);
    } else if (arg == "--mute") {
      noValue();
      o.frontend.mute = true;
    } else if (arg == "--volume") {
      const std::string v = value();
      const auto n = parseVolume(v);
      if (!n) throw UsageError{"'--volume' wants a whole number from 0 to 100, not '" + v + "'"};
      o.frontend.volume = *n;
    } else if (arg == "--printer") {
      o.frontend.printerPath = value();
      if (o.frontend.printerPath.empty()) throw UsageError{"'--printer' needs a path"};
    } else if (arg == "--record") {
      o.recordPath = value();
      if (o.recordPath.empty()) throw UsageError{"'--record' needs a file name"};
    } else if (arg == "--fullscreen") {
      noValue();
      o.frontend.fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      noValue();
      o.help = true;
    } else if (arg == "--version") {
      noValue();
      o.version = true;
    } else {
      throw UsageError{"unknown option '" + std::string(argv[i]) + "' (try --help)"};
    }
  }
  if (o.where == Where::Script && !o.recordPath.empty())
    throw UsageError{"'--record' records the window or the terminal, not a script"};
  return o;
}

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

int runScript(const std::string& path) {
  const std::string name = quoteForMessage(path == "-" ? "<stdin>" : path, 200);
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "vokar: cannot open the script '%s': %s\n", name.c_str(),
                 std::strerror(errno));
    return kExitUsage;
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  Script script;
  try {
    FdInput buffer(fd);
    std::istream in(&buffer);
    script = readScript(in);
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "vokar: %s: line %d: %s\n", name.c_str(), e.line, e.message.c_str());
    return kExitUsage;
  } catch (const ScriptReadError& e) {
    std::fprintf(stderr, "vokar: cannot read the script '%s': %s\n", name.c_str(),
                 e.message.c_str());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vokar: not enough memory to read the script '%s'\n", name.c_str());
    return kExitUsage;
  }
  std::ios::sync_with_stdio(false);
  try {
    return runSimulation(script, std::cout, [](Machine& m) { return runGame(m); });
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
        *machine, *recordFile, std::string("vokar ") + kVersion + " in the " + where);
  int status = recording ? runGame(*recording) : runGame(*machine);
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
  if (o.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (o.version) {
    std::printf("vokar %s\n", kVersion);
    return 0;
  }
  try {
    if (o.where == Where::Script) return runScript(o.scriptPath);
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

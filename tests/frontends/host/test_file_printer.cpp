// SPDX-License-Identifier: MIT
// The printer file against real files, FIFOs, folders and devices in a
// temporary folder: what works keeps working, and every failure comes back
// at once (or after the bounded wait) as the right status with its reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "frontends/host/FilePrinter.h"
#include "frontends/host/HostMachine.h"
#include "frontends/host/RecordFile.h"
#include "frontends/sim/Script.h"

namespace vokar::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A blocking open or write would hang the test: the alarm turns that into a
// failure of the whole program instead.
class FilePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vokar-printer-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    // Open to everyone: the read-only case runs as an unprivileged user.
    fs::permissions(dir_, fs::perms::all);
    alarm(20);
  }
  void TearDown() override {
    alarm(0);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string makeFifo(const std::string& name) const {
    const std::string p = path(name);
    EXPECT_EQ(mkfifo(p.c_str(), 0666), 0);
    return p;
  }
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static PrinterStatus writeAll(FilePrinter& printer, const std::string& text) {
    for (char c : text) {
      const PrinterStatus s = printer.write(static_cast<std::uint8_t>(c));
      if (s != PrinterStatus::Ok) return s;
    }
    return PrinterStatus::Ok;
  }

  fs::path dir_;
};

TEST_F(FilePrinterTest, RegularFileIsCreatedThenAppendedTo) {
  const std::string p = path("echo.txt");
  {
    FilePrinter printer(p);
    EXPECT_EQ(writeAll(printer, "A=3\r\n"), PrinterStatus::Ok);
  }
  {
    FilePrinter printer(p);
    EXPECT_EQ(writeAll(printer, "B=5\r\n"), PrinterStatus::Ok);
    EXPECT_EQ(printer.failure(), "");
  }
  EXPECT_EQ(contents(p), "A=3\r\nB=5\r\n");
}

TEST_F(FilePrinterTest, TheEchoSwitchedLooksThePathUpAfresh) {
  const std::string p = path("echo.txt");
  FilePrinter printer(p);
  EXPECT_EQ(writeAll(printer, "A"), PrinterStatus::Ok);
  // Moved away while open: the bytes follow the file until the echo is
  // switched, then go to a new file under the name.
  fs::rename(p, path("old.txt"));
  EXPECT_EQ(writeAll(printer, "B"), PrinterStatus::Ok);
  printer.close();
  EXPECT_EQ(writeAll(printer, "C"), PrinterStatus::Ok);
  EXPECT_EQ(contents(path("old.txt")), "AB");
  EXPECT_EQ(contents(p), "C");
  // A folder in its place: the next byte fails with the reason.
  fs::remove(p);
  fs::create_directory(p);
  printer.close();
  EXPECT_EQ(writeAll(printer, "D"), PrinterStatus::IoError);
  EXPECT_NE(printer.failure().find("Is a directory"), std::string::npos) << printer.failure();
}

TEST_F(FilePrinterTest, FifoWithAReaderGetsEveryByte) {
  const std::string p = makeFifo("lp");
  const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinter printer(p);
  const std::string line = "I have 2 ways\r\n";
  EXPECT_EQ(writeAll(printer, line), PrinterStatus::Ok);
  std::string got(64, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, line);
  EXPECT_EQ(printer.failure(), "");
}

// Every path that cannot take the first byte: the status the game stops
// with, and the reason standard error gets.
TEST_F(FilePrinterTest, PathsThatCannotPrintFailAtOnceWithTheirReason) {
  struct Case {
    const char* what;
    std::function<std::string()> make;
    PrinterStatus status;
    std::string reason;  // after "printer 'PATH': "
  };
  const Case cases[] = {
      {"a FIFO nobody reads", [&] { return makeFifo("noreader"); }, PrinterStatus::Timeout,
       "no reader"},
      {"a directory", [&] { return dir_.string(); }, PrinterStatus::IoError,
       "cannot open: Is a directory"},
      {"a missing folder", [&] { return path("no/such/folder/lp"); }, PrinterStatus::IoError,
       "cannot open: No such file or directory"},
      {"a path through a file",
       [&] {
         std::ofstream(path("plain")) << "x";
         return path("plain/lp");
       },
       PrinterStatus::IoError, "cannot open: Not a directory"},
      {"a full device", [] { return std::string("/dev/full"); }, PrinterStatus::IoError,
       "cannot write: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = c.make();
    FilePrinter printer(p);
    EXPECT_EQ(printer.write('A'), c.status);
    EXPECT_EQ(printer.failure(), "printer '" + p + "': " + c.reason);
    // It stays failed, with the first reason.
    EXPECT_EQ(printer.write('\r'), c.status);
    EXPECT_EQ(printer.failure(), "printer '" + p + "': " + c.reason);
  }
}

TEST_F(FilePrinterTest, NoPathTimesOut) {
  FilePrinter printer("");
  EXPECT_EQ(printer.write('A'), PrinterStatus::Timeout);
  EXPECT_EQ(printer.failure(), "printer: none attached (--printer PATH)");
}

// Root may write any file, so the file is tried by an unprivileged child.
TEST_F(FilePrinterTest, ReadOnlyFileIsAnIoError) {
  const std::string p = path("readonly.txt");
  std::ofstream(p) << "kept\n";
  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    FilePrinter printer(p);
    const PrinterStatus s = printer.write('A');
    const std::string line = std::to_string(static_cast<int>(s)) + " " + printer.failure();
    _exit(::write(result[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0
                                                                                            : 4);
  }
  ::close(result[1]);
  std::string got(256, '\0');
  const ssize_t n = ::read(result[0], got.data(), got.size());
  ::close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, std::to_string(static_cast<int>(PrinterStatus::IoError)) + " printer '" + p +
                     "': cannot open: Permission denied");
  EXPECT_EQ(contents(p), "kept\n");
}

// A reader that keeps the FIFO open but stops reading: once the pipe is
// full, a byte waits its bounded time and then the printer is not ready.
TEST_F(FilePrinterTest, ReaderThatStopsReadingTimesOutAfterTheWait) {
  const std::string p = makeFifo("stuck");
  const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  FilePrinter printer(p, 150ms);
  int written = 0;
  PrinterStatus s = PrinterStatus::Ok;
  auto lastStart = std::chrono::steady_clock::now();
  while (s == PrinterStatus::Ok && written <= capacity) {
    lastStart = std::chrono::steady_clock::now();
    s = printer.write('x');
    if (s == PrinterStatus::Ok) ++written;
  }
  const auto waited = std::chrono::steady_clock::now() - lastStart;
  ::close(reader);
  EXPECT_EQ(s, PrinterStatus::Timeout);
  EXPECT_EQ(written, capacity);
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 5s);
  EXPECT_EQ(printer.failure(), "printer '" + p + "': not taking bytes (waited 150 ms)");
}

// The reader goes away mid-line: the printer is not ready any more, and the
// program neither dies of SIGPIPE nor keeps one pending.
TEST_F(FilePrinterTest, ReaderThatGoesAwayTimesOutWithoutSigpipe) {
  const std::string p = makeFifo("gone");
  const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinter printer(p);
  EXPECT_EQ(printer.write('A'), PrinterStatus::Ok);
  ::close(reader);
  EXPECT_EQ(printer.write('B'), PrinterStatus::Timeout);
  EXPECT_EQ(printer.failure(), "printer '" + p + "': the reader went away");
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0) << "SIGPIPE left blocked";
}

// What the host machine leaves for standard error: the sound's reason and
// the printer's, one line each.
class QuietHost : public HostMachine {
 public:
  using HostMachine::beep;
  using HostMachine::HostMachine;
  std::optional<KeyEvent> nextEvent(Clocks) override { return std::nullopt; }
  void attachScreen(const ScreenModel*) override {}
  void screenChanged() override {}
  void restoreStartupScreen() override {}
  void bell() override {}
};

TEST_F(FilePrinterTest, HostNoticeHasTheSoundAndThePrinterLines) {
  FrontendOptions options;
  options.printerPath = makeFifo("notice");
  {
    QuietHost host(options);
    EXPECT_EQ(host.deferredNotice(), "");
    EXPECT_EQ(host.printerWrite('A'), PrinterStatus::Timeout);
    EXPECT_EQ(host.deferredNotice(), "printer '" + options.printerPath + "': no reader");
  }
  // No sound card: the sound's line comes first.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97", 1);
  {
    QuietHost host(options);
    EXPECT_FALSE(host.beep());
    EXPECT_EQ(host.printerWrite('A'), PrinterStatus::Timeout);
    const std::string notice = host.deferredNotice();
    const auto cut = notice.find('\n');
    ASSERT_NE(cut, std::string::npos) << notice;
    EXPECT_EQ(notice.rfind("no audio device (", 0), 0u) << notice;
    EXPECT_EQ(notice.substr(cut + 1), "printer '" + options.printerPath + "': no reader");
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("AUDIODEV");
}

// The recording's file: the same paths, but what fails loses the recording,
// never the game, and a cut leaves only whole lines.
using RecordFileTest = FilePrinterTest;

TEST_F(RecordFileTest, PathsThatCanNeverTakeARecordingAreRefusedAtOpen) {
  struct Case {
    const char* what;
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"a directory", dir_.string(), "Is a directory"},
      {"a missing folder", path("no/such/folder/x.script"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    RecordFile file(c.path);
    std::string error;
    EXPECT_FALSE(file.open(error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // A file there already is truncated.
  std::ofstream(path("old.script")) << "an old recording\n";
  RecordFile file(path("old.script"));
  std::string error;
  ASSERT_TRUE(file.open(error)) << error;
  file.write("at 1\n");
  file.finish();
  EXPECT_EQ(file.failure(), "");
  EXPECT_EQ(contents(path("old.script")), "at 1\n");
}

TEST_F(RecordFileTest, ReadersThatFailLoseTheRecordingWithoutStoppingTheWriter) {
  // No reader at all: the game goes on and the loss is told after it.
  {
    RecordFile file(makeFifo("none"));
    std::string error;
    EXPECT_TRUE(file.open(error));
    file.write("at 1\n");
    file.finish();
    EXPECT_EQ(file.failure(), "no reader");
  }
  // A reader that takes nothing: the pipe fills, and once the wait (none
  // here) has passed the recording is given up instead of blocking.
  {
    const std::string p = makeFifo("stops");
    const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RecordFile file(p, 0ms);
    std::string error;
    ASSERT_TRUE(file.open(error));
    const std::string line(99, 'x');
    for (int i = 0; i < 5000 && file.failure().empty(); ++i) file.write(line + "\n");
    EXPECT_EQ(file.failure(), "the reader is not reading (waited 0 ms)");
    file.finish();
    ::close(reader);
  }
  // A reader that went away: told, not killed by SIGPIPE.
  {
    const std::string p = makeFifo("gone");
    const int reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RecordFile file(p);
    std::string error;
    ASSERT_TRUE(file.open(error));
    file.write("at 1\n");
    ::close(reader);
    file.write("press a\n");
    file.finish();
    EXPECT_EQ(file.failure(), "the reader went away");
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  }
}

TEST_F(RecordFileTest, AFileCutByAFullDiskEndsAtItsLastWholeLine) {
  // A file size limit is a full disk that comes at a byte we choose; in a
  // child, so that the limit binds nothing else.
  const std::string p = path("cut.script");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordFile file(p);
    std::string error;
    if (!file.open(error)) _exit(2);
    for (int i = 0; i < 100 && file.failure().empty(); ++i)
      file.write("at " + std::to_string(i) + "\nevent press Char - 97 97\nrelease a\n");
    file.finish();
    _exit(file.failure() == "File too large" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = contents(p);
  EXPECT_GT(text.size(), 900u);
  EXPECT_LE(text.size(), 1000u);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream in(text);
  EXPECT_NO_THROW(readScript(in));
}

}  // namespace
}  // namespace vokar::test

#include "frontends/sim/RecordingMachine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "frontends/common/Cp437.h"
#include "frontends/sim/Script.h"

namespace vokar {

namespace {

constexpr int kDayCentis = 24 * 360000;

int centisOf(const TimeOfDay& t) {
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  char buf[32] = "";
  if (gmtime_r(&now, &tm) != nullptr) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

}  // namespace

RecordingMachine::RecordingMachine(Machine& inner, const std::string& path,
                                   const std::string& maker)
    : inner_(inner), path_(path) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    fail(std::strerror(errno));
    return;
  }
  // The time of day at the clock's zero; every reading the game makes is
  // recorded as well, so this only places the start.
  const Clocks t = inner_.now();
  const int start =
      ((centisOf(inner_.timeOfDay()) - static_cast<int>(t * 100 / kClocksPerSecond)) % kDayCentis +
       kDayCentis) %
      kDayCentis;
  const std::string header = "# A session of vokar, recorded by " + maker + " on " + utcNow() +
                             ".\n# Replay it with: vokar --script FILE\nclock " +
                             formatTimeOfDay(start) + "\n";
  if (std::fputs(header.c_str(), file_) < 0 || std::fflush(file_) != 0) fail(std::strerror(errno));
}

RecordingMachine::~RecordingMachine() {
  if (file_ != nullptr) std::fclose(file_);
}

void RecordingMachine::fail(const std::string& what) {
  if (failure_.empty())
    failure_ = "cannot write the recording '" + quoteForMessage(path_, 200) + "': " + what;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RecordingMachine::write(Clocks t, const std::string& line) {
  if (file_ == nullptr) return;
  std::string text;
  if (!lastAt_ || *lastAt_ != t) {
    text = "at " + formatScriptTime(t) + "\n";
    lastAt_ = t;
  }
  text += line;
  text += '\n';
  errno = 0;
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0)
    fail(errno != 0 ? std::strerror(errno) : "write error");
}

TimeOfDay RecordingMachine::timeOfDay() {
  const TimeOfDay t = inner_.timeOfDay();
  // The replay may reach this reading earlier or later than the real game
  // did (its steps take no time, its tunes end on exact ticks), so what the
  // game read goes with the events before it, not with this instant.
  write(lastAt_.value_or(0), "clock-read " + formatTimeOfDay(centisOf(t)));
  return t;
}

std::optional<KeyEvent> RecordingMachine::nextEvent(Clocks deadline) {
  const Clocks before = inner_.now();
  const bool waits = deadline > before;
  if (waits && dirty_ && model_ != nullptr) {
    shown_ = model_->cells;
    shownAt_ = instant_;
    anyShown_ = true;
    dirty_ = false;
  }
  std::optional<KeyEvent> e;
  try {
    e = inner_.nextEvent(deadline);
  } catch (const QuitRequested& quit) {
    if (waits) instant_ = std::max(instant_, inner_.now());
    write(instant_, "quit " + std::to_string(quit.status));
    throw;
  }
  // Time moves as the simulator moves it: only while the game waits, and a
  // wait that runs out ends at its deadline. What a poll brings in the
  // middle of the game's work belongs to the instant that work began at.
  if (waits) {
    const Clocks after = inner_.now();
    instant_ = std::max(instant_, e || after < deadline ? after : deadline);
  }
  if (e) write(instant_, scriptLineOf(*e));
  return e;
}

PrinterStatus RecordingMachine::printerWrite(std::uint8_t byte) {
  const PrinterStatus status = inner_.printerWrite(byte);
  // Like a reading of the clock, the answer goes with the events before it.
  if (status != printer_) write(lastAt_.value_or(0), "printer " + printerWord(status));
  printer_ = status;
  return status;
}

bool RecordingMachine::enterGameMode() {
  const bool available = inner_.enterGameMode();
  if (available != gameMode_)
    write(lastAt_.value_or(0), available ? "game-mode on" : "game-mode off");
  gameMode_ = available;
  return available;
}

void RecordingMachine::attachScreen(const ScreenModel* model) {
  model_ = model;
  inner_.attachScreen(model);
}

void RecordingMachine::screenChanged() {
  dirty_ = true;
  inner_.screenChanged();
}

void RecordingMachine::close(int status) {
  if (file_ == nullptr) return;
  std::string text;
  if (anyShown_) {
    text += "#\n# The screen at the last wait (t=" + formatScriptTime(shownAt_) + "):\n";
    for (const auto& row : shown_) {
      text += "# |";
      for (const Cell& c : row) appendGlyphUtf8(text, c.code);
      text += "|\n";
    }
  }
  text += "# The program ended with exit status " + std::to_string(status) + ".\n";
  errno = 0;
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    fail(errno != 0 ? std::strerror(errno) : "write error");
    return;
  }
  if (std::fclose(file_) != 0) {
    file_ = nullptr;
    fail(std::strerror(errno));
  }
  file_ = nullptr;
}

}  // namespace vokar

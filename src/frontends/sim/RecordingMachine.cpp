// SPDX-License-Identifier: MIT
#include "frontends/sim/RecordingMachine.h"

#include <algorithm>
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

RecordingMachine::RecordingMachine(Machine& inner, LineSink& sink, const std::string& maker,
                                   bool holdsKeys)
    : ForwardingMachine(inner), sink_(sink) {
  // The time of day at the clock's zero; every reading the game makes is
  // recorded as well, so this only places the start.
  const Clocks t = inner.now();
  const int start =
      ((centisOf(inner.timeOfDay()) - static_cast<int>(t * 100 / kClocksPerSecond)) % kDayCentis +
       kDayCentis) %
      kDayCentis;
  sink_.write("# A session of vokar, recorded by " + maker + " on " + utcNow() +
              ".\n# Replay it with: vokar --script FILE, or watch it with vokar --replay FILE\n"
              "clock " +
              formatTimeOfDay(start) + "\n" + (holdsKeys ? "hold-keys on\n" : ""));
}

void RecordingMachine::write(Clocks t, const std::string& line) {
  if (closed_) return;
  std::string text;
  if (!lastAt_ || *lastAt_ != t) {
    text = "at " + formatScriptTime(t) + "\n";
    lastAt_ = t;
  }
  text += line;
  text += '\n';
  sink_.write(text);
}

TimeOfDay RecordingMachine::timeOfDay() {
  const TimeOfDay t = inner().timeOfDay();
  // The replay may reach this reading earlier or later than the real game
  // did (its steps take no time, its tunes end on exact ticks), so what the
  // game read goes with the events before it, not with this instant.
  write(lastAt_.value_or(0), "clock-read " + formatTimeOfDay(centisOf(t)));
  return t;
}

std::optional<KeyEvent> RecordingMachine::nextEvent(Clocks deadline) {
  const Clocks before = inner().now();
  const bool waits = deadline > before;
  if (waits && dirty_ && model_ != nullptr) {
    shown_ = model_->cells;
    shownAt_ = instant_;
    anyShown_ = true;
    dirty_ = false;
  }
  std::optional<KeyEvent> e;
  try {
    e = inner().nextEvent(deadline);
  } catch (const QuitRequested& quit) {
    if (waits) instant_ = std::max(instant_, inner().now());
    write(instant_, "quit " + std::to_string(quit.status));
    throw;
  }
  // Time moves as the simulator moves it: only while the game waits, and a
  // wait that runs out ends at its deadline. What a poll brings in the
  // middle of the game's work belongs to the instant that work began at.
  if (waits) {
    const Clocks after = inner().now();
    instant_ = std::max(instant_, e || after < deadline ? after : deadline);
  }
  if (e) write(instant_, scriptLineOf(*e));
  return e;
}

PrinterStatus RecordingMachine::printerWrite(std::uint8_t byte) {
  const PrinterStatus status = inner().printerWrite(byte);
  // Like a reading of the clock, the answer goes with the events before it.
  if (status != printer_) write(lastAt_.value_or(0), "printer " + printerWord(status));
  printer_ = status;
  return status;
}

bool RecordingMachine::enterGameMode() {
  const bool available = inner().enterGameMode();
  if (available != gameMode_)
    write(lastAt_.value_or(0), available ? "game-mode on" : "game-mode off");
  gameMode_ = available;
  return available;
}

void RecordingMachine::attachScreen(const ScreenModel* model) {
  model_ = model;
  inner().attachScreen(model);
}

void RecordingMachine::screenChanged() {
  dirty_ = true;
  inner().screenChanged();
}

void RecordingMachine::close(int status) {
  if (closed_) return;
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
  sink_.write(text);
  sink_.finish();
  closed_ = true;
}

}  // namespace vokar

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

// Now in UTC as "YYYY-MM-DD HH:MM:SS UTC", from the days since 1970 by the
// proleptic Gregorian calendar (the C library's calendar code costs the page
// more than the whole recorder).
std::string utcNow() {
  const long long secs = static_cast<long long>(std::time(nullptr));
  if (secs < 0) return "";
  const long long days = secs / 86400;
  const int daySecs = static_cast<int>(secs % 86400);
  // Civil date from days: eras of 400 years counted from 0000-03-01.
  const long long z = days + 719468;
  const long long era = z / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[] = "0000-00-00 00:00:00 UTC";
  const int fields[] = {
      static_cast<int>(year % 10000), month, day, daySecs / 3600, daySecs / 60 % 60, daySecs % 60};
  const int ends[] = {4, 7, 10, 13, 16, 19};  // where each field's last digit ends
  for (int f = 0; f < 6; ++f)
    for (int i = ends[f] - 1, n = fields[f]; n > 0; --i, n /= 10)
      text[i] = static_cast<char>('0' + n % 10);
  return text;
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
  std::string header = "# A session of vokar, recorded by ";
  header += maker;
  header += " on ";
  header += utcNow();
  header +=
      ".\n# Replay it with: vokar --script FILE, or watch it with vokar --replay FILE\n"
      "clock ";
  header += formatTimeOfDay(start);
  header += holdsKeys ? "\nhold-keys on\n" : "\n";
  sink_.write(header);
}

void RecordingMachine::write(Clocks t, const std::string& line) {
  if (closed_) return;
  std::string text;
  if (!lastAt_ || *lastAt_ != t) {
    text = "at ";
    text += formatScriptTime(t);
    text += '\n';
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
    text += "#\n# The screen at the last wait (t=";
    text += formatScriptTime(shownAt_);
    text += "):\n";
    for (const auto& row : shown_) {
      text += "# |";
      for (const Cell& c : row) appendGlyphUtf8(text, c.code);
      text += "|\n";
    }
  }
  text += "# The program ended with exit status ";
  text += std::to_string(status);
  text += ".\n";
  sink_.write(text);
  sink_.finish();
  closed_ = true;
}

}  // namespace vokar

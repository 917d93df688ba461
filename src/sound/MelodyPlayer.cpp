// SPDX-License-Identifier: MIT
#include "sound/MelodyPlayer.h"

#include <optional>

#include "console/Errors.h"

namespace vokar {

namespace {

[[noreturn]] void fault() {
  raiseIllegalFunctionCall(site::kMelody);
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr int kMaxDigits = 5;

}  // namespace

// Reads a melody string one significant character at a time: blanks and tabs
// count for nothing anywhere, letters in either case are the same.
class MelodyPlayer::Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The next character, upper-cased, without taking it; nothing at the end.
  std::optional<char> peek() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) return std::nullopt;
    return upper(text_[pos_]);
  }
  void skip() { ++pos_; }
  bool skipIf(char c) {
    if (peek() != c) return false;
    skip();
    return true;
  }

  // Whether a number may follow at all: not at the end, not before a letter.
  bool numberFollows() {
    const auto c = peek();
    return c && !isLetter(*c);
  }

  // A number after a command that has been checked with numberFollows(). No
  // digits read as 0; a ';' after the number is part of it.
  int number(bool signs) {
    bool negative = false;
    if (signs) {
      while (skipIf('+')) {
      }
      negative = skipIf('-');
    }
    int value = 0;
    int digits = 0;
    for (auto c = peek(); c && isDigit(*c); c = peek()) {
      if (++digits > kMaxDigits) fault();
      value = value * 10 + (*c - '0');
      skip();
    }
    skipIf(';');
    return negative ? -value : value;
  }

  // A command's number in [low, high]; missing or out of range is a fault.
  int numberIn(int low, int high) {
    if (!numberFollows()) fault();
    const int v = number(true);
    if (v < low || v > high) fault();
    return v;
  }

  int dots() {
    int n = 0;
    while (skipIf('.')) ++n;
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

MelodyPlayer::MelodyPlayer(Machine& machine, KeyTrap& traps) : machine_(machine), traps_(traps) {
  machine_.attachTicker(&queue_);
}

MelodyPlayer::~MelodyPlayer() {
  machine_.attachTicker(nullptr);
}

void MelodyPlayer::resetMelodyPlayer() {
  queue_.flush();
  settings_ = MelodySettings{};
  if (!endStepAdded_) {
    traps_.addEndStep([this] { silenceMelodyPlayer(); });
    endStepAdded_ = true;
  }
}

void MelodyPlayer::silenceMelodyPlayer() {
  queue_.flush();
  machine_.tickerSilenced();
}

void MelodyPlayer::playMelody(std::string_view text) {
  // Semitones of C D E F G A B; the letters between are not notes.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  Reader in(text);
  hasSound_ = false;
  for (auto c = in.peek(); c; c = in.peek()) {
    in.skip();
    switch (*c) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int k = kSemitone[*c - 'A'];
        if (in.skipIf('#') || in.skipIf('+')) {
          // B# and E# would be the next white key, which the notation refuses.
          if (*c == 'B' || *c == 'E') fault();
          ++k;
        } else if (in.skipIf('-')) {
          if (*c == 'C' || *c == 'F') fault();
          --k;
        }
        in.skipIf(';');
        int length = 0;
        if (in.numberFollows()) {
          length = in.number(false);
          if (length > 64) fault();
        }
        if (length == 0) length = settings_.defaultLength;
        playNote(k, settings_.octave, length, in.dots());
        break;
      }
      case 'O':
        settings_.octave = static_cast<std::uint8_t>(in.numberIn(0, 6));
        break;
      case '<':
        if (settings_.octave > 0) --settings_.octave;
        break;
      case '>':
        if (settings_.octave < 6) ++settings_.octave;
        break;
      case 'L':
        settings_.defaultLength = static_cast<std::uint8_t>(in.numberIn(1, 64));
        break;
      case 'T':
        settings_.tempo = static_cast<std::uint8_t>(in.numberIn(32, 255));
        break;
      case 'P': {
        const int length = in.numberIn(0, 64);
        const int dots = in.dots();
        if (length > 0) playPause(length, dots);
        break;
      }
      case 'N': {
        const int n = in.numberIn(0, 84);
        const int dots = in.dots();
        if (n == 0) {
          playPause(settings_.defaultLength, dots);
        } else {
          playNote((n - 1) % 12, (n - 1) / 12, settings_.defaultLength, dots);
        }
        break;
      }
      case 'M': {
        const auto m = in.peek();
        if (!m) fault();
        switch (*m) {
          case 'N':
            settings_.articulation = Articulation::Normal;
            break;
          case 'L':
            settings_.articulation = Articulation::Legato;
            break;
          case 'S':
            settings_.articulation = Articulation::Staccato;
            break;
          case 'F':
            settings_.mode = MelodyMode::Foreground;
            break;
          case 'B':
            settings_.mode = MelodyMode::Background;
            break;
          default:
            fault();
        }
        in.skip();
        break;
      }
      default:
        fault();
    }
  }
  if (hasSound_) startIfIdle();
  if (settings_.mode == MelodyMode::Foreground) waitUntilAlmostDone();
}

void MelodyPlayer::playNote(int semitone, int octave, int length, int dots) {
  const int d = lengthUnits(settings_.tempo, length, dots);
  int sounding = d;
  int gap = 0;
  switch (settings_.articulation) {
    case Articulation::Normal:
      sounding = 7 * d / 8;
      gap = d / 8;
      break;
    case Articulation::Staccato:
      sounding = 3 * d / 4;
      gap = d / 4;
      break;
    case Articulation::Legato:
      break;
  }
  const std::uint16_t hz = noteFrequency(semitone, octave);
  queueItem(ToneItem::make(ToneKind::note, static_cast<std::uint16_t>(unitsToTicks(sounding)), hz));
  if (gap > 0)
    queueItem(ToneItem::make(ToneKind::gap, static_cast<std::uint16_t>(unitsToTicks(gap)), 0));
}

void MelodyPlayer::playPause(int length, int dots) {
  const int d = lengthUnits(settings_.tempo, length, dots);
  queueItem(ToneItem::make(ToneKind::note, static_cast<std::uint16_t>(unitsToTicks(d)), 0));
}

void MelodyPlayer::queueItem(const ToneItem& item) {
  if (queue_.full()) waitForRoom();
  queue_.push(item);
  hasSound_ = true;
}

void MelodyPlayer::startIfIdle() {
  if (!queue_.start()) return;
  tickOrigin_ = machine_.now();
  machine_.tickerStarted();
}

Clocks MelodyPlayer::tickAfter(int ticks) {
  const Clocks now = machine_.now();
  const Clocks since = now > tickOrigin_ ? now - tickOrigin_ : 0;
  const Clocks last = tickOrigin_ + since / kMelodyTickClocks * kMelodyTickClocks;
  return last + (ticks < 1 ? 1 : ticks) * kMelodyTickClocks;
}

void MelodyPlayer::waitForRoom() {
  startIfIdle();
  for (;;) {
    machine_.syncTicker();
    traps_.pollKeys();
    machine_.syncTicker();
    if (!queue_.full()) return;
    // The next item leaves the queue when the sounding one has run out.
    traps_.pumpUntil(tickAfter(queue_.ticksLeft()));
  }
}

bool MelodyPlayer::almostDone() const {
  if (!queue_.running() || queue_.almostDoneSinceWait()) return true;
  // waitingNotes first: a tick lowers it only after it has set ticksLeft.
  const int waiting = queue_.waitingNotes();
  return waiting <= 1 && queue_.ticksLeft() <= 1;
}

void MelodyPlayer::waitUntilAlmostDone() {
  queue_.beginWait();
  for (;;) {
    machine_.syncTicker();
    traps_.pollKeys();
    machine_.syncTicker();
    if (almostDone()) return;
    // With one note left to start, the sounding item's last tick is the
    // moment; with more, nothing changes before the next item starts.
    const int left = queue_.ticksLeft();
    traps_.pumpUntil(tickAfter(queue_.waitingNotes() <= 1 ? left - 1 : left));
  }
}

}  // namespace vokar

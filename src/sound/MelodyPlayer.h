// SPDX-License-Identifier: MIT
// The melody player: strings of the music notation turned into timed tone
// items, queued for the tick to play while the game goes on.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/KeyTrap.h"
#include "platform/Machine.h"
#include "sound/ToneQueue.h"

namespace vokar {

enum class Articulation : std::uint8_t { Normal, Legato, Staccato };
enum class MelodyMode : std::uint8_t { Foreground, Background };

// The player's settings; commands change them and they hold across calls for
// the whole run.
struct MelodySettings {
  std::uint8_t tempo = 120;        // 32-255 quarter notes a minute, nominally
  std::uint8_t defaultLength = 4;  // 1-64: 1 whole, 2 half, 4 quarter, ...
  std::uint8_t octave = 4;         // 0-6
  Articulation articulation = Articulation::Normal;
  MelodyMode mode = MelodyMode::Foreground;

  bool operator==(const MelodySettings&) const = default;
};

// The frequencies of the twelve notes of octave 6, C to B; the lower octaves
// are these halved, rounded.
inline constexpr std::uint16_t kPitchTable[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                                  5920, 6272, 6645, 7040, 7459, 7902};

// Hz of semitone k (0 C .. 11 B) in octave 0-6, halves rounded up.
constexpr std::uint16_t noteFrequency(int semitone, int octave) {
  const unsigned v = kPitchTable[semitone];
  if (octave >= 6) return static_cast<std::uint16_t>(v);
  const int shift = 6 - octave;
  return static_cast<std::uint16_t>((v >> shift) + ((v >> (shift - 1)) & 1u));
}

// The length of a note or pause of length n (1-64) with `dots` dots, in the
// player's units (a quarter note at tempo 120 is 200).
constexpr int lengthUnits(int tempo, int n, int dots) {
  int d = 96000 / (tempo * n);
  int increment = d;
  for (int i = 0; i < dots && increment > 0; ++i) {
    increment /= 2;
    d += increment;
  }
  return d;
}

// Units to melody ticks: the player's pace is one and a half ticks a unit.
constexpr int unitsToTicks(int units) {
  return units + units / 2;
}

class MelodyPlayer {
 public:
  // Attaches the player's tone queue to the machine as its ticker.
  MelodyPlayer(Machine& machine, KeyTrap& traps);
  // Detaches the queue, so no audio thread reads it once the player is gone.
  ~MelodyPlayer();
  MelodyPlayer(const MelodyPlayer&) = delete;
  MelodyPlayer& operator=(const MelodyPlayer&) = delete;

  // Program start: tone off, queue empty, default settings, and the silencing
  // added to the program's end steps.
  void resetMelodyPlayer();
  // Executes one melody string; a malformed command raises "Illegal function
  // call" with nothing after it executed.
  void playMelody(std::string_view text);
  // Drops whatever is queued and switches the tone off at once.
  void silenceMelodyPlayer();

  const MelodySettings& settings() const { return settings_; }
  const ToneQueue& queue() const { return queue_; }

 private:
  class Reader;

  void playNote(int semitone, int octave, int length, int dots);
  void playPause(int length, int dots);
  void queueItem(const ToneItem& item);
  void startIfIdle();
  void waitForRoom();
  void waitUntilAlmostDone();
  bool almostDone() const;
  // The time of the melody tick `ticks` ticks after the last one that has
  // come, on the grid set when the player started.
  Clocks tickAfter(int ticks);

  Machine& machine_;
  KeyTrap& traps_;
  ToneQueue queue_;
  MelodySettings settings_;
  Clocks tickOrigin_ = 0;
  bool hasSound_ = false;
  bool endStepAdded_ = false;
};

}  // namespace vokar

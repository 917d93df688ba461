// SPDX-License-Identifier: MIT
// When calls return and how the queued items follow one another in time: the
// game's tunes, the full queue, background mode, the polls in the waits, and
// the silencing at the end.
#include <numeric>
#include <string>
#include <vector>

#include "game/Melodies.h"
#include "sound/MelodyFixture.h"

namespace vokar::test {
namespace {

int totalTicks(const std::vector<ToneRecord>& tones) {
  return std::accumulate(tones.begin(), tones.end(), 0,
                         [](int sum, const ToneRecord& r) { return sum + r.ticks; });
}

// Every item starts the moment the one before it has sounded its ticks.
void expectBackToBack(const std::vector<ToneRecord>& tones) {
  for (std::size_t i = 1; i < tones.size(); ++i)
    ASSERT_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].ticks * kTick) << "item " << i;
}

struct Reference {
  int string;
  std::size_t items;
  int ticks;
};

void PrintTo(const Reference& r, std::ostream* os) {
  *os << "string " << r.string;
}

class ReferenceTimings : public MelodyFixture, public ::testing::WithParamInterface<Reference> {};

TEST_P(ReferenceTimings, ItemsAndTicksOfEachString) {
  const auto tones = itemsOf(melodies::kStrings[GetParam().string]);
  EXPECT_EQ(tones.size(), GetParam().items);
  EXPECT_EQ(totalTicks(tones), GetParam().ticks);
  expectBackToBack(tones);
  // Each string leaves the octave where it found it.
  EXPECT_EQ(player.settings().octave, GetParam().string == 0 ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(GameStrings, ReferenceTimings,
                         ::testing::Values(Reference{0, 0, 0}, Reference{1, 16, 2390},
                                           Reference{2, 14, 2390}, Reference{3, 16, 2389},
                                           Reference{4, 13, 2390}, Reference{5, 14, 2393},
                                           Reference{6, 19, 2383}, Reference{7, 18, 2386}),
                         [](const auto& info) {
                           std::string name = "String";
                           name += std::to_string(info.param.string);
                           return name;
                         });

class Tunes : public MelodyFixture {
 protected:
  struct Call {
    Clocks began, returned;
    std::size_t firstTone;  // index of the call's first item in the tone log
  };

  // Plays the strings one call each, the way the game's tunes do, and lets
  // the last notes play out.
  template <std::size_t N>
  void playPhrase(const std::array<int, N>& phrase) {
    for (int s : phrase) {
      Call c{vm.now(), 0, 0};
      player.playMelody(melodies::kStrings[s]);
      c.returned = vm.now();
      calls.push_back(c);
      strings.push_back(s);
    }
  }
  void finish() {
    lastReturn = vm.now();
    drain();
    end = vm.now();
  }

  // Where every call returned: on the last tick of the sounding part of its
  // next-to-last note or pause.
  void expectEachCallReturnsOnItsNextToLastNote() {
    std::vector<const ToneRecord*> notes;
    for (const ToneRecord& r : vm.tones())
      if (!r.gap) notes.push_back(&r);
    std::size_t noteIndex = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const std::size_t notesInCall = countNotes(melodies::kStrings[strings[i]]);
      noteIndex += notesInCall;
      if (notesInCall < 2) {
        EXPECT_EQ(calls[i].returned, calls[i].began) << "call " << i;
        continue;
      }
      const ToneRecord& nextToLast = *notes[noteIndex - 2];
      EXPECT_EQ(calls[i].returned, nextToLast.start + (nextToLast.ticks - 1) * kTick)
          << "call " << i;
    }
  }

  static std::size_t countNotes(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
      if ((c >= 'a' && c <= 'g') || c == 'p') ++n;
    return n;
  }

  std::vector<Call> calls;
  std::vector<int> strings;
  Clocks lastReturn = 0;
  Clocks end = 0;
};

TEST_F(Tunes, OpeningPhrase) {
  playPhrase(melodies::kOpeningPhrase);
  finish();
  // "o3" returns at once; the second call 1772 ticks after it began.
  EXPECT_EQ(calls[0].returned, 0);
  EXPECT_EQ(calls[1].returned, 1772 * kTick);
  EXPECT_EQ(totalTicks(vm.tones()), 2390);
  EXPECT_EQ((end - lastReturn) / kTick, 619);
  EXPECT_EQ(vm.tones().front().start, 1 * kTick);
  expectBackToBack(vm.tones());
  expectEachCallReturnsOnItsNextToLastNote();
}

TEST_F(Tunes, HalfSong) {
  playPhrase(melodies::kOpeningPhrase);
  playPhrase(melodies::kMiddlePhrase);
  finish();
  EXPECT_EQ(totalTicks(vm.tones()), 9559);
  EXPECT_EQ(end, (1 + 9559) * kTick);
  EXPECT_EQ((end - lastReturn) / kTick, 413);
  expectBackToBack(vm.tones());
  expectEachCallReturnsOnItsNextToLastNote();
  EXPECT_LE(player.queue().highWater(), 22u);
}

TEST_F(Tunes, WholeSongAndThenHalfAgain) {
  playPhrase(melodies::kOpeningPhrase);
  playPhrase(melodies::kMiddlePhrase);
  playPhrase(melodies::kClosingPhrase);
  finish();
  EXPECT_EQ(totalTicks(vm.tones()), 19111);
  EXPECT_EQ(end, (1 + 19111) * kTick);
  EXPECT_EQ((end - lastReturn) / kTick, 413);
  expectBackToBack(vm.tones());
  expectEachCallReturnsOnItsNextToLastNote();
  EXPECT_EQ(player.queue().highWater(), 22u);
  // Only the tune's notes sound, all between B of octave 2 and C of octave 4.
  for (const ToneRecord& r : vm.tones()) {
    if (r.hz == 0) continue;
    EXPECT_TRUE(r.hz == 494 || r.hz == 523 || r.hz == 587 || r.hz == 659 || r.hz == 699 ||
                r.hz == 784 || r.hz == 880 || r.hz == 988 || r.hz == 1047)
        << r.hz;
  }

  // A later tune from an idle player starts afresh one tick after its call.
  const std::size_t before = vm.tones().size();
  const Clocks start = vm.now();
  calls.clear();
  strings.clear();
  playPhrase(melodies::kOpeningPhrase);
  playPhrase(melodies::kMiddlePhrase);
  finish();
  EXPECT_EQ(vm.tones()[before].start, start + kTick);
  EXPECT_EQ(end - start, (1 + 9559) * kTick);
}

using Foreground = MelodyFixture;

TEST_F(Foreground, OneNoteIntoAnIdlePlayerReturnsAtOnce) {
  player.playMelody("c");
  EXPECT_EQ(vm.now(), 0);
  EXPECT_TRUE(player.queue().running());
  drain();
  ASSERT_EQ(vm.tones().size(), 2u);
  EXPECT_EQ(vm.tones()[0].start, 1 * kTick);
  EXPECT_EQ(vm.tones()[0].ticks, 262);
  EXPECT_EQ(vm.now(), (1 + 299) * kTick);
}

TEST_F(Foreground, NothingQueuedReturnsAtOnceWhenIdle) {
  for (const char* s : {"", "o3", "t120 mf"}) {
    player.playMelody(s);
    EXPECT_EQ(vm.now(), 0) << s;
    EXPECT_FALSE(player.queue().running()) << s;
    EXPECT_EQ(player.queue().size(), 0u) << s;
  }
}

TEST_F(Foreground, NothingQueuedWaitsOnWhatEarlierCallsLeft) {
  // c at 1-262, its gap, d at 300-561, its gap, e at 599.
  player.playMelody("mbcde");
  EXPECT_EQ(vm.now(), 0);
  player.playMelody("mf");
  EXPECT_EQ(vm.now(), 561 * kTick);
  EXPECT_EQ(player.queue().waitingNotes(), 1);
  EXPECT_EQ(player.queue().ticksLeft(), 1);
}

TEST_F(Foreground, ACallBehindSoundingItemsAppendsWithoutSpace) {
  player.playMelody("mbc");
  advanceTo(100 * kTick);
  player.playMelody("mfde");
  // d's last sounding tick: it starts where c's gap ends, at 300.
  EXPECT_EQ(vm.now(), (300 + 262 - 1) * kTick);
  drain();
  ASSERT_EQ(vm.tones().size(), 6u);
  expectBackToBack(vm.tones());
}

using Background = MelodyFixture;

TEST_F(Background, ReturnsOnceQueuedAndPlaysOnItsOwn) {
  player.playMelody("mb l8 cdefg");
  EXPECT_EQ(vm.now(), 0);
  EXPECT_EQ(player.queue().size(), 10u);
  EXPECT_EQ(player.queue().waitingNotes(), 5);
  EXPECT_TRUE(player.queue().running());
  drain();
  EXPECT_EQ(vm.tones().size(), 10u);
  expectBackToBack(vm.tones());
  EXPECT_EQ(vm.now(), (1 + 5 * 148) * kTick);
  EXPECT_EQ(player.queue().waitingNotes(), 0);
  EXPECT_EQ(player.queue().ticksLeft(), 0);
}

// Legato at tempo 255 and length 64: 50 notes of 7 ticks, no gaps.
std::string fiftyShortNotes(const char* mode) {
  return std::string(mode) + "ml t255 l64 " + std::string(50, 'c');
}

TEST_F(Background, AStringLongerThanTheQueueWaitsForItsLastItemToFit) {
  player.playMelody(fiftyShortNotes("mb"));
  // The 50th note goes in when the 12th starts: 1 + 11 x 7 ticks.
  EXPECT_EQ(vm.now(), 78 * kTick);
  EXPECT_EQ(player.queue().size(), ToneQueue::kCapacity);
  drain();
  EXPECT_EQ(vm.tones().size(), 50u);
  EXPECT_EQ(totalTicks(vm.tones()), 350);
  expectBackToBack(vm.tones());
}

TEST_F(Foreground, AStringLongerThanTheQueueReturnsOnItsNextToLastNote) {
  player.playMelody(fiftyShortNotes("mf"));
  // The 49th note starts at 1 + 48 x 7 and sounds 7 ticks.
  EXPECT_EQ(vm.now(), (337 + 6) * kTick);
  drain();
  EXPECT_EQ(vm.tones().size(), 50u);
}

TEST_F(Background, ANoteWhoseGapFindsTheQueueFullKeepsBothItems) {
  // A pause first makes the 38th item a note and its gap the 39th.
  player.playMelody("mb l64 p64 " + std::string(30, 'c'));
  const std::size_t total = 1 + 30 * 2;
  drain();
  const auto& tones = vm.tones();
  ASSERT_EQ(tones.size(), total);
  expectBackToBack(tones);
  EXPECT_FALSE(tones[0].gap);
  for (std::size_t i = 1; i < total; ++i) {
    EXPECT_EQ(tones[i].gap, i % 2 == 0) << "item " << i;
    EXPECT_EQ(tones[i].ticks, i % 2 == 0 ? 1 : 15) << "item " << i;
  }
}

TEST_F(Background, TheFullQueueWaitReturnsWhenAnItemLeaves) {
  player.playMelody("mb l64 p64 " + std::string(30, 'c'));
  // The last of 61 items went in when item 61 - 38 = 23 started.
  const Clocks returned = vm.now();
  drain();
  EXPECT_EQ(returned, vm.tones()[22].start);
}

using Waits = MelodyFixture;

TEST_F(Waits, TrappedKeysAreRecordedWhileATunePlays) {
  traps.setKeyTrap(10, 7);
  traps.keyTrapOn(10);
  vm.queueKey(100 * kTick, specialKey(Key::F10));
  vm.queueKey(101 * kTick, specialKey(Key::F10, 0, false));
  player.playMelody("cc");
  // The wait's own poll saw the press; the call still returned on time.
  EXPECT_TRUE(traps.pressed(10));
  EXPECT_EQ(vm.now(), 262 * kTick);
  EXPECT_EQ(traps.pollTraps(), 7);
}

TEST_F(Waits, APauseTakenInTheWaitHoldsTheCallButNotTheMusic) {
  vm.queueKey(10 * kTick, specialKey(Key::Pause));
  vm.queueKey(1000 * kTick, charKey('x', 'x'));
  player.playMelody("cc");
  EXPECT_EQ(vm.now(), 1000 * kTick);
  ASSERT_EQ(vm.tones().size(), 4u);
  EXPECT_EQ(vm.tones()[2].start, 300 * kTick);
  EXPECT_FALSE(player.queue().running());
}

TEST_F(Waits, TypedKeysReachTheBuffer) {
  vm.queueKey(50 * kTick, charKey('7', '7'));
  player.playMelody("cc");
  const auto k = traps.takeBufferedKey();
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->ch, '7');
}

class Silence : public MelodyFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Silence, DropsTheQueueAndStopsTheToneAtOnce) {
  player.playMelody("mb cdefg");
  advanceTo(100 * kTick);
  ASSERT_NE(player.queue().output().divisor, 0);
  if (GetParam()) {
    traps.runEndSteps();  // the program's end, by any road
  } else {
    player.silenceMelodyPlayer();
  }
  EXPECT_FALSE(player.queue().running());
  EXPECT_EQ(player.queue().output().divisor, 0);
  EXPECT_EQ(player.queue().size(), 0u);
  EXPECT_EQ(player.queue().waitingNotes(), 0);
  EXPECT_EQ(player.queue().ticksLeft(), 0);
  advanceTo(5000 * kTick);
  EXPECT_EQ(vm.tones().size(), 1u);

  // A player silenced mid-tune starts cleanly on the next string.
  const Clocks start = vm.now();
  player.playMelody("mb c");
  drain();
  ASSERT_EQ(vm.tones().size(), 3u);
  EXPECT_EQ(vm.tones()[1].start, start + kTick);
}

INSTANTIATE_TEST_SUITE_P(DirectOrAsEndStep, Silence, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AsEndStep" : "Direct");
});

}  // namespace
}  // namespace vokar::test
